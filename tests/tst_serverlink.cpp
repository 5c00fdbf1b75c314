// The tills on a PostgreSQL server when the server goes away and comes back, or a lock on it
// waits: the sales and goods windows driven as the cashier drives them, with every session
// of the program ended between two actions (as a restart of the server ends them), and what
// each box said checked against a fresh connection. On the file the cases skip.

#include "Fixture.h"
#include "WindowTests.h"
#include "database/Database.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"
#include "goods/FBarang.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace dorva;
using dorva::test::Fixture;

class TstServerLink final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineAfterRestartIsWrittenOnceWithoutBox();
    void saleAfterRestartIsSavedOnceAndNextSaleListsGoods();
    void windowOpenedAfterRestartListsGoods();
    void lineCommittedWhileConnectionDiesIsToldAsSaved();
    void lineSavedWhileServerCannotBeAskedIsShownOnceItCanBe();
    void lineWhoseSessionEndsBeforeSavingIsToldAsNotSaved();
    void tableLockWhileOpeningShowsNoRawErrorAndListsGoodsAfter();
    void sessionEndedInsideTheGoodsReadIsReadAgainSilently();
    void unreadableSalesProposeNoCode();
    void waitingWindowsHoldNoTransaction_data();
    void waitingWindowsHoldNoTransaction();

private:
    FPenjualan* sales() const { return ui::Windows::instance<FPenjualan>(); }
    template <class W> W* control(const char* name) const
    {
        auto* w = sales()->findChild<W*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }
    void pick(const QString& code);
    void addLine(const QString& code, const QString& qty);
    void press(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    // Ends every session of the program on the shop's database, as a restart of the server
    // does, and waits until they are gone.
    void endProgramSessions();
    // The program's sessions on the shop's database standing idle inside a transaction.
    int idleInTransaction();
    // Commits on the server no longer wait for a standby.
    void releaseStandby();
    // Ends the first session of the shop that the condition on pg_stat_activity finds.
    // Before it ends the session, runs also, when given, the statement before (on the server).
    std::thread endSessionOnceWaiting(const QString& condition, std::atomic<bool>* cut,
                                      const QString& before = QString());
    // Runs a statement about the shop's database from outside it (the server's own database).
    static void onServer(const QString& statement);
    // The statement that lets sessions into the shop's database, or keeps them out.
    QString allowSessions(bool allow) const
    {
        return QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2")
            .arg(sql::quoteIdentifier(m_fx->scalar(QStringLiteral("SELECT current_database()")).toString()),
                 allow ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // The sales window with BRG-001 × 3 picked, "Tambah" pressed while the server holds its
    // commit until the till's session ends (what before says runs just before).
    void pressWhileCommitIsCut(const QString& before);
    double stock(const QString& code) const
    {
        return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
    }
    int count(const QString& sql) const { return m_fx->scalar(sql).toInt(); }
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }
    static QString describe(const QList<ui::ShownBox>& boxes)
    {
        QStringList texts;
        for (const auto& b : boxes)
            texts << b.text;
        return texts.join(QStringLiteral(" | "));
    }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

void TstServerLink::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 900, 600);
}

void TstServerLink::init()
{
    if (!Fixture::serverRun())
        QSKIP("about the link to a PostgreSQL server; the file has none");
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeFresh();
    m_fx->enter();
    m_fx->addGoods("BRG-001", "Sabun", 250, 10);
    m_fx->addGoods("BRG-002", "Teh", 100, 20);
    m_boxes.clear();
}

void TstServerLink::cleanup()
{
    if (m_fx && QTest::currentTestFailed() && QTest::currentTestFunction()
        && QByteArray(QTest::currentTestFunction()).startsWith("line"))
        releaseStandby();
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_fx.reset();
}

void TstServerLink::pick(const QString& code)
{
    auto* cmb = control<QComboBox>("CmbKodeBarang");
    const int target = cmb->findText(code, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(code + QStringLiteral(" not in the list of ") + QString::number(cmb->count())));
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QCOMPARE(cmb->currentText(), code);
}

void TstServerLink::addLine(const QString& code, const QString& qty)
{
    pick(code);
    QTest::keyClicks(control<QLineEdit>("txtQty"), qty);
    press("CmdTambah");
}

void TstServerLink::endProgramSessions()
{
    // The window waits for the operator meanwhile: its event loop runs.
    QCoreApplication::processEvents();
    const int ended =
        m_fx->scalar(QStringLiteral("SELECT count(*) FROM (SELECT pg_terminate_backend(pid, 10000) AS gone "
                                    "FROM pg_stat_activity WHERE datname = current_database() AND "
                                    "pid <> pg_backend_pid()) t WHERE gone"))
            .toInt();
    QVERIFY(ended > 0);
}

int TstServerLink::idleInTransaction()
{
    return count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                                "pid <> pg_backend_pid() AND state LIKE 'idle in transaction%'"));
}

void TstServerLink::lineAfterRestartIsWrittenOnceWithoutBox()
{
    ui::Windows::show<FPenjualan>();
    addLine("BRG-002", "1");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    endProgramSessions();
    addLine("BRG-001", "3");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan WHERE KodeBarang = 'BRG-001'"), 1);
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(control<QTableView>("GRID")->model()->rowCount(), 2);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("850"));
    // Picked and typed, then the server restarts before "Tambah": the same, once.
    pick("BRG-002");
    QTest::keyClicks(control<QLineEdit>("txtQty"), "2");
    endProgramSessions();
    press("CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan"), 3);
    QCOMPARE(stock("BRG-002"), 17.0);
}

void TstServerLink::saleAfterRestartIsSavedOnceAndNextSaleListsGoods()
{
    ui::Windows::show<FPenjualan>();
    addLine("BRG-001", "2");
    endProgramSessions();
    press("CmdSimpan");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].style, ui::BoxStyle::YesNo); // "Yakin untuk menyimpan", and nothing else
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"),
             (QList<QVariantList>{{QStringLiteral("J-001"), qlonglong(500)}}));
    // The next sale opened at once lists the goods and sells.
    QCOMPARE(text("txtKode"), QStringLiteral("J-002"));
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->count(), 2);
    endProgramSessions();
    addLine("BRG-002", "1");
    press("CmdSimpan");
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(count("SELECT count(*) FROM Penjualan"), 2);
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan"), 2);
    QCOMPARE(stock("BRG-002"), 19.0);
}

void TstServerLink::windowOpenedAfterRestartListsGoods()
{
    ui::Windows::show<FPenjualan>();
    press("CmdKeluar");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Its connections wait for the next window, which opens after the server restarted.
    endProgramSessions();
    ui::Windows::show<FPenjualan>();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->count(), 2);
    pick("BRG-001");
    QCOMPARE(text("txtNama"), QStringLiteral("Sabun"));
    QCOMPARE(text("txtHarga"), QStringLiteral("250"));
}

std::thread TstServerLink::endSessionOnceWaiting(const QString& condition, std::atomic<bool>* cut,
                                                 const QString& before)
{
    // From a thread of its own: the window's thread waits inside its press meanwhile.
    return std::thread([conninfo = m_fx->conninfo(), condition, cut, before] {
        int code = 0;
        QString problem;
        auto admin = sql::connectServer(conninfo, &code, &problem);
        if (!admin || sql::exec(admin.get(), QStringLiteral("SET synchronous_commit = off")) != sql::Ok)
            return;
        for (int i = 0; i < 2000 && !*cut; ++i) {
            sql::Statement waiting(admin.get(),
                                   QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                                  "current_database() AND ")
                                       + condition);
            if (waiting.step() == sql::Row) {
                const qint64 pid = waiting.columnInt64(0);
                waiting.reset();
                // New sessions of the shop commit without waiting again.
                sql::exec(admin.get(),
                          QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I RESET "
                                         "synchronous_commit', current_database()); END $$"));
                if (!before.isEmpty())
                    onServer(before);
                sql::Statement end(admin.get(), QStringLiteral("SELECT pg_terminate_backend(?1, 10000)"));
                end.bind(1, pid);
                *cut = end.step() == sql::Row && end.columnInt64(0) == 1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    });
}

void TstServerLink::onServer(const QString& statement)
{
    int code = 0;
    QString problem;
    auto base =
        sql::connectServer(qEnvironmentVariable("DORVA_TEST_PG") + QStringLiteral(" dbname=postgres"), &code, &problem);
    if (!base || sql::exec(base.get(), statement) != sql::Ok)
        qWarning("%s: %s", qPrintable(statement), qPrintable(base ? base->errorMessage() : problem));
}

void TstServerLink::pressWhileCommitIsCut(const QString& before)
{
    // The server is made to hold every commit of this shop's new sessions until a standby that
    // never comes has it: the commit is done on the server, its answer never reaches the till.
    // Then the till's session is ended, as a server restart or a network reset would end it.
    // Sessions that commit without waiting (the cluster's own setting) are not touched.
    m_fx->exec(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET synchronous_commit = on', "
                              "current_database()); END $$"));
    m_fx->exec(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'dorva_no_standby'"));
    m_fx->scalar(QStringLiteral("SELECT pg_reload_conf()"));
    // The reload is only asked for; the server's own processes read it a moment later, and on
    // a machine busy with other tests that moment can be long.
    QTest::qWait(500);
    ui::Windows::show<FPenjualan>();
    pick("BRG-001");
    QTest::keyClicks(control<QLineEdit>("txtQty"), "3");

    std::atomic<bool> cut = false;
    std::thread server = endSessionOnceWaiting(QStringLiteral("wait_event = 'SyncRep'"), &cut, before);
    press("CmdTambah");
    server.join();
    releaseStandby();
    QVERIFY(cut);
}

void TstServerLink::lineCommittedWhileConnectionDiesIsToldAsSaved()
{
    pressWhileCommitIsCut(QString());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan WHERE KodeBarang = 'BRG-001'"), 1);
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(control<QTableView>("GRID")->model()->rowCount(), 1);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("750"));
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->currentIndex(), -1); // ready for the next line
    addLine("BRG-002", "1");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan"), 2);
}

void TstServerLink::lineSavedWhileServerCannotBeAskedIsShownOnceItCanBe()
{
    // The server takes no new session of the shop while the till asks what became of its
    // commit: the operator is told it is not known yet, never that it failed.
    pressWhileCommitIsCut(allowSessions(false));
    onServer(allowSessions(true));
    auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QLatin1String("Belum bisa dipastikan")), qPrintable(boxes[0].text));
    QVERIFY2(!boxes[0].text.contains(QLatin1String("tidak disimpan")), qPrintable(boxes[0].text));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan"), 1);

    // Pressed again once the server answers: the line was saved, so it is not written again;
    // the window shows it and clears the entry.
    press("CmdTambah");
    boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QLatin1String("ternyata sudah tersimpan")), qPrintable(boxes[0].text));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan"), 1);
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(control<QTableView>("GRID")->model()->rowCount(), 1);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("750"));
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->currentIndex(), -1);
    addLine("BRG-002", "1");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan"), 2);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("850"));
}

void TstServerLink::lineWhoseSessionEndsBeforeSavingIsToldAsNotSaved()
{
    // Another till holds the goods row: "Tambah" has written its line and waits to take the
    // stock off when its session is ended.
    int code = 0;
    QString problem;
    auto other = sql::connectServer(m_fx->conninfo(), &code, &problem);
    QVERIFY2(other, qPrintable(problem));
    QCOMPARE(other->exec(QStringLiteral("BEGIN")), sql::Ok);
    sql::Statement hold(other.get(), QStringLiteral("SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-001' FOR UPDATE"));
    QCOMPARE(hold.step(), sql::Row);
    ui::Windows::show<FPenjualan>();
    addLine("BRG-002", "1");
    pick("BRG-001");
    QTest::keyClicks(control<QLineEdit>("txtQty"), "3");
    std::atomic<bool> cut = false;
    std::thread server = endSessionOnceWaiting(QStringLiteral("wait_event_type = 'Lock'"), &cut);
    press("CmdTambah");
    server.join();
    QVERIFY(cut);
    hold.reset();
    other->exec(QStringLiteral("ROLLBACK"));

    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QLatin1String("tidak disimpan")), qPrintable(boxes[0].text));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan"), 1);
    QCOMPARE(stock("BRG-001"), 10.0);
    QCOMPARE(control<QTableView>("GRID")->model()->rowCount(), 1);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("100"));
    // Pressed again, the same line goes through once.
    press("CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(count("SELECT count(*) FROM DetailPenjualan WHERE KodeBarang = 'BRG-001'"), 1);
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("850"));
}

void TstServerLink::releaseStandby()
{
    m_fx->exec(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I RESET synchronous_commit', "
                              "current_database()); END $$"));
    m_fx->exec(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
    m_fx->scalar(QStringLiteral("SELECT pg_reload_conf()"));
}

void TstServerLink::tableLockWhileOpeningShowsNoRawErrorAndListsGoodsAfter()
{
    Database::setBusyTimeoutMs(300);
    int code = 0;
    QString problem;
    auto other = sql::connectServer(m_fx->conninfo(), &code, &problem);
    QVERIFY2(other, qPrintable(problem));
    QCOMPARE(other->exec(QStringLiteral("BEGIN")), sql::Ok);
    QCOMPARE(other->exec(QStringLiteral("LOCK TABLE Barang IN ACCESS EXCLUSIVE MODE")), sql::Ok);
    ui::Windows::show<FPenjualan>();
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QLatin1String("sedang dikunci")), qPrintable(boxes[0].text));
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->count(), 0);
    other->exec(QStringLiteral("ROLLBACK"));

    // The lock has gone: the next key on the list reads it again.
    QCoreApplication::processEvents();
    QTest::keyClick(control<QComboBox>("CmbKodeBarang"), Qt::Key_Home);
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->count(), 2);
    pick("BRG-002");
    QTest::keyClicks(control<QLineEdit>("txtQty"), "2");
    press("CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(stock("BRG-002"), 18.0);
}

void TstServerLink::sessionEndedInsideTheGoodsReadIsReadAgainSilently()
{
    // The window's first read of the goods waits behind a lock; while it waits its session
    // ends (a network reset), and the lock goes with the session that held it. The read is
    // made again on a new session: the window lists the goods, with no box.
    int code = 0;
    QString problem;
    auto other = sql::connectServer(m_fx->conninfo(), &code, &problem);
    QVERIFY2(other, qPrintable(problem));
    sql::exec(other.get(), QStringLiteral("SET application_name = 'dorva_locker'"));
    QCOMPARE(other->exec(QStringLiteral("BEGIN")), sql::Ok);
    QCOMPARE(other->exec(QStringLiteral("LOCK TABLE Barang IN ACCESS EXCLUSIVE MODE")), sql::Ok);
    std::atomic<bool> cut = false;
    std::thread server([conninfo = m_fx->conninfo(), &cut] {
        int code = 0;
        QString problem;
        auto admin = sql::connectServer(conninfo, &code, &problem);
        for (int i = 0; admin && i < 2000 && !cut; ++i) {
            sql::Statement waiting(admin.get(),
                                   QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                                  "current_database() AND wait_event_type = 'Lock'"));
            if (waiting.step() != sql::Row) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const qint64 pid = waiting.columnInt64(0);
            waiting.reset();
            sql::Statement end(admin.get(), QStringLiteral("SELECT pg_terminate_backend(?1, 10000)"));
            end.bind(1, pid);
            cut = end.step() == sql::Row && end.columnInt64(0) == 1;
        }
        // Only then does the lock go.
        if (admin)
            sql::exec(admin.get(),
                      QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                     "WHERE application_name = 'dorva_locker'"));
    });
    ui::Windows::show<FPenjualan>();
    server.join();
    QVERIFY(cut);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->count(), 2);
    pick("BRG-002");
    QCOMPARE(text("txtNama"), QStringLiteral("Teh"));
    QTest::keyClicks(control<QLineEdit>("txtQty"), "2");
    press("CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(describe(m_boxes)));
    QCOMPARE(stock("BRG-002"), 18.0);
}

void TstServerLink::unreadableSalesProposeNoCode()
{
    // J-001 is saved with its line; then the sales cannot be read (a lock on the server) while
    // their lines can. The window proposes no code rather than one worked out without the
    // saved sales, which would be J-001 again, shown with another sale's line.
    ui::Windows::show<FPenjualan>();
    addLine("BRG-001", "2");
    press("CmdSimpan");
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    takeBoxes();
    Database::setBusyTimeoutMs(300);
    int code = 0;
    QString problem;
    auto other = sql::connectServer(m_fx->conninfo(), &code, &problem);
    QVERIFY2(other, qPrintable(problem));
    QCOMPARE(other->exec(QStringLiteral("BEGIN")), sql::Ok);
    QCOMPARE(other->exec(QStringLiteral("LOCK TABLE Penjualan IN ACCESS EXCLUSIVE MODE")), sql::Ok);
    ui::Windows::show<FPenjualan>();
    other->exec(QStringLiteral("ROLLBACK"));
    const auto boxes = takeBoxes();
    QVERIFY2(!boxes.isEmpty() && boxes[0].text.contains(QLatin1String("sedang dikunci")), qPrintable(describe(boxes)));
    QCOMPARE(text("txtKode"), QString());
    QCOMPARE(control<QTableView>("GRID")->model()->rowCount(), 0);
    QCOMPARE(text("txtTotalBayar"), QString());
}

void TstServerLink::waitingWindowsHoldNoTransaction_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("sales, goods picked") << "picked";
    QTest::newRow("sales, line added") << "added";
    QTest::newRow("goods window") << "goods";
}

void TstServerLink::waitingWindowsHoldNoTransaction()
{
    QFETCH(QString, window);
    if (window == QLatin1String("goods")) {
        ui::Windows::show<FBarang>();
    } else {
        ui::Windows::show<FPenjualan>();
        if (window == QLatin1String("added"))
            addLine("BRG-001", "1");
        pick("BRG-002");
    }
    // The window waits for the operator: the event loop runs as it does between two keys.
    QCoreApplication::processEvents();
    QCOMPARE(idleInTransaction(), 0);
}

QTEST_MAIN(TstServerLink)
#include "tst_serverlink.moc"

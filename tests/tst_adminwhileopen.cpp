// dorva-admin restore and upgrade while a till has the shop's file open: the admin tool waits
// for every program to close it, and a till whose file was changed under it anyway writes
// nothing more. The sales window is driven as the cashier drives it; the results are read
// back from the file through connections of their own.

#include "Fixture.h"
#include "WindowTests.h"

#include "admin/Admin.h"
#include "database/Database.h"
#include "database/FileUse.h"
#include "database/SchemaUpgrade.h"
#include "engine/Failure.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run admin(const QStringList& args)
{
    QTextStream in(QByteArray{});
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = runAdmin(args, in, out, err);
    return r;
}

} // namespace

class TstAdminWhileOpen final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedWhileTillHasFileOpen_data();
    void refusedWhileTillHasFileOpen();
    void tillRefusesWritesIntoFileChangedUnderIt_data();
    void tillRefusesWritesIntoFileChangedUnderIt();
    void countsEveryProgramAndKeepsOpeningOut();
    void lockFileThatCannotBeUsedStopsTheTool();
    void toolOfItsOwnSeesTheTill();
    void tillKeepsItsLocksWhenItLooksAtItsFile();

private:
    FPenjualan* window() const { return ui::Windows::instance<FPenjualan>(); }
    template <class W> W* control(const char* name) const
    {
        auto* w = window()->findChild<W*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }
    void open();
    void closeWindows();
    void addLine(const QString& code, const QString& qty);
    void press(const char* button);
    // Sells and saves J-001, keeps a backup, then adds two of BRG-002 to J-002.
    void sellBackUpAndStartNext();
    Run runAction(const QString& action);
    QString sharedPath() const { return QDir::cleanPath(QFileInfo(m_fx->path()).absoluteFilePath()); }
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

void TstAdminWhileOpen::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 900, 600);
}

void TstAdminWhileOpen::init()
{
    Database::setBusyTimeoutMs(2000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeFresh(); // the four tables, as an older shop has them
    m_fx->enter();
    m_fx->addGoods("BRG-001", "Beras", 72000, 20);
    m_fx->addGoods("BRG-002", "Minyak Goreng", 34000, 20);
    m_fx->addGoods("BRG-003", "Gula", 17500, 20);
    m_boxes.clear();
}

void TstAdminWhileOpen::cleanup()
{
    closeWindows();
    m_fx.reset();
}

void TstAdminWhileOpen::open()
{
    if (!ui::Windows::show<FPenjualan>())
        qFatal("the sales window did not open");
}

void TstAdminWhileOpen::closeWindows()
{
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstAdminWhileOpen::press(const char* button)
{
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
}

void TstAdminWhileOpen::addLine(const QString& code, const QString& qty)
{
    auto* cmb = control<QComboBox>("CmbKodeBarang");
    const int target = cmb->findText(code, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(code));
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QCOMPARE(cmb->currentText(), code);
    QTest::keyClicks(control<QLineEdit>("txtQty"), qty);
    press("CmdTambah");
}

void TstAdminWhileOpen::sellBackUpAndStartNext()
{
    open();
    addLine("BRG-001", "1");
    press("CmdSimpan");
    QCOMPARE(takeBoxes().size(), 1); // the question
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 72000}}));
    const Run backup = admin({"backup", m_fx->path(), m_fx->path("kemarin.mdb")});
    QVERIFY2(backup.code == AdminOk, qPrintable(backup.err));
    addLine("BRG-002", "2");
    QVERIFY(takeBoxes().isEmpty());
    QCOMPARE(text("txtKode"), QStringLiteral("J-002"));
}

Run TstAdminWhileOpen::runAction(const QString& action)
{
    if (action == QLatin1String("restore"))
        return admin({"restore", "--yes", m_fx->path("kemarin.mdb"), m_fx->path()});
    return admin({"upgrade", m_fx->path()});
}

void TstAdminWhileOpen::refusedWhileTillHasFileOpen_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("restore") << "restore";
    QTest::newRow("upgrade") << "upgrade";
}

void TstAdminWhileOpen::refusedWhileTillHasFileOpen()
{
    QFETCH(QString, action);
    sellBackUpAndStartNext();
    const QStringList salesColumns = m_fx->columns("Penjualan");

    const Run refused = runAction(action);
    QCOMPARE(refused.code, int(AdminFailed));
    QVERIFY2(refused.err.contains("dibuka oleh 1 program DORVA") && refused.err.contains("Tidak ada yang diubah"),
             qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    QVERIFY(QDir(m_fx->dir()).entryList({"DORVA.mdb.sebelum-restore-*"}).isEmpty());
    QCOMPARE(m_fx->columns("Penjualan"), salesColumns);

    // The till goes on as if nothing had been tried: the sale it shows is the sale saved.
    addLine("BRG-003", "1");
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("85500"));
    press("CmdSimpan");
    QCOMPARE(takeBoxes().size(), 1); // the question, and nothing else
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan ORDER BY rowid"),
             (QList<QVariantList>{{"J-001", 72000}, {"J-002", 85500}}));
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Total FROM DetailPenjualan WHERE KodeJual = 'J-002' ORDER BY rowid"),
             (QList<QVariantList>{{"BRG-002", 2, 68000}, {"BRG-003", 1, 17500}}));
    QCOMPARE(m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-002'").toInt(), 18);

    // Once the till has closed its windows the command goes through.
    closeWindows();
    const Run done = runAction(action);
    QVERIFY2(done.code == AdminOk, qPrintable(done.err));
    if (action == QLatin1String("restore"))
        QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 72000}}));
    else
        QCOMPARE(m_fx->columns("Penjualan").size(), salesColumns.size() + 4);
}

void TstAdminWhileOpen::tillRefusesWritesIntoFileChangedUnderIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("restore") << "restore";
    QTest::newRow("upgrade") << "upgrade";
}

// The mark of the open till is lost (its lock file removed by hand), so the command goes
// through under it: the till sees the change at its next write and writes nothing.
void TstAdminWhileOpen::tillRefusesWritesIntoFileChangedUnderIt()
{
    QFETCH(QString, action);
    sellBackUpAndStartNext();
    QFile::remove(m_fx->path() + "-pakai");
    const Run r = runAction(action);
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));

    addLine("BRG-003", "1");
    auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains("sudah diganti atau diubah") && boxes[0].text.contains("Data tidak disimpan"),
             qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan WHERE KodeBarang = 'BRG-003'").toInt(), 0);
    QCOMPARE(m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-003'").toInt(), 20);

    press("CmdSimpan");
    boxes = takeBoxes();
    QVERIFY(!boxes.isEmpty());
    QVERIFY2(boxes.last().text.contains("sudah diganti atau diubah"), qPrintable(boxes.last().text));
    // No second sale at all: never one with another amount, nor one without its date.
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 72000}}));
    if (action == QLatin1String("restore"))
        QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan WHERE KodeJual = 'J-002'").toInt(), 0);

    // Started afresh, the till works on the file as it now is.
    closeWindows();
    open();
    addLine("BRG-003", "1");
    QVERIFY(takeBoxes().isEmpty());
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan WHERE KodeBarang = 'BRG-003'").toInt(), 1);
}

void TstAdminWhileOpen::countsEveryProgramAndKeepsOpeningOut()
{
    open();
    // A second program on the same file, on this computer or another.
    QString refusal;
    auto other = FileUse::registerOpen(sharedPath(), &refusal);
    QVERIFY2(other && refusal.isEmpty(), qPrintable(refusal));
    QVERIFY(admin({"backup", m_fx->path(), m_fx->path("kemarin.mdb")}).code == AdminOk);
    Run r = runAction("restore");
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains("dibuka oleh 2 program DORVA"), qPrintable(r.err));
    // Asked first, the question is not put at all.
    {
        QTextStream in(QByteArray("y\n"));
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        QCOMPARE(runAdmin({"restore", m_fx->path("kemarin.mdb"), m_fx->path()}, in, o, e), int(AdminFailed));
        QVERIFY2(err.contains("dibuka oleh 2 program DORVA") && !err.contains("Lanjutkan"), qPrintable(err));
    }
    closeWindows();
    r = runAction("upgrade");
    QVERIFY2(r.err.contains("dibuka oleh 1 program DORVA"), qPrintable(r.err));
    other.reset();

    // While dorva-admin works on the file, no program opens it; it waits, then says why.
    QString problem;
    auto alone = FileUse::takeAlone(sharedPath(), &problem);
    QVERIFY2(alone, qPrintable(problem));
    QVERIFY(!FileUse::takeAlone(sharedPath(), &problem));
    QVERIFY2(problem.contains("dorva-admin lain"), qPrintable(problem));
    Database::setBusyTimeoutMs(100);
    takeLastFailure();
    QVERIFY(!Database::open(m_fx->path()));
    QVERIFY2(takeBoxes().value(0).text.contains("sedang dipulihkan atau diperbarui dengan dorva-admin"),
             qPrintable(lastFailure()));
    alone.reset();
    QVERIFY(Database::open(m_fx->path()));
    QVERIFY(takeBoxes().isEmpty());
}

// A folder stands where the lock file belongs: the till opens and sells as before, and the
// tool, which cannot tell whether a till is open, changes nothing and says why.
void TstAdminWhileOpen::lockFileThatCannotBeUsedStopsTheTool()
{
    QVERIFY(QDir(m_fx->dir()).mkdir("DORVA.mdb-pakai"));
    open();
    addLine("BRG-001", "1");
    const int salesColumns = int(m_fx->columns("Penjualan").size());
    const Run r = runAction("upgrade");
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains("Tidak dapat diperiksa apakah DORVA sedang membuka") && r.err.contains("DORVA.mdb-pakai")
                 && r.err.contains("Tidak ada yang diubah"),
             qPrintable(r.err));
    QCOMPARE(m_fx->columns("Penjualan").size(), salesColumns);
    press("CmdSimpan");
    QCOMPARE(takeBoxes().size(), 1); // the question
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 72000}}));
}

// dorva-admin as the shop runs it, a process of its own beside the till's.
void TstAdminWhileOpen::toolOfItsOwnSeesTheTill()
{
#ifndef DORVA_ADMIN_PROGRAM
    QSKIP("dorva-admin is not built with the tests");
#else
    sellBackUpAndStartNext();
    for (const QStringList& args : {QStringList{"restore", "--yes", m_fx->path("kemarin.mdb"), m_fx->path()},
                                    QStringList{"upgrade", m_fx->path()}}) {
        QProcess tool;
        tool.start(QStringLiteral(DORVA_ADMIN_PROGRAM), args);
        QVERIFY(tool.waitForFinished(60000));
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), int(AdminFailed));
        QVERIFY2(err.contains("dibuka oleh 1 program DORVA"), qPrintable(err));
    }
    addLine("BRG-003", "1");
    press("CmdSimpan");
    const auto boxes = takeBoxes();
    QVERIFY2(boxes.size() == 1, qPrintable(boxes.value(1).text)); // the question
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan ORDER BY rowid"),
             (QList<QVariantList>{{"J-001", 72000}, {"J-002", 85500}}));
#endif
}

// The till looks at its own file again, as the main window does for its purchase menu and
// dorva-admin does before it works; later another program closes its last connection to
// the file. The till's locks on the file still stand, so that program leaves the write-ahead
// log alone and the till goes on writing.
void TstAdminWhileOpen::tillKeepsItsLocksWhenItLooksAtItsFile()
{
#ifndef DORVA_ADMIN_PROGRAM
    QSKIP("dorva-admin is not built with the tests");
#else
    open();
    addLine("BRG-001", "1");
    QVERIFY(ReadFileExtensions(m_fx->path()).purchasesProblem.contains("dorva-admin upgrade"));
    QVERIFY(Database::checkFile(m_fx->path()).isEmpty());
    QProcess tool;
    tool.start(QStringLiteral(DORVA_ADMIN_PROGRAM), {"operator", "list", m_fx->path()});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), int(AdminOk));
    addLine("BRG-002", "2");
    press("CmdSimpan");
    const auto boxes = takeBoxes();
    QVERIFY2(boxes.size() == 1, qPrintable(boxes.value(1).text)); // the question
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 140000}}));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan WHERE KodeJual = 'J-001'").toInt(), 2);
#endif
}

QTEST_MAIN(TstAdminWhileOpen)
#include "tst_adminwhileopen.moc"

// Sale and purchase codes held for one till while the lock file or the server session that
// holds them is lost, broken or replaced: a till never opens, writes or saves under a code it
// does not hold, and the amount saved is the one its window showed.

#include "Fixture.h"
#include "WindowTests.h"

#include "admin/Admin.h"
#include "database/Database.h"
#include "entry/CodeHold.h"
#include "purchases/FPembelian.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorva;
using dorva::test::Fixture;

namespace {

const QString Sale = QStringLiteral("Penjualan");

// Whether some program holds a lock anywhere in the file at the path.
bool lockedByAnyone(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // to the end of any file
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// The file's immutable flag, which stops even the superuser writing it.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

} // namespace

class TstCodeHold final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lockFileGoneUnderAnotherTillsHold_data();
    void lockFileGoneUnderAnotherTillsHold();
    void lockFileGoneUnderThisTillsHold_data();
    void lockFileGoneUnderThisTillsHold();
    void unusableLockFileHoldsNoCode_data();
    void unusableLockFileHoldsNoCode();
    void lockFileMadeForEveryTillOfTheDatabase();
    void lostServerHoldIsTakenAgain();
    void lostServerHoldStaysWithTheTillAtWork();
    void lostServerHoldTakenByAnotherStopsTheTill_data();
    void lostServerHoldTakenByAnotherStopsTheTill();
    void upgradeGivesAnOlderServerShopItsLeases();
    void saleSavesOnlyTheTotalItShowed_data();
    void saleSavesOnlyTheTotalItShowed();
    void purchaseCodesHeldTheSameWay();

private:
    template <class W> static W* control(QWidget* window, const char* name)
    {
        auto* w = window ? window->findChild<W*>(QLatin1String(name)) : nullptr;
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    static QString text(QWidget* window, const char* name) { return control<QLineEdit>(window, name)->text(); }
    static int gridRows(QWidget* window) { return control<QTableView>(window, "GRID")->model()->rowCount(); }
    static void press(QWidget* window, const char* button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    static void pick(QWidget* window, const QString& code);
    FPenjualan* openSale();
    void addSaleLine(const QString& goods, const QString& qty);
    void saveSale() { press(ui::Windows::instance<FPenjualan>(), "CmdSimpan"); }
    double stock(const QString& code) const
    {
        return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
    }
    int saleLines() const { return m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(); }
    QList<QVariantList> sales() const { return m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"); }
    QString lockFile() const { return m_fx->path("DORVA.mdb-kode"); }
    // Ends every server session of this shop's database that holds a code, as the server does
    // when it is restarted or the till's network goes away; waits until they are gone.
    void endHoldingSessions();
    // The leases on the server as a till that ended long ago leaves them, or without the table
    // of leases at all (a shop put on its server by an older program).
    void leaveLeases(const QString& how);
    // The boxes shown since the last call.
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }
    // One box, titled "Perhatian", saying all of these.
    static void verifyOneBox(const QList<ui::ShownBox>& boxes, const QStringList& says);

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
    QString m_immutable;
};

void TstCodeHold::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700);
}

void TstCodeHold::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    m_fx->addGoods("BRG-001", "Sabun", 250, 10);
    m_fx->addGoods("BRG-002", "Teh", 100, 20);
    m_boxes.clear();
}

void TstCodeHold::cleanup()
{
    CodeHolds::refuseLocksForTesting(0);
    if (!m_immutable.isEmpty())
        setImmutable(std::exchange(m_immutable, {}), false);
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_fx.reset();
}

void TstCodeHold::pick(QWidget* window, const QString& code)
{
    auto* cmb = control<QComboBox>(window, "CmbKodeBarang");
    const int target = cmb->findText(code, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(code));
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QCOMPARE(cmb->currentText(), code);
}

FPenjualan* TstCodeHold::openSale()
{
    auto* f = ui::Windows::show<FPenjualan>();
    if (!f)
        qFatal("the sales window did not open");
    return f;
}

void TstCodeHold::addSaleLine(const QString& goods, const QString& qty)
{
    auto* f = ui::Windows::instance<FPenjualan>();
    pick(f, goods);
    QTest::keyClicks(control<QLineEdit>(f, "txtQty"), qty);
    press(f, "CmdTambah");
}

void TstCodeHold::endHoldingSessions()
{
    const QString holding =
        QStringLiteral("SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 1 AND granted "
                       "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
    const QList<QVariantList> pids = m_fx->rows(holding);
    QVERIFY(!pids.isEmpty());
    for (const QVariantList& pid : pids)
        QVERIFY(m_fx->scalar("SELECT pg_terminate_backend(?1, 60000)", {pid.value(0)}).toBool());
    QCOMPARE(m_fx->rows(holding).size(), 0);
}

void TstCodeHold::leaveLeases(const QString& how)
{
    if (how == "no table of leases")
        m_fx->exec("DROP TABLE \"KodeDipegang\"");
    else if (how == "lease gone stale")
        m_fx->exec("UPDATE \"KodeDipegang\" SET \"Diperbarui\" = now() - interval '11 minutes'");
    else if (how == "its program ended") {
        // A process of this system that has ended; its number is not reused this soon.
        QProcess ended;
        ended.start("true");
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        m_fx->exec("UPDATE \"KodeDipegang\" SET \"Proses\" = regexp_replace(\"Proses\", '[0-9]+$', ?1)",
                   {QString::number(pid)});
    } else
        QFAIL(qPrintable(how));
}

void TstCodeHold::verifyOneBox(const QList<ui::ShownBox>& boxes, const QStringList& says)
{
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    for (const QString& words : says)
        QVERIFY2(boxes[0].text.contains(words), qPrintable(boxes[0].text + " / " + words));
}

void TstCodeHold::lockFileGoneUnderAnotherTillsHold_data()
{
    QTest::addColumn<QString>("gone");
    QTest::newRow("lock file deleted") << "DORVA.mdb-kode";
    QTest::newRow("lock file replaced by another file") << "DORVA.mdb-kode, replaced";
    // Either lock alone keeps the code: a database put back from a backup leaves the lock
    // file's, and the database's own is taken in the new file at the next check.
    QTest::newRow("database file replaced") << "DORVA.mdb, replaced";
}

// Another till opened J-001; then the lock file goes, or a file is put in place of one of the
// two. This till must not open on J-001 as if nobody held it.
void TstCodeHold::lockFileGoneUnderAnotherTillsHold()
{
    if (m_fx->onServer())
        QSKIP("a lock file is the file's own");
    QFETCH(QString, gone);
    CodeHolds otherTill;
    QVERIFY(otherTill.hold(m_fx->path(), Sale, "J-001"));
    const QString file = m_fx->path(gone.section(',', 0, 0));
    if (gone.endsWith("replaced")) {
        QVERIFY(QFile::copy(file, file + ".baru"));
        QVERIFY(::rename(QFile::encodeName(file + ".baru").constData(), QFile::encodeName(file).constData()) == 0);
    } else {
        QVERIFY(QFile::remove(file));
    }
    auto* f = openSale();
    QCOMPARE(text(f, "txtKode"), QStringLiteral("J-002"));
    QCOMPARE(takeBoxes().size(), 0);
    // The other till's next write finds its lock file gone and takes its lock again, in the
    // lock file now there, which copies of the program that look only there see.
    QVERIFY(otherTill.check(m_fx->path(), Sale, "J-001"));
    CodeHolds thirdTill;
    QCOMPARE(thirdTill.hold(m_fx->path(), Sale, "J-001").state, Hold::Elsewhere);
    QCOMPARE(thirdTill.hold(m_fx->path(), Sale, "J-002").state, Hold::Elsewhere);
    QVERIFY(thirdTill.hold(m_fx->path(), Sale, "J-003"));
}

void TstCodeHold::lockFileGoneUnderThisTillsHold_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("deleted") << false;
    QTest::newRow("a folder in its place") << true;
}

// This till has J-001 open with a line; the lock file goes. No other till may take the code,
// and this till's next line is written only once its hold stands again.
void TstCodeHold::lockFileGoneUnderThisTillsHold()
{
    if (m_fx->onServer())
        QSKIP("a lock file is the file's own");
    QFETCH(bool, folder);
    auto* f = openSale();
    QCOMPARE(text(f, "txtKode"), QStringLiteral("J-001"));
    addSaleLine("BRG-001", "2");
    QVERIFY(QFile::remove(lockFile()));
    if (folder)
        QVERIFY(QDir().mkdir(lockFile()));

    CodeHolds otherTill;
    QCOMPARE(otherTill.hold(m_fx->path(), Sale, "J-001").state, Hold::Elsewhere);

    addSaleLine("BRG-002", "1");
    if (!folder) {
        // Taken again in the new lock file: written as always.
        QCOMPARE(takeBoxes().size(), 0);
        QCOMPARE(saleLines(), 2);
        QVERIFY(lockedByAnyone(lockFile()));
        saveSale();
        QCOMPARE(sales(), (QList<QVariantList>{{"J-001", 600}}));
        return;
    }
    verifyOneBox(takeBoxes(), {"Baris tidak disimpan", "J-001", "DORVA.mdb-kode", "folder"});
    QCOMPARE(saleLines(), 1);
    QCOMPARE(stock("BRG-002"), 20.0);
    saveSale();
    const QList<ui::ShownBox> boxes = takeBoxes();
    QCOMPARE(boxes.size(), 2); // the question, then why not
    verifyOneBox(boxes.mid(1), {"Penjualan J-001 tidak disimpan", "DORVA.mdb-kode", "folder"});
    QCOMPARE(sales(), QList<QVariantList>());
    QCOMPARE(text(f, "txtTotalBayar"), QStringLiteral("500"));
}

void TstCodeHold::unusableLockFileHoldsNoCode_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("says");
    QTest::newRow("a folder in its place") << "folder"
                                           << "DORVA.mdb-kode"
                                           << "folder";
    QTest::newRow("not writable") << "read-only"
                                  << "DORVA.mdb-kode"
                                  << "tidak boleh menulisnya";
    QTest::newRow("locks refused") << "ENOLCK"
                                   << "DORVA.mdb"
                                   << "tidak mengizinkan kunci";
}

// The lock file cannot hold a code: the window opens on none and says why, and nothing is
// written or saved under any code, while the till that had J-001 keeps it.
void TstCodeHold::unusableLockFileHoldsNoCode()
{
    if (m_fx->onServer())
        QSKIP("a lock file is the file's own");
    QFETCH(QString, how);
    QFETCH(QString, file);
    QFETCH(QString, says);
    CodeHolds otherTill;
    QVERIFY(otherTill.hold(m_fx->path(), Sale, "J-001"));
    if (how == "folder") {
        QVERIFY(QFile::remove(lockFile()));
        QVERIFY(QDir().mkdir(lockFile()));
    } else if (how == "read-only") {
        QVERIFY(QFile::setPermissions(lockFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (::geteuid() == 0) {
            if (!setImmutable(lockFile(), true))
                QSKIP("the superuser writes any file, and this file system keeps no immutable flag");
            m_immutable = lockFile();
        }
    } else {
        CodeHolds::refuseLocksForTesting(ENOLCK);
    }

    auto* f = openSale();
    QCOMPARE(text(f, "txtKode"), QString());
    verifyOneBox(takeBoxes(), {"tidak bisa dipegang", file, says});
    addSaleLine("BRG-001", "1");
    verifyOneBox(takeBoxes(), {"Baris tidak disimpan"});
    press(f, "CmdSimpan");
    QCOMPARE(takeBoxes().size(), 2);
    QCOMPARE(saleLines(), 0);
    QCOMPARE(stock("BRG-001"), 10.0);
    QCOMPARE(sales(), QList<QVariantList>());
    // The other till's hold never stopped standing where it is still the file at the name.
    QCOMPARE(bool(otherTill.check(m_fx->path(), Sale, "J-001")), how != "folder");
}

// The first till to hold a code makes the lock file: writable for every user who may write
// the database, whatever mask for new files that till runs with, so the tills of the other
// users can hold codes in it too.
void TstCodeHold::lockFileMadeForEveryTillOfTheDatabase()
{
    if (m_fx->onServer())
        QSKIP("a lock file is the file's own");
    QVERIFY(QFile::setPermissions(m_fx->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                      | QFile::ReadUser | QFile::WriteUser));
    const mode_t before = ::umask(077);
    auto* f = openSale();
    ::umask(before);
    QCOMPARE(text(f, "txtKode"), QStringLiteral("J-001"));
    QCOMPARE(QFileInfo(lockFile()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

// The server ended the session that held this till's code (a restart, the network gone a
// moment). The till's next line takes the code again before it is written, and from then on
// no other till can open on it.
void TstCodeHold::lostServerHoldIsTakenAgain()
{
    if (!m_fx->onServer())
        QSKIP("a server session's lock");
    auto* f = openSale();
    QCOMPARE(text(f, "txtKode"), QStringLiteral("J-001"));
    addSaleLine("BRG-001", "2");
    endHoldingSessions();
    // In the gap another till looks for a code: the lock is free, but this till's lease says
    // the sale is still being sold, so it steps on.
    CodeHolds otherTill;
    QCOMPARE(otherTill.hold(m_fx->path(), Sale, "J-001").state, Hold::Elsewhere);
    QVERIFY(otherTill.hold(m_fx->path(), Sale, "J-002"));
    addSaleLine("BRG-002", "1");
    QCOMPARE(takeBoxes().size(), 0);
    QCOMPARE(saleLines(), 2);
    CodeHolds thirdTill;
    QCOMPARE(thirdTill.hold(m_fx->path(), Sale, "J-001").state, Hold::Elsewhere);
    saveSale();
    QCOMPARE(sales(), (QList<QVariantList>{{"J-001", 600}}));
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM \"KodeDipegang\" WHERE \"Kode\" = 'J-001'").toInt(), 0);
}

// Till A's holds session ends while its sale J-001 is open with a line: this till's sales
// window, opened in the gap, steps on to J-002 and shows none of A's lines; A takes its lock
// again at its next write and saves its own total.
void TstCodeHold::lostServerHoldStaysWithTheTillAtWork()
{
    if (!m_fx->onServer())
        QSKIP("a server session's lock");
    CodeHolds tillA;
    QVERIFY(tillA.hold(m_fx->path(), Sale, "J-001"));
    m_fx->addLine("J-001", "BRG-001", 2, 500);
    endHoldingSessions();

    auto* f = openSale();
    QCOMPARE(text(f, "txtKode"), QStringLiteral("J-002"));
    QCOMPARE(gridRows(f), 0);
    QCOMPARE(takeBoxes().size(), 0);
    addSaleLine("BRG-002", "1");
    QCOMPARE(takeBoxes().size(), 0);

    QVERIFY(tillA.check(m_fx->path(), Sale, "J-001")); // A's next write
    m_fx->addLine("J-001", "BRG-002", 3, 300);
    CodeHolds tillC;
    QCOMPARE(tillC.hold(m_fx->path(), Sale, "J-001").state, Hold::Elsewhere);
    saveSale();
    QCOMPARE(sales(), (QList<QVariantList>{{"J-002", 100}}));
}

void TstCodeHold::lostServerHoldTakenByAnotherStopsTheTill_data()
{
    QTest::addColumn<QString>("leases");
    QTest::newRow("lease gone stale") << "lease gone stale";
    QTest::newRow("shop without the table of leases") << "no table of leases";
}

// The session is lost and another till opens on the code meanwhile (this till's lease went
// stale, or the shop keeps none): this till writes no line and saves no sale under it any
// more, and says so.
void TstCodeHold::lostServerHoldTakenByAnotherStopsTheTill()
{
    if (!m_fx->onServer())
        QSKIP("a server session's lock");
    QFETCH(QString, leases);
    auto* f = openSale();
    addSaleLine("BRG-001", "2");
    endHoldingSessions();
    leaveLeases(leases);
    CodeHolds otherTill;
    QVERIFY(otherTill.hold(m_fx->path(), Sale, "J-001"));

    addSaleLine("BRG-002", "1");
    verifyOneBox(takeBoxes(), {"Baris tidak disimpan", "J-001", "kasir lain", "server terputus"});
    QCOMPARE(saleLines(), 1);
    QCOMPARE(stock("BRG-002"), 20.0);
    saveSale();
    const QList<ui::ShownBox> boxes = takeBoxes();
    QCOMPARE(boxes.size(), 2);
    verifyOneBox(boxes.mid(1), {"Penjualan J-001 tidak disimpan", "kasir lain"});
    QCOMPARE(sales(), QList<QVariantList>());
    QCOMPARE(text(f, "txtTotalBayar"), QStringLiteral("500"));
}

// A shop put on its server by an older program keeps no leases; "dorva-admin upgrade" adds
// the table while a till sells, and from the till's next line on its sale stays its own when
// its session ends. A second upgrade finds nothing to add.
void TstCodeHold::upgradeGivesAnOlderServerShopItsLeases()
{
    if (!m_fx->onServer())
        QSKIP("a file keeps no leases");
    m_fx->exec("DROP TABLE \"KodeDipegang\"");
    auto* f = openSale();
    QCOMPARE(text(f, "txtKode"), QStringLiteral("J-001"));
    addSaleLine("BRG-001", "2");
    const auto upgrade = [this](QString* said) {
        QString none;
        QTextStream in(&none), out(said), err(said);
        return runAdmin({"upgrade", m_fx->path()}, in, out, err);
    };
    QString said;
    QCOMPARE(upgrade(&said), int(AdminOk));
    QVERIFY2(said.contains("KodeDipegang"), qPrintable(said));
    addSaleLine("BRG-002", "1");
    endHoldingSessions();
    CodeHolds otherTill;
    QCOMPARE(otherTill.hold(m_fx->path(), Sale, "J-001").state, Hold::Elsewhere);
    addSaleLine("BRG-002", "1");
    QCOMPARE(takeBoxes().size(), 0);
    saveSale();
    QCOMPARE(sales(), (QList<QVariantList>{{"J-001", 700}}));
    said.clear();
    QCOMPARE(upgrade(&said), int(AdminOk));
    QVERIFY2(said.contains("tidak ada yang ditambahkan"), qPrintable(said));
}

// Till A's session ends with a line of J-001 written; till B opens on the sale left (as after
// a crash) and shows it; a line A wrote afterwards, unchecked (an older copy), is never paid for
// unseen: B's "Simpan" saves only the total B shows.
void TstCodeHold::saleSavesOnlyTheTotalItShowed_data()
{
    QTest::addColumn<QString>("leases");
    QTest::newRow("lease gone stale") << "lease gone stale";
    QTest::newRow("its program ended") << "its program ended";
}

void TstCodeHold::saleSavesOnlyTheTotalItShowed()
{
    QFETCH(QString, leases);
    if (!m_fx->onServer() && leases != "lease gone stale")
        QSKIP("a file keeps no leases");
    CodeHolds tillA;
    QVERIFY(tillA.hold(m_fx->path(), Sale, "J-001"));
    m_fx->addLine("J-001", "BRG-001", 2, 500);
    if (m_fx->onServer()) {
        // A's program ended with its session: its lease is left, gone stale or of a process
        // that is seen to have ended.
        endHoldingSessions();
        leaveLeases(leases);
    } else
        tillA.release(m_fx->path(), Sale, "J-001"); // as its end would

    auto* f = openSale();
    QCOMPARE(text(f, "txtKode"), QStringLiteral("J-001"));
    QCOMPARE(text(f, "txtTotalBayar"), QStringLiteral("500"));
    addSaleLine("BRG-002", "1");
    QCOMPARE(text(f, "txtTotalBayar"), QStringLiteral("600"));
    m_fx->addLine("J-001", "BRG-002", 3, 300); // A's next line, written without a look at the hold
    saveSale();
    const QList<ui::ShownBox> boxes = takeBoxes();
    QCOMPARE(boxes.size(), 2);
    verifyOneBox(boxes.mid(1), {"Penjualan J-001 tidak disimpan", "900", "600"});
    QCOMPARE(sales(), QList<QVariantList>());
    // Shown now as the file holds it; saved as shown.
    QCOMPARE(text(f, "txtTotalBayar"), QStringLiteral("900"));
    QCOMPARE(gridRows(f), 3);
    saveSale();
    QCOMPARE(sales(), (QList<QVariantList>{{"J-001", 900}}));
}

// The purchase window holds its codes the same way: no code where none can be held, no line
// once the hold is another till's, and the total saved is the one shown.
void TstCodeHold::purchaseCodesHeldTheSameWay()
{
    const QString purchase = QStringLiteral("Pembelian");
    const auto addPurchaseLine = [](FPembelian* f, const QString& goods, const QString& price, const QString& qty) {
        pick(f, goods);
        QTest::keyClicks(control<QLineEdit>(f, "txtHarga"), price);
        QTest::keyClicks(control<QLineEdit>(f, "txtQty"), qty);
        press(f, "CmdTambah");
    };
    auto* f = ui::Windows::show<FPembelian>();
    QCOMPARE(text(f, "txtKode"), QStringLiteral("B-001"));
    addPurchaseLine(f, "BRG-001", "200", "5");
    QCOMPARE(takeBoxes().size(), 0);
    if (m_fx->onServer()) {
        endHoldingSessions();
        leaveLeases("lease gone stale");
        CodeHolds otherTill;
        QVERIFY(otherTill.hold(m_fx->path(), purchase, "B-001"));
        addPurchaseLine(f, "BRG-002", "50", "2");
        verifyOneBox(takeBoxes(), {"Baris tidak disimpan", "pembelian B-001", "kasir lain"});
    } else {
        QVERIFY(QFile::remove(lockFile()));
        QVERIFY(QDir().mkdir(lockFile()));
        addPurchaseLine(f, "BRG-002", "50", "2");
        verifyOneBox(takeBoxes(), {"Baris tidak disimpan", "pembelian B-001", "DORVA.mdb-kode", "folder"});
        ui::Windows::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = ui::Windows::show<FPembelian>();
        QCOMPARE(text(f, "txtKode"), QString());
        verifyOneBox(takeBoxes(), {"tidak bisa dipegang", "DORVA.mdb-kode", "folder"});
        QVERIFY(QDir().rmdir(lockFile()));
        ui::Windows::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Back to a sound lock file: the purchase left comes back, and a line written from
        // elsewhere meanwhile is not saved unseen.
        f = ui::Windows::show<FPembelian>();
        QCOMPARE(text(f, "txtKode"), QStringLiteral("B-001"));
        m_fx->exec("INSERT INTO DetailPembelian (KodeBeli, KodeBarang, Qty, HargaBeli, Total) VALUES (?, ?, ?, ?, ?)",
                   {"B-001", "BRG-002", 1, 70, 70});
        press(f, "CmdSimpan");
        const QList<ui::ShownBox> boxes = takeBoxes();
        QCOMPARE(boxes.size(), 2);
        verifyOneBox(boxes.mid(1), {"Pembelian B-001 tidak disimpan", "1070", "1000"});
        press(f, "CmdSimpan");
        QCOMPARE(m_fx->rows("SELECT KodeBeli, TotalBeli FROM Pembelian"), (QList<QVariantList>{{"B-001", 1070}}));
    }
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPembelian WHERE KodeBarang = 'BRG-002'").toInt(),
             m_fx->onServer() ? 0 : 1);
    QCOMPARE(stock("BRG-002"), 20.0);
}

QTEST_MAIN(TstCodeHold)
#include "tst_codehold.moc"

// A disk that runs out of room, met as a shop meets it: the windows say so in the program's
// own words, a file refused at opening is left as it was found (no -wal or -shm beside it),
// nothing half-written reaches the file, and once there is room again everything works.
// Each case runs on SQLite's file layer made to refuse growing writes, and on a real tmpfs
// filled to the last byte where the test may mount one (as root).

#include "Fixture.h"
#include "FullDisk.h"
#include "WindowTests.h"
#include "admin/store/AdminStore.h"
#include "database/Database.h"
#include "engine/sqlite/Sqlite.h"
#include "goods/FBarang.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace dorva;
using dorva::test::Disk;

namespace {

// One statement on the file, through a connection of the test's own.
QList<QVariantList> query(const QString& path, const QString& sql, const QVariantList& values = {})
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray t = values[i].toString().toUtf8();
        if (values[i].typeId() == QMetaType::QString)
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(st, i + 1, values[i].toLongLong());
    }
    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row << (sqlite3_column_type(st, c) == SQLITE_INTEGER
                        ? QVariant(qlonglong(sqlite3_column_int64(st, c)))
                        : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))));
        rows << row;
    }
    if (rc != SQLITE_DONE)
        qFatal("%s", sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

QVariant scalar(const QString& path, const QString& sql, const QVariantList& values = {})
{
    const auto rows = query(path, sql, values);
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

} // namespace

class TstFullDisk final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedAtOpeningLeavesNoLog_data();
    void refusedAtOpeningLeavesNoLog();
    void logOfEarlierSessionKept_data();
    void logOfEarlierSessionKept();
    void lineOnFullDiskWritesNothing_data();
    void lineOnFullDiskWritesNothing();
    void logInUseNeverRemoved_data();
    void logInUseNeverRemoved();

private:
    void makeShop(bool withLaterGoodsInLog = false);
    bool openWindow(const QString& window);
    QStringList leftBeside() const;
    template <class W> W* control(QWidget* form, const char* name) const
    {
        auto* w = form->findChild<W*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void verifyDiskFullBoxes();

    std::unique_ptr<Disk> m_disk;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
    QString m_oldCwd;
};

void TstFullDisk::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 900, 600);
    m_oldCwd = QDir::currentPath();
}

void TstFullDisk::init()
{
    Database::setBusyTimeoutMs(5000);
    m_boxes.clear();
    QFETCH(QString, disk);
    QString whyNot;
    m_disk = Disk::make(disk, &whyNot);
    if (!m_disk)
        QSKIP(qPrintable(whyNot));
    QDir::setCurrent(m_disk->dir());
}

void TstFullDisk::cleanup()
{
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_oldCwd);
    m_disk.reset();
}

// A shop's file as it stands between two days: kept in the write-ahead log, closed cleanly
// (nothing beside it). With withLaterGoodsInLog, a goods record written last is still only
// in the log, as a session that ended without folding it in leaves it.
void TstFullDisk::makeShop(bool withLaterGoodsInLog)
{
    const QString path = m_disk->path();
    QString error = AdminStore::create(path);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    query(path, "PRAGMA journal_mode=WAL");
    query(path, "INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES ('BRG-001', 'Sabun', 250, 10)");
    query(path, "INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES ('BRG-002', 'Teh', 100, 20)");
    if (withLaterGoodsInLog) {
        // Written in a folder of its own, the file and its log copied while still open.
        QTemporaryDir other;
        const QString from = QDir(other.path()).filePath("DORVA.mdb");
        QVERIFY(QFile::copy(path, from));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(from.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA wal_autocheckpoint=0; INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, "
                              "Stok) VALUES ('BRG-003', 'Gula', 14500, 5)",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QFile::remove(path);
        QVERIFY(QFile::copy(from, path));
        QVERIFY(QFile::copy(from + "-wal", path + "-wal"));
        sqlite3_close(db);
    }
    QCOMPARE(leftBeside(), withLaterGoodsInLog ? QStringList{"DORVA.mdb-wal"} : QStringList{});
}

QStringList TstFullDisk::leftBeside() const
{
    return QDir(m_disk->dir()).entryList({"DORVA.mdb-*"}, QDir::Files, QDir::Name);
}

// Opens the window as the menu does; false when it did not come up with its goods.
bool TstFullDisk::openWindow(const QString& window)
{
    if (window == "sales") {
        auto* f = ui::Windows::show<FPenjualan>();
        return f && control<QComboBox>(f, "CmbKodeBarang")->count() > 0;
    }
    if (window == "goods") {
        auto* f = ui::Windows::show<FBarang>();
        return f && f->DataGrid1->model() && f->DataGrid1->model()->rowCount() > 0;
    }
    // dorva-admin's look at the file before it works on it.
    const QString problem = Database::checkFile(m_disk->path());
    if (!problem.isEmpty())
        ui::MsgBox(problem, ui::BoxStyle::CriticalOk);
    return problem.isEmpty();
}

void TstFullDisk::verifyDiskFullBoxes()
{
    QVERIFY(!m_boxes.isEmpty());
    for (const ui::ShownBox& box : std::as_const(m_boxes)) {
        QCOMPARE(box.title, QStringLiteral("Perhatian"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Disk penuh: file database ")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("DORVA.mdb")), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("I/O")), qPrintable(box.text));
    }
}

void TstFullDisk::refusedAtOpeningLeavesNoLog_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("window");
    for (const char* disk : {"shim", "tmpfs"})
        for (const char* window : {"sales", "goods", "admin"})
            QTest::addRow("%s, %s", disk, window) << QString(disk) << QString(window);
}

void TstFullDisk::refusedAtOpeningLeavesNoLog()
{
    QFETCH(QString, window);
    makeShop();
    const QByteArray before = [&] {
        QFile f(m_disk->path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    m_disk->fill();

    QVERIFY(!openWindow(window));
    verifyDiskFullBoxes();
    QCOMPARE(leftBeside(), QStringList());
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(leftBeside(), QStringList());
    QFile f(m_disk->path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();

    // Room again: the same window opens as on any other day.
    m_disk->free();
    m_boxes.clear();
    QVERIFY(openWindow(window));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
}

void TstFullDisk::logOfEarlierSessionKept_data()
{
    QTest::addColumn<QString>("disk");
    QTest::newRow("shim") << "shim";
    QTest::newRow("tmpfs") << "tmpfs";
}

// A log that was there before the program came holds writes not yet in the file: a full
// disk refuses the file, but the log stays, and with room again its goods are there.
void TstFullDisk::logOfEarlierSessionKept()
{
    makeShop(true);
    const qint64 logSize = QFileInfo(m_disk->path() + "-wal").size();
    QVERIFY(logSize > 0);
    m_disk->fill();

    QVERIFY(!openWindow("sales"));
    verifyDiskFullBoxes();
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(leftBeside(), QStringList{"DORVA.mdb-wal"});
    QCOMPARE(QFileInfo(m_disk->path() + "-wal").size(), logSize);

    m_disk->free();
    m_boxes.clear();
    QVERIFY(openWindow("sales"));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    auto* f = ui::Windows::instance<FPenjualan>();
    QCOMPARE(control<QComboBox>(f, "CmbKodeBarang")->count(), 3);
    QCOMPARE(control<QComboBox>(f, "CmbKodeBarang")->itemText(2), QStringLiteral("BRG-003"));
}

void TstFullDisk::lineOnFullDiskWritesNothing_data()
{
    QTest::addColumn<QString>("disk");
    QTest::newRow("shim") << "shim";
    QTest::newRow("tmpfs") << "tmpfs";
}

// The disk fills while the sales window is open: "Tambah" says so, writes neither the line
// nor the stock, keeps the entry, and goes through once there is room.
void TstFullDisk::lineOnFullDiskWritesNothing()
{
    makeShop();
    QVERIFY(openWindow("sales"));
    auto* f = ui::Windows::instance<FPenjualan>();
    auto* cmb = control<QComboBox>(f, "CmbKodeBarang");
    QTest::keyClick(cmb, Qt::Key_Home);
    QCOMPARE(cmb->currentText(), QStringLiteral("BRG-001"));
    QTest::keyClicks(control<QLineEdit>(f, "txtQty"), "3");
    QCOMPARE(control<QLineEdit>(f, "txtTotal")->text(), QStringLiteral("750"));
    m_disk->fill();

    QTest::mouseClick(control<QPushButton>(f, "CmdTambah"), Qt::LeftButton);
    verifyDiskFullBoxes();
    QCOMPARE(control<QLineEdit>(f, "txtQty")->text(), QStringLiteral("3"));
    QCOMPARE(control<QLineEdit>(f, "txtTotalBayar")->text(), QString());
    QCOMPARE(control<QTableView>(f, "GRID")->model()->rowCount(), 0);

    m_disk->free();
    QCOMPARE(scalar(m_disk->path(), "SELECT count(*) FROM DetailPenjualan").toLongLong(), 0);
    QCOMPARE(scalar(m_disk->path(), "SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-001'").toLongLong(), 10);

    m_boxes.clear();
    QTest::mouseClick(control<QPushButton>(f, "CmdTambah"), Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(control<QLineEdit>(f, "txtTotalBayar")->text(), QStringLiteral("750"));
    QCOMPARE(scalar(m_disk->path(), "SELECT count(*) FROM DetailPenjualan").toLongLong(), 1);
    QCOMPARE(scalar(m_disk->path(), "SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-001'").toLongLong(), 7);
}

void TstFullDisk::logInUseNeverRemoved_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("holder");
    QTest::newRow("another program reading") << "shim"
                                             << "program";
    QTest::newRow("another connection of this program") << "shim"
                                                        << "connection";
    QTest::newRow("nobody") << "shim"
                            << "nobody";
}

// What a refused opening removes, it removes only while no connection of any program has
// the file open: another copy of the program or the sqlite3 tool may be reading through
// that very log.
void TstFullDisk::logInUseNeverRemoved()
{
    QFETCH(QString, holder);
    makeShop();
    const QString path = m_disk->path();
    QProcess tool;
    sqlite3* mine = nullptr;
    if (holder == "program") {
        tool.start("sqlite3", {path});
        QVERIFY2(tool.waitForStarted(), "the sqlite3 tool is needed");
        tool.write("BEGIN;\nSELECT 'reading', count(*) FROM Barang;\n");
        while (!tool.readAllStandardOutput().contains("reading"))
            QVERIFY(tool.waitForReadyRead(10000));
    } else if (holder == "connection") {
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &mine, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(mine, "SELECT count(*) FROM Barang", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        // A log left by an opening that was refused: made, never written.
        QFile(sql::walPath(path)).open(QIODevice::WriteOnly);
        QFile(sql::shmPath(path)).open(QIODevice::WriteOnly);
    }
    QCOMPARE(leftBeside(), (QStringList{"DORVA.mdb-shm", "DORVA.mdb-wal"}));

    QCOMPARE(sql::removeUnusedLog(path, true, true), holder == "nobody");
    QCOMPARE(leftBeside().isEmpty(), holder == "nobody");
    if (holder == "connection") {
        // The program's own connection still reads, and closes the log as it should.
        QCOMPARE(sqlite3_exec(mine, "SELECT count(*) FROM Barang", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(mine);
    }
    if (holder == "program") {
        tool.write("SELECT 'still', count(*) FROM Barang;\nCOMMIT;\n");
        QByteArray out;
        while (!out.contains("still|2")) {
            QVERIFY(tool.waitForReadyRead(10000));
            out += tool.readAllStandardOutput();
        }
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(10000));
    }
    QCOMPARE(leftBeside(), QStringList());
}

QTEST_MAIN(TstFullDisk)
#include "tst_fulldisk.moc"

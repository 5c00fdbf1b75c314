// dorva-admin upgrade brings an older shop file up to what init makes now, keeping its data.

#include "Fixture.h"

#include "admin/Admin.h"
#include "database/Database.h"
#include "database/SchemaUpgrade.h"

#include <QtTest>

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

// Everything a file holds: its schema and every row of every table, in row order.
QList<QVariantList> everything(Fixture& f)
{
    QList<QVariantList> all = f.rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    for (const auto& table : f.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString name = table.first().toString();
        all << QVariantList{QStringLiteral("rows of ") + name};
        all << f.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
    }
    return all;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList columnsOf(Fixture& f, const QString& table)
{
    QStringList names;
    for (const auto& row : f.rows("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}))
        names << row.first().toString();
    return names;
}

// A shop's day of data in the four tables, extra columns included where the file has them.
void fillShop(Fixture& f)
{
    f.addOperator("ani", "rahasia");
    f.addGoods("BRG-001", "Sabun", 250, 10);
    f.addGoods("BRG-002", "Teh", 100.5, 20);
    f.addSale("J-001", 850);
    f.addSale("J-002", 100.5);
    f.addLine("J-001", "BRG-001", 3, 750);
    f.addLine("J-001", "BRG-002", 1, 100);
    f.addLine("J-002", "BRG-002", 1, 100.5);
}

} // namespace

class TstUpgrade final : public QObject {
    Q_OBJECT

private slots:
    void addsWhatIsMissingAndKeepsEveryRow_data();
    void addsWhatIsMissingAndKeepsEveryRow();
    void fileMadeByInitNeedsNothing();
    void earningsAreKeptOverTheNamesTheyAreWrittenBy();
    void partlyUpgradedFileGetsTheRest();
    void purchaseTableOfAnotherShapeLeavesFileAlone_data();
    void purchaseTableOfAnotherShapeLeavesFileAlone();
    void fileThatCannotBeUpgraded_data();
    void fileThatCannotBeUpgraded();
    void tooManyFiles();
};

void TstUpgrade::addsWhatIsMissingAndKeepsEveryRow_data()
{
    QTest::addColumn<bool>("handMade");
    QTest::newRow("four tables with keys") << false;
    QTest::newRow("made by hand, no keys, extra columns") << true;
}

void TstUpgrade::addsWhatIsMissingAndKeepsEveryRow()
{
    QFETCH(bool, handMade);
    Fixture f;
    if (handMade) {
        f.makeHandMade();
        f.exec("UPDATE Penjualan SET Kasir = 'lama'"); // the shop's own column, kept as it is
    } else {
        f.makeFresh();
    }
    fillShop(f);
    if (handMade)
        f.exec("UPDATE Barang SET Lokasi = 'rak 1'");
    const QList<QVariantList> salesBefore = f.rows("SELECT * FROM Penjualan ORDER BY rowid");
    const QStringList salesColumnsBefore = columnsOf(f, "Penjualan");
    QList<QVariantList> otherRows;
    for (const char* table : {"Operator", "Barang", "DetailPenjualan"})
        otherRows << f.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    const QStringList goodsColumnsBefore = columnsOf(f, "Barang");

    const Run first = admin({"upgrade", f.path()});
    QCOMPARE(first.code, int(AdminOk));
    QVERIFY2(first.err.isEmpty(), qPrintable(first.err));
    for (const char* added :
         {"TanggalJual", "Username", "Penjualan_TanggalJual", "tabel Pembelian", "tabel DetailPembelian",
          "kolom Barcode", "kolom Dibayar", "kolom Kembali", "tabel BarisDihapus", "tabel Pengaturan", "Barang_Barcode",
          "Barang_NamaBarang", "kolom Peran", "tabel Riwayat", "tabel GagalLogin", "kolom StokMinimum"})
        QVERIFY2(first.out.contains(QLatin1String(added)), qPrintable(first.out));
    QVERIFY(first.out.contains(f.path()));

    // The new columns stand after everything the table had; every old row is as it was, with
    // no date and no operator.
    QCOMPARE(columnsOf(f, "Penjualan"),
             salesColumnsBefore + QStringList({"TanggalJual", "Username", "Dibayar", "Kembali"}));
    QCOMPARE(columnsOf(f, "Barang"), goodsColumnsBefore + QStringList({"Barcode", "StokMinimum"}));
    QList<QVariantList> salesExpected = salesBefore;
    for (QVariantList& row : salesExpected)
        row << QVariant() << QVariant() << QVariant() << QVariant();
    QCOMPARE(f.rows("SELECT * FROM Penjualan ORDER BY rowid"), salesExpected);
    QList<QVariantList> otherAfter;
    for (const char* table : {"Operator", "Barang", "DetailPenjualan"})
        otherAfter << f.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    QCOMPARE(otherAfter.size(), otherRows.size());
    for (qsizetype i = 0; i < otherRows.size(); ++i) {
        QVariantList row = otherAfter[i];
        if (row.size() == goodsColumnsBefore.size() + 2 && row.first().toString().startsWith("BRG")) {
            QVERIFY(row.takeLast().isNull()); // no goods has a least stock yet
            QVERIFY(row.takeLast().isNull()); // nor a barcode
        }
        if (i == 0)
            QCOMPARE(row.takeLast().toString(), QString("pemilik")); // an operator there already is the owner
        QCOMPARE(row, otherRows[i]);
    }
    const QStringList purchaseColumns = {"KodeBeli", "TotalBeli", "TanggalBeli", "Username"};
    QCOMPARE(columnsOf(f, "Pembelian"), purchaseColumns);
    const QStringList lineColumns = {"KodeBeli", "KodeBarang", "Qty", "HargaBeli", "Total"};
    QCOMPARE(columnsOf(f, "DetailPembelian"), lineColumns);
    QCOMPARE(f.scalar("SELECT sql FROM sqlite_master WHERE name = 'Penjualan_TanggalJual'").toString(),
             QString("CREATE INDEX Penjualan_TanggalJual ON Penjualan (TanggalJual)"));
    QCOMPARE(f.scalar("PRAGMA integrity_check").toString(), QString("ok"));
    QVERIFY(Database::checkFile(f.path()).isEmpty());
    const FileExtensions extensions = ReadFileExtensions(f.path());
    QVERIFY(extensions.saleStamps);
    QVERIFY(extensions.purchases);
    QVERIFY(extensions.till);
    QVERIFY(extensions.roles);
    QCOMPARE(columnsOf(f, "Operator").last(), QString("Peran"));
    // The upgrade is recorded in its own transaction, once.
    QCOMPARE(f.rows("SELECT Jenis, Username FROM Riwayat"), (QList<QVariantList>{{"upgrade", "dorva-admin"}}));
    QVERIFY(f.scalar("SELECT Keterangan FROM Riwayat").toString().contains("tabel Riwayat"));

    // Run again, it finds everything there and changes nothing.
    const QList<QVariantList> upgraded = everything(f);
    const Run second = admin({"upgrade", f.path()});
    QCOMPARE(second.code, int(AdminOk));
    QVERIFY(second.out.contains("tidak ada yang ditambahkan"));
    QVERIFY(!second.out.contains("TanggalJual"));
    QCOMPARE(everything(f), upgraded);
}

void TstUpgrade::fileMadeByInitNeedsNothing()
{
    Fixture f;
    QCOMPARE(admin({"init", f.path()}).code, int(AdminOk));
    const QList<QVariantList> made = everything(f);
    const Run r = admin({"upgrade", f.path()});
    QCOMPARE(r.code, int(AdminOk));
    QVERIFY(r.out.contains("tidak ada yang ditambahkan"));
    QCOMPARE(everything(f), made);
}

// What each day earned is kept by triggers that name the sale's code and its lines' columns: a
// file made by hand gets the index they find a sale through, and its sales of fractions are
// marked to be read from the sales; a file whose sale code is named otherwise keeps none, and
// its sales are still saved.
void TstUpgrade::earningsAreKeptOverTheNamesTheyAreWrittenBy()
{
    {
        Fixture f;
        f.makeHandMade();
        fillShop(f);
        const Run r = admin({"upgrade", f.path()});
        QCOMPARE(r.code, int(AdminOk));
        QVERIFY2(r.out.contains("tabel LabaHarian"), qPrintable(r.out));
        QCOMPARE(
            f.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'Penjualan_KodeJual'").toInt(),
            1);
        // Its quantities are stored as fractions (DOUBLE): the day is read from its sales.
        f.execScript("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES ('J-009', 'BRG-001', 2, "
                     "500); INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES ('J-009', 500, "
                     "'2024-03-05 10:00:00', 'ani')");
        QCOMPARE(f.rows("SELECT Hari, Pecahan FROM LabaHitungUlang"), (QList<QVariantList>{{"2024-03-05", 1}}));
        QCOMPARE(f.scalar("SELECT JumlahJual FROM LabaHarian WHERE Hari = '2024-03-05'").toInt(), 1);
    }
    Fixture f;
    f.makeFresh();
    fillShop(f);
    f.exec("ALTER TABLE Penjualan RENAME COLUMN KodeJual TO NoJual");
    const Run r = admin({"upgrade", f.path()});
    QCOMPARE(r.code, int(AdminOk));
    QVERIFY2(!r.out.contains("LabaHarian"), qPrintable(r.out));
    QCOMPARE(f.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Laba%' OR name LIKE '%_Laba%'").toInt(), 0);
    QCOMPARE(f.tryExec("INSERT INTO Penjualan (NoJual, TotalBayar, TanggalJual, Username) VALUES ('J-009', 500, "
                       "'2024-03-05 10:00:00', 'ani')"),
             QString());
}

void TstUpgrade::partlyUpgradedFileGetsTheRest()
{
    // A shop added the date column by hand, and a purchase header table of the right shape.
    Fixture f;
    f.makeFresh();
    f.execScript("ALTER TABLE Penjualan ADD COLUMN TanggalJual TEXT;"
                 "CREATE TABLE Pembelian (KodeBeli TEXT, TotalBeli NUMERIC, TanggalBeli TEXT, Username TEXT);"
                 "INSERT INTO Pembelian VALUES ('B-001', 5000, '2024-01-02 09:00:00', 'ani');");
    QVERIFY(!ReadFileExtensions(f.path()).saleStamps);
    QVERIFY(!ReadFileExtensions(f.path()).purchases);
    const Run r = admin({"upgrade", f.path()});
    QCOMPARE(r.code, int(AdminOk));
    QVERIFY(!r.out.contains("kolom TanggalJual"));
    QVERIFY(r.out.contains("kolom Username"));
    QVERIFY(!r.out.contains("tabel Pembelian "));
    QVERIFY(r.out.contains("tabel DetailPembelian"));
    const QStringList salesColumns = {"KodeJual", "TotalBayar", "TanggalJual", "Username", "Dibayar", "Kembali"};
    QCOMPARE(columnsOf(f, "Penjualan"), salesColumns);
    QCOMPARE(f.rows("SELECT * FROM Pembelian"), (QList<QVariantList>{{"B-001", 5000, "2024-01-02 09:00:00", "ani"}}));
    QVERIFY(ReadFileExtensions(f.path()).purchases);
}

void TstUpgrade::purchaseTableOfAnotherShapeLeavesFileAlone_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("DetailPembelian") << "DetailPembelian";
    QTest::newRow("Pembelian") << "Pembelian";
}

void TstUpgrade::purchaseTableOfAnotherShapeLeavesFileAlone()
{
    QFETCH(QString, table);
    Fixture f;
    f.makeHandMade();
    fillShop(f);
    f.execScript(QStringLiteral("CREATE TABLE %1 (Nomor INTEGER, Catatan TEXT);"
                                "INSERT INTO %1 VALUES (1, 'punya toko');")
                     .arg(table));
    const QList<QVariantList> before = everything(f);
    const QByteArray bytes = fileBytes(f.path());
    QCOMPARE(bytes.mid(18, 2), QByteArray("\x01\x01", 2)); // not in the write-ahead log
    const Run r = admin({"upgrade", f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains(table) && r.err.contains("Tidak ada yang diubah"), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // Byte for byte as it was, with no log left beside it.
    QCOMPARE(fileBytes(f.path()), bytes);
    QVERIFY(!QFileInfo::exists(f.path() + "-wal") && !QFileInfo::exists(f.path() + "-shm"));
    QCOMPARE(everything(f), before);
    // The program says the same when asked for purchases on such a file.
    QVERIFY(ReadFileExtensions(f.path()).purchasesProblem.contains(table));
}

void TstUpgrade::fileThatCannotBeUpgraded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("no Penjualan table") << "three tables";
    QTest::newRow("locked by another program") << "locked";
}

void TstUpgrade::fileThatCannotBeUpgraded()
{
    QFETCH(QString, kind);
    Database::setBusyTimeoutMs(200);
    Fixture f;
    if (kind != QLatin1String("missing"))
        f.makeFresh();
    if (kind == QLatin1String("three tables"))
        f.execScript("DROP TABLE Penjualan;");
    const QList<QVariantList> before = kind == QLatin1String("missing") ? QList<QVariantList>() : everything(f);
    if (kind == QLatin1String("locked"))
        f.lock();
    const Run r = admin({"upgrade", f.path()});
    f.unlock();
    Database::setBusyTimeoutMs(3000);
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains(f.path()), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    if (kind == QLatin1String("missing"))
        QVERIFY(!QFile::exists(f.path()));
    else
        QCOMPARE(everything(f), before);
}

void TstUpgrade::tooManyFiles()
{
    Fixture f;
    const Run r = admin({"upgrade", f.path("a.mdb"), f.path("b.mdb")});
    QCOMPARE(r.code, int(AdminUsage));
    QVERIFY(adminUsage().contains("upgrade [FILE]"));
}

QTEST_GUILESS_MAIN(TstUpgrade)
#include "tst_upgrade.moc"

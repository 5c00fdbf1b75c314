// A shop's data in and out of its file: tables as CSV, backups while the tills sell, and
// putting a backup back.
#include "Fixture.h"

#include "admin/Admin.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <thread>

#include <sqlite3.h>

using namespace dorva;
using dorva::test::Fixture;

namespace {

// The result of one command: the exit code and the two output streams kept apart, so a test can
// demand that a failed command left standard output empty. The -1 stands until runAdmin returns.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs a command inside the test process, with strings in place of the console. The input text
// plays the part of what a user types; without it the command meets end of input at its first
// read. The result is declared before the two output streams because they hold pointers to its
// strings.
Run admin(const QStringList& args, const QString& input = {})
{
    const QByteArray bytes = input.toUtf8();
    QTextStream in(bytes);
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = runAdmin(args, in, out, err);
    return r;
}

// A file that cannot be opened reads as empty bytes, the same as a file with nothing in it.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE leave a function with a plain return, which is why this helper has to
// return void. A failure here is recorded against the running test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A table name cannot be bound as an SQL parameter, so it is pasted into the text. The last
// argument picks another database in the fixture's folder, such as a backup.
qint64 count(Fixture& f, const QString& table, const QString& name = QStringLiteral("DORVA.mdb"))
{
    return f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, name).toLongLong();
}

// Goods whose texts and numbers try every corner of the format: separators, quotes and line
// breaks inside names, letters beyond Latin, empty and missing names, prices with cents,
// negative and missing stock.
void fillTrickyGoods(Fixture& f, int n)
{
    // The cycles of 9, 4 and 5 run against each other, so names, prices and stocks meet in many
    // combinations. Row 4 has a null name, price 1000 and stock 4; row 10 has a quoted name, price
    // 1.0 / 3 and stock -10. The price is null when i % 4 is 3, while the stock always has a
    // number. Codes have at least three digits, so row 1200 is BRG-1200.
    f.execScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO Barang SELECT printf('BRG-%03d', i),"
                                " CASE i % 9 WHEN 0 THEN 'Gula, 1 kg' WHEN 1 THEN 'Teh \"Celup\" isi ' || i WHEN 2 "
                                "THEN 'dua' || char(13, 10) || 'baris'"
                                "  WHEN 3 THEN '' WHEN 4 THEN NULL WHEN 5 THEN 'Kopi ☕ Toraja' WHEN 6 THEN '  blanko  "
                                "' ELSE 'Barang ' || i END,"
                                " CASE i % 4 WHEN 0 THEN i * 250 WHEN 1 THEN i + 0.5 WHEN 2 THEN 1.0 / 3 ELSE NULL END,"
                                " CASE i % 5 WHEN 0 THEN -i ELSE i % 997 END FROM n;")
                     .arg(n));
}

QString fresh(Fixture& f, const QString& name)
{
    return f.makeFresh(name);
}

// Sells on the file from a connection of its own, as a till does: each line with its stock
// reduction in one transaction, until told to stop (or a bounded number of lines).
class Till final {
public:
    // SQLite takes file names as UTF-8, hence the conversion. The goods must be numbered BRG-1 to
    // BRG-goods without padding, because run() builds its codes that way.
    Till(const QString& path, int goods)
        : m_path(path.toUtf8())
        , m_goods(goods)
    {
        // The thread starts in the body, after every member has been initialised, since run()
        // reads them at once.
        m_thread = std::thread([this] { run(); });
    }
    // Destroying a std::thread that is still joinable ends the whole program. Joining here covers
    // a test that returns early from a failed QVERIFY, and a Till declared after its Fixture is
    // finished before the Fixture goes.
    ~Till() { stop(); }
    // May be called more than once: the second call finds nothing to join. The flag is read only
    // between lines, so a sale under way is committed or rolled back before this returns.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Readable from the test thread while the till sells. The count goes up after the commit, so
    // the file can be one line ahead of it.
    int lines() const { return m_lines; }
    bool failed() const { return m_failed; }

private:
    // Runs on the till's own thread and keeps its connection and statements to itself. QVERIFY is
    // of no use here, so any trouble is reported through m_failed for the test to check.
    void run()
    {
        sqlite3* db = nullptr;
        // Without the create flag a missing file is an error and not a new empty database. SQLite
        // can hand back a connection even when opening fails, so it is closed on that path too.
        if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_failed = true;
            sqlite3_close(db);
            return;
        }
        // Waits up to ten seconds for a lock held by somebody else. Without it a moment's
        // contention with a backup would come back as busy at once and count as a failed till.
        sqlite3_busy_timeout(db, 10000);
        // In WAL mode a reader does not block the writer, so sales can go on while another
        // connection reads the file.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_stmt* line = nullptr;
        sqlite3_stmt* stock = nullptr;
        // Prepared once and reused for each line. ?3 serves twice, so a quantity of 3 gives a
        // total of 3000. The result is not looked at here: a statement that failed to prepare
        // stays null, and stepping it fails the first sale.
        sqlite3_prepare_v2(
            db, "INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES (?1, ?2, ?3, ?3 * 1000)", -1,
            &line, nullptr);
        sqlite3_prepare_v2(db, "UPDATE Barang SET Stok = Stok - ?2 WHERE KodeBarang = ?1", -1, &stock, nullptr);
        for (int i = 0; !m_stop && i < 200000; ++i) {
            // Three lines share a sale: i = 0, 1 and 2 belong to J-1, and i = 3 opens J-2.
            const QByteArray sale = QByteArray("J-") + QByteArray::number(i / 3 + 1);
            // Spreads the sales over the goods instead of walking them in order: with 20000 goods
            // the codes run 1, 7920, 15839, 3758. As 7919 shares no factor with 20000, each of the
            // goods is sold once before any comes round again. The product stays within an int up
            // to the bound of 200000 lines; a bound above about 271000 would overflow it.
            const QByteArray code = QByteArray("BRG-") + QByteArray::number(i * 7919 % m_goods + 1);
            const int qty = i % 3 + 1;
            // Takes the write lock at the start, so waiting for another writer happens here and
            // not halfway through the sale. From here on the first failure sticks: ok && skips the
            // remaining steps and leads to the rollback.
            bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_bind_text(line, 1, sale.constData(), int(sale.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 3, qty);
            ok = ok && sqlite3_step(line) == SQLITE_DONE;
            // A statement has to be reset before it can be bound again for the next line.
            sqlite3_reset(line);
            sqlite3_bind_text(stock, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(stock, 2, qty);
            // An UPDATE that matches no row also ends in SQLITE_DONE, so only the change count
            // shows that the goods code exists.
            ok = ok && sqlite3_step(stock) == SQLITE_DONE && sqlite3_changes(db) == 1;
            sqlite3_reset(stock);
            ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            // Undoes a half-made sale, so no line stays without its stock reduction, and ends the
            // till for good.
            if (!ok) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                m_failed = true;
                break;
            }
            // Counted only once the commit has succeeded, so a line in the count is certainly in
            // the file.
            ++m_lines;
        }
        // Both statements go before the connection, as sqlite3_close refuses to close while
        // statements are open. Finalizing a null one does nothing.
        sqlite3_finalize(line);
        sqlite3_finalize(stock);
        sqlite3_close(db);
    }

    QByteArray m_path;
    int m_goods;
    // These three are shared between the test thread and the till's thread, hence atomic. The path
    // and the number of goods are set before the thread starts and do not change after that.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_lines{0};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// Gives bare file names, not paths, of the files a restore set aside; callers pass them to the
// fixture, which adds the folder.
QStringList keptFiles(const Fixture& f)
{
    return QDir(f.dir()).entryList({QStringLiteral("DORVA.mdb.sebelum-restore-*")}, QDir::Files);
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own Fixture, so none depends on what an earlier one
// left behind.
class tst_Transfer final : public QObject {
    Q_OBJECT

private slots:
    void roundTripIsExact_data();
    void roundTripIsExact();
    void exportIsRfc4180();
    void importAddsToGoodsAlreadyThere();
    void importTakesHeaderInAnyOrderAndMdbExportOutput();
    void importIntoHandMadeFile();
    void badCsvRefusedWhole_data();
    void badCsvRefusedWhole();
    void passwordsNeverTravel();
    void exportRefusesBinaryWithoutHalfAFile();
    void wrongCommandLine_data();
    void wrongCommandLine();

    void backupWhileTillSells();
    void backupNeverOverwrites_data();
    void backupNeverOverwrites();
    void backupIsOneFileOfItsOwn();
    void restoreAsksAndKeepsWhatItReplaces();
    void restoresWithinOneSecondKeepEach();
    void restoreSeenByAnOpenConnection();
    void restoreOverBrokenFile();
    void restoreIntoMissingFile();
    void restoreRefusesWhatIsNoBackup_data();
    void restoreRefusesWhatIsNoBackup();
};

void tst_Transfer::roundTripIsExact_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("Barang") << "Barang";
    QTest::newRow("Penjualan") << "Penjualan";
    QTest::newRow("DetailPenjualan") << "DetailPenjualan";
}

// Goes out, in and out again: the first file is exported, the CSV is imported into an empty second
// file, and that one is exported as well. Equal CSV proves the text is stable, and comparing the
// rows proves that nothing was lost in both exports alike.
void tst_Transfer::roundTripIsExact()
{
    QFETCH(QString, table);
    Fixture f;
    const QString first = fresh(f, "DORVA.mdb");
    fillTrickyGoods(f, 1200);
    // Both tables are derived from the goods, so each has 1200 rows too. Sale codes are unique in
    // Penjualan but repeat in DetailPenjualan, where 50 codes carry 24 lines each. Missing prices
    // carry over as missing totals.
    f.execScript("INSERT INTO Penjualan SELECT 'J-' || printf('%03d', rowid), HargaBarang FROM Barang;"
                 "INSERT INTO DetailPenjualan SELECT 'J-' || printf('%03d', rowid % 50), KodeBarang, rowid % 7,"
                 " (rowid % 7) * HargaBarang FROM Barang;");

    const Run out1 = admin({"export", table, first});
    QCOMPARE(out1.code, int(AdminOk));
    // The count of rows is expected on the error stream, because standard output is the CSV
    // itself.
    QVERIFY(out1.err.contains(QStringLiteral("1200 baris")));
    const QString csvPath = f.path("tabel.csv");
    writeFile(csvPath, out1.out.toUtf8());

    const QString second = fresh(f, "baru.mdb");
    const Run in = admin({"import", table, csvPath, second});
    QVERIFY2(in.code == AdminOk, qPrintable(in.err));
    QVERIFY(in.out.contains(QStringLiteral("1200 baris")));

    const Run out2 = admin({"export", table, second});
    QCOMPARE(out2.code, int(AdminOk));
    QCOMPARE(out2.out.toUtf8(), out1.out.toUtf8());
    // The rows themselves, with their types: a null stays null, an empty name stays empty.
    const QString all = QStringLiteral("SELECT *, typeof(%1) FROM %2")
                            .arg(table == "Barang"          ? "NamaBarang"
                                     : table == "Penjualan" ? "TotalBayar"
                                                            : "Qty",
                                 table);
    // Neither query sorts, so the rows must also come back in the order in which they were
    // exported.
    QCOMPARE(f.rows(all, {}, "baru.mdb"), f.rows(all, {}, "DORVA.mdb"));
}

void tst_Transfer::exportIsRfc4180()
{
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Gula, 1 kg", 17500, 40);
    f.addGoods("BRG-002", "Teh \"Celup\"", 7500.5, 50);
    f.exec("INSERT INTO Barang VALUES ('BRG-003', '', NULL, NULL)");
    f.exec("INSERT INTO Barang VALUES ('BRG-004', NULL, -3, 0)");
    // The table name is typed in lower case: case does not matter on the command line, while the
    // header still has the column names in their own spelling.
    const Run r = admin({"export", "barang", f.path()});
    QCOMPARE(r.code, int(AdminOk));
    // Only fields that need it are quoted, and a quote inside is doubled. BRG-003 and BRG-004 show
    // how two kinds of nothing are told apart: an empty name is written as a pair of quotes, a
    // null as no characters at all.
    QCOMPARE(r.out.toUtf8(),
             QByteArray("KodeBarang,NamaBarang,HargaBarang,Stok\r\n"
                        "BRG-001,\"Gula, 1 kg\",17500,40\r\n"
                        "BRG-002,\"Teh \"\"Celup\"\"\",7500.5,50\r\n"
                        "BRG-003,\"\",,\r\n"
                        "BRG-004,,-3,0\r\n"));
}

void tst_Transfer::importAddsToGoodsAlreadyThere()
{
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    // Plain LF line ends here, where the export writes CRLF; the import has to take both.
    writeFile(f.path("baru.csv"),
              "KodeBarang,NamaBarang,HargaBarang,Stok\nBRG-002,Gula,17500,40\nBRG-003,Teh,7500,50\n");
    const Run r = admin({"import", "Barang", f.path("baru.csv"), f.path()});
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    QCOMPARE(f.rows("SELECT * FROM Barang ORDER BY rowid"),
             (QList<QVariantList>{
                 {"BRG-001", "Beras", 72000, 20}, {"BRG-002", "Gula", 17500, 40}, {"BRG-003", "Teh", 7500, 50}}));
}

void tst_Transfer::importTakesHeaderInAnyOrderAndMdbExportOutput()
{
    // As mdb-export writes an old Access table: LF line ends, texts in quotes, currency
    // with four decimals, columns in the Access file's own order.
    Fixture f;
    f.makeFresh();
    writeFile(f.path("Barang.csv"),
              "NamaBarang,KodeBarang,Stok,HargaBarang\n"
              "\"Beras \"\"Pandan\"\" 5 kg\",\"BRG-001\",20,72000.0000\n"
              "\"Minyak, 2 liter\",\"BRG-002\",30,34000.5000\n");
    const Run r = admin({"import", "Barang", f.path("Barang.csv"), f.path()});
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    // 72000.0000 must arrive as an integer and 34000.5000 as a real. Comparing values would not
    // show it, since 72000 and 72000.0 compare equal, so the type is asked for as well.
    QCOMPARE(f.rows("SELECT *, typeof(HargaBarang) FROM Barang ORDER BY rowid"),
             (QList<QVariantList>{{"BRG-001", "Beras \"Pandan\" 5 kg", 72000, 20, "integer"},
                                  {"BRG-002", "Minyak, 2 liter", 34000.5, 30, "real"}}));
}

void tst_Transfer::importIntoHandMadeFile()
{
    Fixture f;
    f.makeHandMade();
    // This table has a fifth column, Lokasi, and the numbers are given as text.
    f.exec("INSERT INTO Barang VALUES ('BRG-001', 'Beras', '72000', '20', 'Rak 1')");
    writeFile(f.path("b.csv"), "KodeBarang,NamaBarang,HargaBarang,Stok\r\nBRG-002,Gula,17500,40\r\n");
    Run r = admin({"import", "Barang", f.path("b.csv"), f.path()});
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    // The CSV does not mention the extra column, so the existing row keeps its value and the
    // imported one gets null.
    QCOMPARE(f.rows("SELECT KodeBarang, Lokasi FROM Barang ORDER BY rowid"),
             (QList<QVariantList>{{"BRG-001", "Rak 1"}, {"BRG-002", QVariant()}}));
    // A code already there is refused even where no key would stop it.
    r = admin({"import", "Barang", f.path("b.csv"), f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains("baris 2, kolom 1 (KodeBarang)") && r.err.contains("sudah ada di tabel Barang"),
             qPrintable(r.err));
    QCOMPARE(count(f, "Barang"), 2);
    // The extra column does not travel: what goes out is what the program knows.
    r = admin({"export", "Barang", f.path()});
    QCOMPARE(r.out,
             QStringLiteral(
                 "KodeBarang,NamaBarang,HargaBarang,Stok\r\nBRG-001,Beras,72000,20\r\nBRG-002,Gula,17500,40\r\n"));
}

void tst_Transfer::badCsvRefusedWhole_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("why");

    const QByteArray head = "KodeBarang,NamaBarang,HargaBarang,Stok\n";
    const QByteArray good = "BRG-010,Gula,17500,40\n";
    QTest::newRow("empty file") << "Barang" << QByteArray() << ""
                                << "kosong";
    // A byte-order mark is no content: a file with nothing else in it counts as empty.
    QTest::newRow("only a byte-order mark") << "Barang" << QByteArray("\xEF\xBB\xBF") << ""
                                            << "kosong";
    QTest::newRow("header short of a column")
        << "Barang" << QByteArray("KodeBarang,NamaBarang,HargaBarang\n") << "baris 1:"
        << "tabel Barang memerlukan 4";
    QTest::newRow("header names another column")
        << "Barang" << QByteArray("KodeBarang,Nama,HargaBarang,Stok\n" + good) << "baris 1, kolom 2"
        << "bukan kolom tabel Barang";
    // Column names are compared without regard to case, so kodebarang is KodeBarang a second time.
    QTest::newRow("header names a column twice")
        << "Barang" << QByteArray("KodeBarang,NamaBarang,HargaBarang,kodebarang\n" + good) << "baris 1, kolom 4"
        << "dua kali";
    QTest::newRow("row with a column too many")
        << "Barang" << QByteArray(head + good + "BRG-011,Teh,7500,50,x\n") << "baris 3:"
        << "ada 5 kolom, seharusnya 4";
    QTest::newRow("row with a column too few")
        << "Barang" << QByteArray(head + good + "BRG-011,Teh,7500\n") << "baris 3:"
        << "ada 3 kolom, seharusnya 4";
    // A blank line is not skipped. It is read as a row with one column, which is three short.
    QTest::newRow("blank line in the middle") << "Barang" << QByteArray(head + "\n" + good) << "baris 2:"
                                              << "ada 1 kolom";
    QTest::newRow("code repeated in the file")
        << "Barang" << QByteArray(head + good + "BRG-011,Teh,7500,50\n" + good) << "baris 4, kolom 1 (KodeBarang)"
        << "sudah ada di baris 2";
    // BRG-001 is the goods record the test puts in the table before importing.
    QTest::newRow("code already in the table")
        << "Barang" << QByteArray(head + good + "BRG-001,Beras,72000,20\n") << "baris 3, kolom 1 (KodeBarang)"
        << "sudah ada di tabel Barang";
    QTest::newRow("empty code") << "Barang" << QByteArray(head + good + ",Teh,7500,50\n")
                                << "baris 3, kolom 1 (KodeBarang)"
                                << "tidak boleh kosong";
    // The price has two capital letters O in place of zeros.
    QTest::newRow("text in the price") << "Barang" << QByteArray(head + good + "BRG-011,Teh,75OO,50\n")
                                       << "baris 3, kolom 3 (HargaBarang)"
                                       << "\"75OO\" bukan angka";
    // The quotes keep 7,500 together as one field. Without them the row would have five columns
    // and be refused for that instead of for its price.
    QTest::newRow("grouped thousands") << "Barang" << QByteArray(head + "BRG-011,Teh,\"7,500\",50\n")
                                       << "baris 2, kolom 3 (HargaBarang)"
                                       << "tanpa pemisah ribuan";
    // Stok is the fourth column of the table but the first of this file, and the message must use
    // the file's numbering so that the user can find it.
    QTest::newRow("text in the stock, columns in another order")
        << "Barang"
        << QByteArray("Stok,KodeBarang,NamaBarang,HargaBarang\n20,BRG-011,Teh,7500\nlima,BRG-012,Kopi,15000\n")
        << "baris 3, kolom 1 (Stok)"
        << "bukan angka";
    QTest::newRow("name longer than 50") << "Barang" << QByteArray(head + "BRG-011," + QByteArray(51, 'x') + ",1,1\n")
                                         << "baris 2, kolom 2 (NamaBarang)"
                                         << "51 karakter, paling banyak 50";
    // The byte E9 opens a sequence of several bytes in UTF-8, and the comma after it cannot
    // continue one.
    QTest::newRow("invalid UTF-8 (a Latin-1 export)")
        << "Barang" << QByteArray(head + good + "BRG-011,Caf\xE9,7500,50\n") << "baris 3, kolom 2"
        << "UTF-8";
    // An open quote swallows everything up to the end of the file, so the message points to where
    // the quote began.
    QTest::newRow("quote never closed") << "Barang" << QByteArray(head + good + "BRG-011,\"Teh,7500,50\n")
                                        << "baris 3, kolom 2"
                                        << "tidak ditutup";
    QTest::newRow("sale code repeated") << "Penjualan" << QByteArray("KodeJual,TotalBayar\nJ-001,100\nJ-001,200\n")
                                        << "baris 3, kolom 1 (KodeJual)"
                                        << "sudah ada di baris 2";
    // J-001 stands on two lines and is no fault here, as a sale may have several lines; only the
    // missing goods code is.
    QTest::newRow("line without goods code")
        << "DetailPenjualan" << QByteArray("KodeJual,KodeBarang,Qty,Total\nJ-001,BRG-001,1,72000\nJ-001,,2,0\n")
        << "baris 3, kolom 2 (KodeBarang)"
        << "tidak boleh kosong";
    QTest::newRow("text in a line's quantity")
        << "DetailPenjualan" << QByteArray("KodeJual,KodeBarang,Qty,Total\nJ-001,BRG-001,dua,72000\n")
        << "baris 2, kolom 3 (Qty)"
        << "bukan angka";
}

void tst_Transfer::badCsvRefusedWhole()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, csv);
    QFETCH(QString, where);
    QFETCH(QString, why);

    Fixture f;
    f.makeFresh();
    // Puts a row in each table the data rows import into, so the comparison at the end also shows
    // that existing rows were left alone.
    f.addGoods("BRG-001", "Beras", 72000, 20);
    f.addSale("J-900", 5);
    f.addLine("J-900", "BRG-001", 1, 72000);
    const auto before = f.rows(QStringLiteral("SELECT * FROM %1").arg(table));
    writeFile(f.path("salah.csv"), csv);

    const Run r = admin({"import", table, f.path("salah.csv"), f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    // Nothing on standard output, so a refused import cannot be mistaken for one that reported
    // success.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("salah.csv") && r.err.contains("ditolak seluruhnya"), qPrintable(r.err));
    QVERIFY2(r.err.contains(where), qPrintable(r.err));
    QVERIFY2(r.err.contains(why), qPrintable(r.err));
    // Not one row of the file, not even those before the fault.
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM %1").arg(table)), before);
}

void tst_Transfer::passwordsNeverTravel()
{
    Fixture f;
    f.makeFresh();
    f.addOperator("ani", "rahasia-lama");
    // Both spellings have to be refused: a check that minded case would let the second one
    // through, since table names are accepted in any case.
    for (const QString& typed : {QStringLiteral("Operator"), QStringLiteral("operator")}) {
        Run r = admin({"export", typed, f.path()});
        QCOMPARE(r.code, int(AdminFailed));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.contains("rahasia"));
        QVERIFY2(r.err.contains("password"), qPrintable(r.err));

        // The CSV is well formed, so the refusal is about the table and not about the file. The
        // message must name the command that does add operators.
        writeFile(f.path("op.csv"), "Username,Password\nbudi,sandi\n");
        r = admin({"import", typed, f.path("op.csv"), f.path()});
        QCOMPARE(r.code, int(AdminFailed));
        QVERIFY2(r.err.contains("operator add"), qPrintable(r.err));
    }
    // Neither import added budi, and the existing operator is unchanged.
    QCOMPARE(f.rows("SELECT * FROM Operator"), (QList<QVariantList>{{"ani", "rahasia-lama"}}));
}

void tst_Transfer::exportRefusesBinaryWithoutHalfAFile()
{
    Fixture f;
    f.makeHandMade();
    f.execScript("INSERT INTO Barang VALUES ('BRG-001', 'Beras', 72000, 20, NULL);"
                 "INSERT INTO Barang VALUES ('BRG-002', X'00FF10', 1, 1, NULL);");
    const Run r = admin({"export", "Barang", f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("baris 3, kolom 2 (NamaBarang)") && r.err.contains("biner"), qPrintable(r.err));
}

void tst_Transfer::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("export without table") << QStringList{"export"};
    QTest::newRow("export of an unknown table") << QStringList{"export", "Pembelian"};
    QTest::newRow("export with two files") << QStringList{"export", "Barang", "a.mdb", "b.mdb"};
    QTest::newRow("import without CSV") << QStringList{"import", "Barang"};
    QTest::newRow("import with two files") << QStringList{"import", "Barang", "b.csv", "a.mdb", "b.mdb"};
    QTest::newRow("backup without target") << QStringList{"backup"};
    QTest::newRow("backup with three files") << QStringList{"backup", "a.mdb", "b.mdb", "c.mdb"};
    QTest::newRow("restore without backup") << QStringList{"restore"};
    QTest::newRow("restore with three files") << QStringList{"restore", "a.mdb", "b.mdb", "c.mdb"};
    // The option belongs to restore, so with backup it is a wrong command line and not something
    // to ignore.
    QTest::newRow("--yes for another command") << QStringList{"--yes", "backup", "c.mdb"};
    QTest::newRow("empty target") << QStringList{"backup", ""};
}

void tst_Transfer::wrongCommandLine()
{
    QFETCH(QStringList, args);
    Fixture f;
    // From here relative file names are looked up in the fixture's folder, which is still empty as
    // no database was made.
    f.enter();
    // The answer is ready in case a wrong command line gets as far as a question: it would then go
    // ahead and show itself in the checks below, instead of being cancelled.
    const Run r = admin(args, "y\n");
    QCOMPARE(r.code, int(AdminUsage));
    QVERIFY(r.out.isEmpty());
    // A wrong command line must not even create the default database.
    QVERIFY(QDir(f.dir()).isEmpty());
}

// Takes four backups while another thread commits sales, then checks that each copy is a
// consistent picture of one moment. Every sale changes two tables in one transaction, so a copy
// mixing two moments would show up as stock that does not fit the lines.
void tst_Transfer::backupWhileTillSells()
{
    constexpr int Goods = 20000;
    constexpr int Start = 100000;
    Fixture f;
    f.makeFresh();
    // Twenty thousand goods with long names give the backup many pages to copy while sales go on.
    // QString::arg fills the lowest-numbered marker first, so the two calls take %1 and %2 and
    // leave the %08d of printf alone.
    f.execScript(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Barang SELECT 'BRG-' || i, printf('Barang nomor %08d dengan nama panjang', i),"
                       " i * 10, %2 FROM n;")
            .arg(Goods)
            .arg(Start));

    Till till(f.path(), Goods);
    // Waits until sales are well under way, so each backup has lines to hold. A failed till also
    // ends the wait, which saves the twenty seconds; the failure is caught after the loop.
    QTRY_VERIFY_WITH_TIMEOUT(till.lines() >= 200 || till.failed(), 20000);
    QList<int> soldBefore;
    QList<int> soldAfter;
    for (int i = 0; i < 4; ++i) {
        // The count is read right before and right after the backup, and these two readings are
        // the bounds for what the copy may hold. With 250 before and 300 after, 250 to 301 lines
        // are allowed.
        soldBefore << till.lines();
        const Run r = admin({"backup", f.path(), f.path(QStringLiteral("cadangan-%1.mdb").arg(i))});
        soldAfter << till.lines();
        QVERIFY2(r.code == AdminOk, qPrintable(r.err));
        QVERIFY2(r.out.contains("integrity_check ok"), qPrintable(r.out));
    }
    // The till is stopped before its result is judged, so no sale is still under way.
    till.stop();
    QVERIFY(!till.failed());
    QVERIFY2(soldAfter.last() > soldBefore.first(), "the till sold while the backups were taken");

    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("cadangan-%1.mdb").arg(i);
        QCOMPARE(f.scalar("PRAGMA integrity_check", {}, name).toString(), QStringLiteral("ok"));
        const qint64 lines = count(f, "DetailPenjualan", name);
        // Taken at one moment: the lines sold before it started, maybe some sold during it
        // (the till counts a line just after its commit, hence the one to spare).
        QVERIFY2(lines >= soldBefore[i] && lines <= soldAfter[i] + 1,
                 qPrintable(QStringLiteral("%1 lines, sold %2..%3").arg(lines).arg(soldBefore[i]).arg(soldAfter[i])));
        QCOMPARE(count(f, "Barang", name), qint64(Goods));
        // Every goods record's stock is its start less the lines sold of it, none half there.
        const QVariant wrong =
            f.scalar(QStringLiteral("SELECT count(*) FROM Barang b LEFT JOIN (SELECT KodeBarang, sum(Qty) q "
                                    "FROM DetailPenjualan GROUP BY KodeBarang) s USING (KodeBarang) "
                                    "WHERE b.Stok <> %1 - coalesce(s.q, 0)")
                         .arg(Start),
                     {}, name);
        // With a start of 100000, goods sold in quantities of 2 and 3 must stand at 99995, and
        // unsold goods at 100000. A sale caught with its line but without its stock reduction, or
        // the other way round, counts as wrong.
        QCOMPARE(wrong.toLongLong(), 0);
    }
}

void tst_Transfer::backupNeverOverwrites_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("another file") << "ada.mdb";
    QTest::newRow("the file itself") << "DORVA.mdb";
}

void tst_Transfer::backupNeverOverwrites()
{
    // When the target is the database itself it already exists, so only the other case needs a
    // file put in the way. Its content is no database: any existing file is to be spared.
    QFETCH(QString, target);
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    if (target != "DORVA.mdb")
        writeFile(f.path(target), "kemarin");
    const QByteArray before = contents(f.path(target));
    const Run r = admin({"backup", f.path(), f.path(target)});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains("tidak pernah menimpa"), qPrintable(r.err));
    QCOMPARE(contents(f.path(target)), before);

    // A target in a folder that does not exist fails, and the folder is not created on the way.
    const Run missing = admin({"backup", f.path(), f.path("tidak/ada/b.mdb")});
    QCOMPARE(missing.code, int(AdminFailed));
    QVERIFY(!QFileInfo::exists(f.path("tidak")));
}

void tst_Transfer::backupIsOneFileOfItsOwn()
{
    Fixture f;
    f.makeHandMade();
    f.exec("INSERT INTO Barang VALUES ('BRG-001', 'Beras', '72000', '20', 'Rak 1')");
    f.enter();
    // With one name given, that name is the target and the source is DORVA.mdb in the current
    // folder.
    const Run r = admin({"backup", "salin.mdb"});
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    QVERIFY(r.out.contains("Barang 1,"));
    // Looked at before anything opens the copy, as a connection could itself create a side file.
    QVERIFY(!QFileInfo::exists(f.path("salin.mdb-wal")));
    // WAL mode is stored in the database file and would come along with the pages. A copy in
    // delete mode needs no companion file and can be carried off alone.
    QCOMPARE(f.scalar("PRAGMA journal_mode", {}, "salin.mdb").toString(), QStringLiteral("delete"));
    // Unlike a CSV export, a backup keeps the extra column.
    QCOMPARE(f.rows("SELECT * FROM Barang", {}, "salin.mdb"),
             (QList<QVariantList>{{"BRG-001", "Beras", "72000", "20", "Rak 1"}}));
}

void tst_Transfer::restoreAsksAndKeepsWhatItReplaces()
{
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    // The backup is made before BRG-002 is added, so one record means the backup and two mean the
    // current file.
    QCOMPARE(admin({"backup", f.path(), f.path("kemarin.mdb")}).code, int(AdminOk));
    f.addGoods("BRG-002", "Gula", 17500, 40);

    // A no, no input at all and an unclear answer must each cancel. The file is then untouched and
    // nothing has been set aside, so the question comes before the first change.
    for (const QString& answer : {QStringLiteral("n\n"), QString(), QStringLiteral("mungkin\n")}) {
        const Run r = admin({"restore", f.path("kemarin.mdb"), f.path()}, answer);
        QCOMPARE(r.code, int(AdminFailed));
        QVERIFY2(r.err.contains("Lanjutkan? (y/n)") && r.err.contains("dibatalkan"), qPrintable(r.err));
        QCOMPARE(count(f, "Barang"), 2);
        QVERIFY(keptFiles(f).isEmpty());
    }

    const Run r = admin({"restore", f.path("kemarin.mdb"), f.path()}, "y\n");
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    QVERIFY(r.err.contains("Tutup DORVA di semua komputer"));
    QCOMPARE(f.rows("SELECT KodeBarang FROM Barang"), (QList<QVariantList>{{"BRG-001"}}));
    const QStringList kept = keptFiles(f);
    QCOMPARE(kept.size(), 1);
    QVERIFY(r.out.contains(kept.first()));
    // The file set aside holds the state from just before the restore, including the record the
    // backup lacks.
    QCOMPARE(f.rows("SELECT KodeBarang FROM Barang ORDER BY 1", {}, kept.first()),
             (QList<QVariantList>{{"BRG-001"}, {"BRG-002"}}));

    // For scripts: no question at all.
    QTest::qWait(1100); // the kept file is named by the second
    // A kept file is itself a valid backup: restoring it brings the second record back. That
    // restore sets aside the one-record state, and the file it read from stays, which makes two.
    const Run quiet = admin({"restore", "--yes", f.path(kept.first()), f.path()});
    QVERIFY2(quiet.code == AdminOk, qPrintable(quiet.err));
    QVERIFY(quiet.err.isEmpty());
    QCOMPARE(count(f, "Barang"), 2);
    QCOMPARE(keptFiles(f).size(), 2);
}

void tst_Transfer::restoresWithinOneSecondKeepEach()
{
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    QCOMPARE(admin({"backup", f.path(), f.path("kemarin.mdb")}).code, int(AdminOk));
    // Three restores back to back: each keeps what it replaced under a name of its own.
    for (int i = 0; i < 3; ++i) {
        // Each round adds a code of its own, and the restore removes it again. The highest code in
        // a kept file therefore tells which round it came from, BRG-100 for the first.
        f.addGoods(QStringLiteral("BRG-10%1").arg(i), "Gula", 17500, 40);
        const Run r = admin({"restore", "--yes", f.path("kemarin.mdb"), f.path()});
        QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    }
    const QStringList kept = keptFiles(f);
    QCOMPARE(kept.size(), 3);
    QSet<QString> keptGoods;
    for (const QString& name : kept)
        keptGoods << f.scalar("SELECT max(KodeBarang) FROM Barang", {}, name).toString();
    // Compared as a set, because the names of the kept files need not sort in the order of the
    // rounds.
    QCOMPARE(keptGoods, (QSet<QString>{"BRG-100", "BRG-101", "BRG-102"}));
    QCOMPARE(count(f, "Barang"), 1);
}

void tst_Transfer::restoreSeenByAnOpenConnection()
{
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    QCOMPARE(admin({"backup", f.path(), f.path("kemarin.mdb")}).code, int(AdminOk));
    f.addGoods("BRG-002", "Gula", 17500, 40);

    // A till that has the file open, as the program keeps it, sees the restored content
    // on its next read: the file was written through the engine, not swapped under it.
    sqlite3* till = nullptr;
    // Opened directly and not through the fixture, as this one connection has to stay open across
    // the restore.
    QCOMPARE(sqlite3_open_v2(f.path().toUtf8().constData(), &till, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_exec(till, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The statement is finalized on every call, so no read stays open between the counts. An open
    // read would hold the connection to its old snapshot and could stand in the way of the
    // restore.
    auto goods = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(till, "SELECT count(*) FROM Barang", -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    QCOMPARE(goods(), 2);
    const Run r = admin({"restore", "-y", f.path("kemarin.mdb"), f.path()});
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    QCOMPARE(goods(), 1);
    sqlite3_close(till);
}

void tst_Transfer::restoreOverBrokenFile()
{
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    QCOMPARE(admin({"backup", f.path(), f.path("kemarin.mdb")}).code, int(AdminOk));
    // Sixteen bytes of a proper SQLite header followed by 4080 bytes of filler, 4096 in all: the
    // file passes for a database at first sight but cannot be read as one. The explicit length
    // keeps the closing zero byte.
    const QByteArray broken = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a');
    QFile::remove(f.path());
    writeFile(f.path(), broken);

    const Run r = admin({"restore", "--yes", f.path("kemarin.mdb"), f.path()});
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    QCOMPARE(f.rows("SELECT KodeBarang FROM Barang"), (QList<QVariantList>{{"BRG-001"}}));
    const QStringList kept = keptFiles(f);
    QCOMPARE(kept.size(), 1);
    // The broken file is kept byte for byte, so it has to be set aside without being read as a
    // database.
    QCOMPARE(contents(f.path(kept.first())), broken);
}

void tst_Transfer::restoreIntoMissingFile()
{
    Fixture f;
    // Only the backup exists; DORVA.mdb, which the restore writes to by default, does not.
    f.makeFresh("kemarin.mdb");
    f.exec("INSERT INTO Operator VALUES ('ani', 'x')", {}, "kemarin.mdb");
    f.exec("INSERT INTO Barang VALUES ('BRG-001', 'Beras', 72000, 20)", {}, "kemarin.mdb");
    f.enter();
    // The word ya counts as a yes, just like y.
    const Run r = admin({"restore", "kemarin.mdb"}, "ya\n");
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    QVERIFY2(r.err.contains("belum ada"), qPrintable(r.err));
    QCOMPARE(f.rows("SELECT KodeBarang FROM Barang"), (QList<QVariantList>{{"BRG-001"}}));
    // Nothing was replaced, so there is nothing to keep.
    QVERIFY(keptFiles(f).isEmpty());
    // Operators come back with a restore, although they are refused as CSV.
    const Run list = admin({"operator", "list"});
    QCOMPARE(list.out, QStringLiteral("ani\n"));
}

// The rows name a kind of file and not its content, as the files are built in the test, where the
// fixture's folder is known.
void tst_Transfer::restoreRefusesWhatIsNoBackup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing") << "missing"
                             << "tidak ditemukan";
    QTest::newRow("text file") << "text"
                               << "bukan database";
    QTest::newRow("Access file") << "jet"
                                 << "bukan database";
    QTest::newRow("no Barang table") << "nobarang"
                                     << "Barang";
    QTest::newRow("the file itself") << "self"
                                     << "file itu sendiri";
}

void tst_Transfer::restoreRefusesWhatIsNoBackup()
{
    QFETCH(QString, kind);
    QFETCH(QString, mentions);
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    // For the kind "missing" none of the branches below applies, so this path stays without a
    // file.
    QString backup = f.path("cadangan.mdb");
    if (kind == "text")
        writeFile(backup, "KodeBarang,NamaBarang\n");
    else if (kind == "jet")
        writeFile(backup, QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(2048, '\0'));
    else if (kind == "nobarang") {
        // A sound database that lacks one required table: being readable by SQLite is not enough
        // to be accepted as a backup.
        f.makeFresh("cadangan.mdb");
        f.exec("DROP TABLE Barang", {}, "cadangan.mdb");
    } else if (kind == "self")
        backup = f.path();
    const QByteArray before = contents(f.path());

    // With --yes there is no question to stop at, so the refusal has to come from checking the
    // backup itself.
    const Run r = admin({"restore", "--yes", backup, f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    // The backup is judged before the target is touched: the bytes are the same and no file was
    // set aside.
    QCOMPARE(contents(f.path()), before);
    QVERIFY(keptFiles(f).isEmpty());
}

// Supplies main() with an event loop but no GUI, so the tests run without a display. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Transfer)
#include "tst_transfer.moc"

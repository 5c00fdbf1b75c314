/*
 * Drives the dorva-admin commands in process through runAdmin and checks the exit code, the two
 * output streams and what the database or file holds afterwards. A test usually builds a Fixture,
 * prepares a database in it, runs one or more commands through admin() and reads the result back
 * with the fixture's own SQL, so that the tool is not its own witness. The same tests serve a run
 * on files and a run on a server, which is why expected messages and some SQL branch on
 * onServer(). Slots ending in _data supply the rows for the slot of the same name.
 */
#include "Fixture.h"

#include "admin/Admin.h"
#include "database/Database.h"
#include "database/Password.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>

using namespace dorva;
using dorva::test::Fixture;

namespace {

// What one command left behind. The two streams are kept apart because the tests hold the tool to
// it: a refused command line must leave out empty, and help must leave err empty.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// One dorva-admin command, with input as what stands on its standard input.
Run admin(const QStringList& args, const QString& input = {})
{
    // The text goes in as UTF-8 bytes, which QTextStream decodes by default in Qt 6, so the
    // command reads its input through a byte stream as it would from a real standard input.
    const QByteArray bytes = input.toUtf8();
    QTextStream in(bytes);
    Run r;
    // On a QString, QTextStream appends straight to the string instead of keeping a buffer, so out
    // and err are complete when r is returned, although nothing flushes the streams.
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = runAdmin(args, in, out, err);
    return r;
}

// How the tool names the shop's database: the file, or on a server run the server's database.
QString shown(const Fixture& f, const QString& name = QStringLiteral("DORVA.mdb"))
{
    // On a server run only DORVA.mdb stands for the server's database. Any other name, such as
    // tangan.mdb, is still a file there, and messages about it carry its path. The text returned
    // is a fragment to search for, not a whole message.
    return f.onServer() && name == QLatin1String("DORVA.mdb") ? QStringLiteral(" di server ") : f.path(name);
}

// Gives an empty array for an empty file and also for one that cannot be opened, such as a missing
// file or a folder. A comparison of before and after therefore works for those cases too, but it
// cannot tell whether a missing file has been created; badFile checks that by itself.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file, so nothing of a longer earlier content stays behind. A failed check
// returns from this helper alone: the test is marked as failed, but the lines after the call still
// run.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Reads the column directly, with the user name bound as a parameter, so the tests see the text
// exactly as the tool stored it, whether hash or plain text.
QString storedPassword(Fixture& f, const QString& user, const QString& name = QStringLiteral("DORVA.mdb"))
{
    return f.scalar("SELECT Password FROM Operator WHERE Username = ?", {user}, name).toString();
}

// SQL takes no bound parameter for a table name, so the name is pasted into the statement
// unquoted. Pass only plain names from the schema.
qint64 count(Fixture& f, const QString& table, const QString& name = QStringLiteral("DORVA.mdb"))
{
    return f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, name).toLongLong();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, calling a _data slot before the
// test it belongs to. The class has no fields, so the tests hand nothing to one another through
// it.
class tst_Admin final : public QObject {
    Q_OBJECT

private slots:
    void initMakesTheFourTablesWithKeys();
    void initRefusesAnExistingFile_data();
    void initRefusesAnExistingFile();
    void initIntoMissingFolder();
    void upgradePreparesTheTill();
    void defaultFileIsInTheWorkingFolder();

    void addStoresArgon2id();
    void addRefusesAnExistingName();
    void addWorksOnHandMadeFile();
    void refusedNameOrPassword_data();
    void refusedNameOrPassword();
    void passwdReplaces();
    void passwdOfMissingOperator();
    void removeTakesOnlyThatOperator();
    void listShowsNamesOnly();

    void demoFillsEmptyBarang();
    void demoRefusesNonEmptyBarang();

    void copyMovesTheWholeShop();
    void upgradeGivesRoles();
    void csvRoundTripKeepsALeadingFeff();
    void csvNumbers_data();
    void csvNumbers();
    void csvBarcodes_data();
    void csvBarcodes();
    void csvBarcodesOnlyWhereTheFileKeepsThem();
    void csvManyRowsNamesTheRowRefused();
    void csvHeaderNamesWhatDoesNotFit_data();
    void csvHeaderNamesWhatDoesNotFit();
    void badFile_data();
    void badFile();
    void lockedFile();

    void usage_data();
    void usage();
    void help();
};

void tst_Admin::initMakesTheFourTablesWithKeys()
{
    Fixture f;
    const QString path = f.path("baru.mdb");
    const Run r = admin({"init", path});
    QCOMPARE(r.code, int(AdminOk));
    QVERIFY(r.out.contains(path));
    QVERIFY(Database::checkFile(path).isEmpty());

    // The four tables, and beyond them the date and operator of each sale, the purchases, what
    // the till window keeps, the goods' costs, and the counts, gaps, takings and each day's earnings the windows
    // read instead of counting and walking.
    const auto tables = f.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", {}, "baru.mdb");
    // The list is compared whole and in name order, so a new table in the schema needs its entry
    // here at its sorted place: LabaHarian comes before LabaHarianBarang, which continues it, and
    // LabaHitungUlang follows because "a" sorts before "i". A helper table that SQLite makes for
    // itself, such as sqlite_sequence, would show up here as well.
    QCOMPARE(tables,
             (QList<QVariantList>{{"Barang"},          {"BarisDihapus"}, {"CelahBaris"},       {"DetailPembelian"},
                                  {"DetailPenjualan"}, {"DetailRetur"},  {"GagalLogin"},       {"HargaPokok"},
                                  {"JumlahBaris"},     {"LabaHarian"},   {"LabaHarianBarang"}, {"LabaHitungUlang"},
                                  {"Operator"},        {"Pembelian"},    {"Pengaturan"},       {"Penjualan"},
                                  {"PenyesuaianStok"}, {"PokokJual"},    {"PokokRetur"},       {"Retur"},
                                  {"Riwayat"},         {"TotalHarian"}}));
    for (const QString& table : schema::tableNames() + schema::purchaseTableNames() + schema::tillTableNames()
             + schema::roleTableNames() + schema::backOfficeTableNames() + schema::earningsTableNames()) {
        QStringList columns;
        for (const auto& row : f.rows("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}, "baru.mdb"))
            columns << row.first().toString();
        // columnsOf gives the columns a table starts with; the ones added later are appended
        // below. Both lists compare in order, and cid is a column's position in the table, so the
        // appended names must stand as they do in the file: for Penjualan the date and operator
        // first, then the till's Dibayar and Kembali.
        QStringList expected = schema::columnsOf(table);
        if (table == QLatin1String("Penjualan"))
            expected << "TanggalJual"
                     << "Username"
                     << "Dibayar"
                     << "Kembali";
        if (table == QLatin1String("Barang"))
            expected << "Barcode"
                     << "StokMinimum";
        if (table == QLatin1String("Operator"))
            expected << "Peran";
        QCOMPARE(columns, expected);
        QCOMPARE(count(f, table, "baru.mdb"), 0);
    }
    // The origin "c" keeps only indexes made by a CREATE INDEX statement. The one SQLite makes by
    // itself for the key on KodeJual has another origin, and without the condition it could be the
    // one found.
    QCOMPARE(f.scalar("SELECT ii.name FROM pragma_index_list('Penjualan') AS il, pragma_index_info(il.name) AS ii "
                      "WHERE il.origin = 'c'",
                      {}, "baru.mdb")
                 .toString(),
             QString("TanggalJual"));
    const QList<QPair<QString, QString>> keys = {
        {"Operator", "Username"}, {"Barang", "KodeBarang"}, {"Penjualan", "KodeJual"}, {"Pembelian", "KodeBeli"}};
    for (const auto& [table, column] : keys)
        QCOMPARE(f.scalar("SELECT name FROM pragma_table_info(?) WHERE pk = 1", {table}, "baru.mdb").toString(),
                 column);
    QCOMPARE(
        f.scalar("SELECT ii.name FROM pragma_index_list('DetailPenjualan') AS il, pragma_index_info(il.name) AS ii", {},
                 "baru.mdb")
            .toString(),
        QString("KodeJual"));
    // WAL mode is written into the file itself, so a connection opened later, like the one used
    // here, still sees what init has set.
    QCOMPARE(f.scalar("PRAGMA journal_mode", {}, "baru.mdb").toString(), QString("wal"));
}

// The empty file is the case that is easy to miss: SQLite itself accepts a file of zero bytes as a
// new, empty database, so without a check by the tool init would fill it.
void tst_Admin::initRefusesAnExistingFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("shop database") << "shop";
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
}

void tst_Admin::initRefusesAnExistingFile()
{
    QFETCH(QString, kind);
    Fixture f;
    if (kind == "shop") {
        f.makeFresh();
        f.addOperator("ani", HashPassword("satu"));
        f.addGoods("BRG-001", "Beras", 12000, 5);
    } else {
        writeFile(f.path(), kind == "text" ? QByteArray("catatan toko\n") : QByteArray());
    }
    // Taken after the setup and compared byte for byte after the refusal, so even a change that
    // leaves every record as it was would be noticed.
    const QByteArray before = contents(f.path());

    const Run r = admin({"init", f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    // On a server the message names the server's database, whose tables are there already.
    QVERIFY2(r.err.contains(f.onServer() ? QStringLiteral(" di server ") : f.path()), qPrintable(r.err));
    QVERIFY2(r.err.contains(f.onServer() ? "sudah memiliki tabel" : "sudah ada"), qPrintable(r.err));
    QCOMPARE(contents(f.path()), before);
}

// A shop's database from before the till window, on the file or on the server, gets what the
// till keeps from "dorva-admin upgrade", with every record as it was; a second run finds it
// all there.
void tst_Admin::upgradePreparesTheTill()
{
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 12000, 5);
    f.addSale("J-001", 24000);
    // makeFresh gives a database without the till's parts. Checking that first makes the same
    // question after the upgrade mean something: the answer can only have changed through the
    // upgrade.
    QVERIFY(!ReadFileExtensions(f.path()).till);
    const Run first = admin({"upgrade", f.path()});
    QVERIFY2(first.code == AdminOk, qPrintable(first.err));
    for (const char* added : {"kolom Barcode", "kolom Dibayar", "kolom Kembali", "tabel BarisDihapus",
                              "tabel Pengaturan", "Barang_Barcode", "Barang_NamaBarang"})
        QVERIFY2(first.out.contains(QLatin1String(added)), qPrintable(first.out));
    QVERIFY(ReadFileExtensions(f.path()).till);
    // Only the first five columns are compared, because the upgrade may put more behind Barcode,
    // as StokMinimum is in a new database. The four old columns must keep their places in front.
    QCOMPARE(f.columns("Barang").mid(0, 5),
             (QStringList{"KodeBarang", "NamaBarang", "HargaBarang", "Stok", "Barcode"}));
    QVERIFY(f.columns("Penjualan").contains("Dibayar"));
    QCOMPARE(f.columns("BarisDihapus"), schema::columnsOf("BarisDihapus"));
    QCOMPARE(f.columns("Pengaturan"), schema::columnsOf("Pengaturan"));
    // Goods from before the upgrade get a null barcode, not an empty text. The difference matters
    // for the unique index on Barcode: it takes any number of nulls, but would take only one empty
    // text.
    QCOMPARE(f.rows("SELECT KodeBarang, NamaBarang, HargaBarang, Stok, Barcode FROM Barang"),
             (QList<QVariantList>{{"BRG-001", "Beras", 12000, 5, QVariant()}}));
    const Run second = admin({"upgrade", f.path()});
    QCOMPARE(second.code, int(AdminOk));
    QVERIFY2(second.out.contains("tidak ada yang ditambahkan"), qPrintable(second.out));
}

// An older shop gets the roles from "dorva-admin upgrade", on the file or on the server: its
// operators become owners, new ones are cashiers unless said otherwise, and the record of what
// happened takes rows but never lets one be changed or taken away.
void tst_Admin::upgradeGivesRoles()
{
    Fixture f;
    f.makeFresh();
    f.addOperator("ani", HashPassword("satu"));
    f.addOperator("budi", HashPassword("dua"));
    QVERIFY(!ReadFileExtensions(f.path()).roles);
    // As long as the Operator table has no Peran column, a role asked for with --peran is refused
    // and the message names the command that helps. The list that follows proves cici was not
    // added after all, and it shows bare names, with no tab and role behind them.
    const Run refused = admin({"operator", "add", "cici", "--peran", "kasir", f.path()}, "tiga\n");
    QCOMPARE(refused.code, int(AdminFailed));
    QVERIFY2(refused.err.contains("dorva-admin upgrade"), qPrintable(refused.err));
    QCOMPARE(admin({"operator", "list", f.path()}).out, QString("ani\nbudi\n"));

    const Run first = admin({"upgrade", f.path()});
    QVERIFY2(first.code == AdminOk, qPrintable(first.err));
    for (const char* added : {"kolom Peran", "tabel Riwayat", "tabel GagalLogin"})
        QVERIFY2(first.out.contains(QLatin1String(added)), qPrintable(first.out));
    // On a server the output must also carry the statement that takes these rights on Riwayat from
    // PUBLIC. A database file knows no such rights, so nothing of the kind is expected there.
    if (f.onServer())
        QVERIFY2(first.out.contains("REVOKE UPDATE, DELETE, TRUNCATE ON \"Riwayat\" FROM PUBLIC"),
                 qPrintable(first.out));
    QVERIFY(ReadFileExtensions(f.path()).roles);
    QCOMPARE(f.rows("SELECT Username, Peran FROM Operator ORDER BY Username"),
             (QList<QVariantList>{{"ani", "pemilik"}, {"budi", "pemilik"}}));

    QCOMPARE(admin({"operator", "add", "cici", "--peran", "kasir", f.path()}, "tiga\n").code, int(AdminOk));
    // Without --peran the tool makes the new operator a pemilik, as the list below shows for dedi.
    // The role kasir is what the database gives a row inserted without one, as for eko further
    // down; the two defaults are different and both are checked.
    QCOMPARE(admin({"operator", "add", "dedi", f.path()}, "empat\n").code, int(AdminOk));
    QCOMPARE(admin({"operator", "list", f.path()}).out,
             QString("ani\tpemilik\nbudi\tpemilik\ncici\tkasir\ndedi\tpemilik\n"));
    // A row added without a role, as by an older tool, never gives more than a cashier's.
    f.exec("INSERT INTO Operator (Username, Password) VALUES ('eko', 'x')");
    QCOMPARE(f.scalar("SELECT Peran FROM Operator WHERE Username = 'eko'").toString(), QString("kasir"));
    // tryExec returns the error text, so a text that is not empty means the statement was refused.
    // Here the database itself turns down a role it does not know, whatever program sends it.
    QVERIFY(!f.tryExec("UPDATE Operator SET Peran = 'bos' WHERE Username = 'eko'").isEmpty());

    // The upgrade's own row must be the oldest; mid(0, 1) leaves out the rows of cici and dedi.
    // Ordering by rowid after Waktu settles the order of rows written at the same moment.
    QCOMPARE(f.rows("SELECT Jenis, Username FROM Riwayat ORDER BY Waktu, rowid").mid(0, 1),
             (QList<QVariantList>{{"upgrade", "dorva-admin"}}));
    // One row for the upgrade, one for cici and one for dedi make 3. The row of eko, inserted by
    // plain SQL, adds none: the record is written by the tool and not by the Operator table. The
    // refused attempt to add cici before the upgrade had no table to be noted in.
    const int rows = f.scalar("SELECT count(*) FROM Riwayat").toInt();
    QCOMPARE(rows, 3); // the upgrade and the two operators added
    for (const char* change : {"UPDATE Riwayat SET Jenis = 'lain'", "DELETE FROM Riwayat"})
        QVERIFY2(f.tryExec(QLatin1String(change)).contains("Riwayat hanya bisa ditambah"), change);
    // TRUNCATE does not fire PostgreSQL's row triggers for DELETE, so a guard against deleting
    // does not cover it and it needs a check of its own. SQLite has no such statement.
    if (f.onServer())
        QVERIFY(!f.tryExec("TRUNCATE \"Riwayat\"").isEmpty());
    QCOMPARE(f.scalar("SELECT count(*) FROM Riwayat").toInt(), rows);
    const Run history = admin({"riwayat", f.path()});
    QVERIFY2(history.code == AdminOk, qPrintable(history.err));
    QVERIFY(history.out.startsWith("Waktu\tJenis\tUsername"));
    // The heading and one line for each row: 3 + 1 = 4 line ends. The count holds only as long as
    // no field of a row is printed with a line break in it.
    QCOMPARE(history.out.count('\n'), rows + 1);
    QVERIFY(history.out.contains("\tupgrade\tdorva-admin\t"));
    QVERIFY(history.out.contains("Operator cici ditambahkan sebagai kasir"));
}

// init makes the file but not the folders above it. A mistyped folder must end in a message with
// the path, not in a new database in a place nobody looks at.
void tst_Admin::initIntoMissingFolder()
{
    Fixture f;
    const QString path = f.path("tidak-ada/DORVA.mdb");
    const Run r = admin({"init", path});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY(r.err.contains(path));
    QVERIFY(!QFileInfo::exists(path));
}

// Without a file argument the commands work on DORVA.mdb in the current folder. enter() has to
// come first, so that this is the fixture's folder and not the one the tests were started from.
// The commands build on each other: init makes the tables that demo and operator add then fill.
void tst_Admin::defaultFileIsInTheWorkingFolder()
{
    Fixture f;
    f.enter();
    QCOMPARE(admin({"init"}).code, int(AdminOk));
    QVERIFY(QFileInfo::exists(f.path()));
    QCOMPARE(admin({"demo"}).code, int(AdminOk));
    QCOMPARE(admin({"operator", "add", "ani"}, "rahasia\n").code, int(AdminOk));
    const Run list = admin({"operator", "list"});
    QCOMPARE(list.code, int(AdminOk));
    QCOMPARE(list.out, QString("ani\tpemilik\n"));
    QVERIFY(count(f, "Barang") > 0);
}

// Neither the password nor its hash may reach the screen, not even on success. The stored text
// begins with the name of its Argon2 variant, and PasswordMatches needs only that text and the
// typed password to compare them.
void tst_Admin::addStoresArgon2id()
{
    Fixture f;
    f.makeFresh();
    const Run r = admin({"operator", "add", "ani", f.path()}, "rahasia\n");
    QCOMPARE(r.code, int(AdminOk));
    QVERIFY(!r.out.contains("rahasia") && !r.err.contains("rahasia"));
    QVERIFY(!r.out.contains("$argon2") && !r.err.contains("$argon2"));

    QCOMPARE(count(f, "Operator"), 1);
    const QString stored = storedPassword(f, "ani");
    QVERIFY(stored.startsWith("$argon2id$"));
    QVERIFY(PasswordMatches(stored, "rahasia"));
    // A capital letter or a blank at the end makes it another password: nothing is folded or
    // trimmed before the comparison.
    QVERIFY(!PasswordMatches(stored, "Rahasia"));
    QVERIFY(!PasswordMatches(stored, "rahasia "));
}

void tst_Admin::addRefusesAnExistingName()
{
    Fixture f;
    f.makeFresh();
    f.makeHandMade("tangan.mdb"); // no key on Username: the tool itself must refuse
    for (const QString& name : QStringList{"DORVA.mdb", "tangan.mdb"}) {
        QCOMPARE(admin({"operator", "add", "ani", f.path(name)}, "satu\n").code, int(AdminOk));
        // A tool that overwrote the old row would still leave one operator, so the count alone
        // proves little. The first password, "satu", must also still match after the second add
        // with "dua".
        const Run again = admin({"operator", "add", "ani", f.path(name)}, "dua\n");
        QCOMPARE(again.code, int(AdminFailed));
        QVERIFY(again.err.contains("ani"));
        QVERIFY(again.err.contains(shown(f, name)));
        QCOMPARE(count(f, "Operator", name), 1);
        QVERIFY(PasswordMatches(storedPassword(f, "ani", name), "satu"));

        // User names compare exactly: another spelling is another operator.
        QCOMPARE(admin({"operator", "add", "Ani", f.path(name)}, "tiga\n").code, int(AdminOk));
        QCOMPARE(count(f, "Operator", name), 2);
        QVERIFY(PasswordMatches(storedPassword(f, "ani", name), "satu"));
    }
}

// The hand-made Operator table has a third column that the tool has no value for. In SQLite an
// INSERT without a column list would fail there, as two values do not fill three columns; the row
// must go in by column names, which leaves the third null.
void tst_Admin::addWorksOnHandMadeFile()
{
    Fixture f;
    f.makeHandMade();
    QCOMPARE(admin({"operator", "add", "ani", f.path()}, "rahasia\n").code, int(AdminOk));
    const auto rows = f.rows("SELECT * FROM Operator");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].size(), 3);
    QCOMPARE(rows[0][0].toString(), QString("ani"));
    QVERIFY(PasswordMatches(rows[0][1].toString(), "rahasia"));
    QVERIFY(rows[0][2].isNull());
}

// The expected code depends on where the fault lies. A bad name stands on the command line and
// gives AdminUsage; a bad password comes from standard input and gives AdminFailed. Both may have
// up to 25 characters, so max passes and max + "b", with 26, does not.
void tst_Admin::refusedNameOrPassword_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("code");

    const QString max(25, QLatin1Char('a'));
    QTest::newRow("25-character name and password") << max << max + "\n" << int(AdminOk);
    QTest::newRow("password without line end") << "ani"
                                               << "rahasia" << int(AdminOk);
    QTest::newRow("password with blanks kept") << "ani"
                                               << " kata sandi \n"
                                               << int(AdminOk);
    QTest::newRow("empty password") << "ani"
                                    << "\n"
                                    << int(AdminFailed);
    QTest::newRow("no input") << "ani"
                              << "" << int(AdminFailed);
    QTest::newRow("26-character password") << "ani" << max + "b\n" << int(AdminFailed);
    // The literal is split after \x01 because a hexadecimal escape in C++ takes in every hex digit
    // that follows: written in one piece, the c and d behind it would become part of the escape.
    QTest::newRow("control character in password") << "ani"
                                                   << "ab\x01"
                                                      "cd\n"
                                                   << int(AdminFailed);
    QTest::newRow("26-character name") << max + "b"
                                       << "rahasia\n"
                                       << int(AdminUsage);
    QTest::newRow("tab in name") << "a\tni"
                                 << "rahasia\n"
                                 << int(AdminUsage);
    QTest::newRow("empty name") << ""
                                << "rahasia\n"
                                << int(AdminUsage);
}

void tst_Admin::refusedNameOrPassword()
{
    QFETCH(QString, name);
    QFETCH(QString, input);
    QFETCH(int, code);

    Fixture f;
    f.makeFresh();
    const Run r = admin({"operator", "add", name, f.path()}, input);
    QCOMPARE(r.code, code);
    QCOMPARE(count(f, "Operator"), code == AdminOk ? 1 : 0);
    if (code == AdminOk) {
        // Repeats what the tool should do with the line: take off one line end and nothing more.
        // The input " kata sandi \n" must therefore be stored as " kata sandi ", with the blanks
        // at both ends.
        QString typed = input;
        if (typed.endsWith('\n'))
            typed.chop(1);
        QVERIFY(PasswordMatches(storedPassword(f, name), typed));
    } else {
        QVERIFY(!r.err.isEmpty());
        // The message must not repeat the refused password. Inputs that are empty once trimmed are
        // left out, because every text contains the empty text and the check would then always
        // fail.
        if (!input.trimmed().isEmpty())
            QVERIFY(!r.err.contains(input.trimmed()));
    }
}

void tst_Admin::passwdReplaces()
{
    Fixture f;
    f.makeFresh();
    QCOMPARE(admin({"operator", "add", "ani", f.path()}, "satu\n").code, int(AdminOk));
    f.addOperator("budi", "kuno"); // a plain-text row from an older file
    const QString budiBefore = storedPassword(f, "budi");

    // Only ani's row may change. budi's stored text is compared as it stands, so an update that
    // reached every row would be caught here.
    QCOMPARE(admin({"operator", "passwd", "ani", f.path()}, "dua\n").code, int(AdminOk));
    QVERIFY(PasswordMatches(storedPassword(f, "ani"), "dua"));
    QVERIFY(!PasswordMatches(storedPassword(f, "ani"), "satu"));
    QCOMPARE(storedPassword(f, "budi"), budiBefore);

    // Setting a new password is also how a plain-text row becomes a hash: after this, budi's old
    // text is gone and the new one carries the Argon2 prefix.
    QCOMPARE(admin({"operator", "passwd", "budi", f.path()}, "baru\n").code, int(AdminOk));
    QVERIFY(storedPassword(f, "budi").startsWith("$argon2id$"));
    QVERIFY(PasswordMatches(storedPassword(f, "budi"), "baru"));

    // A refused password leaves the old one in place.
    const QString aniBefore = storedPassword(f, "ani");
    QCOMPARE(admin({"operator", "passwd", "ani", f.path()}, "\n").code, int(AdminFailed));
    QCOMPARE(storedPassword(f, "ani"), aniBefore);
    QCOMPARE(count(f, "Operator"), 2);
}

// "Ani" differs from the existing "ani" only in its first letter. Since user names compare
// exactly, the command must neither change ani's password nor add a second operator, and its
// message must show the name as it was typed.
void tst_Admin::passwdOfMissingOperator()
{
    Fixture f;
    f.makeFresh();
    f.addOperator("ani", HashPassword("satu"));
    const Run r = admin({"operator", "passwd", "Ani", f.path()}, "dua\n");
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY(r.err.contains("Ani"));
    QVERIFY(r.err.contains(shown(f)));
    QCOMPARE(count(f, "Operator"), 1);
    QVERIFY(PasswordMatches(storedPassword(f, "ani"), "satu"));
}

void tst_Admin::removeTakesOnlyThatOperator()
{
    Fixture f;
    f.makeFresh();
    f.addOperator("ani", HashPassword("satu"));
    f.addOperator("budi", "kuno");

    QCOMPARE(admin({"operator", "remove", "ani", f.path()}).code, int(AdminOk));
    QCOMPARE(f.rows("SELECT Username FROM Operator"), (QList<QVariantList>{{"budi"}}));

    // A DELETE that matches no row is no error in SQL, so the tool has to notice by itself that
    // nobody was removed. Otherwise a mistyped name would look like a success.
    const Run again = admin({"operator", "remove", "ani", f.path()});
    QCOMPARE(again.code, int(AdminFailed));
    QVERIFY(again.err.contains("ani"));
    QVERIFY(again.err.contains(shown(f)));
    QCOMPARE(count(f, "Operator"), 1);
}

// An empty table is a success with no output at all. Later the row without a name is left out
// instead of printed as a blank line, and ani comes before budi although budi was added first.
// There is no role column in this file, so only names appear.
void tst_Admin::listShowsNamesOnly()
{
    Fixture f;
    f.makeHandMade(); // no key, so a row without a name can be there
    const Run empty = admin({"operator", "list", f.path()});
    QCOMPARE(empty.code, int(AdminOk));
    QVERIFY(empty.out.isEmpty());

    f.addOperator("budi", "kuno");
    f.addOperator("ani", HashPassword("satu"));
    f.exec("INSERT INTO Operator (Username, Password) VALUES (NULL, ?)", {"tanpanama"});
    const Run r = admin({"operator", "list", f.path()});
    QCOMPARE(r.code, int(AdminOk));
    QCOMPARE(r.out, QString("ani\nbudi\n"));
    // The first three are stored or typed passwords and the last is the beginning of a hash.
    // "satu" is looked for although only its hash is in the table.
    for (const QString& secret : QStringList{"kuno", "satu", "tanpanama", "$argon2"})
        QVERIFY2(!r.out.contains(secret) && !r.err.contains(secret), qPrintable(secret));
}

void tst_Admin::demoFillsEmptyBarang()
{
    Fixture f;
    f.makeFresh();
    f.makeHandMade("tangan.mdb");
    for (const QString& name : QStringList{"DORVA.mdb", "tangan.mdb"}) {
        const Run r = admin({"demo", f.path(name)});
        QCOMPARE(r.code, int(AdminOk));
        // A server's number columns hold numbers only: the values themselves tell.
        const bool server = f.onServer() && name == "DORVA.mdb";
        // In SQLite typeof tells how each single value is stored. The server's query has two nulls
        // in its place, so that both forms give six columns and the same indexes fit either.
        const auto goods = f.rows(QStringLiteral("SELECT KodeBarang, NamaBarang, HargaBarang, Stok, %1 FROM Barang "
                                                 "ORDER BY rowid")
                                      .arg(server ? "NULL, NULL" : "typeof(HargaBarang), typeof(Stok)"),
                                  {}, name);
        QVERIFY(goods.size() >= 3);
        for (int i = 0; i < goods.size(); ++i) {
            const auto& g = goods[i];
            // The number is filled up with zeros to three digits: i = 0 gives BRG-001 and i = 11
            // would give BRG-012. As the rows are ordered by rowid, the goods must also have been
            // inserted in the order of their codes, without a gap.
            QCOMPARE(g[0].toString(), QString("BRG-%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            QVERIFY(!g[1].toString().isEmpty() && g[1].toString().size() <= 50);
            // The limits are on the length of the number written out, not on its value: a price
            // may take 8 characters and a stock 3, so a stock of 999 would pass and 1000 would
            // not.
            QVERIFY(g[2].toDouble() > 0 && g[2].toString().size() <= 8);
            QVERIFY(g[3].toDouble() > 0 && g[3].toString().size() <= 3);
            if (server) {
                QVERIFY(g[2].typeId() == QMetaType::LongLong || g[2].typeId() == QMetaType::Double);
                QVERIFY(g[3].typeId() == QMetaType::LongLong || g[3].typeId() == QMetaType::Double);
            } else if (name == "DORVA.mdb") {
                QVERIFY(g[4] == "integer" || g[4] == "real");
                QVERIFY(g[5] == "integer" || g[5] == "real");
            }
        }
        // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty:
        // demo brings goods only.
        QCOMPARE(count(f, "Operator", name) + count(f, "Penjualan", name) + count(f, "DetailPenjualan", name), 0);
    }
}

void tst_Admin::demoRefusesNonEmptyBarang()
{
    Fixture f;
    f.makeFresh();
    QCOMPARE(admin({"demo", f.path()}).code, int(AdminOk));
    const auto before = f.rows("SELECT * FROM Barang");
    // The comparison takes every column of every row, so a second run that only reset prices or
    // stocks, without adding any goods, would be caught too.
    const Run again = admin({"demo", f.path()});
    QCOMPARE(again.code, int(AdminFailed));
    QVERIFY(again.err.contains(shown(f)));
    QCOMPARE(f.rows("SELECT * FROM Barang"), before);

    // One goods of the shop's own is enough to leave the table alone.
    f.makeFresh("toko.mdb");
    f.exec("INSERT INTO Barang VALUES ('BRG-007', 'Kecap Manis', 9000, 4)", {}, "toko.mdb");
    QCOMPARE(admin({"demo", f.path("toko.mdb")}).code, int(AdminFailed));
    QCOMPARE(f.rows("SELECT * FROM Barang", {}, "toko.mdb"),
             (QList<QVariantList>{{"BRG-007", "Kecap Manis", 9000, 4}}));
}

// Each row names a kind of file for badFile to build and a part of the message that tells its
// cause from the others. The two Access formats share one text, since for the shop the cause is
// the same.
void tst_Admin::badFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("missing") << "missing"
                             << "tidak ditemukan";
    QTest::newRow("folder") << "folder"
                            << "bukan file database";
    QTest::newRow("text file") << "text"
                               << "bukan database SQLite";
    QTest::newRow("empty file") << "empty"
                                << "kosong";
    QTest::newRow("Access Jet file") << "jet"
                                     << "Microsoft Access";
    QTest::newRow("Access ACE file") << "ace"
                                     << "Microsoft Access";
    QTest::newRow("SQLite header, broken body") << "broken"
                                                << "rusak";
    QTest::newRow("no Barang table") << "nobarang"
                                     << "Barang";
}

void tst_Admin::badFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, mentions);

    Fixture f;
    const QString path = f.path();
    // The length 4 is given because these bytes contain zeros, at which a QByteArray made from a
    // bare pointer would end; the 16 for the broken file keeps its closing zero likewise. That
    // file has a true SQLite signature and then filler, 16 + 4080 = 4096 bytes, so a look at the
    // signature alone would accept it.
    const QByteArray jetHead = QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(64, '\0');
    const QByteArray aceHead = QByteArray("\x00\x01\x00\x00", 4) + "Standard ACE DB" + QByteArray(64, '\0');
    // The kind "missing" has no branch: nothing is made, and the path stays free.
    if (kind == "folder")
        QVERIFY(QDir(f.dir()).mkdir("DORVA.mdb"));
    else if (kind == "text")
        writeFile(path, "KodeBarang;NamaBarang\nBRG-001;Beras\n");
    else if (kind == "empty")
        writeFile(path, {});
    else if (kind == "jet")
        writeFile(path, jetHead);
    else if (kind == "ace")
        writeFile(path, aceHead);
    else if (kind == "broken")
        writeFile(path, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a'));
    else if (kind == "nobarang") {
        f.makeFresh();
        f.exec("DROP TABLE Barang");
    }
    const QByteArray before = contents(path);

    // Commands that read, add, change, remove and fill are all tried on the same file, and in each
    // the fault must be found before anything is printed or written.
    const QList<QStringList> commands = {
        {"operator", "list", path},
        {"operator", "add", "ani", path},
        {"operator", "passwd", "ani", path},
        {"operator", "remove", "ani", path},
        {"demo", path},
    };
    for (const QStringList& args : commands) {
        const Run r = admin(args, "rahasia\n");
        QVERIFY2(r.code == AdminFailed, qPrintable(args.join(' ')));
        // On a server the message names the server's database instead of the file.
        QVERIFY2(r.err.contains(f.onServer() ? QStringLiteral(" di server ") : path), qPrintable(r.err));
        QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        if (kind != "nobarang") // a file that is not the shop's is never written
            QCOMPARE(contents(path), before);
    }
    // contents() gives the same empty array for a missing file and for a newly made empty one, so
    // only this check shows that no command created the file. SQLite creates a missing file on
    // opening unless told not to.
    if (kind == "missing")
        QVERIFY(!QFileInfo::exists(path));
}

// A shop moved to the server (or, on a run without one, to another file) and back again is
// the same shop, row for row, row numbers and all; a target that holds data already is never
// written, and a copy that cannot be made leaves no file behind.
void tst_Admin::copyMovesTheWholeShop()
{
    Fixture f;
    const QString source = f.makeCurrent(QStringLiteral("asal.mdb"));
    const QString src = QStringLiteral("asal.mdb");
    f.exec("INSERT INTO Operator VALUES ('ani', 'hash''s \"quoted\"', 'kasir')", {}, src);
    // The values are picked to be hard to carry over: a null name, a null stock, fractions, and
    // 9007199254740993, which is 2^53 + 1. A double cannot hold that number, so a copy that passed
    // it through one would bring back 9007199254740992.
    f.exec("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES ('BRG-001', 'Beras 5 kg', 72000, "
           "20), ('BRG-002', NULL, 2500.5, 0.25),"
           " ('BRG-003', 'Gula', 9007199254740993, NULL)",
           {}, src);
    f.exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES ('J-001', 144000, '2026-12-30 "
           "10:00:00', 'ani'), ('J-002', 2500.5, NULL, NULL)",
           {}, src);
    f.exec("INSERT INTO DetailPenjualan VALUES ('J-001', 'BRG-001', 2, 144000), ('J-002', 'BRG-002', 1, 2500.5)", {},
           src);
    // The three goods have row numbers 1, 2 and 3. Deleting BRG-002 and adding it again gives it
    // number 4, one above the highest, so the table now holds 1, 3 and 4. A copy that let the
    // target count anew would make 1, 2 and 3 of them.
    f.exec("DELETE FROM Barang WHERE KodeBarang = 'BRG-002'", {}, src); // a gap in the row numbers
    f.exec("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES ('BRG-002', 'Minyak', 2500.5, 0.25)",
           {}, src);
    f.exec("INSERT INTO Pembelian VALUES ('B-001', 50000, '2026-12-29 09:00:00', 'ani')", {}, src);
    // What the till keeps: barcodes (all digits, still text), the tendered amount and change,
    // a line taken back, the shop's settings and a till's own.
    f.exec("UPDATE Barang SET Barcode = '8992761111113' WHERE KodeBarang = 'BRG-001'", {}, src);
    f.exec("UPDATE Penjualan SET Dibayar = 150000, Kembali = 6000 WHERE KodeJual = 'J-001'", {}, src);
    f.exec("INSERT INTO BarisDihapus VALUES ('J-001', 'BRG-002', 1, 2500.5, 'baris', 'ani', 'kasir-1', "
           "'2026-12-30 09:59:00')",
           {}, src);
    f.exec("INSERT INTO Pengaturan VALUES ('NamaToko', '', 'Toko Maju'), ('Printer', 'kasir-1', 'queue:struk')", {},
           src);

    const QString middle = f.emptyDatabase();
    const Run there = admin({"copy", source, middle});
    QVERIFY2(there.code == AdminOk, qPrintable(there.err));
    QVERIFY2(there.out.contains("Barang: 3 baris"), qPrintable(there.out));

    // The shop is judged after the way back, when the source and the result are both SQLite files.
    // The same query can then be put to both and the rows compared directly, without allowing for
    // how a server hands out its types.
    const QString back = f.path(QStringLiteral("kembali.mdb"));
    const Run home = admin({"copy", middle, back});
    QVERIFY2(home.code == AdminOk, qPrintable(home.err));
    const QStringList tables{"Operator",  "Barang",          "Penjualan",    "DetailPenjualan",
                             "Pembelian", "DetailPembelian", "BarisDihapus", "Pengaturan"};
    for (const QString& table : tables) {
        // SELECT * leaves the row number out, so it is asked for by name. Ordering by it on both
        // sides makes the two lists comparable row by row.
        const QString all = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(table);
        QCOMPARE(f.rows(all, {}, QStringLiteral("kembali.mdb")), f.rows(all, {}, src));
    }
    // Each copy is recorded where it went, and the record goes along with the next one.
    QCOMPARE(f.rows("SELECT Jenis, Username FROM Riwayat ORDER BY rowid", {}, QStringLiteral("kembali.mdb")),
             (QList<QVariantList>{{"salin", "dorva-admin"}, {"salin", "dorva-admin"}}));
    // A copy only reads its source and makes its note in the target: none in asal.mdb, one in the
    // database between, and two in kembali.mdb, where the first came along as a record.
    QCOMPARE(f.scalar("SELECT count(*) FROM Riwayat", {}, src).toInt(), 0);
    // What the windows rely on is there again: keys, the date index, the till's indexes (its
    // barcodes unique) and its settings' key, numbers as numbers and barcodes as text.
    QCOMPARE(f.rows("SELECT name, \"unique\" FROM pragma_index_list('Barang') ORDER BY name", {},
                    QStringLiteral("kembali.mdb")),
             (QList<QVariantList>{{"Barang_Barcode", 1},
                                  {"Barang_KodeBesar", 0},
                                  {"Barang_KodeLain", 0},
                                  {"Barang_NamaBarang", 0},
                                  {"sqlite_autoindex_Barang_1", 1}}));
    // The key of Pengaturan has two columns, for which pk is 1 and 2, so ordering by it gives them
    // in key order. The same Nama can be kept once for each Komputer.
    QCOMPARE(f.rows("SELECT name FROM pragma_table_info('Pengaturan') WHERE pk > 0 ORDER BY pk", {},
                    QStringLiteral("kembali.mdb")),
             (QList<QVariantList>{{"Nama"}, {"Komputer"}}));
    // The two storage types are joined into one text, "text" and "integer" making "textinteger".
    // In a numeric column a barcode of digits alone would turn into a number, and one such as
    // 036000291452 would lose its leading zero.
    QCOMPARE(f.scalar("SELECT typeof(Barcode) || typeof(Dibayar) FROM Barang, Penjualan WHERE KodeBarang = 'BRG-001' "
                      "AND KodeJual = 'J-001'",
                      {}, QStringLiteral("kembali.mdb"))
                 .toString(),
             QStringLiteral("textinteger"));
    QVERIFY(ReadFileExtensions(back).till);
    QCOMPARE(f.scalar("SELECT typeof(HargaBarang) FROM Barang WHERE KodeBarang = 'BRG-001'", {},
                      QStringLiteral("kembali.mdb"))
                 .toString(),
             QStringLiteral("integer"));

    // A server's database is there before any copy, so it is refused for the data it holds. A file
    // is refused for being there at all, which is why the two runs expect different texts.
    const Run again = admin({"copy", source, middle});
    QCOMPARE(again.code, int(AdminFailed));
    QVERIFY2(again.err.contains(Fixture::serverRun() ? "sudah berisi data" : "sudah ada"), qPrintable(again.err));

    const QByteArray before = contents(back);
    const Run over = admin({"copy", source, back});
    QCOMPARE(over.code, int(AdminFailed));
    QVERIFY2(over.err.contains("sudah ada"), qPrintable(over.err));
    QCOMPARE(contents(back), before);

    const QString nowhere = f.path(QStringLiteral("tidak-jadi.mdb"));
    // The table is dropped only now because the copies above need the source whole. A file left
    // behind by the failed copy would do harm later: the next attempt at the same path would be
    // refused with "sudah ada".
    f.exec("DROP TABLE Barang", {}, src);
    const Run broken = admin({"copy", source, nowhere});
    QCOMPARE(broken.code, int(AdminFailed));
    QVERIFY2(broken.err.contains("tidak memiliki tabel Barang"), qPrintable(broken.err));
    QVERIFY(!QFileInfo::exists(nowhere));
}

void tst_Admin::csvRoundTripKeepsALeadingFeff()
{
    // Names beginning with U+FEFF (pasted from a file that had a byte-order mark) and prices
    // whose shortest digits look like grouped thousands: all come back as they went out.
    Fixture f;
    f.makeFresh();
    const QString feff(QChar(0xFEFF));
    // 1.125 and -999.999 have three digits after the point, the form that import refuses without
    // --angka when it can also be read as thousands, like 14.500 in csvNumbers_data. The export
    // must write them so that import, given no option here, still reads the same value.
    f.addGoods("BRG-001", feff + "Gula", 1.125, 40);
    f.addGoods("BRG-002", feff, 17500, 3);
    f.addGoods("BRG-003", "Teh " + feff, -999.999, 7);
    const Run out1 = admin({"export", "Barang", f.path()});
    QVERIFY2(out1.code == AdminOk, qPrintable(out1.err));
    // The search text begins at the line end, which shows two things at once: lines end in CR LF,
    // and the mark stands right behind the comma, as the first character of the name.
    QVERIFY(out1.out.contains("\r\nBRG-001," + feff + "Gula,"));
    writeFile(f.path("barang.csv"), out1.out.toUtf8());

    f.makeFresh("baru.mdb");
    const Run in = admin({"import", "Barang", f.path("barang.csv"), f.path("baru.mdb")});
    QVERIFY2(in.code == AdminOk, qPrintable(in.err));
    const Run out2 = admin({"export", "Barang", f.path("baru.mdb")});
    QCOMPARE(out2.out, out1.out);
    // As the database holds them: the mark is a character of the name.
    QCOMPARE(f.rows("SELECT KodeBarang, length(NamaBarang), unicode(NamaBarang), HargaBarang FROM Barang "
                    "ORDER BY KodeBarang",
                    {}, "baru.mdb"),
             (QList<QVariantList>{
                 {"BRG-001", 5, 0xFEFF, 1.125}, {"BRG-002", 1, 0xFEFF, 17500}, {"BRG-003", 5, 'T', -999.999}}));
}

// The rows turn on one doubt: a point followed by exactly three digits can group thousands or
// begin the decimals. 14.500 is 14500 in one notation and 14.5 in the other, so without --angka
// the whole file is refused, with both readings in the message.
void tst_Admin::csvNumbers_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("csv");
    // Parts of the message when the file is refused; empty when it is taken.
    QTest::addColumn<QStringList>("refusal");
    // The goods taken, "code price stock".
    QTest::addColumn<QStringList>("goods");

    const QByteArray head = "KodeBarang,NamaBarang,HargaBarang,Stok\n";
    QTest::newRow("14.500 without --angka")
        << QStringList{} << QByteArray(head + "BRG-010,Gula,17500,40\nBRG-011,Teh,14.500,50\n")
        << QStringList{"baris 3, kolom 3 (HargaBarang)", "\"14.500\" bisa dibaca 14500", "atau 14,5", "--angka id",
                       "--angka c"}
        << QStringList{};
    // Columns are numbered as they stand in the file and not as in the table: Stok comes first
    // here and is therefore "kolom 1".
    QTest::newRow("a stock of 1.000, columns in another order")
        << QStringList{} << QByteArray("Stok,KodeBarang,NamaBarang,HargaBarang\n1.000,BRG-010,Gula,17500\n")
        << QStringList{"baris 2, kolom 1 (Stok)", "--angka id"} << QStringList{};
    // Under id the point groups and the comma begins the decimals, so "17.500,5" is 17500.5. That
    // field is in quotes because the comma also separates the columns.
    QTest::newRow("--angka id")
        << QStringList{"--angka", "id"}
        << QByteArray(head + "BRG-010,Gula,14.500,1.000\nBRG-011,Beras,1.234.567,5\nBRG-012,Teh,\"17.500,5\",12\n")
        << QStringList{} << QStringList{"BRG-010 14500 1000", "BRG-011 1234567 5", "BRG-012 17500.5 12"};
    QTest::newRow("--angka=id") << QStringList{"--angka=id"} << QByteArray(head + "BRG-010,Gula,14.500,40\n")
                                << QStringList{} << QStringList{"BRG-010 14500 40"};
    QTest::newRow("--angka c") << QStringList{"--angka", "c"} << QByteArray(head + "BRG-010,Gula,14.500,40\n")
                               << QStringList{} << QStringList{"BRG-010 14.5 40"};
    // Each of these can be read in only one way. 14.5, 14.50 and 72000.0000 do not have three
    // digits after the point, 1234.500 has four digits before it, which no grouping would leave
    // together, and 0.500 would be a group behind a single zero.
    QTest::newRow("what shows its notation, without --angka")
        << QStringList{}
        << QByteArray(head
                      + "BRG-010,Gula,14.5,40\nBRG-011,Teh,14.50,1\nBRG-012,Kopi,1234.500,2\n"
                        "BRG-013,Susu,0.500,3\nBRG-014,Kecap,72000.0000,999\n")
        << QStringList{}
        << QStringList{"BRG-010 14.5 40", "BRG-011 14.5 1", "BRG-012 1234.5 2", "BRG-013 0.5 3", "BRG-014 72000 999"};
    // Two points can only be grouping, yet without --angka the number is still refused instead of
    // being taken as 1234567; the message points to the option.
    QTest::newRow("grouping without --angka")
        << QStringList{} << QByteArray(head + "BRG-010,Gula,1.234.567,40\n")
        << QStringList{"baris 2, kolom 3 (HargaBarang)", "bukan angka", "--angka id"} << QStringList{};
    QTest::newRow("a decimal point under --angka id")
        << QStringList{"--angka", "id"} << QByteArray(head + "BRG-010,Gula,14.500,40\nBRG-011,Teh,14.5,1\n")
        << QStringList{"baris 3, kolom 3 (HargaBarang)", "\"14.5\" bukan angka", "dengan --angka id"} << QStringList{};
    QTest::newRow("a decimal comma under --angka c")
        << QStringList{"--angka", "c"} << QByteArray(head + "BRG-010,Gula,\"14,5\",40\n")
        << QStringList{"baris 2, kolom 3 (HargaBarang)", "dengan --angka c"} << QStringList{};
}

void tst_Admin::csvNumbers()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, refusal);
    QFETCH(QStringList, goods);

    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    writeFile(f.path("barang.csv"), csv);
    const Run r = admin(options + QStringList{"import", "Barang", f.path("barang.csv"), f.path()});
    // Writes a number the same way whether the column returns an integer or a real: 14500.0
    // becomes "14500" and 14.5 stays "14.5". The plain "f" format matters, because the default one
    // keeps six digits and would turn 1234567 into an exponent form.
    auto number = [](const QVariant& v) {
        const double d = v.toDouble();
        return d == std::floor(d) ? QString::number(qint64(d))
                                  : QString::number(d, 'f', QLocale::FloatingPointShortest);
    };
    QStringList taken;
    for (const QVariantList& g :
         f.rows("SELECT KodeBarang, HargaBarang, Stok FROM Barang WHERE KodeBarang <> 'BRG-001' ORDER BY KodeBarang"))
        taken << QStringLiteral("%1 %2 %3").arg(g[0].toString(), number(g[1]), number(g[2]));
    if (refusal.isEmpty()) {
        QVERIFY2(r.code == AdminOk, qPrintable(r.err));
        QCOMPARE(taken, goods);
        return;
    }
    QCOMPARE(r.code, int(AdminFailed));
    for (const QString& part : refusal)
        QVERIFY2(r.err.contains(part), qPrintable(QStringLiteral("no \"%1\" in: %2").arg(part, r.err)));
    QCOMPARE(taken, QStringList{});
}

void tst_Admin::csvBarcodes_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("refusal");
    QTest::addColumn<QStringList>("goods"); // code and barcode of each goods added

    // Blanks around a barcode are dropped, so " TOKO-12 " is stored as TOKO-12, and a code with
    // letters needs no check digit. The zero at the front of 036000291452 has to survive, which it
    // does only as text.
    QTest::newRow("EAN-13, none, the shop's own, UPC-A, EAN-8")
        << QByteArray("KodeBarang,NamaBarang,HargaBarang,Stok,Barcode\n"
                      "BRG-010,Gula,17500,40,4006381333931\nBRG-011,Teh,5000,3,\nBRG-012,Kopi,9000,1, TOKO-12 \n"
                      "BRG-013,Susu,12000,5,036000291452\nBRG-014,Mie,3000,50,96385074\n")
        << QStringList{}
        << QStringList{"BRG-010 4006381333931", "BRG-011 ", "BRG-012 TOKO-12", "BRG-013 036000291452",
                       "BRG-014 96385074"};
    QTest::newRow("the barcode first, by its name in small letters")
        << QByteArray("barcode,Stok,HargaBarang,NamaBarang,KodeBarang\n5901234123457,40,17500,Gula,BRG-010\n")
        << QStringList{} << QStringList{"BRG-010 5901234123457"};
    QTest::newRow("twice in the file: the second line named, with the first")
        << QByteArray("KodeBarang,NamaBarang,HargaBarang,Stok,Barcode\n"
                      "BRG-010,Gula,17500,40,4006381333931\nBRG-011,Teh,5000,3,4006381333931\n")
        << QStringList{"baris 3, kolom 5 (Barcode): barcode 4006381333931 sudah ada di baris 2"} << QStringList{};
    // csvBarcodes gives BRG-001 this barcode before the import; the code and the barcode here must
    // stay the same as there.
    QTest::newRow("carried by goods in the table: they are named")
        << QByteArray("KodeBarang,NamaBarang,HargaBarang,Stok,Barcode\n"
                      "BRG-010,Gula,17500,40,4006381333931\nBRG-011,Teh,5000,3,8992761111113\n")
        << QStringList{"baris 3, kolom 5 (Barcode): barcode 8992761111113 sudah dipakai barang BRG-001"}
        << QStringList{};
    // The first twelve digits, multiplied by 1 and 3 in turn, add up to 87. It takes 3 to reach
    // 90, the next multiple of ten, so the last digit must be 3, as in the 8992761111113 used
    // elsewhere.
    QTest::newRow("a wrong check digit") << QByteArray(
        "KodeBarang,NamaBarang,HargaBarang,Stok,Barcode\nBRG-010,Gula,17500,40,8992761111112\n")
                                         << QStringList{"baris 2, kolom 5 (Barcode)", "seharusnya 3, bukan 2"}
                                         << QStringList{};
    QTest::newRow("the column twice") << QByteArray(
        "KodeBarang,NamaBarang,HargaBarang,Stok,Barcode,Barcode\nBRG-010,Gula,17500,40,1,2\n")
                                      << QStringList{"kolom 6: kolom Barcode tertulis dua kali (juga di kolom 5)"}
                                      << QStringList{};
}

void tst_Admin::csvBarcodes()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, refusal);
    QFETCH(QStringList, goods);

    Fixture f;
    // The database must be a current one, because the one from makeFresh has no Barcode column and
    // would refuse these files for that reason alone.
    f.makeCurrent();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    f.exec("UPDATE Barang SET Barcode = '8992761111113' WHERE KodeBarang = 'BRG-001'");
    writeFile(f.path("barang.csv"), csv);
    const Run r = admin({"import", "Barang", f.path("barang.csv"), f.path()});
    QStringList taken;
    // A null barcode turns into an empty text here, so BRG-011 is expected as "BRG-011 " with a
    // blank at the end. This cannot tell null from an empty text, which is why a separate query
    // follows for the files that are taken.
    for (const QVariantList& g :
         f.rows("SELECT KodeBarang, Barcode FROM Barang WHERE KodeBarang <> 'BRG-001' ORDER BY KodeBarang"))
        taken << QStringLiteral("%1 %2").arg(g[0].toString(), g[1].toString());
    if (refusal.isEmpty()) {
        QVERIFY2(r.code == AdminOk, qPrintable(r.err));
        QCOMPARE(taken, goods);
        // An empty barcode is none at all, as the barcode window leaves it.
        QCOMPARE(f.scalar("SELECT count(*) FROM Barang WHERE Barcode = ''").toInt(), 0);
        // And out again, the barcodes last: the export imports back as it was.
        const Run out = admin({"export", "Barang", f.path()});
        QVERIFY2(out.code == AdminOk, qPrintable(out.err));
        QVERIFY2(out.out.startsWith("KodeBarang,NamaBarang,HargaBarang,Stok,Barcode\r\n"), qPrintable(out.out));
        QVERIFY2(out.out.contains("\r\nBRG-001,Beras,72000,20,8992761111113\r\n"), qPrintable(out.out));
        // The goods are cleared away first, as the codes and barcodes in the export would
        // otherwise meet themselves in the table and the import would be refused.
        f.exec("DELETE FROM Barang");
        writeFile(f.path("kembali.csv"), out.out.toUtf8());
        const Run back = admin({"import", "Barang", f.path("kembali.csv"), f.path()});
        QVERIFY2(back.code == AdminOk, qPrintable(back.err));
        QCOMPARE(f.scalar("SELECT Barcode FROM Barang WHERE KodeBarang = 'BRG-001'").toString(),
                 QStringLiteral("8992761111113"));
        return;
    }
    QCOMPARE(r.code, int(AdminFailed));
    for (const QString& part : refusal)
        QVERIFY2(r.err.contains(part), qPrintable(QStringLiteral("no \"%1\" in: %2").arg(part, r.err)));
    QCOMPARE(taken, QStringList{}); // nothing of the file: not even the lines before the fault
}

void tst_Admin::csvBarcodesOnlyWhereTheFileKeepsThem()
{
    // A four-table file has no place for barcodes: the CSV is refused whole, and its export
    // stays the four columns it always was.
    Fixture f;
    f.makeFresh();
    f.addGoods("BRG-001", "Beras", 72000, 20);
    writeFile(f.path("barang.csv"), "KodeBarang,NamaBarang,HargaBarang,Stok,Barcode\nBRG-010,Gula,17500,40,123\n");
    const Run r = admin({"import", "Barang", f.path("barang.csv"), f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains("kolom 5: tabel Barang di") && r.err.contains("belum memiliki kolom Barcode")
                 && r.err.contains("dorva-admin upgrade"),
             qPrintable(r.err));
    QCOMPARE(f.scalar("SELECT count(*) FROM Barang").toInt(), 1);
    const Run out = admin({"export", "Barang", f.path()});
    QVERIFY2(out.out.startsWith("KodeBarang,NamaBarang,HargaBarang,Stok\r\nBRG-001,"), qPrintable(out.out));
}

void tst_Admin::csvManyRowsNamesTheRowRefused()
{
    // More rows than go to the database at once: a row the database itself refuses, deep in
    // the file, is named by its line and nothing is taken; without the refusal every row
    // comes in, in the file's order, and the kept count agrees.
    Fixture f;
    f.makeCurrent();
    QByteArray csv("KodeBarang,NamaBarang,HargaBarang,Stok\n");
    const int n = 700;
    for (int i = 1; i <= n; ++i)
        csv += QStringLiteral("BRG-%1,Barang %1,%2,%3\n").arg(i, 4, 10, QChar('0')).arg(i * 100).arg(i % 7).toUtf8();
    writeFile(f.path("barang.csv"), csv);
    // A trigger makes the refusal, so that the row passes the tool's own checks and fails only in
    // the database. The server's version puts the names in double quotes because PostgreSQL turns
    // unquoted ones into small letters.
    if (f.onServer())
        f.execScript("CREATE FUNCTION tolak() RETURNS trigger LANGUAGE plpgsql AS $b$ BEGIN "
                     "IF NEW.\"KodeBarang\" = 'BRG-0600' THEN RAISE EXCEPTION 'ditolak'; END IF; RETURN NEW; END $b$;"
                     "CREATE TRIGGER tolak BEFORE INSERT ON \"Barang\" FOR EACH ROW EXECUTE FUNCTION tolak();");
    else
        f.execScript("CREATE TRIGGER tolak BEFORE INSERT ON Barang WHEN NEW.KodeBarang = 'BRG-0600' "
                     "BEGIN SELECT RAISE(ABORT, 'ditolak'); END;");
    Run r = admin({"import", "Barang", f.path("barang.csv"), f.path()});
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains("baris 601: database menolak baris ini") && r.err.contains("ditolak"), qPrintable(r.err));
    // The 599 rows before the refused one were in order, and some of them had been sent already,
    // so an empty table shows that the whole import was undone and not just its last part.
    QCOMPARE(count(f, "Barang"), 0);

    f.execScript(f.onServer() ? "DROP TRIGGER tolak ON \"Barang\";" : "DROP TRIGGER tolak;");
    r = admin({"import", "Barang", f.path("barang.csv"), f.path()});
    QVERIFY2(r.code == AdminOk, qPrintable(r.err));
    const QList<QVariantList> rows = f.rows("SELECT KodeBarang, HargaBarang, Stok FROM Barang ORDER BY rowid");
    QCOMPARE(rows.size(), n);
    // The rows looked at are the first, the last and those on either side of 256 and 512. A row
    // lost, doubled or out of place before one of them would shift it, and its code, price and
    // stock would no longer fit.
    for (int i : {1, 256, 257, 512, 513, n})
        QCOMPARE(rows.at(i - 1), (QVariantList{QStringLiteral("BRG-%1").arg(i, 4, 10, QChar('0')), i * 100, i % 7}));
    // The refused import must have left no trace in the kept count either: if its 599 rows had
    // stayed counted, this would be 1299 instead of 700.
    QCOMPARE(f.scalar("SELECT Jumlah FROM JumlahBaris WHERE Tabel = 'Barang'").toInt(), n);
}

void tst_Admin::csvHeaderNamesWhatDoesNotFit_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("refusal");

    QTest::newRow("a column the table lacks, at the end")
        << QByteArray("KodeBarang,NamaBarang,HargaBarang,Stok,Rak\nBRG-010,Gula,17500,40,A1\n")
        << QStringList{"baris 1, kolom 5: \"Rak\" bukan kolom tabel Barang"};
    QTest::newRow("a column the table lacks, first")
        << QByteArray("Rak,KodeBarang,NamaBarang,HargaBarang,Stok\nA1,BRG-010,Gula,17500,40\n")
        << QStringList{"baris 1, kolom 1: \"Rak\" bukan kolom tabel Barang"};
    QTest::newRow("Stok missing") << QByteArray("KodeBarang,NamaBarang,HargaBarang\nBRG-010,Gula,17500\n")
                                  << QStringList{"baris 1: kolom Stok tidak ada", "tabel Barang memerlukan 4 kolom"};
    QTest::newRow("two missing") << QByteArray("Stok,KodeBarang\n40,BRG-010\n")
                                 << QStringList{"baris 1: kolom NamaBarang dan HargaBarang tidak ada"};
    // The last comma opens a fifth column with no name. It is reported as such and not quietly
    // dropped, although the data line has the same extra comma.
    QTest::newRow("a comma after the last name")
        << QByteArray("KodeBarang,NamaBarang,HargaBarang,Stok,\nBRG-010,Gula,17500,40,\n")
        << QStringList{"baris 1, kolom 5: nama kolom kosong"};
    // "stok" is taken as the same column as "Stok", since header names match whatever the case.
    // The message uses the table's spelling and gives both places, 5 and 3.
    QTest::newRow("a name twice") << QByteArray("KodeBarang,NamaBarang,Stok,HargaBarang,stok\nBRG-010,Gula,1,2,3\n")
                                  << QStringList{"baris 1, kolom 5: kolom Stok tertulis dua kali (juga di kolom 3)"};
    // The three bytes are U+FEFF in UTF-8. Both marks at the start have to go before the names are
    // compared, or the first column would not be known as KodeBarang. Within a goods name the mark
    // is kept, as csvRoundTripKeepsALeadingFeff shows.
    QTest::newRow("a second byte-order mark is no column")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFKodeBarang,NamaBarang,HargaBarang,Stok\nBRG-010,Gula,17500,40\n")
        << QStringList{};
}

void tst_Admin::csvHeaderNamesWhatDoesNotFit()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, refusal);
    Fixture f;
    f.makeFresh();
    writeFile(f.path("barang.csv"), csv);
    const Run r = admin({"import", "Barang", f.path("barang.csv"), f.path()});
    if (refusal.isEmpty()) {
        QVERIFY2(r.code == AdminOk, qPrintable(r.err));
        QCOMPARE(count(f, "Barang"), 1);
        return;
    }
    QCOMPARE(r.code, int(AdminFailed));
    for (const QString& part : refusal)
        QVERIFY2(r.err.contains(part), qPrintable(QStringLiteral("no \"%1\" in: %2").arg(part, r.err)));
    QCOMPARE(count(f, "Barang"), 0);
}

void tst_Admin::lockedFile()
{
    Fixture f;
    f.makeFresh();
    f.lock();
    const Run r = admin({"operator", "add", "ani", f.path()}, "rahasia\n");
    // The lock is released before anything is checked. A failed check leaves the test at once and
    // would otherwise skip this line, and the count at the end has to read the same database.
    f.unlock();
    QCOMPARE(r.code, int(AdminFailed));
    QVERIFY2(r.err.contains(f.onServer() ? QStringLiteral(" di server ") : f.path()), qPrintable(r.err));
    QVERIFY2(r.err.contains("dikunci"), qPrintable(r.err));
    QCOMPARE(count(f, "Operator"), 0);
}

// These command lines are wrong in themselves, whatever the database holds. An empty file name is
// among them because it is not the same as none: with none the tool would fall back to DORVA.mdb.
// --angka is about reading numbers and is therefore refused for export.
void tst_Admin::usage_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"hapus"};
    QTest::newRow("unknown option") << QStringList{"-x", "init"};
    QTest::newRow("operator alone") << QStringList{"operator"};
    QTest::newRow("unknown operator action") << QStringList{"operator", "rename", "ani"};
    QTest::newRow("add without name") << QStringList{"operator", "add"};
    QTest::newRow("init with two files") << QStringList{"init", "a.mdb", "b.mdb"};
    QTest::newRow("demo with two files") << QStringList{"demo", "a.mdb", "b.mdb"};
    QTest::newRow("list with two files") << QStringList{"operator", "list", "a.mdb", "b.mdb"};
    QTest::newRow("add with two files") << QStringList{"operator", "add", "ani", "a.mdb", "b.mdb"};
    QTest::newRow("empty file name") << QStringList{"init", ""};
    QTest::newRow("--angka without a notation") << QStringList{"import", "Barang", "b.csv", "--angka"};
    QTest::newRow("--angka of another notation") << QStringList{"--angka", "en", "import", "Barang", "b.csv"};
    QTest::newRow("--angka for export") << QStringList{"--angka", "id", "export", "Barang"};
}

void tst_Admin::usage()
{
    QFETCH(QStringList, args);
    Fixture f;
    // Makes the fixture's folder the current one, so a file made under a relative or default name
    // would land there, where the last check of this test would find it.
    f.enter();
    const Run r = admin(args, "rahasia\n");
    QCOMPARE(r.code, int(AdminUsage));
    QVERIFY(r.err.contains("Pemakaian"));
    QVERIFY(r.out.isEmpty());
    QVERIFY(QDir(f.dir()).isEmpty()); // nothing made on a wrong command line
}

// Help needs no database and wins over other faults: "operator add" without a name is a usage
// error, but with --help behind it the command succeeds. The text goes to standard output here,
// while usage() expects it on the error stream.
void tst_Admin::help()
{
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"operator", "add", "--help"}}) {
        const Run r = admin(args);
        QCOMPARE(r.code, int(AdminOk));
        QCOMPARE(r.out, adminUsage());
        QVERIFY(r.err.isEmpty());
    }
    for (const QString& word : QStringList{"init", "demo", "operator add", "operator passwd", "operator remove",
                                           "operator list", "--angka id|c"})
        QVERIFY2(adminUsage().contains(word), qPrintable(word));
}

// Runs the tests with a QCoreApplication only, so they need no display. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Admin)
#include "tst_admin.moc"

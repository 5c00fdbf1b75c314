/*
 * Tests a data source: a cursor over a snapshot of one table or query, whose changes are written
 * to the database behind it. A typical test lets a Fixture make the database, gives the data
 * source a path and a record source, and then moves, reads or edits; setField gathers changes and
 * update writes them. The Fixture's own exec, scalar and rows go to the database directly, so a
 * test can change it behind the snapshot or see what was really stored. Refusals come back as
 * false, with an Indonesian message that takeLastFailure hands over. The last tests put the list
 * and grid models on top of the same data source.
 */
#include "Fixture.h"

#include "database/Database.h"
#include "database/Tallies.h"
#include "engine/Failure.h"
#include "records/DataSource.h"
#include "records/DataSourceListModel.h"
#include "records/DataSourceModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace dorva;
using dorva::test::Fixture;

namespace {

// Walks a data source from the first record to the end and gives column 0 of each.
QStringList walk(DataSource& ds)
{
    QStringList codes;
    // Asked first because a move on an empty snapshot is a reported failure. Several tests walk
    // without calling refresh, so this is then the first call that needs the records, and the data
    // source opens by itself.
    if (ds.isEmpty())
        return codes;
    ds.moveFirst();
    // The walk ends one step past the last record. A caller that wants to read a current record
    // afterwards has to move or search first.
    while (!ds.isEOF()) {
        codes << ds.fieldText(0);
        ds.moveNext();
    }
    return codes;
}

QStringList walkBack(DataSource& ds)
{
    QStringList codes;
    if (ds.isEmpty())
        return codes;
    // Goes to the end at once, whether or not the records before it have been read.
    // movesAcrossPages relies on this to start a fresh data source from its last record.
    ds.moveLast();
    while (!ds.isBOF()) {
        codes << ds.fieldText(0);
        ds.movePrevious();
    }
    return codes;
}

// Adds n goods with the price i * 100 and a stock of 10. The record at position p has the code
// number p + 1, which the tests count on. Codes are padded to three digits, so number 7 is BRG-007
// but number 1000 is BRG-1000. One transaction around all the inserts saves a commit for each.
void fillGoods(Fixture& f, int n)
{
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 1; i <= n; ++i)
        sql += QStringLiteral("INSERT INTO Barang VALUES ('BRG-%1', 'Barang %1', %2, 10);")
                   .arg(i, 3, 10, QLatin1Char('0'))
                   .arg(i * 100);
    f.execScript(sql + QStringLiteral("COMMIT;"));
}

} // namespace

class TestDataSource final : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test and before each row of a test's table.
    void init()
    {
        // Takes away what an earlier test may have left, so that a message found later belongs to
        // the test that looks for it.
        takeLastFailure();
        // The sink does nothing; the tests read the messages through takeLastFailure.
        setFailureSink([](const QString&) {});
    }

    void openRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // A null array means that no file is made at all, while the empty one in the last row
        // makes a file of no bytes. openRules tells the two apart with isNull, and they must give
        // different messages.
        QTest::newRow("missing") << QByteArray() << "tidak ditemukan";
        QTest::newRow("text file") << QByteArray("hello, this is no database") << "bukan database SQLite";
        // The length is given because the content starts with a zero byte, where a plain C string
        // would already end: 4 bytes, 15 letters and blanks, and 4 bytes make 23.
        QTest::newRow("access file") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x00\x00\x00", 23)
                                     << "Microsoft Access";
        QTest::newRow("empty file") << QByteArray("") << "kosong";
    }
    void openRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        Fixture f;
        if (!content.isNull()) {
            // The file object lives only in this block. Leaving it closes the file, so the content
            // is on disk before the data source opens it.
            QFile file(f.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Operator"));
        QVERIFY(!ds.refresh());
        const QString failure = takeLastFailure();
        QVERIFY2(failure.contains(expected), qPrintable(failure));
        // Whatever the reason, the message must also say which file it is about.
        QVERIFY(failure.contains(f.path()));
        QVERIFY(!ds.isOpen());
        // Opening never creates the file.
        QCOMPARE(QFile::exists(f.path()), !content.isNull());
    }

    void missingTableIsNamed()
    {
        Fixture f;
        // Three of the four tables are made. DetailPenjualan is left out on purpose.
        f.execScript("CREATE TABLE Operator (Username, Password); CREATE TABLE Barang (a, b, c, d);"
                     "CREATE TABLE Penjualan (a, b);");
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Operator"));
        // The table asked for is there, yet opening is refused: the check covers the tables the
        // program needs, not only the one this data source reads.
        QVERIFY(!ds.refresh());
        QVERIFY(takeLastFailure().contains("DetailPenjualan"));
        // Once the file is mended the same data source opens.
        f.execScript("CREATE TABLE DetailPenjualan (a, b, c, d);");
        // The same object is asked again, so a refused opening must not leave it in a state that
        // keeps it from trying anew.
        QVERIFY(ds.refresh());
    }

    void workingFolderFileByDefault()
    {
        Fixture f;
        f.makeFresh();
        f.addGoods("BRG-001", "Sabun", 2500, 5);
        // No path is set below, so the data source goes by the working folder. This has to come
        // before walk, the first call that needs the file.
        f.enter();
        DataSource ds;
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QCOMPARE(walk(ds), QStringList{"BRG-001"});
    }

    void emptyTable()
    {
        Fixture f;
        f.makeFresh();
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.refresh());
        // With no records the cursor is before the first and past the last at the same time. Loops
        // that test only one of the two still end at once.
        QVERIFY(ds.isBOF());
        QVERIFY(ds.isEOF());
        QCOMPARE(ds.recordCount(), 0);
        // A move on an empty snapshot is a reported failure, not a crash.
        QVERIFY(!ds.moveNext());
        // Takes the message of the failed moveNext, so that the check at the end is met only by
        // one from the calls in between.
        QVERIFY(!takeLastFailure().isEmpty());
        QVERIFY(!ds.moveLast());
        QVERIFY(!ds.field(0).isValid());
        QVERIFY(!takeLastFailure().isEmpty());
    }

    void movesAcrossPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one") << 1;
        // 256 rows fill one page exactly, the case where a reader may wrongly expect another page
        // or miss the end.
        QTest::newRow("one page") << 256;
        QTest::newRow("several pages") << 1000;
    }
    void movesAcrossPages()
    {
        QFETCH(int, rows);
        Fixture f;
        f.makeFresh();
        fillGoods(f, rows);
        QStringList expected;
        // Built the same way as in fillGoods, so the 1000th code has four digits here too. The
        // order is that of insertion, not of the codes as text.
        for (int i = 1; i <= rows; ++i)
            expected << QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0'));
        QStringList reversed(expected.rbegin(), expected.rend());

        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QCOMPARE(walk(ds), expected);
        // walk has left the cursor past the last record; walkBack starts with moveLast and needs
        // no reset.
        QCOMPARE(walkBack(ds), reversed);
        // From the last record before the count is known, then by position.
        DataSource fresh;
        fresh.setDatabasePath(f.path());
        fresh.setRecordSource(RecordSource::wholeTable("Barang"));
        QCOMPARE(walkBack(fresh), reversed);
        QCOMPARE(fresh.recordCount(), rows);
        // With 1000 rows this is position 500, which holds BRG-501. With a single row it is
        // position 0.
        QVERIFY(fresh.moveTo(rows / 2));
        QCOMPARE(fresh.fieldText(0), expected[rows / 2]);
        QCOMPARE(fresh.position(), rows / 2);
        QCOMPARE(fresh.valueAt(rows - 1, 0).toString(), expected.last());
    }

    void walkBeyondThePagesKept()
    {
        Fixture f;
        f.makeFresh();
        // The database counts up the rows itself in one statement, which is far quicker than 30000
        // inserts sent one by one. The codes are not padded here: BRG-1 to BRG-30000.
        f.execScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                     "INSERT INTO Barang SELECT 'BRG-' || i, 'Barang ' || i, i, 1 FROM n;");
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        // Each round goes over the whole table in several ways and then deletes position 10. The
        // first round sees 30000 records and deletes BRG-11; the second sees 29999, finds
        // BRG-30000 one place earlier, at 29998, and deletes BRG-12.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(ds.findFirst(0, "brg-30000", Comparison::Capitals));
            QCOMPARE(ds.position(), 29999 - round);
            QCOMPARE(walk(ds).size(), 30000 - round);
            QCOMPARE(walkBack(ds).size(), 30000 - round);
            QCOMPARE(ds.columnTexts(0).size(), 30000 - round);
            // A record of its own deleted: the next round reads on without it.
            QVERIFY(ds.moveTo(10));
            QVERIFY(ds.deleteCurrent());
        }
        QVERIFY(!ds.findFirst(0, "BRG-12", Comparison::Capitals));
        QVERIFY(ds.findFirst(0, "brg-13", Comparison::Capitals));
        // BRG-1 to BRG-10 keep positions 0 to 9, and with 11 and 12 gone BRG-13 moves up to 10.
        QCOMPARE(ds.position(), 10);
        QCOMPARE(ds.columnTexts(0).mid(9, 3), (QStringList{"BRG-10", "BRG-13", "BRG-14"}));
    }

    void snapshotsAreIndependent()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 600);
        DataSource a, b;
        for (DataSource* ds : {&a, &b}) {
            ds->setDatabasePath(f.path());
            ds->setRecordSource(RecordSource::wholeTable("Barang"));
            // Both snapshots are taken here, before any change. What each may see later is
            // measured against this moment.
            QVERIFY(ds->refresh());
        }
        // a has only its first page; b and another connection change the file meanwhile.
        b.moveLast();
        // Deletes BRG-600. Together with BRG-NEW added below, b still counts 600 records, which
        // the check of its count expects.
        QVERIFY(b.deleteCurrent());
        QVERIFY(b.addNew());
        b.setField(0, "BRG-NEW");
        QVERIFY(b.update());
        f.exec("DELETE FROM Barang WHERE KodeBarang = 'BRG-300'");
        f.exec("UPDATE Barang SET NamaBarang = 'diubah' WHERE KodeBarang = 'BRG-400'");

        // The pages after the first are read only now, when the file has already changed. They
        // must still show BRG-300, BRG-600 and the old name of BRG-400.
        const QStringList seenByA = walk(a);
        QCOMPARE(seenByA.size(), 600);
        QCOMPARE(seenByA.last(), "BRG-600");
        QVERIFY(a.findFirst(0, "BRG-400", Comparison::Exact));
        QCOMPARE(a.fieldText(1), "Barang 400");
        // b sees its own changes at once, the other connection's only after a refresh.
        QCOMPARE(b.recordCount(), 600);
        QVERIFY(b.findFirst(0, "BRG-300", Comparison::Capitals));
        QVERIFY(b.refresh());
        // The 600 that b counted, less BRG-300, which the other connection deleted.
        QCOMPARE(b.recordCount(), 599);
        QVERIFY(a.refresh());
        QCOMPARE(walk(a).last(), "BRG-NEW");
    }

    // A window that sits open with its data source must not keep the write-ahead log from
    // starting over while another copy writes all day.
    void openSnapshotLetsTheLogStartOver()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 600);
        DataSource a;
        a.setDatabasePath(f.path());
        a.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(a.refresh());
        QVERIFY(a.moveTo(300));
        // Running the event loop once gives the data source the chance to let go of its open read.
        // SQLite cannot start the write-ahead log over while a reader still needs the pages in it.
        QCoreApplication::processEvents(); // the program waits for the user
        QString sql;
        // There is no BEGIN around these, so each update is a commit of its own. The remainder
        // runs over the 600 goods five times.
        for (int i = 0; i < 3000; ++i)
            sql += QStringLiteral("UPDATE Barang SET Stok = Stok - 1 WHERE KodeBarang = 'BRG-%1';")
                       .arg(i % 600 + 1, 3, 10, QLatin1Char('0'));
        // With SQLite's usual page of 4096 bytes, 3000 pages would take about 12 MB and 1000 about
        // 4 MB. The limit of 6 MiB checked below lies between, so a log that kept growing would
        // exceed it.
        f.execScript(sql);
        // About 3000 pages were written; the log starts over after every checkpoint of 1000.
        QVERIFY2(QFileInfo(f.path() + "-wal").size() < qint64(6) * 1024 * 1024,
                 qPrintable(QString::number(QFileInfo(f.path() + "-wal").size())));
        // The snapshot still reads on, from the rows it holds.
        QCOMPARE(a.fieldText(0), "BRG-301");
        // The walk needs pages that were not read before the updates, after the read was let go,
        // and must still find every record.
        QCOMPARE(walk(a).size(), 600);
    }

    // A record deleted here, with the reads let go in between (the program waited for the
    // user), leaves every other record at its place: pages read afterwards line up.
    void deleteThenReadOnAcrossPages_data()
    {
        QTest::addColumn<int>("deleted"); // position
        QTest::newRow("near the start") << 10;
        QTest::newRow("near the end") << 2900;
    }
    // Deletes one record between two turns of the event loop and then reads in several orders. A
    // page fetched by a plain row offset would be shifted by one after the deletion, and a record
    // would show twice or be missed.
    void deleteThenReadOnAcrossPages()
    {
        QFETCH(int, deleted);
        Fixture f;
        f.makeFresh();
        fillGoods(f, 3000);
        DataSource a;
        a.setDatabasePath(f.path());
        a.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(a.refresh());
        QVERIFY(a.moveTo(deleted));
        QCoreApplication::processEvents();
        QVERIFY(a.deleteCurrent());
        QCoreApplication::processEvents();
        QStringList expected;
        // The record at position p has the number p + 1, so the one left out has the number
        // deleted + 1.
        for (int i = 1; i <= 3000; ++i)
            if (i != deleted + 1)
                expected << QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0'));
        // The cursor keeps its position, which now holds the following record: after position 10,
        // BRG-011, is deleted it shows BRG-012.
        QCOMPARE(a.fieldText(0), expected[deleted]);
        QCOMPARE(a.recordCount(), 2999);
        // Pages far from the cursor first, as a scroll bar dragged there reads them.
        for (int at : {2100, 1500, 2950, 700})
            QCOMPARE(a.valueAt(at, 0).toString(), expected[at]);
        QCOMPARE(walk(a), expected);
        QVERIFY(a.findFirst(0, "brg-2990", Comparison::Capitals));
        // BRG-2990 stood at 2989. Both deleted positions, 10 and 2900, lie before it, so it moves
        // up by one.
        QCOMPARE(a.position(), 2988);
        QCOMPARE(a.columnTexts(0), expected);
    }

    // Rows added to the file after a refresh stay out of the snapshot, also pages read later.
    void rowsAddedLaterStayOutOfView()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 600);
        DataSource a;
        a.setDatabasePath(f.path());
        a.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(a.refresh());
        // Lets the event loop run before the insert, so the pages asked for below are read from a
        // file that already holds the new row.
        QCoreApplication::processEvents();
        f.exec("INSERT INTO Barang VALUES ('BRG-NEW', 'baru', 1, 1)");
        // The count is first asked for after the insert and must still be that of the refresh.
        QCOMPARE(a.recordCount(), 600);
        QCOMPARE(walk(a).last(), "BRG-600");
        QVERIFY(!a.findFirst(0, "BRG-NEW", Comparison::Exact));
        QVERIFY(a.refresh());
        QCOMPARE(walk(a).last(), "BRG-NEW");
    }

    void updateWritesOnlyOnTheRecordAsShown()
    {
        Fixture f;
        f.makeFresh();
        f.addGoods("BRG-001", "Sabun", 2500, 10);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.refresh());
        // A sale elsewhere takes 3 off after this snapshot was read: the record is no longer
        // as shown, and nothing is written until it is read again.
        f.exec("UPDATE Barang SET Stok = Stok - 3");
        ds.setField(1, "Sabun Mandi");
        // Only the name was changed here and only the stock elsewhere, and still the update is
        // refused: the record as a whole is compared with what was shown, not just the changed
        // field.
        QVERIFY(!ds.update());
        QVERIFY(takeLastFailure().contains("sudah diubah atau dihapus"));
        // The stock is 10 less the 3 sold elsewhere, and the name is the old one, so the refused
        // update left no part of itself behind.
        QCOMPARE(f.rows("SELECT NamaBarang, Stok FROM Barang").first(), (QVariantList{"Sabun", 7}));
        QVERIFY(ds.refresh());
        // The change is entered again on the record as it now stands, with a stock of 7.
        ds.setField(1, "Sabun Mandi");
        QVERIFY(ds.update());
        QCOMPARE(f.rows("SELECT NamaBarang, Stok FROM Barang").first(), (QVariantList{"Sabun Mandi", 7}));
        // With nothing changed, update writes nothing.
        f.exec("UPDATE Barang SET NamaBarang = 'lain'");
        // Succeeds although the name in the file is no longer the one in the snapshot, because
        // without a pending change there is nothing to compare or write.
        QVERIFY(ds.update());
        QCOMPARE(f.scalar("SELECT NamaBarang FROM Barang").toString(), "lain");
    }

    void numberColumns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("whole") << "2500" << true << QVariant(2500);
        QTest::newRow("blanks around") << " 12 " << true << QVariant(12);
        QTest::newRow("fraction") << "1.5" << true << QVariant(1.5);
        // An empty number field is stored as 0 and not as null; numberColumns checks for both.
        QTest::newRow("empty is 0") << "" << true << QVariant(0);
        QTest::newRow("letters after") << "12a" << false << QVariant();
        QTest::newRow("letters") << "abc" << false << QVariant();
    }
    // Adds one record with the typed price and compares what update answers, what the file holds
    // and what the data source still shows. Text with letters is refused as a whole, so "12a" does
    // not become 12.
    void numberColumns()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);
        Fixture f;
        f.makeHandMade(); // the price column takes text here: the check is ours, not the file's
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.addNew());
        ds.setField(0, "BRG-001");
        ds.setField(2, typed);
        QCOMPARE(ds.update(), accepted);
        const auto rows = f.rows("SELECT HargaBarang FROM Barang");
        if (!accepted) {
            // Named as the goods window labels the field, not by the column's name.
            QCOMPARE(takeLastFailure(),
                     QStringLiteral("Isian Harga harus berupa angka, bukan \"%1\". Data tidak disimpan.").arg(typed));
            QVERIFY(rows.isEmpty());
            // The record stays as typed, to be corrected.
            QCOMPARE(ds.fieldText(2), typed);
            // A refused record is still the new, unsaved one, so the user can correct the field
            // and save again.
            QVERIFY(ds.isNewRecord());
            return;
        }
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows[0][0].isNull());
        // Compared as numbers, because a column without a number type may hold the value in
        // another form than the one in the table.
        QCOMPARE(rows[0][0].toDouble(), stored.toDouble());
    }

    // Every number field refused names itself as the windows label it, with one closing.
    void refusalNamesTheFieldAsShown_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("caption");
        QTest::newRow("goods stock") << "Barang" << 3 << "Stok";
        QTest::newRow("sale amount payable") << "Penjualan" << 1 << "Total Bayar";
        QTest::newRow("line quantity") << "DetailPenjualan" << 2 << "Qty";
        QTest::newRow("line amount") << "DetailPenjualan" << 3 << "Total";
    }
    // Runs the same refusal against the number columns of three tables. The first field gets a
    // code so that the number is the only thing wrong with the record.
    void refusalNamesTheFieldAsShown()
    {
        QFETCH(QString, table);
        QFETCH(int, column);
        QFETCH(QString, caption);
        Fixture f;
        f.makeHandMade();
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable(table));
        QVERIFY(ds.addNew());
        ds.setField(0, "X-001");
        // Starts with a digit on purpose: taking only the leading 7 would let it through.
        ds.setField(column, "7 buah");
        QVERIFY(!ds.update());
        QCOMPARE(takeLastFailure(),
                 QStringLiteral("Isian %1 harus berupa angka, bukan \"7 buah\". Data tidak disimpan.").arg(caption));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM " + table).toInt(), 0);
    }

    void localeDecimalSeparator()
    {
        // The default locale belongs to the whole process, not to this test, so it has to be put
        // back below.
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        Fixture f;
        f.makeFresh();
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.addNew());
        ds.setField(0, "BRG-001");
        ds.setField(2, "1,5");
        // The answer is kept and checked only after the locale is restored. A failed QVERIFY
        // returns at once and would leave the Indonesian locale to the tests that follow.
        const bool ok = ds.update();
        QLocale::setDefault(QLocale::c());
        QVERIFY(ok);
        QCOMPARE(f.scalar("SELECT HargaBarang FROM Barang").toDouble(), 1.5);
    }

    void handMadeFileByPosition()
    {
        Fixture f;
        f.makeHandMade();
        // Price and stock are put in as text, and a fifth column follows the four the program
        // knows.
        f.exec("INSERT INTO Barang VALUES ('BRG-001', 'Sabun', '2500', '7', 'Rak A')");
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QCOMPARE(ds.columnCount(), 5);
        QCOMPARE(ds.fieldText(2), "2500");
        // The stock is the text '7' here, and taking off 2 must still give the number 5.
        QVERIFY(ds.subtractFromField(3, 2));
        QCOMPARE(ds.field(3).toDouble(), 5.0);
        ds.setField(1, "Sabun Wangi");
        QVERIFY(ds.update());
        // The extra column is carried along untouched.
        QCOMPARE(f.rows("SELECT NamaBarang, Lokasi FROM Barang").first(), (QVariantList{"Sabun Wangi", "Rak A"}));
    }

    // Known columns at other places are refused at opening, naming the table and the
    // columns; other names at the right places are the shop's own and open.
    // What stands in the shop folder's DORVA.conf, or on the server, and is refused with a
    // message that names the server and the database; the program goes on.
    void serverRefusals_data()
    {
        QTest::addColumn<QString>("setting"); // %1: the fixture's database; empty: as made
        QTest::addColumn<QString>("sql"); // run on the server first
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("password in the file")
            << "postgresql = %1 password=rahasia" << QString() << QStringList{"kata sandi", "DORVA.conf"};
        QTest::newRow("a line of another kind")
            << "server = %1" << QString() << QStringList{"tidak dikenal", "postgresql = ..."};
        // The ending is glued to what conninfo gives, so this row depends on the database name
        // standing last there.
        QTest::newRow("no such database")
            << "postgresql = %1_tidak_ada" << QString() << QStringList{"_tidak_ada di server", "belum ada", "createdb"};
        QTest::newRow("a table missing") << QString() << "DROP TABLE DetailPenjualan"
                                         << QStringList{"tidak memiliki tabel DetailPenjualan", " di server "};
        QTest::newRow("a table without its row number")
            << QString() << "ALTER TABLE Barang DROP COLUMN dorva_id CASCADE" << QStringList{"dorva_id", " di server "};
    }
    // Each row spoils either the settings file or the database of a server shop, and opening must
    // then fail with a message that holds every piece listed. Rows without a setting leave the
    // file as makeFresh wrote it.
    void serverRefusals()
    {
        QFETCH(QString, setting);
        QFETCH(QString, sql);
        QFETCH(QStringList, mentions);
        if (!Fixture::serverRun())
            QSKIP("runs with DORVA_TEST_ENGINE=postgresql");
        Fixture f;
        // Has to run before the row's SQL, which drops a table or a column that must exist by
        // then.
        f.makeFresh();
        if (!sql.isEmpty())
            f.execScript(sql);
        if (!setting.isEmpty()) {
            // Replaces the whole settings file. The block ends before the data source opens, so
            // the file is closed and written by then.
            QFile conf(f.path(QStringLiteral("DORVA.conf")));
            QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
            conf.write(setting.arg(f.conninfo()).toUtf8() + "\n");
        }
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        takeLastFailure();
        QVERIFY(!ds.refresh());
        const QString failure = takeLastFailure();
        for (const QString& m : mentions)
            QVERIFY2(failure.contains(m), qPrintable(failure));
        QVERIFY2(!failure.contains(QLatin1String("rahasia")), qPrintable(failure)); // never shown back
    }

    void columnOrder_data()
    {
        QTest::addColumn<QString>("barang");
        QTest::addColumn<QString>("refusal"); // empty: opens
        // The message counts positions from 1. Price and stock have changed places, so both are
        // named with the place where they were found.
        QTest::newRow("stock before price") << "KodeBarang, NamaBarang, Stok, HargaBarang"
                                            << "Stok di posisi 3, HargaBarang di posisi 4";
        QTest::newRow("code last") << "NamaBarang, HargaBarang, Stok, KodeBarang"
                                   << "NamaBarang di posisi 1";
        // None of these names but the position matters here: no known column stands at a wrong
        // place, so the table opens.
        QTest::newRow("own names") << "Kode, Nama, Harga, Jumlah"
                                   << "";
        QTest::newRow("own names, extra column") << "KodeBarang, Nama, HargaBarang, Stok, Rak"
                                                 << "";
    }
    void columnOrder()
    {
        QFETCH(QString, barang);
        QFETCH(QString, refusal);
        Fixture f;
        f.makeHandMade();
        // For a file the names are used as they are, without types. For a server " text" goes
        // after each name, so "Kode, Nama" becomes "Kode text, Nama text". The row number is added
        // last, where it does not shift the positions under test.
        QString columns = barang;
        // A server's columns have their types, and its tables the row number the program finds
        // rows by.
        if (f.onServer())
            columns = barang.split(QStringLiteral(", ")).join(QStringLiteral(" text, "))
                + QStringLiteral(" text, dorva_id bigint GENERATED BY DEFAULT AS IDENTITY");
        f.execScript(QStringLiteral("DROP TABLE Barang; CREATE TABLE Barang (%1);").arg(columns));
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        takeLastFailure();
        QCOMPARE(ds.refresh(), refusal.isEmpty());
        const QString failure = takeLastFailure();
        if (!refusal.isEmpty())
            QVERIFY2(failure.contains("Barang") && failure.contains(refusal), qPrintable(failure));
    }

    // Runs once with a key on the code, where the database would refuse the second record itself,
    // and once without one, where only the program can. The message must be the same kind in both.
    void duplicateCodeRefused_data()
    {
        QTest::addColumn<bool>("handMade");
        QTest::newRow("keys") << false;
        QTest::newRow("no keys") << true;
    }
    void duplicateCodeRefused()
    {
        QFETCH(bool, handMade);
        Fixture f;
        if (handMade)
            f.makeHandMade();
        else
            f.makeFresh();
        f.addGoods("BRG-001", "Sabun", 2500, 5);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.addNew());
        ds.setField(0, "BRG-001");
        QVERIFY(!ds.update());
        const QString failure = takeLastFailure();
        QVERIFY2(failure.contains("BRG-001") && failure.contains("sudah ada"), qPrintable(failure));
        QCOMPARE(f.scalar("SELECT count(*) FROM Barang").toInt(), 1);
        // Corrected, the same record saves.
        ds.setField(0, "BRG-002");
        // The refused record is still pending, so changing the code is enough; addNew is not
        // called again.
        QVERIFY(ds.update());
        QCOMPARE(f.scalar("SELECT count(*) FROM Barang").toInt(), 2);
    }

    void deleteLeavesCursorOnFollowing()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 3);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        // Position 1 is BRG-002. After it is deleted, BRG-003 moves into its place and becomes the
        // current record.
        QVERIFY(ds.moveTo(1));
        QVERIFY(ds.deleteCurrent());
        QCOMPARE(ds.fieldText(0), "BRG-003");
        // Deletes the last record, so nothing follows and the cursor steps back to the one before
        // it.
        QVERIFY(ds.deleteCurrent());
        QCOMPARE(ds.fieldText(0), "BRG-001"); // the new last record
        QVERIFY(ds.deleteCurrent());
        QVERIFY(ds.isEOF() && ds.isBOF());
        QCOMPARE(f.scalar("SELECT count(*) FROM Barang").toInt(), 0);
    }

    void cancelDropsNewRecord()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 2);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.addNew());
        ds.setField(0, "BRG-009");
        // The new record counts as soon as it is begun, before anything is written.
        QCOMPARE(ds.recordCount(), 3);
        ds.cancelPending();
        QCOMPARE(ds.recordCount(), 2);
        // With the new record gone the cursor stands on the last one that is left.
        QCOMPARE(ds.fieldText(0), "BRG-002");
        QCOMPARE(f.scalar("SELECT count(*) FROM Barang").toInt(), 2);
    }

    void findFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("found"); // position, -1 none
        QTest::newRow("exact") << "BRG-002" << int(Comparison::Exact) << 1;
        QTest::newRow("exact differs in capitals") << "brg-002" << int(Comparison::Exact) << -1;
        QTest::newRow("capitals") << "brg-002" << int(Comparison::Capitals) << 1;
        QTest::newRow("trailing blank") << "BRG-002 " << int(Comparison::Exact) << -1;
        // Two records share this code, at positions 2 and 4, and the search must stop at the
        // earlier one.
        QTest::newRow("first of two") << "BRG-DUP" << int(Comparison::Exact) << 2;
        QTest::newRow("first of two, capitals") << "brg-dup" << int(Comparison::Capitals) << 2;
        // The record at position 3 has a null code. Null is not the empty text, so looking for the
        // latter finds nothing.
        QTest::newRow("empty text, null code") << "" << int(Comparison::Exact) << -1;
        QTest::newRow("empty text, capitals") << "" << int(Comparison::Capitals) << -1;
    }
    void findFirst()
    {
        QFETCH(QString, text);
        QFETCH(int, how);
        QFETCH(int, found);
        Fixture f;
        f.makeHandMade(); // no keys: two records may share a code, a code may be null
        f.execScript("INSERT INTO Barang VALUES ('BRG-001', 'a', 1, 1, NULL);"
                     "INSERT INTO Barang VALUES ('BRG-002', 'b', 1, 1, NULL);"
                     "INSERT INTO Barang VALUES ('BRG-DUP', 'first', 1, 1, NULL);"
                     "INSERT INTO Barang VALUES (NULL, 'null code', 1, 1, NULL);"
                     "INSERT INTO Barang VALUES ('BRG-DUP', 'second', 1, 1, NULL);");
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QCOMPARE(ds.findFirst(0, text, Comparison(how)), found >= 0);
        if (found < 0) {
            // A search that finds nothing leaves the cursor past the last record, not where it
            // stood before.
            QVERIFY(ds.isEOF());
            return;
        }
        QCOMPARE(ds.position(), found);
        // The search must leave a cursor that can go on from where it landed. The highest position
        // found in the table is 2 of 0 to 4, so there is always a next record.
        QVERIFY(ds.moveNext());
        QCOMPARE(ds.position(), found + 1);
    }

    void capitalsBeyondPlainLetters()
    {
        Fixture f;
        f.makeHandMade();
        // A dotless i in capitals is a plain I: the search must still see it.
        f.execScript(QString::fromUtf8("INSERT INTO Barang VALUES ('BRG-001', 'a', 1, 1, NULL);"
                                       "INSERT INTO Barang VALUES ('kopı', 'b', 1, 1, NULL);"
                                       "INSERT INTO Barang VALUES ('Gula É', 'c', 1, 1, NULL);"));
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        // SQLite's own comparison without regard to capitals knows only the letters A to Z. A
        // search left to it would pass over this record, and over the accented one below.
        QVERIFY(ds.findFirst(0, "KOPI", Comparison::Capitals));
        QCOMPARE(ds.position(), 1);
        QVERIFY(!ds.findFirst(0, "KOPI", Comparison::Exact));
        QVERIFY(ds.findFirst(0, QString::fromUtf8("gula é"), Comparison::Capitals));
        QCOMPARE(ds.position(), 2);
        QVERIFY(ds.findFirst(0, "brg-001", Comparison::Capitals));
        QCOMPARE(ds.position(), 0);
    }

    void foundRecordKeepsCursorForStock()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 700);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        // Position 649 lies beyond the first page of 256, so the search has to land on a record
        // that was not read before.
        QVERIFY(ds.findFirst(0, "BRG-650", Comparison::Exact));
        QCOMPARE(ds.fieldText(1), "Barang 650");
        QVERIFY(ds.subtractFromField(3, 4));
        // 10 less 4. subtractFromField writes at once, without a call to update.
        QCOMPARE(f.scalar("SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-650'").toInt(), 6);
        QCOMPARE(ds.position(), 649);
        // BRG-700 is the last of the goods, so both answers depend on the whole table having been
        // looked at.
        QVERIFY(ds.contains(0, "BRG-700"));
        QVERIFY(!ds.contains(0, "BRG-701"));
    }

    void stockTakenInTheFileItself()
    {
        Fixture f;
        f.makeFresh();
        f.addGoods("BRG-001", "Sabun", 2500, 10);
        DataSource first, second;
        for (DataSource* ds : {&first, &second}) {
            ds->setDatabasePath(f.path());
            ds->setRecordSource(RecordSource::wholeTable("Barang"));
            // Both data sources stand on the record and hold a stock of 10 before either takes
            // anything off.
            QVERIFY(ds->findFirst(0, "BRG-001", Comparison::Exact));
        }
        QVERIFY(first.subtractFromField(3, 3));
        QVERIFY(second.subtractFromField(3, 2)); // its snapshot still says 10
        // 10 less 3 less 2. Had the second written its own 10 less 2, the file would say 8 and the
        // first sale would be lost. Unlike update, the subtraction is not refused when the record
        // has changed meanwhile.
        QCOMPARE(f.scalar("SELECT Stok FROM Barang").toInt(), 5);
        // After the subtraction the snapshot shows the result from the file, not its old value
        // less 2.
        QCOMPARE(second.field(3).toInt(), 5);
    }

    // A sale writes its lines and the stock through two data sources, and both must stand or fall
    // together. The first block leaves without a commit and the second commits; file and snapshots
    // are checked after each.
    void transactionRollsBackFileAndSnapshots()
    {
        Fixture f;
        f.makeFresh();
        f.addGoods("BRG-001", "Sabun", 2500, 10);
        DataSource goods, lines;
        for (DataSource* ds : {&goods, &lines})
            ds->setDatabasePath(f.path());
        goods.setRecordSource(RecordSource::wholeTable("Barang"));
        lines.setRecordSource(RecordSource::where("DetailPenjualan", "KodeJual", "J-001"));
        QVERIFY(goods.findFirst(0, "BRG-001", Comparison::Exact));
        QCOMPARE(lines.recordCount(), 0);
        {
            // Begun on lines, yet it covers what goods writes too, as both use the same database.
            // Leaving the block without commit undoes everything, so the scope is part of the
            // test.
            WriteTransaction tx(lines);
            QVERIFY(tx.isActive());
            QVERIFY(lines.addNew());
            lines.setField(0, "J-001");
            lines.setField(1, "BRG-001");
            lines.setField(2, 3);
            QVERIFY(lines.update());
            QVERIFY(goods.subtractFromField(3, 3));
            // no commit: the line and the stock go together
        }
        QCOMPARE(f.scalar("SELECT count(*) FROM DetailPenjualan").toInt(), 0);
        QCOMPARE(f.scalar("SELECT Stok FROM Barang").toInt(), 10);
        // The record added and saved inside the block must vanish from the snapshot as well, and
        // the stock shown by goods must go back to 10; otherwise the windows would show a sale
        // that is not in the file.
        QCOMPARE(lines.recordCount(), 0);
        QCOMPARE(goods.field(3).toInt(), 10);
        {
            WriteTransaction tx(lines);
            QVERIFY(lines.addNew());
            lines.setField(0, "J-001");
            QVERIFY(lines.update());
            QVERIFY(goods.subtractFromField(3, 3));
            QVERIFY(tx.commit());
        }
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(f.scalar("SELECT Stok FROM Barang").toInt(), 7);
    }

    void lockedFileRefusesWrite()
    {
        Fixture f;
        f.makeFresh();
        f.addGoods("BRG-001", "Sabun", 2500, 10);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.refresh());
        // Shortens the wait for a locked file so that the two refusals below come quickly. The
        // setting is shared by all data sources and is put back once the lock is gone.
        Database::setBusyTimeoutMs(100);
        f.lock();
        ds.setField(1, "Sabun Wangi");
        QVERIFY(!ds.update());
        QVERIFY(takeLastFailure().contains("dikunci"));
        {
            WriteTransaction tx(ds);
            // A transaction that could not begin says so through isActive and a message. Code that
            // writes inside one has to ask before it goes on.
            QVERIFY(!tx.isActive());
            QVERIFY(takeLastFailure().contains("dikunci"));
        }
        f.unlock();
        Database::setBusyTimeoutMs(3000);
        // The change is still pending and goes through once the file is free.
        QVERIFY(ds.update());
        QCOMPARE(f.scalar("SELECT NamaBarang FROM Barang").toString(), "Sabun Wangi");
    }

    void orderedQueryLastRecord()
    {
        Fixture f;
        f.makeFresh();
        for (const char* code : {"BRG-010", "BRG-002", "BRG-1000", "BRG-999"})
            f.addGoods(code, "x", 1, 1);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::orderedBy("Barang", "KodeBarang"));
        QVERIFY(ds.refresh());
        QVERIFY(ds.moveLast());
        QCOMPARE(ds.fieldText(0), "BRG-999"); // sorted as text
        // As text BRG-1000 comes before BRG-999, because the first digit that differs is 1 against
        // 9. Length plays no part.
        QCOMPARE(walk(ds), (QStringList{"BRG-002", "BRG-010", "BRG-1000", "BRG-999"}));
        QVERIFY(ds.contains(0, "BRG-1000"));
    }

    void pickListFindsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("goods with their key") << "fresh";
        QTest::newRow("goods with their key, some deleted") << "gaps";
        QTest::newRow("goods without an index") << "hand-made";
        QTest::newRow("sale codes, numbers among them, indexed") << "numbers";
        QTest::newRow("goods changed through this data source") << "own changes";
    }
    // What a combo box looks for in its list (the code typed into a closed list, the text left
    // in an editable one) is found as Qt's own walk over every item finds it.
    void pickListFindsWhatIsTyped()
    {
        // Each row of the table makes the goods in another state, so that the quick search meets a
        // key, gaps in the row numbers, no index at all, mixed types or unsaved edits.
        QFETCH(QString, file);
        Fixture f;
        QString table = "Barang";
        // Table order is not the order of the codes; some codes only differ in capitals.
        QStringList codes;
        // Counts down from 400 in steps of 7, so these codes lie in the table in falling order,
        // ahead of the rising ones added next. Codes up to 300 that occur in both runs are
        // duplicates.
        for (int i = 400; i >= 1; i -= 7)
            codes << QString("BRG-%1").arg(i, 3, 10, QLatin1Char('0'));
        for (int i = 1; i <= 300; ++i)
            codes << QString("BRG-%1").arg(i, 3, 10, QLatin1Char('0'));
        codes << "brg-kecil"
              << "Brg-Campur"
              << "KOPI-1"
              << "kopi-2"
              << "BRG-5x"
              << "BRG-010";
        if (file == "fresh" || file == "gaps") {
            f.makeFresh();
            // The fresh table has a key on the code and would refuse the duplicates. The hand-made
            // one keeps them, so there the first of two has to be found.
            codes.removeDuplicates();
        } else {
            f.makeHandMade();
        }
        if (file == "numbers") {
            table = "Penjualan";
            f.execScript("CREATE INDEX Penjualan_Kode ON Penjualan (KodeJual);");
            for (const QString& c : codes)
                f.exec("INSERT INTO Penjualan (KodeJual, TotalBayar) VALUES (?1, 1)", {c});
            // Next to the text codes come a whole number, a fraction, a null and a blob. An index
            // sorts these types apart from text, while the list shows them all as text and the
            // search must go by what is shown.
            f.execScript("INSERT INTO Penjualan (KodeJual, TotalBayar) VALUES (1001, 1), (12.5, 1), (NULL, 1), "
                         "(x'4b4f5049', 1);");
        } else {
            for (const QString& c : codes)
                f.exec("INSERT INTO Barang (KodeBarang, NamaBarang) VALUES (?1, 'x')", {c});
            // The deletions leave holes in the row numbers, so a row number no longer tells the
            // position in the list. The tables without a key get a null code instead.
            if (file == "gaps")
                f.execScript("DELETE FROM Barang WHERE rowid % 7 = 3 OR rowid = 1;");
            else if (file != "fresh")
                f.exec("INSERT INTO Barang (KodeBarang, NamaBarang) VALUES (NULL, 'x')");
        }
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable(table));
        DataSourceListModel list(&ds, 0);
        QVERIFY(ds.refresh());
        if (file == "own changes") {
            // Changes, deletes and adds through the data source itself, so its snapshot differs
            // from the one it first read. The search must answer from what is shown now.
            QVERIFY(ds.moveTo(2));
            QVERIFY(ds.setField(0, "KOPI-3"));
            QVERIFY(ds.update());
            QVERIFY(ds.moveTo(5));
            QVERIFY(ds.deleteCurrent());
            QVERIFY(ds.addNew());
            QVERIFY(ds.setField(0, "BRG-BARU"));
            QVERIFY(ds.update());
            QVERIFY(ds.moveTo(0));
            QVERIFY(ds.setField(0, "BRG-SEDANG-DIKETIK")); // not written yet, but shown
        }
        const int rows = list.rowCount();
        QVERIFY(rows > 250);

        const QStringList texts = {"BRG-001", "brg-001", "BRG-3",      "brg-3",      "B",       "b",     "BRG-",
                                   "brg-k",   "BRG-K",   "Brg-Campur", "BRG-CAMPUR", "kopi",    "KOPI-", "KOPI-3",
                                   "BRG-5",   "BRG-5X",  "BRG-BARU",   "BRG-SEDANG", "1001",    "10",    "12.5",
                                   "1",       "KOPI",    "Z",          "BRG-9999",   "BRG-010", ""};
        const QList<Qt::MatchFlags> kinds = {
            Qt::MatchFixedString | Qt::MatchCaseSensitive, // an editable combo box, when focus leaves it
            Qt::MatchStartsWith | Qt::MatchWrap, // typing into a closed list
            Qt::MatchExactly,
            Qt::MatchFixedString,
            Qt::MatchStartsWith | Qt::MatchCaseSensitive,
        };
        int found = 0;
        for (const QString& text : texts) {
            for (Qt::MatchFlags flags : kinds) {
                // Starts at the top, in the middle and near the end. A search that may wrap goes
                // on from the last row to the first, one that may not ends there, and the late
                // starts bring out the difference.
                for (int start : {0, 1, rows / 2, rows - 3, rows - 1}) {
                    const QModelIndex from = list.index(start, 0);
                    // Calls the base class by name to get round the model's own match. Qt's
                    // version looks at one row after the other and serves as the measure for the
                    // quicker one.
                    const QModelIndexList walked =
                        list.QAbstractListModel::match(from, Qt::DisplayRole, text, 1, flags);
                    const QModelIndexList looked = list.match(from, Qt::DisplayRole, text, 1, flags);
                    // Where nothing was found value(0) gives an invalid index, whose row prints as
                    // -1.
                    QVERIFY2(looked == walked,
                             qPrintable(QString("%1 from %2, flags %3: %4 instead of %5")
                                            .arg(text)
                                            .arg(start)
                                            .arg(int(flags))
                                            .arg(looked.value(0).row())
                                            .arg(walked.value(0).row())));
                    found += walked.size();
                }
            }
        }
        QVERIFY(found > 100); // the table finds things, not only nothing
    }

    void pickList()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 600);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        DataSourceListModel list(&ds, 0);
        // Watches the model from before the refresh, so the change from no rows to 600 is checked
        // for proper signals as well.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(ds.refresh());
        QCOMPARE(list.rowCount(), 600);
        QCOMPARE(list.index(599, 0).data().toString(), "BRG-600");
        QCOMPARE(list.index(300, 0).data().toString(), "BRG-301");
        // The list is the goods as they stood when it was read.
        f.addGoods("BRG-601", "x", 1, 1);
        // The record added to the file stays out of both the list and the suggestions until the
        // refresh below.
        QCOMPARE(list.rowCount(), 600);
        QCOMPARE(ds.textsStartingWith(0, "BRG-60", 5), (QStringList{"BRG-600"}));
        QVERIFY(ds.refresh());
        QCOMPARE(list.rowCount(), 601);
        QCOMPARE(ds.textsStartingWith(0, "BRG-60", 5), (QStringList{"BRG-600", "BRG-601"}));
        // The last argument limits the number of texts: a hundred codes start this way, BRG-001 to
        // BRG-099 among them, and the first three are given.
        QCOMPARE(ds.textsStartingWith(0, "BRG-0", 3), (QStringList{"BRG-001", "BRG-002", "BRG-003"}));
        QVERIFY(ds.textsStartingWith(0, "X", 5).isEmpty());
    }

    // A long list opens on its first rows and makes the rest known as it is scrolled, or as a
    // search lands further on; what it shows is the same as a whole list. Where the database
    // keeps the table's row numbers the list knows its rows at once.
    void longPickListGrowsAsNeeded_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("counted as it grows") << false;
        QTest::newRow("row numbers kept") << true;
    }
    void longPickListGrowsAsNeeded()
    {
        // Whether row numbers are kept is settled before the goods are added. A file gets them
        // from a script and goes without otherwise; on a server they are there from the start, and
        // their triggers are dropped for the other case.
        QFETCH(bool, kept);
        Fixture f;
        f.makeFresh();
        // A file made before keeps none; a server shop gets them with its copy.
        if (kept && !f.onServer())
            f.execScript(schema::rowNumbersSql("Barang", false));
        else if (!kept && f.onServer())
            f.execScript(schema::dropTriggersSql(true));
        f.execScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                     "INSERT INTO Barang SELECT 'BRG-' || i, 'Barang ' || i, i, 1 FROM n;");
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds.refresh());
        DataSourceListModel list(&ds, 0);
        if (kept) {
            // Known at once, and held a window at a time.
            QCOMPARE(list.window().count, 10000);
            // The model holds only a window of rows while window().count gives the whole number of
            // records. A row of the model is then not a position in the table, and positionOf and
            // show lead from one to the other.
            QCOMPARE(list.rowCount(), int(RecordWindow::ListSize));
            QVERIFY(!list.canFetchMore({}));
        } else {
            // Without kept numbers the list starts with part of the records and offers to fetch
            // more.
            QVERIFY2(list.rowCount() < 10000, qPrintable(QString::number(list.rowCount())));
            QVERIFY(list.canFetchMore({}));
        }
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The record lies far beyond the first rows, so the search has to make further rows known
        // or move the window before it can return an index.
        const QModelIndexList found =
            list.match(list.index(0, 0), Qt::DisplayRole, "BRG-9000", 1, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QCOMPARE(found.size(), 1);
        // The row returned depends on which kind of list this is; the position, 8999 for the
        // 9000th record, does not.
        QCOMPARE(list.positionOf(found.first().row()), 8999);
        QCOMPARE(found.first().data().toString(), "BRG-9000");
        while (list.canFetchMore({}))
            list.fetchMore({});
        // A list with a moving window is counted by its window, the other by its rows, which are
        // complete after the fetching above.
        QCOMPARE(list.window().moves() ? list.window().count : list.rowCount(), 10000);
        // show brings the record at position 9999 into the list and returns the row it then has,
        // so the index must be made from that result and not from 9999.
        QCOMPARE(list.index(list.show(9999), 0).data().toString(), "BRG-10000");
    }

    void gridModel()
    {
        Fixture f;
        f.makeFresh();
        fillGoods(f, 300);
        DataSource ds;
        ds.setDatabasePath(f.path());
        ds.setRecordSource(RecordSource::wholeTable("Barang"));
        DataSourceModel model(&ds);
        // Checks the signals of the model through the refresh, the new record and the deletion
        // below. A row added or removed without notice would fail here.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(ds.refresh());
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "NamaBarang");
        QCOMPARE(model.data(model.index(299, 0)).toString(), "BRG-300");
        QVERIFY(ds.addNew());
        // The new record is a row of the grid as soon as it is begun, and what is typed shows
        // there before update writes it.
        QCOMPARE(model.rowCount(), 301);
        ds.setField(0, "BRG-301");
        QCOMPARE(model.data(model.index(300, 0)).toString(), "BRG-301");
        QVERIFY(ds.update());
        QVERIFY(ds.moveTo(5));
        QVERIFY(ds.deleteCurrent());
        // 300 goods, one added and one deleted. Position 5 was BRG-006, so the row now shows
        // BRG-007.
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(model.data(model.index(5, 0)).toString(), "BRG-007");
    }
};

// Gives the tests an application object without a graphical interface. Some of them call
// processEvents and need it.
QTEST_GUILESS_MAIN(TestDataSource)
#include "tst_datasource.moc"

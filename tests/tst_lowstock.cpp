// Goods running low: the least stock set in its window by the owner (recorded in Riwayat,
// refused for a cashier and for what is not a whole number), the report of goods at or under
// it with their last purchase, and the column brought by upgrade to a file made before it.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Session.h"
#include "database/Database.h"
#include "database/EarningsTallies.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "entry/LowStock.h"
#include "reports/FStokMenipis.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Drives the low-stock window by typed keys against a small shop made anew for each test. The
// QMdiArea and the list of boxes live for the whole run, so init() empties the list instead of
// replacing it.
class TstLowStock final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportListsGoodsAtOrUnderTheirMinimumWithTheLastPurchase();
    void minimumSetInTheWindowIsRecorded();
    // Qt Test pairs this by its name with the slot below, which then runs once per row with init()
    // and cleanup() around each.
    void wrongMinimumIsRefused_data();
    void wrongMinimumIsRefused();
    void cashierSetsNoMinimum();
    void upgradeAddsTheColumnToAFileMadeBefore();

private:
    FStokMenipis* open();
    // One string per table row, so a whole report can be compared at once. Needs open() first, and
    // an item in every cell, since item() gives null for a cell that was never filled.
    QStringList listed() const
    {
        QStringList rows;
        for (int r = 0; r < m_window->GrdStok->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m_window->GrdStok->columnCount(); ++c)
                cells << m_window->GrdStok->item(r, c)->text();
            rows << cells.join(" | ");
        }
        return rows;
    }
    // Types as the owner would. The fields are emptied first because key clicks add to the text
    // already there. An empty minimum sends no keys but Return, which is how a minimum is taken
    // away.
    void setMinimum(const QString& code, const QString& minimum)
    {
        m_window->TxtKode->setText(QString());
        QTest::keyClicks(m_window->TxtKode, code);
        m_window->TxtMinimum->setText(QString());
        QTest::keyClicks(m_window->TxtMinimum, minimum);
        QTest::keyClick(m_window->TxtMinimum, Qt::Key_Return);
    }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    // Filled from outside through the address given in initTestCase().
    QList<ui::ShownBox> m_boxes;
    // Not owned. Windows::unloadAll() closes the window, so cleanup() sets this back to null.
    FStokMenipis* m_window = nullptr;
};

void TstLowStock::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700);
}

void TstLowStock::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    setLoggedInOperator("bos", Role::Owner);
    // The last number is the stock. 5, 20, 2 and 0 are what the tests measure their minimums
    // against, and no goods have a minimum yet.
    m_fx->addGoods("BRG-001", "Sabun", 2500, 5);
    m_fx->addGoods("BRG-002", "Teh", 1000, 20);
    m_fx->addGoods("BRG-003", "Gula", 17500, 2);
    m_fx->addGoods("BRG-004", "Kopi", 5000, 0);
    m_boxes.clear();
}

void TstLowStock::cleanup()
{
    // The windows go before the shop they read from. Deferred deletes wait for an event loop,
    // which is not running here, so they are delivered by hand before the fixture is reset.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window = nullptr;
    setLoggedInOperator(QString());
    m_fx.reset();
}

FStokMenipis* TstLowStock::open()
{
    m_window = ui::Windows::show<FStokMenipis>();
    // The helpers use m_window unchecked, so a missing window stops the run here. QVERIFY cannot
    // stand in a function that returns a value.
    if (!m_window)
        qFatal("the low-stock window did not open");
    return m_window;
}

void TstLowStock::reportListsGoodsAtOrUnderTheirMinimumWithTheLastPurchase()
{
    // Sabun at its minimum, Teh above, Gula without one, Kopi out of stock with 0 as its least.
    m_fx->exec("UPDATE Barang SET StokMinimum = 5 WHERE KodeBarang IN ('BRG-001', 'BRG-002')");
    m_fx->exec("UPDATE Barang SET StokMinimum = 0 WHERE KodeBarang = 'BRG-004'");
    // Sabun bought twice: the later purchase is the one shown, whatever its code.
    m_fx->exec("INSERT INTO Pembelian (KodeBeli, TotalBeli, TanggalBeli, Username) VALUES "
               "('B-002', 20000, '2024-03-01 08:00:00', 'bos'), ('B-001', 22000, '2024-03-04 10:15:00', 'bos')");
    // B-002 is from 1 March at 2000 and B-001 from 4 March at 2200. Choosing by the highest code
    // would give 2.000, by date it is 2.200.
    m_fx->exec("INSERT INTO DetailPembelian (KodeBeli, KodeBarang, Qty, HargaBeli, Total) VALUES "
               "('B-002', 'BRG-001', 10, 2000, 20000), ('B-001', 'BRG-001', 10, 2200, 22000)");
    open();
    // Sabun has 5 against 5 and is listed, as is Kopi with 0 against 0. Teh has 20 against 5 and
    // Gula has no minimum, so both stay out. Kopi was never bought, hence its three empty cells at
    // the end.
    QCOMPARE(listed(),
             (QStringList{"BRG-001 | Sabun | 5 | 5 | 2.200 | B-001 | 2024-03-04 10:15:00",
                          "BRG-004 | Kopi | 0 | 0 |  |  | "}));
    QVERIFY(m_window->LblPesan->text().contains("2 barang"));

    // A sale elsewhere takes Teh to its minimum: shown at the next "Tampilkan".
    m_fx->exec("UPDATE Barang SET Stok = 5 WHERE KodeBarang = 'BRG-002'");
    QTest::mouseClick(m_window->CmdTampil, Qt::LeftButton);
    // Teh is now 5 against 5 and takes the second place, between BRG-001 and BRG-004.
    QCOMPARE(listed().size(), 3);
    QVERIFY(listed()[1].startsWith("BRG-002 | Teh | 5 | 5 |"));
    QVERIFY(m_boxes.isEmpty());
}

void TstLowStock::minimumSetInTheWindowIsRecorded()
{
    open();
    // Kopi has no stock, yet without a minimum it is not reported.
    QCOMPARE(listed(), QStringList());
    setMinimum("BRG-003", "2");
    // value(0) gives an empty box when the list is empty. The message may be built even when the
    // check passes, so [0] would not do.
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(m_fx->scalar("SELECT StokMinimum FROM Barang WHERE KodeBarang = 'BRG-003'").toInt(), 2);
    // Saving reads the report again by itself, with no click on "Tampilkan".
    QCOMPARE(listed().size(), 1);
    QVERIFY(listed()[0].startsWith("BRG-003 | Gula | 2 | 2"));
    // Emptied: the goods have none and leave the report.
    setMinimum("BRG-003", "");
    // NULL, not 0. The report alone could not tell them apart here, as Gula with 2 in stock is
    // above 0 as well.
    QVERIFY(m_fx->scalar("SELECT StokMinimum FROM Barang WHERE KodeBarang = 'BRG-003'").isNull());
    QCOMPARE(listed(), QStringList());
    // By rowid the records come in the order they were written: first the 2, then its removal.
    const auto history =
        m_fx->rows("SELECT Jenis, Keterangan, Sebelum, Sesudah FROM Riwayat WHERE Keterangan LIKE 'Stok minimum%' "
                   "ORDER BY rowid");
    QCOMPARE(history.size(), 2);
    QCOMPARE(history[0][0].toString(), "barang diubah");
    QCOMPARE(history[0][1].toString(), "Stok minimum BRG-003 (Gula): 2");
    QVERIFY(history[0][3].toString().contains("2"));
    QCOMPARE(history[1][1].toString(), "Stok minimum BRG-003 (Gula): tidak ada");

    setMinimum("BRG-999", "3");
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes[0].text.contains("BRG-999 tidak ada"));
}

void TstLowStock::wrongMinimumIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("below zero") << "-1";
    QTest::newRow("a fraction") << "2,5";
    QTest::newRow("letters") << "lima";
    // Refused although the report itself writes thousands with a dot, as in 2.200.
    QTest::newRow("a dot") << "1.000";
}

void TstLowStock::wrongMinimumIsRefused()
{
    QFETCH(QString, typed);
    open();
    setMinimum("BRG-001", typed);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes[0].text.contains("Stok Minimum"), qPrintable(m_boxes[0].text));
    // A refusal leaves neither a value in the goods nor a record in Riwayat.
    QVERIFY(m_fx->scalar("SELECT StokMinimum FROM Barang WHERE KodeBarang = 'BRG-001'").isNull());
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Riwayat WHERE Jenis = 'barang diubah'").toInt(), 0);
}

void TstLowStock::cashierSetsNoMinimum()
{
    setLoggedInOperator("kasir", Role::Cashier);
    // Called without the window: the role is checked by the writing function itself, whichever way
    // it is reached.
    const QString refused = WriteGoodsMinimum(ShopDatabase::program(), "BRG-001", 3);
    QVERIFY2(refused.contains("Hanya pemilik"), qPrintable(refused));
    QVERIFY(m_fx->scalar("SELECT StokMinimum FROM Barang WHERE KodeBarang = 'BRG-001'").isNull());
    // The report itself reads as before.
    QVERIFY(GoodsRunningLow(ShopDatabase::program()));
}

void TstLowStock::upgradeAddsTheColumnToAFileMadeBefore()
{
    // A shop made before the back office: its column and tables are not there yet.
    m_fx->exec("UPDATE Barang SET Barcode = '8992761111113' WHERE KodeBarang = 'BRG-001'");
    m_fx->exec("ALTER TABLE Barang DROP COLUMN StokMinimum");
    // Nor what each day earned, kept beside them.
    m_fx->execScript(schema::dropEarningsTriggersSql(m_fx->onServer()));
    // After the triggers, so that none is left behind when its tables are gone.
    for (const char* table : {"LabaHarian", "LabaHarianBarang", "LabaHitungUlang"})
        m_fx->exec(QStringLiteral("DROP TABLE %1").arg(table));
    for (const char* table : {"PenyesuaianStok", "Retur", "DetailRetur"})
        m_fx->exec(QStringLiteral("DROP TABLE %1").arg(table));
    const ShopDatabase shop = ShopDatabase::program();
    // The till's part is still found and the back office's is not, so the upgrade has just the
    // latter to add.
    QVERIFY(ReadFileExtensions(shop).till);
    QVERIFY(!ReadFileExtensions(shop).backOffice);
    if (m_fx->onServer()) {
        // On a server only what its own upgrade looks at: the rows stay, the rest is added.
        QStringList added;
        QCOMPARE(UpgradeFile(shop, &added), QString());
        // One column, three tables, and a single entry for the three LabaHarian tables dropped
        // together: 1 + 3 + 1 = 5.
        QCOMPARE(added.size(), 5);
        QVERIFY(added[0].contains("kolom StokMinimum"));
        QVERIFY(added[4].contains("tabel LabaHarian"));
        QVERIFY(ReadFileExtensions(shop).backOffice);
        QCOMPARE(m_fx->scalar("SELECT count(*) FROM Barang WHERE StokMinimum IS NULL").toInt(), 4);
        return;
    }
    // Read after the column was dropped, so these rows end one value earlier than those read after
    // the upgrade.
    const auto rowsBefore = m_fx->rows("SELECT * FROM Barang ORDER BY rowid");
    QStringList added;
    QCOMPARE(UpgradeFile(m_fx->path(), &added), QString());
    QCOMPARE(added.size(), 5);
    QVERIFY(added[0].contains("kolom StokMinimum"));
    QVERIFY(added[1].contains("tabel PenyesuaianStok"));
    QVERIFY(added[2].contains("tabel Retur"));
    QVERIFY(added[3].contains("tabel DetailRetur"));
    QVERIFY(added[4].contains("tabel LabaHarian"));
    QVERIFY(ReadFileExtensions(m_fx->path()).backOffice);
    auto rowsAfter = m_fx->rows("SELECT * FROM Barang ORDER BY rowid");
    // The new column comes last. Taking it off each row checks that it is NULL and leaves the old
    // columns to compare with rowsBefore.
    for (QVariantList& row : rowsAfter)
        QVERIFY(row.takeLast().isNull());
    QCOMPARE(rowsAfter, rowsBefore);
    QVERIFY(m_fx->scalar("SELECT Keterangan FROM Riwayat WHERE Jenis = 'upgrade'").toString().contains("StokMinimum"));
    // A number only, as the other number columns.
    QVERIFY(!m_fx->tryExec("UPDATE Barang SET StokMinimum = 'lima'").isEmpty());
}

QTEST_MAIN(TstLowStock)
#include "tst_lowstock.moc"

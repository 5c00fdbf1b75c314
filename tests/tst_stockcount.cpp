// The stock count driven as the owner counts a shelf: goods taken by their codes or scanned,
// the counted quantities typed beside the stock shown, "Simpan". What another till sells
// between the count and "Simpan" stays sold; a line without a reason, a count that is no
// number and goods gone meanwhile write nothing; a cashier counts with the owner's approval
// only. The count report reads the adjustments back with their values.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "entry/StockCount.h"
#include "goods/FStokOpname.h"
#include "reports/FLOpname.h"
#include "ui/FPersetujuan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Some tests type and click in the FStokOpname window, others call SaveCount directly on
// ShopDatabase::program(). Both read the result back by SQL through the fixture, so a grid that
// merely looks right does not pass.
class TstStockCount final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shelfCountedWhileAnotherTillSells();
    void scansCountOneEach();
    void refusedLinesWriteNothing_data();
    void refusedLinesWriteNothing();
    void goodsGoneMeanwhileWriteNothing();
    void cashierCountsWithTheOwnersApprovalOnly();
    void reportShowsEachAdjustmentWithItsValue();

private:
    // Comes before type() and cell(), which follow m_window without a check.
    FStokOpname* open();
    // Setting an item's text makes the table emit itemChanged, as an edit by hand does, so the
    // tests can read ColSelisih right after it. The item has to exist: item() gives null outside
    // the filled rows.
    void type(int row, int column, const QString& text) { m_window->GrdOpname->item(row, column)->setText(text); }
    QString cell(int row, int column) const { return m_window->GrdOpname->item(row, column)->text(); }
    double stock(const QString& code) const
    {
        return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
    }
    qlonglong adjustments() const { return m_fx->scalar("SELECT COUNT(*) FROM PenyesuaianStok").toLongLong(); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    // The list's address goes to startWindowTests once for the run, so init() empties this list
    // and does not replace it.
    QList<ui::ShownBox> m_boxes;
    FStokOpname* m_window = nullptr;
};

void TstStockCount::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700);
}

void TstStockCount::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    setLoggedInOperator("bos", Role::Owner);
    // Stands still at 18:00, so the Waktu of an adjustment can be compared to the second. A test
    // that needs another day sets the clock again.
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(18, 0, 0)); });
    m_fx->addGoods("BRG-001", "Sabun", 2500, 10);
    m_fx->addGoods("BRG-002", "Teh", 1000, 20);
    m_fx->addGoods("BRG-003", "Gula", 17500, 5);
    m_fx->addGoods("BRG-009", "Kopi", 5000, 7);
    m_fx->exec("UPDATE Barang SET Barcode = '8992761111113' WHERE KodeBarang = 'BRG-003'");
    m_boxes.clear();
}

void TstStockCount::cleanup()
{
    // The windows go first, while the fixture's database is still there. Deletions put off with
    // deleteLater() would wait for the event loop, so they are carried out here by hand; otherwise
    // a window could outlive m_fx.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window = nullptr;
    setLoggedInOperator(QString());
    setClockForTesting({});
    m_fx.reset();
}

FStokOpname* TstStockCount::open()
{
    m_window = ui::Windows::show<FStokOpname>();
    // QVERIFY returns without a value and so cannot stand in a function that returns a pointer;
    // qFatal ends the whole run instead.
    if (!m_window)
        qFatal("the stock count did not open");
    return m_window;
}

void TstStockCount::shelfCountedWhileAnotherTillSells()
{
    open();
    QTest::keyClicks(m_window->TxtDari, "BRG-001");
    QTest::keyClicks(m_window->TxtSampai, "BRG-003");
    // Return in the second box fills the grid with the range, both ends included; BRG-009 lies
    // beyond BRG-003 and stays out.
    QTest::keyClick(m_window->TxtSampai, Qt::Key_Return);
    QCOMPARE(m_window->GrdOpname->rowCount(), 3);
    QCOMPARE(cell(0, FStokOpname::ColStok), "10");
    // Sabun: 8 on the shelf, two broken; Teh as the program has it; Gula not counted.
    type(0, FStokOpname::ColDihitung, "8");
    type(0, FStokOpname::ColAlasan, "Rusak");
    type(1, FStokOpname::ColDihitung, "20");
    QCOMPARE(cell(0, FStokOpname::ColSelisih), "-2");
    QCOMPARE(cell(1, FStokOpname::ColSelisih), "0");

    // Another till sells 3 Sabun and the owner buys 5 Teh before "Simpan".
    m_fx->exec("UPDATE Barang SET Stok = Stok - 3 WHERE KodeBarang = 'BRG-001'");
    m_fx->exec("UPDATE Barang SET Stok = Stok + 5 WHERE KodeBarang = 'BRG-002'");
    // The updates went past the window, whose lines were read at 10 and 20. Sabun is now 7 and its
    // difference is 8 - 10 = -2, so 5 must remain; writing the counted 8 as the stock would bring
    // the three sold back. Teh has difference 0 and stays at 20 + 5 = 25.
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // The sale and the purchase stay; only the difference counted moves the stock.
    QCOMPARE(stock("BRG-001"), 5.0);
    QCOMPARE(stock("BRG-002"), 25.0);
    QCOMPARE(stock("BRG-003"), 5.0);
    // A single row: Teh with no difference and Gula with no count leave none. StokTercatat is the
    // 10 the owner saw, not the 7 in the table at "Simpan", so that Dihitung less StokTercatat
    // gives Selisih.
    QCOMPARE(m_fx->rows("SELECT KodeBarang, StokTercatat, Dihitung, Selisih, Alasan, HargaBarang, Waktu "
                        "FROM PenyesuaianStok"),
             (QList<QVariantList>{{"BRG-001", 10, 8, -2, "rusak", 2500, "2024-03-05 18:00:00"}}));
    const auto history = m_fx->rows("SELECT Username, Keterangan, Sebelum, Sesudah FROM Riwayat WHERE Jenis = "
                                    "'stok opname'");
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0][0].toString(), "bos");
    QCOMPARE(history[0][1].toString(), "BRG-001 (Sabun): tercatat 10, dihitung 8, selisih -2, rusak");
    // Sebelum and Sesudah hold the stock around the write, 7 and then 5, unlike the 10 and 8 in
    // Keterangan.
    QVERIFY(history[0][2].toString().contains("7"));
    QVERIFY(history[0][3].toString().contains("5"));
    QVERIFY2(m_window->LblPesan->text().contains("1 barang disesuaikan, 1 sudah sesuai, 1 tidak dihitung"),
             qPrintable(m_window->LblPesan->text()));
    QCOMPARE(m_window->GrdOpname->rowCount(), 0);
}

void TstStockCount::scansCountOneEach()
{
    open();
    // Gula scanned by its barcode three times, Kopi by its code once; a code not there told.
    for (const char* scan : {"8992761111113", "BRG-009", "8992761111113", "BRG-777", "8992761111113"}) {
        QTest::keyClicks(m_window->TxtScan, scan);
        QTest::keyClick(m_window->TxtScan, Qt::Key_Return);
    }
    // BRG-777 adds no line, and the Gula scan after it still counts: three scans against a stock
    // of 5 give -2.
    QCOMPARE(m_window->GrdOpname->rowCount(), 2);
    QCOMPARE(cell(0, FStokOpname::ColKode), "BRG-003");
    QCOMPARE(cell(0, FStokOpname::ColDihitung), "3");
    QCOMPARE(cell(0, FStokOpname::ColSelisih), "-2");
    QCOMPARE(cell(1, FStokOpname::ColDihitung), "1");
    QVERIFY(m_boxes.isEmpty());
    // The reason chosen below stands for every line without its own.
    m_window->CmbAlasan->setCurrentText("hilang");
    // Typing replaces the 1 from the scan: 9 against 7 gives +2. The line's own reason goes before
    // the one in CmbAlasan.
    type(1, FStokOpname::ColDihitung, "9");
    type(1, FStokOpname::ColAlasan, "salah hitung");
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(stock("BRG-003"), 3.0);
    QCOMPARE(stock("BRG-009"), 9.0);
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Selisih, Alasan FROM PenyesuaianStok ORDER BY KodeBarang"),
             (QList<QVariantList>{{"BRG-003", -2, "hilang"}, {"BRG-009", 2, "salah hitung"}}));
}

void TstStockCount::refusedLinesWriteNothing_data()
{
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("told");
    // Here the count is good, 6 against 20, and the reason alone is at fault; in the rows below
    // the reason is empty and the count is what the box has to tell of.
    QTest::newRow("a reason not known") << "6"
                                        << "dicuri"
                                        << "tidak dikenal";
    QTest::newRow("below zero") << "-1"
                                << ""
                                << "bilangan bulat";
    QTest::newRow("a fraction") << "2,5"
                                << ""
                                << "bilangan bulat";
    QTest::newRow("letters") << "enam"
                             << ""
                             << "bilangan bulat";
}

void TstStockCount::refusedLinesWriteNothing()
{
    QFETCH(QString, counted);
    QFETCH(QString, reason);
    QFETCH(QString, told);
    open();
    QTest::keyClicks(m_window->TxtDari, "BRG-001");
    QTest::keyClicks(m_window->TxtSampai, "BRG-002");
    QTest::keyClick(m_window->TxtSampai, Qt::Key_Return);
    type(0, FStokOpname::ColDihitung, "9"); // a line that would be written
    type(1, FStokOpname::ColDihitung, counted);
    type(1, FStokOpname::ColAlasan, reason);
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    // BRG-002 in the text shows that the second line was refused, not the one before it.
    QVERIFY2(m_boxes[0].text.contains(told) && m_boxes[0].text.contains("BRG-002"), qPrintable(m_boxes[0].text));
    QCOMPARE(stock("BRG-001"), 10.0);
    QCOMPARE(adjustments(), 0);
    QCOMPARE(m_window->GrdOpname->rowCount(), 2); // kept for another try
}

void TstStockCount::goodsGoneMeanwhileWriteNothing()
{
    // Read before the deletion, so goods->at(1) still describes goods the table no longer has, as
    // a window left open would.
    const auto goods = CountGoodsInRange(ShopDatabase::program(), "BRG-001", "BRG-002");
    QVERIFY(goods && goods->size() == 2);
    m_fx->exec("DELETE FROM Barang WHERE KodeBarang = 'BRG-002'");
    const CountOutcome outcome =
        SaveCount(ShopDatabase::program(), {{goods->at(0), 9, "rusak"}, {goods->at(1), 19, "rusak"}});
    QVERIFY2(outcome.problem.contains("BRG-002") && outcome.problem.contains("dihapus"), qPrintable(outcome.problem));
    QCOMPARE(stock("BRG-001"), 10.0); // the first line went back with the second
    QCOMPARE(adjustments(), 0);
    // The history is undone along with the stock, so it tells of no change that did not happen.
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Riwayat WHERE Jenis = 'stok opname'").toInt(), 0);
    // Counted as the program has it: nothing to write, nothing refused.
    QCOMPARE(SaveCount(ShopDatabase::program(), {{goods->at(0), 10, ""}}).problem, QString());
}

void TstStockCount::cashierCountsWithTheOwnersApprovalOnly()
{
    setLoggedInOperator("kasir", Role::Cashier);
    const auto goods = CountGoodsByCodeOrBarcode(ShopDatabase::program(), "BRG-001");
    QVERIFY(goods && goods->size() == 1);
    const CountOutcome alone = SaveCount(ShopDatabase::program(), {{goods->first(), 9, "rusak"}});
    QVERIFY2(alone.problem.contains("persetujuan pemilik"), qPrintable(alone.problem));
    QCOMPARE(adjustments(), 0);
    {
        // The approval lasts as long as this object. The braces end it before the window part,
        // where "Simpan" has to ask anew.
        OwnerApproval approved("bos", "stok opname 1 barang");
        QCOMPARE(SaveCount(ShopDatabase::program(), {{goods->first(), 9, "rusak"}}).problem, QString());
    }
    QCOMPARE(stock("BRG-001"), 9.0);
    QCOMPARE(m_fx->rows("SELECT Username, Penyetuju FROM Riwayat WHERE Jenis = 'stok opname'"),
             (QList<QVariantList>{{"kasir", "bos"}}));

    // In the window: "Simpan" asks for the owner; given up, nothing is written.
    open();
    QTest::keyClicks(m_window->TxtScan, "BRG-002");
    QTest::keyClick(m_window->TxtScan, Qt::Key_Return);
    type(0, FStokOpname::ColDihitung, "18");
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    // The click on "Simpan" has returned with the box still open, so the box does not block inside
    // the click; the test can find it as a child of the window and press its button.
    auto* box = m_window->findChild<ui::FPersetujuan*>();
    QVERIFY(box && box->isVisible());
    QTest::mouseClick(box->CmdBatal, Qt::LeftButton);
    QCOMPARE(stock("BRG-002"), 20.0);
    QCOMPARE(adjustments(), 1);
}

void TstStockCount::reportShowsEachAdjustmentWithItsValue()
{
    const auto goods = CountGoodsInRange(ShopDatabase::program(), "BRG-001", "BRG-009");
    QVERIFY(goods && goods->size() == 4);
    // On 5 March, 8 against 10 at a price of 2500 is -2 x 2500 = -5.000.
    QCOMPARE(SaveCount(ShopDatabase::program(), {{goods->at(0), 8, "rusak"}}).problem, QString());
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 6), QTime(9, 0, 0)); });
    // On 6 March, Gula 6 against 5 is +1 at 17500; Kopi 7 against 7 writes nothing, so it needs no
    // reason and gives the report no row.
    QCOMPARE(SaveCount(ShopDatabase::program(), {{goods->at(2), 6, "salah hitung"}, {goods->at(3), 7, ""}}).problem,
             QString());
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 0, 0)); });
    // On 7 March twenty Teh are gone, -20.000 in value, a day after the range asked for below;
    // were it counted, the total would not be 12.500.
    QCOMPARE(SaveCount(ShopDatabase::program(), {{goods->at(1), 0, "hilang"}}).problem, QString());

    auto* report = ui::Windows::show<FLOpname>();
    QVERIFY(report);
    QCOMPARE(report->TxtDari->text(), "2024-03-01"); // this month so far
    report->TxtDari->setText("2024-03-05");
    report->TxtSampai->setText("2024-03-06");
    QTest::mouseClick(report->CmdTampil, Qt::LeftButton);
    QCOMPARE(report->GrdLaporan->rowCount(), 2);
    QCOMPARE(report->GrdLaporan->item(0, 1)->text(), "BRG-001");
    QCOMPARE(report->GrdLaporan->item(0, 8)->text(), "-5.000");
    QCOMPARE(report->GrdLaporan->item(1, 2)->text(), "Gula");
    QCOMPARE(report->GrdLaporan->item(1, 8)->text(), "17.500");
    // Losses and gains are set off against one another: -5.000 + 17.500 = 12.500.
    QCOMPARE(report->LblTotal->text(), "2 penyesuaian, nilai Rp 12.500");
    // TxtDari keeps 2024-03-05, so the range now runs backwards by a day.
    report->TxtSampai->setText("2024-03-04");
    QTest::mouseClick(report->CmdTampil, Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1); // the first day after the last
    QVERIFY(m_boxes[0].text.contains("tahun-bulan-hari"));
}

// The class with Q_OBJECT stands in this .cpp, so its moc code is included after it; without that
// the program does not link.
QTEST_MAIN(TstStockCount)
#include "tst_stockcount.moc"

// What earns: the goods' average cost over purchases at several prices, against a table worked
// by hand; each sale's line taking its cost as it is written, at the sales window and at the
// till, a line taken back and a return bringing back what the sale recorded; the gross profit
// report through its window, with lines of unknown cost shown as such; a four-table file and a
// cashier kept out.

#include "Fixture.h"
#include "WindowTests.h"

#include "app/FUtama.h"
#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/EarningsTallies.h"
#include "database/SchemaUpgrade.h"
#include "entry/Earnings.h"
#include "entry/Returns.h"
#include "purchases/FPembelian.h"
#include "reports/FLLaba.h"
#include "sales/FPenjualan.h"
#include "till/FKasir.h"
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

namespace {

template <typename T> T* control(QWidget* w, const char* name)
{
    auto* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

class TstEarnings final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void averageCostFollowsTheHandWorkedTable_data();
    void averageCostFollowsTheHandWorkedTable();
    void salesAndPurchasesWriteTheirCostsAsTheTableSays();
    void theTillGivesBackWhatItsLineTook();
    void reportShowsSalesReturnsCostAndProfit();
    void fourTableFileAndCashierAreKeptOut();
    void upgradeAddsTheCostsToAShopMadeBefore();

private:
    void pick(QWidget* w, const QString& code);
    void type(QWidget* w, const char* box, const QString& keys) { QTest::keyClicks(control<QLineEdit>(w, box), keys); }
    void press(QWidget* w, const char* button) { QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton); }
    void buy(const QString& code, const QString& price, const QString& qty);
    void sell(const QString& code, const QString& qty);
    // The goods' cost as the database holds it: value and quantity.
    QVariantList cost(const QString& code) const
    {
        const auto rows = m_fx->rows("SELECT Nilai, Qty FROM HargaPokok WHERE KodeBarang = ?", {code});
        return rows.value(0);
    }
    QVariant lastSaleCost() const
    {
        return m_fx->scalar("SELECT Pokok FROM PokokJual WHERE rowid = (SELECT max(rowid) FROM PokokJual)");
    }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

void TstEarnings::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1200, 800);
}

void TstEarnings::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    setLoggedInOperator("bos", Role::Owner);
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 6), QTime(10, 0, 0)); });
    m_fx->addGoods("BRG-001", "Sabun Mandi", 2000, 0);
    m_fx->addGoods("BRG-002", "Teh Celup", 1000, 20);
    m_boxes.clear();
}

void TstEarnings::cleanup()
{
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setLoggedInOperator(QString());
    setClockForTesting({});
    m_fx.reset();
}

void TstEarnings::pick(QWidget* w, const QString& code)
{
    auto* cmb = control<QComboBox>(w, "CmbKodeBarang");
    const int target = cmb->findText(code, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(code));
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QCOMPARE(cmb->currentText(), code);
}

void TstEarnings::buy(const QString& code, const QString& price, const QString& qty)
{
    auto* f = ui::Windows::show<FPembelian>();
    QVERIFY(f);
    pick(f, code);
    type(f, "txtHarga", price);
    type(f, "txtQty", qty);
    press(f, "CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
}

void TstEarnings::sell(const QString& code, const QString& qty)
{
    auto* f = ui::Windows::show<FPenjualan>();
    QVERIFY(f);
    pick(f, code);
    type(f, "txtQty", qty);
    press(f, "CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
}

// One goods: a purchase adds to the value and quantity its cost covers, a sale takes its share
// in whole rupiah (half up) and leaves the rest; the last of the goods take what is left, so
// that sales' costs and what is left add up to what was bought. Goods the cost no longer
// covers (all sold, or sold past it) take the next purchase's price.
void TstEarnings::averageCostFollowsTheHandWorkedTable_data()
{
    QTest::addColumn<QList<QVariantList>>("steps"); // {"beli", qty, price} or {"jual", qty, cost}
    QTest::addColumn<QVariantList>("left"); // value, quantity at the end

    QTest::newRow("three prices, sold out, then bought again")
        << QList<QVariantList>{{"beli", 10, 1000}, // 10.000 / 10
                               {"jual", 4, 4000}, // 6.000 / 6
                               {"beli", 5, 1300}, // 12.500 / 11
                               {"jual", 3, 3409}, // 3 x 12.500 / 11 = 3.409,09; 9.091 / 8
                               {"beli", 2, 1450}, // 11.991 / 10
                               {"jual", 7, 8394}, // 7 x 11.991 / 10 = 8.393,7; 3.597 / 3
                               {"jual", 3, 3597}, // the last three take what is left: 0 / 0
                               {"jual", 1, QVariant()}, // none left: the cost is not known
                               {"beli", 4, 1500}} // the new price is the cost: 6.000 / 4
        << QVariantList{6000, 4};
    QTest::newRow("half a rupiah rounds up, a fraction of a price is kept whole in the value")
        << QList<QVariantList>{{"beli", 1, 500},
                               {"beli", 1, 501}, // 1.001 / 2
                               {"jual", 1, 501}, // 500,5
                               {"beli", 3, 333}, // 1.499 / 4
                               {"jual", 2, 750}} // 749,5; 749 / 2
        << QVariantList{749, 2};
    QTest::newRow("sold past the purchases, then bought at a new price")
        << QList<QVariantList>{{"beli", 4, 1500}, // 6.000 / 4
                               {"jual", 6, 9000}, // at the average: -3.000 / -2
                               {"beli", 10, 2000}, // covers nothing: 20.000 / 10
                               {"jual", 1, 2000}}
        << QVariantList{18000, 9};
}

void TstEarnings::averageCostFollowsTheHandWorkedTable()
{
    QFETCH(QList<QVariantList>, steps);
    QFETCH(QVariantList, left);
    std::optional<GoodsCost> pool;
    for (const QVariantList& step : steps) {
        const QVariant qty = qlonglong(step[1].toInt());
        if (step[0] == "beli") {
            pool = CostAfterPurchase(pool, qty, qlonglong(step[1].toInt() * step[2].toInt()));
            QVERIFY(pool);
            continue;
        }
        const auto taken = pool ? CostOfUnits(pool->value, pool->qty, qty) : std::nullopt;
        QCOMPARE(taken.value_or(QVariant()), step[2].isNull() ? QVariant() : QVariant(qlonglong(step[2].toInt())));
        if (taken)
            pool = GoodsCost{pool->value.toLongLong() - taken->toLongLong(), pool->qty.toLongLong() - qty.toLongLong()};
    }
    QCOMPARE((QVariantList{pool->value.toLongLong(), pool->qty.toLongLong()}),
             (QVariantList{left[0].toLongLong(), left[1].toLongLong()}));
}

// The first table's steps through the purchase and sales windows: each line's cost written
// with the line, the goods' cost in the database after each.
void TstEarnings::salesAndPurchasesWriteTheirCostsAsTheTableSays()
{
    buy("BRG-001", "1000", "10");
    QCOMPARE(cost("BRG-001"), (QVariantList{10000, 10}));
    sell("BRG-001", "4");
    QCOMPARE(lastSaleCost(), QVariant(4000));
    buy("BRG-001", "1300", "5");
    QCOMPARE(cost("BRG-001"), (QVariantList{12500, 11}));
    sell("BRG-001", "3");
    QCOMPARE(lastSaleCost(), QVariant(3409));
    buy("BRG-001", "1450", "2");
    sell("BRG-001", "7");
    QCOMPARE(lastSaleCost(), QVariant(8394));
    sell("BRG-001", "3");
    QCOMPARE(lastSaleCost(), QVariant(3597));
    QCOMPARE(cost("BRG-001"), (QVariantList{0, 0}));
    // Teh was never bought: sold with its cost unknown, not at nothing.
    sell("BRG-002", "2");
    QCOMPARE(lastSaleCost(), QVariant());
    QVERIFY(cost("BRG-002").isEmpty());
    // Everything bought is in the sales' costs or still in the goods' cost.
    QCOMPARE(m_fx->scalar("SELECT sum(Pokok) FROM PokokJual WHERE KodeBarang = 'BRG-001'").toLongLong(),
             10000 + 6500 + 2900);
    QCOMPARE(m_fx->scalar("SELECT sum(Qty) FROM PokokJual WHERE KodeBarang = 'BRG-001'").toLongLong(), 17);
}

// At the till: a line raised takes the cost of what it adds; fewer of it, or the line taken
// back, give back what the line took, so the goods' cost is as it was before the sale.
void TstEarnings::theTillGivesBackWhatItsLineTook()
{
    buy("BRG-001", "1000", "2");
    buy("BRG-001", "1001", "1"); // 3.001 / 3
    ui::Windows::unloadAll();
    auto* till = ui::Windows::show<FKasir>();
    QVERIFY(till);
    auto* scan = control<QLineEdit>(till, "txtScan");
    QTest::keyClicks(scan, "BRG-001");
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(lastSaleCost(), QVariant(1000)); // 3.001 / 3 = 1.000,33
    QTest::keyClicks(scan, "BRG-001");
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(lastSaleCost(), QVariant(1001)); // 2.001 / 2 = 1.000,5
    QCOMPARE(cost("BRG-001"), (QVariantList{1000, 1}));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // The whole sale cancelled (its box answered yes): its 2.001 go back.
    press(till, "CmdBatal");
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM DetailPenjualan").toLongLong(), 0);
    QCOMPARE(cost("BRG-001"), (QVariantList{3001, 3}));
    QCOMPARE(m_fx->scalar("SELECT sum(Pokok) FROM PokokJual").toLongLong(), 0);
    QCOMPARE(m_fx->scalar("SELECT sum(Qty) FROM PokokJual").toLongLong(), 0);
}

// A sale of Sabun before a purchase and one after it, two of the first sale's six brought
// back, and a sale of Teh written before the costs were kept: the day's and the goods' sales,
// returns, cost and gross profit as worked by hand; Teh's cost shown as unknown.
void TstEarnings::reportShowsSalesReturnsCostAndProfit()
{
    buy("BRG-001", "1000", "10"); // 10.000 / 10
    sell("BRG-001", "6"); // 6.000
    press(ui::Windows::instance<FPenjualan>(), "CmdSimpan");
    QCOMPARE(m_boxes.size(), 1); // "Yakin untuk menyimpan", answered yes
    m_boxes.clear();
    ui::Windows::unloadAll();
    buy("BRG-001", "1600", "4"); // 4.000 + 6.400 = 10.400 / 8
    ui::Windows::unloadAll();
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 0, 0)); });
    sell("BRG-001", "3"); // 3 x 10.400 / 8 = 3.900
    press(ui::Windows::instance<FPenjualan>(), "CmdSimpan");
    QCOMPARE(m_boxes.size(), 1);
    m_boxes.clear();
    ui::Windows::unloadAll();
    const QString firstSale =
        m_fx->scalar("SELECT KodeJual FROM Penjualan WHERE TanggalJual LIKE '2024-03-06%'").toString();
    // Two of the first sale's six come back: a third of its 6.000, and a third of its 12.000.
    const ReturnOutcome back = SaveReturn(ShopDatabase::program(), firstSale, {{"BRG-001", 2}});
    QVERIFY2(back.problem.isEmpty(), qPrintable(back.problem));
    QCOMPARE(m_fx->scalar("SELECT Pokok FROM PokokRetur").toLongLong(), 2000);
    QCOMPARE(cost("BRG-001"), (QVariantList{6500 + 2000, 5 + 2}));
    // Teh sold on the 7th before the costs were kept.
    m_fx->exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES "
               "('J-900', 3000, '2024-03-07 12:00:00', 'bos')");
    m_fx->exec("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES ('J-900', 'BRG-002', 3, 3000)");

    auto* f = ui::Windows::show<FLLaba>();
    QVERIFY(f);
    QCOMPARE(f->TxtDari->text(), "2024-03-01");
    f->TxtDari->clear();
    type(f, "TxtDari", "2024-03-06");
    f->TxtSampai->clear();
    type(f, "TxtSampai", "2024-03-07");
    press(f, "CmdTampil");
    // The sums are made on a thread of their own; the window says so meanwhile.
    QVERIFY(!f->CmdTampil->isEnabled() || f->GrdHarian->rowCount() == 2);
    QTRY_VERIFY(f->CmdTampil->isEnabled());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    const auto row = [](QTableWidget* g, int r) {
        QStringList texts;
        for (int c = 0; c < g->columnCount(); ++c)
            texts << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return texts;
    };
    QCOMPARE(f->GrdHarian->rowCount(), 2);
    // The 6th: 12.000 sold at a cost of 6.000.
    QCOMPARE(row(f->GrdHarian, 0), (QStringList{"06/03/2024", "12.000", "0", "6.000", "6.000", ""}));
    // The 7th: Sabun 6.000 at 3.900 less the 2.000 of the two returned that day, and Teh
    // without a cost: the day's cost not known.
    QCOMPARE(row(f->GrdHarian, 1), (QStringList{"07/03/2024", "9.000", "4.000", "?", "?", "1"}));
    QCOMPARE(f->GrdBarang->rowCount(), 2);
    QCOMPARE(row(f->GrdBarang, 0),
             (QStringList{"BRG-001", "Sabun Mandi", "7", "18.000", "4.000", "7.900", "6.100", ""}));
    QCOMPARE(row(f->GrdBarang, 1), (QStringList{"BRG-002", "Teh Celup", "3", "3.000", "0", "?", "?", "1"}));
    QVERIFY2(f->LblTotal->text().startsWith("Penjualan Rp 21.000, retur Rp 4.000, pokok Rp ?, laba kotor Rp ?. Pokok 1 "
                                            "baris"),
             qPrintable(f->LblTotal->text()));

    // Days typed wrong are told, and nothing is read.
    f->TxtSampai->clear();
    type(f, "TxtSampai", "2024-03-05");
    press(f, "CmdTampil");
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes[0].text.contains("tahun-bulan-hari"));

    // Closed while it counts: the window goes at once, the reading ends by itself and nothing
    // it found is shown anywhere.
    m_boxes.clear();
    f->TxtSampai->clear();
    type(f, "TxtSampai", "2024-03-31");
    press(f, "CmdTampil");
    QVERIFY(!f->CmdTampil->isEnabled());
    ui::Windows::unloadForm(f);
    QTRY_COMPARE(FLLaba::readingsUnderWay(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_boxes.isEmpty());
}

// A file with the four tables only has no such menu entry, and the report says it needs the
// upgrade; a cashier sees the entry greyed and is refused.
void TstEarnings::fourTableFileAndCashierAreKeptOut()
{
    Fixture bare;
    bare.makeFresh();
    QString error;
    QVERIFY(!ReadEarnings(ShopDatabase::at(bare.path()), QDate(2024, 3, 1), QDate(2024, 3, 31), &error));
    QVERIFY2(error.contains("dorva-admin upgrade"), qPrintable(error));
    QCOMPARE(bare.columns("Barang"), (QStringList{"KodeBarang", "NamaBarang", "HargaBarang", "Stok"}));

    auto* main = ui::Windows::show<FUtama>();
    QVERIFY(main && main->MenuLLaba);
    QVERIFY(main->MenuLLaba->isEnabled());
    ui::Windows::unloadAll();
    setLoggedInOperator("kasir1", Role::Cashier);
    main = ui::Windows::show<FUtama>();
    QVERIFY(main && main->MenuLLaba);
    QVERIFY(!main->MenuLLaba->isEnabled());
    QVERIFY(!ReadEarnings(ShopDatabase::program(), QDate(2024, 3, 1), QDate(2024, 3, 31), &error));
    QVERIFY2(error.startsWith("Hanya pemilik"), qPrintable(error));
    // Through the window (opened by a path that forgot the menu): refused in a box, nothing shown.
    auto* f = ui::Windows::show<FLLaba>();
    QVERIFY(f);
    press(f, "CmdTampil");
    QTRY_VERIFY(f->CmdTampil->isEnabled());
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes[0].text.startsWith("Hanya pemilik"), qPrintable(m_boxes[0].text));
    QCOMPARE(f->GrdHarian->rowCount(), 0);
    QVERIFY(f->LblTotal->text().isEmpty());
}

// A shop made before the costs were kept sells and buys as before, writing no cost; upgrade
// adds the three tables, every row kept, and what was sold before shows with its cost unknown.
void TstEarnings::upgradeAddsTheCostsToAShopMadeBefore()
{
    // Nor what each day earned, kept beside them.
    m_fx->execScript(schema::dropEarningsTriggersSql(m_fx->onServer()));
    for (const char* table : {"LabaHarian", "LabaHarianBarang", "LabaHitungUlang"})
        m_fx->exec(QStringLiteral("DROP TABLE %1").arg(table));
    for (const char* table : {"HargaPokok", "PokokJual", "PokokRetur"})
        m_fx->exec(QStringLiteral("DROP TABLE %1").arg(table));
    const ShopDatabase shop = ShopDatabase::program();
    QVERIFY(ReadFileExtensions(shop).backOffice);
    QVERIFY(!ReadFileExtensions(shop).earnings);
    buy("BRG-001", "1000", "10");
    sell("BRG-001", "4");
    press(ui::Windows::instance<FPenjualan>(), "CmdSimpan");
    m_boxes.clear();
    ui::Windows::unloadAll();
    QCOMPARE(m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-001'").toInt(), 6);
    auto* main = ui::Windows::show<FUtama>();
    QVERIFY(main && !main->MenuLLaba);
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the file let go

    const auto goodsBefore = m_fx->rows("SELECT * FROM Barang ORDER BY KodeBarang");
    const auto linesBefore = m_fx->rows("SELECT * FROM DetailPenjualan ORDER BY KodeJual, KodeBarang");
    QStringList added;
    QCOMPARE(UpgradeFile(shop, &added), QString());
    QCOMPARE(added.size(), 4);
    QVERIFY(added[0].contains("tabel HargaPokok"));
    QVERIFY(added[1].contains("tabel PokokJual"));
    QVERIFY(added[2].contains("tabel PokokRetur"));
    QVERIFY(added[3].contains("tabel LabaHarian"));
    QVERIFY(ReadFileExtensions(shop).earnings);
    QCOMPARE(m_fx->rows("SELECT * FROM Barang ORDER BY KodeBarang"), goodsBefore);
    QCOMPARE(m_fx->rows("SELECT * FROM DetailPenjualan ORDER BY KodeJual, KodeBarang"), linesBefore);

    QString error;
    const auto earnings = ReadEarnings(shop, QDate(2024, 3, 6), QDate(2024, 3, 6), &error);
    QVERIFY2(earnings, qPrintable(error));
    QCOMPARE(earnings->total.sales, QVariant(8000));
    QCOMPARE(earnings->total.cost, QVariant());
    QCOMPARE(earnings->total.profit, QVariant());
    QCOMPARE(earnings->total.unknownLines, 1);
    // From now on the purchases make the cost and the sales take it.
    buy("BRG-001", "1200", "2");
    QCOMPARE(cost("BRG-001"), (QVariantList{2400, 2}));
}

QTEST_MAIN(TstEarnings)
#include "tst_earnings.moc"

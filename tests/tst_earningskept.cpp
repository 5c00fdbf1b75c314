// What each day earned as the database keeps it: after sales at the sales window and at the
// till (a line taken back), a return, and rows written by hand past the program (a line under
// a saved sale, a cost changed, a sale moved to another day or taken away, figures that no
// longer count every sale, on a file an amount with a fraction), the gross profit read from
// the kept figures is exactly the one read from the sales themselves, and what was marked is
// worked out again. The report's window shows the days first and the goods after them.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/EarningsTallies.h"
#include "database/ShopDatabase.h"
#include "entry/Earnings.h"
#include "entry/Returns.h"
#include "purchases/FPembelian.h"
#include "records/DataSource.h"
#include "reports/FLLaba.h"
#include "sales/FPenjualan.h"
#include "till/FBayar.h"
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

void setDay(int day, int hour = 10)
{
    setClockForTesting([day, hour] { return QDateTime(QDate(2024, 3, day), QTime(hour, 0, 0)); });
}

// Every figure of the report, in words that do not depend on how a number came back.
QStringList described(const Earnings& e)
{
    QStringList out;
    const auto line = [&](const char* what, const EarningsLine& l) {
        out << QStringLiteral("%1 %2 %3 qty=%4 jual=%5 retur=%6 pokok=%7 laba=%8 tanpa=%9")
                   .arg(QLatin1String(what), l.label, l.name, valueText(l.qty), valueText(l.sales),
                        valueText(l.returns), l.cost.isNull() ? QStringLiteral("?") : valueText(l.cost),
                        l.profit.isNull() ? QStringLiteral("?") : valueText(l.profit))
                   .arg(l.unknownLines);
    };
    for (const EarningsLine& d : e.days)
        line("hari", d);
    for (const EarningsLine& g : e.goods)
        line("barang", g);
    line("total", e.total);
    return out;
}

} // namespace

class TstEarningsKept final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keptFiguresAreTheSalesFigures();
    void rowsWrittenByHandAreWorkedOutAgain_data();
    void rowsWrittenByHandAreWorkedOutAgain();
    void aFractionIsReadFromTheSales();
    void theWindowShowsTheDaysFirst();

private:
    void pick(QWidget* w, const QString& code);
    void press(QWidget* w, const char* button) { QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton); }
    void buy(const QString& code, const QString& price, const QString& qty);
    void sellAndSave(const QList<QPair<QString, QString>>& lines);
    void sellAtTheTill();
    // The three days of sales and returns the tests start from.
    void threeDays();
    // The kept figures and those of the sales, for the 4th to the 7th, compared.
    void sameAsTheSales();
    qint64 marked() const { return m_fx->scalar("SELECT count(*) FROM LabaHitungUlang").toLongLong(); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

void TstEarningsKept::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1200, 800);
}

void TstEarningsKept::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    setLoggedInOperator("bos", Role::Owner);
    setDay(5);
    m_fx->addGoods("BRG-001", "Sabun Mandi", 2000, 0);
    m_fx->addGoods("BRG-002", "Teh Celup", 1000, 20);
    m_fx->addGoods("BRG-003", "Kopi Bubuk", 3000, 0);
    m_boxes.clear();
}

void TstEarningsKept::cleanup()
{
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setLoggedInOperator(QString());
    setClockForTesting({});
    m_fx.reset();
}

void TstEarningsKept::pick(QWidget* w, const QString& code)
{
    auto* cmb = control<QComboBox>(w, "CmbKodeBarang");
    const int target = cmb->findText(code, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(code));
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QCOMPARE(cmb->currentText(), code);
}

void TstEarningsKept::buy(const QString& code, const QString& price, const QString& qty)
{
    auto* f = ui::Windows::show<FPembelian>();
    QVERIFY(f);
    pick(f, code);
    QTest::keyClicks(control<QLineEdit>(f, "txtHarga"), price);
    QTest::keyClicks(control<QLineEdit>(f, "txtQty"), qty);
    press(f, "CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    ui::Windows::unloadAll();
}

void TstEarningsKept::sellAndSave(const QList<QPair<QString, QString>>& lines)
{
    auto* f = ui::Windows::show<FPenjualan>();
    QVERIFY(f);
    for (const auto& [code, qty] : lines) {
        pick(f, code);
        QTest::keyClicks(control<QLineEdit>(f, "txtQty"), qty);
        press(f, "CmdTambah");
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    }
    press(f, "CmdSimpan");
    QCOMPARE(m_boxes.size(), 1); // "Yakin untuk menyimpan", answered yes
    m_boxes.clear();
    ui::Windows::unloadAll();
}

// Two Sabun and a Teh scanned, the Teh taken back off the sale, then paid.
void TstEarningsKept::sellAtTheTill()
{
    auto* till = ui::Windows::show<FKasir>();
    QVERIFY(till);
    auto* scan = control<QLineEdit>(till, "txtScan");
    for (const char* code : {"2*BRG-001", "BRG-002"}) {
        QTest::keyClicks(scan, QLatin1String(code));
        QTest::keyClick(scan, Qt::Key_Return);
    }
    QTest::keyClick(scan, Qt::Key_Delete);
    QCOMPARE(m_boxes.size(), 1); // taken back, answered yes
    m_boxes.clear();
    QTest::keyClick(scan, Qt::Key_F12);
    FBayar* pay = nullptr;
    for (FBayar* d : till->window()->findChildren<FBayar*>())
        if (d->isVisible())
            pay = d;
    QVERIFY(pay);
    QTest::keyClicks(pay->txtDibayar, "5.000");
    QTest::keyClick(pay->txtDibayar, Qt::Key_Return);
    m_boxes.clear();
    ui::Windows::unloadAll();
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM Penjualan WHERE TanggalJual LIKE '2024-03-06%'").toInt(), 1);
}

void TstEarningsKept::threeDays()
{
    buy("BRG-001", "1000", "10"); // 10.000 / 10
    sellAndSave({{"BRG-001", "4"}, {"BRG-002", "2"}}); // the 5th; Teh was never bought: its cost unknown
    setDay(6);
    buy("BRG-003", "1500", "3");
    sellAtTheTill(); // the 6th
    sellAndSave({{"BRG-003", "2"}, {"BRG-001", "1"}, {"BRG-003", "1"}});
    setDay(7);
    const QString first =
        m_fx->scalar("SELECT KodeJual FROM Penjualan WHERE TanggalJual LIKE '2024-03-05%'").toString();
    const ReturnOutcome back = SaveReturn(ShopDatabase::program(), first, {{"BRG-001", 1}, {"BRG-002", 1}});
    QVERIFY2(back.problem.isEmpty(), qPrintable(back.problem));
}

void TstEarningsKept::sameAsTheSales()
{
    const ShopDatabase shop = ShopDatabase::program();
    QString keptError, salesError;
    const auto kept = ReadEarnings(shop, QDate(2024, 3, 4), QDate(2024, 3, 7), &keptError);
    const auto sales = ReadEarnings(shop, QDate(2024, 3, 4), QDate(2024, 3, 7), &salesError, EarningsPart::FromSales);
    QVERIFY2(kept, qPrintable(keptError));
    QVERIFY2(sales, qPrintable(salesError));
    QCOMPARE(described(*kept), described(*sales));
    QVERIFY(!kept->goodsLeft);
}

// The figures as the program writes them: kept, in the same transaction as each sale and
// return, and nothing marked to be worked out again.
void TstEarningsKept::keptFiguresAreTheSalesFigures()
{
    threeDays();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(m_fx->rows("SELECT Hari, JumlahJual, JumlahRetur FROM LabaHarian ORDER BY Hari"),
             (QList<QVariantList>{{"2024-03-05", 1, 0}, {"2024-03-06", 2, 0}, {"2024-03-07", 0, 1}}));
    QCOMPARE(marked(), 0);
    sameAsTheSales();
    // As worked by hand: the 5th sold Sabun 4 x 2.000 at 4.000 and Teh 2 x 1.000 unknown; the
    // 6th Sabun 2 + 1 at 3.000 and Kopi 3 x 3.000 at 4.500; the 7th took back one of each of the
    // 5th's, Sabun at 1.000 and Teh unknown.
    QString error;
    const auto e = ReadEarnings(ShopDatabase::program(), QDate(2024, 3, 6), QDate(2024, 3, 6), &error);
    QVERIFY2(e, qPrintable(error));
    QCOMPARE(e->days.size(), 1);
    QCOMPARE(valueText(e->total.sales), QStringLiteral("15000"));
    QCOMPARE(valueText(e->total.cost), QStringLiteral("7500"));
    QCOMPARE(valueText(e->total.profit), QStringLiteral("7500"));
    QCOMPARE(e->total.unknownLines, 0);
    QCOMPARE(e->goods.size(), 2);
    QCOMPARE(e->goods[0].label, QStringLiteral("BRG-003"));
    const auto back = ReadEarnings(ShopDatabase::program(), QDate(2024, 3, 7), QDate(2024, 3, 7), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(valueText(back->total.returns), QStringLiteral("3000"));
    QCOMPARE(valueText(back->total.qty), QStringLiteral("-2"));
    QVERIFY(back->total.cost.isNull());
    QCOMPARE(back->total.unknownLines, 1);
}

void TstEarningsKept::rowsWrittenByHandAreWorkedOutAgain_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("marks"); // the write marks a day to be worked out again

    QTest::newRow("a line under a saved sale")
        << "INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) SELECT KodeJual, 'BRG-003', 5, 15000 "
           "FROM Penjualan WHERE TanggalJual LIKE '2024-03-05%'"
        << true;
    QTest::newRow("a sale's cost made unknown")
        << "UPDATE PokokJual SET Pokok = NULL WHERE KodeBarang = 'BRG-003'" << true;
    QTest::newRow("a return's line taken away") << "DELETE FROM DetailRetur WHERE KodeBarang = 'BRG-002'" << true;
    QTest::newRow("a sale moved to another day")
        << "UPDATE Penjualan SET TanggalJual = '2024-03-04 08:00:00' WHERE TanggalJual LIKE '2024-03-05%'" << false;
    QTest::newRow("a sale taken away, its row first")
        << "DELETE FROM Penjualan WHERE TanggalJual LIKE '2024-03-06%' AND Dibayar IS NULL" << false;
    QTest::newRow("a sale written with its row first")
        << "INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES ('J-900', 4000, "
           "'2024-03-06 12:00:00', 'bos'); INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES "
           "('J-900', 'BRG-001', 2, 4000)"
        << true;
    QTest::newRow("figures that no longer count every sale")
        << "UPDATE LabaHarian SET JumlahJual = JumlahJual + 1, Penjualan = Penjualan + 999 WHERE Hari = '2024-03-06'"
        << false;
}

void TstEarningsKept::rowsWrittenByHandAreWorkedOutAgain()
{
    QFETCH(QString, written);
    QFETCH(bool, marks);
    threeDays();
    QCOMPARE(marked(), 0);
    m_fx->execScript(written);
    QCOMPARE(marked() > 0, marks);
    sameAsTheSales();
    // Worked out again by the reading: nothing left marked, the figures count every sale.
    QCOMPARE(marked(), 0);
    QCOMPARE(m_fx->scalar("SELECT sum(JumlahJual) FROM LabaHarian").toLongLong(),
             m_fx->scalar("SELECT count(*) FROM Penjualan WHERE TanggalJual IS NOT NULL").toLongLong());
    sameAsTheSales();
}

// On a file a figure that is not a whole number is not summed in the kept figures: its day is
// read from its sales, every time, to the last fraction.
void TstEarningsKept::aFractionIsReadFromTheSales()
{
    if (m_fx->onServer())
        QSKIP("a server's figures are exact decimals");
    threeDays();
    m_fx->execScript("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES "
                     "('J-901', 'BRG-002', 1.5, 1500.5); INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, "
                     "Username) VALUES ('J-901', 1500.5, '2024-03-06 13:00:00', 'bos')");
    QCOMPARE(m_fx->rows("SELECT Hari FROM LabaHitungUlang"), (QList<QVariantList>{{"2024-03-06"}}));
    sameAsTheSales();
    QCOMPARE(m_fx->rows("SELECT Hari FROM LabaHitungUlang"), (QList<QVariantList>{{"2024-03-06"}}));
    QString error;
    const auto e = ReadEarnings(ShopDatabase::program(), QDate(2024, 3, 6), QDate(2024, 3, 6), &error);
    QVERIFY2(e, qPrintable(error));
    QCOMPARE(valueText(e->total.sales), QStringLiteral("16500.5"));
}

// The days and the total come first and the goods after them; the window can be used again
// once the goods are there.
void TstEarningsKept::theWindowShowsTheDaysFirst()
{
    threeDays();
    QString error;
    const auto days =
        ReadEarnings(ShopDatabase::program(), QDate(2024, 3, 4), QDate(2024, 3, 7), &error, EarningsPart::DaysFirst);
    QVERIFY2(days, qPrintable(error));
    QVERIFY(days->goodsLeft);
    QVERIFY(days->goods.isEmpty());
    const auto whole = ReadEarnings(ShopDatabase::program(), QDate(2024, 3, 4), QDate(2024, 3, 7), &error);
    QVERIFY2(whole, qPrintable(error));
    QCOMPARE(described(*days), described(*whole).mid(0, 3) + described(*whole).mid(described(*whole).size() - 1));

    auto* f = ui::Windows::show<FLLaba>();
    QVERIFY(f);
    f->TxtDari->clear();
    QTest::keyClicks(f->TxtDari, "2024-03-04");
    f->TxtSampai->clear();
    QTest::keyClicks(f->TxtSampai, "2024-03-07");
    press(f, "CmdTampil");
    QTRY_COMPARE(f->GrdHarian->rowCount(), 3);
    QTRY_VERIFY(f->CmdTampil->isEnabled());
    QCOMPARE(f->GrdBarang->rowCount(), 3);
    QCOMPARE(f->GrdBarang->item(0, 0)->text(), QStringLiteral("BRG-001")); // 14.000, before Kopi's 9.000
    QVERIFY2(!f->LblTotal->text().contains("sedang dihitung"), qPrintable(f->LblTotal->text()));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(FLLaba::readingsUnderWay(), 0);
}

QTEST_MAIN(TstEarningsKept)
#include "tst_earningskept.moc"

// The purchase window driven as the shop drives it when goods come in: pick the goods, type
// the price paid and the quantity, press the buttons; the results are read back from the file.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "entry/CodeHold.h"
#include "purchases/FPembelian.h"
#include "records/DataSource.h"
#include "reports/FLPembelian.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportWindow.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// The tests compare what the window shows with what the tables hold. Adding a line changes the
// stock and DetailPembelian at once, while Pembelian gets its row when the purchase is saved, so
// the two steps are checked apart.
class TstPurchases final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnFirstCodeAsLaidOut();
    void lineRaisesTheStockAtOnce();
    void priceTakesNumbersOnly();
    void purchaseSurvivesConcurrentSales();
    void saveWritesTotalDateAndOperator();
    void saveAnsweredNoOrWithoutLines_data();
    void saveAnsweredNoOrWithoutLines();
    void incompleteLineWritesNothing_data();
    void incompleteLineWritesNothing();
    void goodsReplacedAfterChoosingWritesNothing();
    void leaveKeepsLinesForTheSamePurchase();
    void codesHeldApartFromSaleCodes();
    void purchaseReportPrintsOnePurchase();
    void purchaseReportOnAFileWithoutPurchases();

private:
    // Finds a control by object name and class. A name changed in the window still compiles here
    // and shows up as a stop at run time, with the missing name in the message.
    template <class W> W* control(QWidget* window, const char* name) const
    {
        auto* w = window->findChild<W*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Asks for the current instance at each call. Leaving the window makes this null and saving
    // may put a new window in its place, so a pointer kept across those steps may be stale.
    FPembelian* window() const { return ui::Windows::instance<FPembelian>(); }
    QString text(const char* name) const { return control<QLineEdit>(window(), name)->text(); }
    int gridRows() const { return control<QTableView>(window(), "GRID")->model()->rowCount(); }
    FPembelian* open();
    void pick(QWidget* window, const QString& code);
    void type(const char* box, const QString& keys);
    void press(QWidget* window, const char* button);
    void addLine(const QString& code, const QString& price, const QString& qty);
    double stock(const QString& code) const;
    // Empties the list as it hands it over. A test that expects no further box has to take the
    // earlier ones first.
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
    // The test setup holds the address of this value, so a change made just before a button is
    // pressed decides how the next Yes/No box is answered.
    int m_yesNoAnswer = ui::BoxYes;
};

void TstPurchases::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700, &m_yesNoAnswer);
}

void TstPurchases::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    // The stock figures in the tests start from here: 10 of BRG-001 and 20 of BRG-002. The two are
    // also the whole content of the goods list.
    m_fx->addGoods("BRG-001", "Sabun", 250, 10);
    m_fx->addGoods("BRG-002", "Teh", 100, 20);
    m_boxes.clear();
    // One test answers No, and the setting would otherwise carry over into the next.
    m_yesNoAnswer = ui::BoxYes;
}

// The windows go first, and the posted deletions are carried out at once, so none is left when the
// fixture is released at the end. Clock, operator and program folder are set through free
// functions and outlive a test, so they are put back here too.
void TstPurchases::cleanup()
{
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setClockForTesting({});
    setLoggedInOperator(QString());
    reports::setProgramFolderForTesting({});
    m_fx.reset();
}

FPembelian* TstPurchases::open()
{
    auto* f = ui::Windows::show<FPembelian>();
    if (!f)
        qFatal("the purchase window did not open");
    return f;
}

// Chooses goods with the keyboard, as a user would: Home goes to the first row, then one Down for
// each row to the target. BRG-002 stands at index 1, so it takes Home and one Down. A failed check
// leaves just this helper; the test is marked as failed, but its next lines still run.
void TstPurchases::pick(QWidget* w, const QString& code)
{
    auto* cmb = control<QComboBox>(w, "CmbKodeBarang");
    const int target = cmb->findText(code, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(code));
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QCOMPARE(cmb->currentText(), code);
}

// Keys go to the named box of the purchase window wherever the focus is. The box is not emptied
// first, so text already there stays and the new keys join it.
void TstPurchases::type(const char* box, const QString& keys)
{
    QTest::keyClicks(control<QLineEdit>(window(), box), keys);
}

// Takes the window as an argument because the sales and purchase windows both have controls such
// as CmdTambah.
void TstPurchases::press(QWidget* w, const char* button)
{
    QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton);
}

// Enters a whole line and adds it. Boxes are not looked at here, so a refusal shows up in the
// caller's own checks.
void TstPurchases::addLine(const QString& code, const QString& price, const QString& qty)
{
    pick(window(), code);
    type("txtHarga", price);
    type("txtQty", qty);
    press(window(), "CmdTambah");
}

// Asks the database, not the window, so it also sees changes made by the sales window or by plain
// SQL.
double TstPurchases::stock(const QString& code) const
{
    return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
}

void TstPurchases::opensOnFirstCodeAsLaidOut()
{
    auto* f = open();
    QCOMPARE(f->windowTitle(), QStringLiteral("Transaksi Pembelian"));
    QCOMPARE(f->size(), QSize(ui::twips(8505), ui::twips(3975)));
    QCOMPARE(text("txtKode"), QStringLiteral("B-001"));
    QCOMPARE(gridRows(), 0);
    QCOMPARE(control<QGroupBox>(f, "Frame1")->title(), QStringLiteral("Detail Pembelian"));
    const QList<std::pair<const char*, QString>> labels = {
        {"Label1", "Kode Beli"}, {"Label2", "Kode Barang"}, {"Label3", "Nama Barang"}, {"Label4", "Harga Beli"},
        {"Label5", "Qty"},       {"Label6", "Total"},       {"Label7", "Total Beli"},
    };
    for (const auto& [name, caption] : labels) {
        QCOMPARE(control<QLabel>(f, name)->text(), caption);
        QVERIFY2(control<QLabel>(f, name)->buddy(), name);
    }
    // The locked boxes are filled by the window itself: the code, the goods' name and the two
    // totals. Price and quantity are left for the user.
    for (const char* locked : {"txtKode", "txtNama", "txtTotal", "txtTotalBeli"})
        QVERIFY2(control<QLineEdit>(f, locked)->isReadOnly(), locked);
    for (const char* typed : {"txtHarga", "txtQty"})
        QVERIFY2(!control<QLineEdit>(f, typed)->isReadOnly(), typed);
    QCOMPARE(control<QLineEdit>(f, "txtHarga")->maxLength(), 8);
    // Three characters keep a typed quantity at 999 or less.
    QCOMPARE(control<QLineEdit>(f, "txtQty")->maxLength(), 3);
    QCOMPARE(control<QPushButton>(f, "CmdTambah")->geometry(), QRect(96, 168, 73, 25));
    QCOMPARE(control<QComboBox>(f, "CmbKodeBarang")->count(), 2);
    // No goods are chosen at the start, so a line cannot be booked on the first goods by accident.
    QCOMPARE(control<QComboBox>(f, "CmbKodeBarang")->currentIndex(), -1);
    QCOMPARE(f->focusWidget(), control<QLineEdit>(f, "txtKode"));
    const QStringList order = {"txtKode", "CmbKodeBarang", "txtNama",   "txtHarga",     "txtQty",   "txtTotal",
                               "GRID",    "CmdTambah",     "CmdSimpan", "txtTotalBeli", "CmdKeluar"};
    QWidget* w = control<QLineEdit>(f, "txtKode");
    for (int i = 1; i < order.size(); ++i) {
        // The focus chain also holds labels, frames and hidden widgets. The inner loop passes over
        // what cannot take the focus, so just the stops a user reaches with Tab are compared with
        // the list.
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(f))
            w = w->nextInFocusChain();
        QCOMPARE(w->objectName(), order[i]);
    }
    QVERIFY(m_boxes.isEmpty());
}

void TstPurchases::lineRaisesTheStockAtOnce()
{
    open();
    pick(window(), "BRG-001");
    QCOMPARE(text("txtNama"), QStringLiteral("Sabun"));
    QVERIFY(text("txtHarga").isEmpty()); // the price paid is the shop's to type
    type("txtHarga", "200");
    type("txtQty", "5");
    // The total follows the typing, 5 x 200 = 1000, before the line is added.
    QCOMPARE(text("txtTotal"), QStringLiteral("1000"));
    press(window(), "CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // 10 + 5: the stock goes up when the line is added, without waiting for the purchase to be
    // saved.
    QCOMPARE(stock("BRG-001"), 15.0);
    QCOMPARE(m_fx->rows("SELECT * FROM DetailPembelian"), (QList<QVariantList>{{"B-001", "BRG-001", 5, 200, 1000}}));
    QCOMPARE(gridRows(), 1);
    QCOMPARE(text("txtTotalBeli"), QStringLiteral("1000"));
    for (const char* box : {"txtNama", "txtHarga", "txtQty", "txtTotal"})
        QVERIFY2(text(box).isEmpty(), box);
    // After adding, the choice goes back to none along with the boxes, so the next line starts
    // from an empty form.
    QCOMPARE(control<QComboBox>(window(), "CmbKodeBarang")->currentIndex(), -1);

    // A price may have decimals: 2 x 75.5 = 151, and with the first line's 1000 the purchase comes
    // to 1151.
    addLine("BRG-002", "75.5", "2");
    QCOMPARE(stock("BRG-002"), 22.0);
    QCOMPARE(text("txtTotalBeli"), QStringLiteral("1151"));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Pembelian").toInt(), 0); // not saved yet
}

void TstPurchases::priceTakesNumbersOnly()
{
    open();
    pick(window(), "BRG-001");
    // The quantity goes in first, so a total left over from the 12 would be seen in txtTotal.
    type("txtQty", "2");
    type("txtHarga", "12a");
    // The letter empties the whole box, not just itself, so the 12 is gone as well and 150 can be
    // typed without clearing.
    QVERIFY(text("txtHarga").isEmpty());
    QVERIFY(text("txtTotal").isEmpty());
    type("txtHarga", "150");
    QCOMPARE(text("txtTotal"), QStringLiteral("300"));
}

void TstPurchases::purchaseSurvivesConcurrentSales()
{
    // This till sells and buys the same goods at once; another computer sells them too.
    auto* sales = ui::Windows::show<FPenjualan>();
    open();
    // The purchase line is filled in but not added until the sales below are done, so the stock
    // moves between choosing the goods and booking them.
    pick(window(), "BRG-001");
    type("txtHarga", "200");
    type("txtQty", "5");

    pick(sales, "BRG-001");
    QTest::keyClicks(control<QLineEdit>(sales, "txtQty"), "3");
    press(sales, "CmdTambah");
    QCOMPARE(stock("BRG-001"), 7.0);
    m_fx->exec("UPDATE Barang SET Stok = Stok - 2 WHERE KodeBarang = 'BRG-001'");
    DataSource otherTill;
    otherTill.setRecordSource(RecordSource::wholeTable("Barang"));
    QVERIFY(otherTill.findFirst(0, "BRG-001", Comparison::Exact)); // sees 5
    // Field 3 is the stock, counted from 0 like the code in field 0. The subtraction takes 1 from
    // the 5 in the file and leaves 4.
    QVERIFY(otherTill.subtractFromField(3, 1));
    QCOMPARE(stock("BRG-001"), 4.0);

    press(window(), "CmdTambah");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(stock("BRG-001"), 9.0); // 10 - 3 - 2 - 1 + 5: nothing lost either way
    // A sale from a view read before the purchase still takes off what it sells.
    QVERIFY(otherTill.subtractFromField(3, 1));
    QCOMPARE(stock("BRG-001"), 8.0);
    QCOMPARE(m_fx->scalar("SELECT SUM(Qty) FROM DetailPembelian WHERE KodeBarang = 'BRG-001'").toInt(), 5);
    // Just the sale made in the window leaves a sale line. The plain SQL and the two subtractions
    // change the stock alone, so the sum is 3 and not 7.
    QCOMPARE(m_fx->scalar("SELECT SUM(Qty) FROM DetailPenjualan WHERE KodeBarang = 'BRG-001'").toInt(), 3);
}

void TstPurchases::saveWritesTotalDateAndOperator()
{
    // The clock is fixed before saving, so the time in Pembelian and Riwayat can be compared to
    // the second.
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15, 0)); });
    setLoggedInOperator("ani");
    auto* first = open();
    addLine("BRG-001", "200", "5");
    addLine("BRG-002", "80", "10");
    m_fx->addLine("J-001", "BRG-002", 1, 100); // a sale line is no line of the purchase
    press(window(), "CmdSimpan");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Yakin untuk menyimpan"));
    QCOMPARE(boxes[0].style, ui::BoxStyle::YesNo);
    // 5 x 200 + 10 x 80 = 1800. The sale line of 100 added above would make it 1900 if lines were
    // summed without looking at their code.
    QCOMPARE(m_fx->rows("SELECT * FROM Pembelian"),
             (QList<QVariantList>{{"B-001", 1800, "2024-03-05 09:15:00", "ani"}}));
    // Recorded with it, once.
    QCOMPARE(m_fx->rows("SELECT Waktu, Username, Keterangan FROM Riwayat WHERE Jenis = 'pembelian'"),
             (QList<QVariantList>{{"2024-03-05 09:15:00", "ani", "Pembelian B-001, total 1800"}}));
    // Saving may replace the window. Pending deletions are done first, so window() below gives the
    // one the user goes on with, empty and on the next code.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window());
    QVERIFY(window() != first || !window()->isHidden());
    QCOMPARE(text("txtKode"), QStringLiteral("B-002"));
    QCOMPARE(gridRows(), 0);
    QVERIFY(text("txtTotalBeli").isEmpty());
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Penjualan").toInt(), 0);
}

void TstPurchases::saveAnsweredNoOrWithoutLines_data()
{
    QTest::addColumn<bool>("withLine");
    QTest::newRow("answered No") << true;
    QTest::newRow("no lines yet") << false;
}

// With a line, Save asks and the answer No stops it. Without lines there is nothing to ask about,
// so an information box comes instead and the answer set here plays no part. Either way the same
// window stays open on B-001.
void TstPurchases::saveAnsweredNoOrWithoutLines()
{
    QFETCH(bool, withLine);
    auto* f = open();
    if (withLine)
        addLine("BRG-001", "200", "1");
    m_yesNoAnswer = ui::BoxNo;
    press(f, "CmdSimpan");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].style, withLine ? ui::BoxStyle::YesNo : ui::BoxStyle::InformationOk);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window(), f);
    QCOMPARE(text("txtKode"), QStringLiteral("B-001"));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Pembelian").toInt(), 0);
    // Answering No keeps the line in the grid, so the user can add more and save later.
    QCOMPARE(gridRows(), withLine ? 1 : 0);
}

// The last column is the field name that the message has to mention, so a refusal for the wrong
// reason fails too. Each row spoils one field and leaves the other two valid.
void TstPurchases::incompleteLineWritesNothing_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("asks");
    QTest::newRow("no goods chosen") << ""
                                     << "200"
                                     << "5"
                                     << "Kode Barang";
    QTest::newRow("no price") << "BRG-001"
                              << ""
                              << "5"
                              << "Harga Beli";
    QTest::newRow("no quantity") << "BRG-001"
                                 << "200"
                                 << ""
                                 << "Qty";
    QTest::newRow("quantity 0") << "BRG-001"
                                << "200"
                                << "0"
                                << "Qty";
    QTest::newRow("quantity below 0") << "BRG-001"
                                      << "200"
                                      << "-5"
                                      << "Qty";
}

void TstPurchases::incompleteLineWritesNothing()
{
    QFETCH(QString, goods);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, asks);
    open();
    // An empty code means that nothing is picked, which leaves the list at -1 as it is after
    // opening.
    if (!goods.isEmpty())
        pick(window(), goods);
    type("txtHarga", price);
    type("txtQty", qty);
    press(window(), "CmdTambah");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].style, ui::BoxStyle::InformationOk);
    QVERIFY2(boxes[0].text.contains(asks), qPrintable(boxes[0].text));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPembelian").toInt(), 0);
    QCOMPARE(stock("BRG-001"), 10.0);
    // What was typed stays after the refusal, even -5: the box accepts the minus sign and the
    // check comes when the line is added.
    QCOMPARE(text("txtQty"), qty);
}

void TstPurchases::goodsReplacedAfterChoosingWritesNothing()
{
    open();
    pick(window(), "BRG-002");
    type("txtHarga", "80");
    type("txtQty", "4");
    // Another computer puts other goods in the chosen record's place.
    m_fx->exec("UPDATE Barang SET KodeBarang = 'BRG-009', NamaBarang = 'Kopi' WHERE KodeBarang = 'BRG-002'");
    press(window(), "CmdTambah");
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPembelian").toInt(), 0);
    // Still the 20 it had as BRG-002. Booking the line on the record without checking its code
    // would give 24.
    QCOMPARE(stock("BRG-009"), 20.0);
    QVERIFY(text("txtTotalBeli").isEmpty());
    QCOMPARE(text("txtQty"), QStringLiteral("4"));

    // A new price of the goods is no reason to refuse their stock.
    pick(window(), "BRG-001");
    m_fx->exec("UPDATE Barang SET HargaBarang = 300 WHERE KodeBarang = 'BRG-001'");
    press(window(), "CmdTambah");
    QVERIFY(takeBoxes().isEmpty());
    QCOMPARE(stock("BRG-001"), 14.0);
}

// Leaving without saving does not undo the lines. They are already in the file under B-001, and as
// that purchase has no Pembelian row yet, the next window takes the same code and shows them
// again.
void TstPurchases::leaveKeepsLinesForTheSamePurchase()
{
    open();
    addLine("BRG-001", "200", "5");
    press(window(), "CmdKeluar");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window());
    QCOMPARE(stock("BRG-001"), 15.0);
    open();
    QCOMPARE(text("txtKode"), QStringLiteral("B-001"));
    QCOMPARE(gridRows(), 1);
    QCOMPARE(text("txtTotalBeli"), QStringLiteral("1000"));
    addLine("BRG-002", "50", "2");
    press(window(), "CmdSimpan");
    // The first line was added before leaving and the second after: 5 x 200 + 2 x 50 = 1100, so
    // the saved total covers both.
    QCOMPARE(m_fx->scalar("SELECT TotalBeli FROM Pembelian WHERE KodeBeli = 'B-001'").toInt(), 1100);
}

void TstPurchases::codesHeldApartFromSaleCodes()
{
    // Stands in for a second till that holds its code on the same file before this window opens.
    CodeHolds otherTill;
    QVERIFY(otherTill.hold(m_fx->path(), "Pembelian", "B-001"));
    // A hold of another kind never stands in the way, whatever the code.
    QVERIFY(otherTill.hold(m_fx->path(), "Penjualan", "B-002"));
    open();
    QCOMPARE(text("txtKode"), QStringLiteral("B-002"));
    // The window has taken a hold on B-002 itself, so the other till is refused it and two open
    // purchases cannot share a code.
    QVERIFY(!otherTill.hold(m_fx->path(), "Pembelian", "B-002"));
    // The sales window keeps its own codes.
    auto* sales = ui::Windows::show<FPenjualan>();
    QCOMPARE(control<QLineEdit>(sales, "txtKode")->text(), QStringLiteral("J-001"));
}

void TstPurchases::purchaseReportPrintsOnePurchase()
{
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15, 0)); });
    setLoggedInOperator("ani");
    open();
    addLine("BRG-001", "200", "5");
    addLine("BRG-002", "80", "10");
    press(window(), "CmdSimpan");
    const QString from = QFINDTESTDATA(QStringLiteral("../src/reports/templates/Pembelian.rpt"));
    // The template is copied next to the test's database and the program folder is pointed there,
    // so the report reads the purchase just saved.
    QVERIFY(QFile::copy(from, m_fx->path("Pembelian.rpt")));
    reports::setProgramFolderForTesting(m_fx->dir());
    // Drops the question asked by Save, so the boxes checked from here on come from the report
    // window.
    takeBoxes();

    auto* form = ui::Windows::show<FLPembelian>();
    QCOMPARE(form->subWindow()->windowTitle(), QStringLiteral("Laporan Transaksi Pembelian"));
    QCOMPARE(form->Label1->text(), QStringLiteral("Kode Pembelian"));
    QCOMPARE(form->cmbKode->count(), 1);
    // First without a code: a message asks for it and no report window is made. value(0) gives an
    // empty box if none came, so a missing message fails the comparison instead of reading past
    // the end.
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QCOMPARE(takeBoxes().value(0).text, QStringLiteral("Isi Kode Pembelian"));
    QVERIFY(!form->CR.window());

    QTest::keyClicks(form->cmbKode, "B-001");
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY(form->CR.window());
    QCOMPARE(form->CR.window()->windowTitle(), QStringLiteral("Laporan Transaksi Pembelian"));
    QVERIFY(form->CR.window()->isMaximized());
    const QString report = form->CR.report()->text();
    // Tabs part the columns: line number, code, name, quantity, price and total. Line totals and
    // the grand total have a dot for thousands, so 1000 prints as 1.000 and 1800 as 1.800, while
    // 800 stays as it is.
    for (const char* line : {"Kode Pembelian: B-001", "Tanggal: 2024-03-05 09:15:00", "Operator: ani",
                             "1\tBRG-001\tSabun\t5\t200\t1.000", "2\tBRG-002\tTeh\t10\t80\t800", "Total Beli: 1.800"})
        QVERIFY2(report.contains(QLatin1String(line)), qPrintable(report));
    delete form->CR.window();
}

void TstPurchases::purchaseReportOnAFileWithoutPurchases()
{
    // The windows work on a file that records purchases; the reports read the one beside the
    // program, which has only the four tables.
    Fixture program;
    program.makeFresh();
    const QString from = QFINDTESTDATA(QStringLiteral("../src/reports/templates/Pembelian.rpt"));
    QVERIFY(QFile::copy(from, program.path("Pembelian.rpt")));
    // The reports now look in this folder while the windows go on using m_fx, so two databases are
    // in play.
    reports::setProgramFolderForTesting(program.dir());
    auto* form = ui::Windows::show<FLPembelian>();
    QTest::keyClicks(form->cmbKode, "B-001");
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    // The message has to name the program's own file, not the one the windows use, or the user
    // would upgrade the wrong one.
    QVERIFY2(boxes[0].text.contains(program.path()) && boxes[0].text.contains("dorva-admin upgrade"),
             qPrintable(boxes[0].text));
    QVERIFY(!form->CR.window());
}

// The tests need real widgets, so this main function sets up a QApplication.
QTEST_MAIN(TstPurchases)
#include "tst_purchases.moc"

// The till driven as a cashier drives it, with the keyboard only: codes and barcodes typed
// with Enter as a scanner sends them, the keys on the buttons, the amount handed over typed
// into "Bayar"; the results are read back from the shop's database.

#include "Fixture.h"
#include "WindowTests.h"
#include "app/FUtama.h"
#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "entry/Till.h"
#include "entry/TillSale.h"
#include "records/DataSource.h"
#include "sales/FPenjualan.h"
#include "till/FBayar.h"
#include "till/FCetakUlang.h"
#include "till/FKasir.h"
#include "till/FQty.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Each test opens the till on a new fixture of six goods, sends keys to the scan field, and checks
// the window and then the tables. Boxes shown on the way are recorded in m_boxes and yes/no
// questions take m_yesNoAnswer, so no test waits for a person.
class TstKasir final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsWhatIsScanned_data();
    void readsWhatIsScanned();
    void opensOnAHeldCodeWithItsKeysShown();
    void basketOfTwentyScansTakenBackOneAndPaid();
    void unknownCodeTellsAndWritesNothing_data();
    void unknownCodeTellsAndWritesNothing();
    void badQuantityWritesNothing_data();
    void badQuantityWritesNothing();
    void nameSearchChoosesWithTheArrows();
    void changedQuantityMovesStockByTheDifference();
    void removedLineGivesBackExactlyWhatItTookWhileAnotherTillSells();
    void cancelGivesEverythingBack();
    void lessMoneyIsRefused();
    void emptySaleCannotBePaid();
    void paymentIsCheckedAgainstTheLinesInTheDatabase();
    void leftLinesComeBackWithTheirNames();
    void leftLineTakenBackLeavesTheOthersShown();
    void reprintOffersTheLastSalePaid();
    void tillMenuOnlyOnFilesPreparedForIt();
    void lineTakingGoodsToTheirMinimumIsMarked();

private:
    // Null while no till is open. The helpers below use it unchecked, so a test calls open()
    // before any of them.
    FKasir* window() const { return ui::Windows::instance<FKasir>(); }
    // Finds a control by object name and type together, so a control that keeps its name but
    // changes its class fails here too. It stops the run rather than return null, which spares the
    // callers a check.
    template <class W> W* control(const char* name) const
    {
        auto* w = window()->findChild<W*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QLineEdit* scan() const { return control<QLineEdit>("txtScan"); }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }
    QString message() const { return control<QLabel>("lblPesan")->text(); }
    int gridRows() const { return control<QTableView>("GRID")->model()->rowCount(); }
    QString gridText(int row, int column) const
    {
        auto* model = control<QTableView>("GRID")->model();
        return model->data(model->index(row, column)).toString();
    }
    FKasir* open();
    // What a scanner sends: the characters, then Enter.
    void scanIn(const QString& keys);
    // Always aimed at the scan field, even for keys that act on the grid, the list or the sale:
    // the till must handle them there, since the cashier never leaves that field.
    void key(Qt::Key k) { QTest::keyClick(scan(), k); }
    FBayar* payDialog() const;
    double stock(const QString& code) const;
    qint64 count(const QString& table) const;
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
    // Its address goes to startWindowTests once, so a test changes the answer to the next question
    // just by assigning here. init puts it back to Yes.
    int m_yesNoAnswer = ui::BoxYes;
};

void TstKasir::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700, &m_yesNoAnswer);
}

void TstKasir::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    // Code, name, price and stock. The stocks add up to 400 (50 + 50 + 100 + 20 + 80 + 100), the
    // sum later tests use to show that nothing was moved. "Teh" and "Telur" share their first two
    // letters for the name search.
    m_fx->addGoods("BRG-001", "Sabun Mandi", 2500, 50);
    m_fx->addGoods("BRG-002", "Teh Botol", 3000, 50);
    m_fx->addGoods("BRG-003", "Telur Ayam", 1500, 100);
    m_fx->addGoods("BRG-004", "Gula Pasir", 14500, 20);
    m_fx->addGoods("BRG-005", "Kopi Bubuk", 1000, 80);
    m_fx->addGoods("BRG-006", "Mie Instan", 2500, 100);
    // EAN-13, EAN-8, UPC-A; the noodles have none.
    const QList<std::pair<const char*, const char*>> barcodes = {{"BRG-001", "8991000000011"},
                                                                 {"BRG-002", "8991000000028"},
                                                                 {"BRG-003", "8991000000035"},
                                                                 {"BRG-004", "12345670"},
                                                                 {"BRG-005", "036000291452"}};
    // The values are bound in the order of the question marks, barcode before code, the reverse of
    // how the pair is listed.
    for (const auto& [code, barcode] : barcodes)
        m_fx->exec("UPDATE Barang SET Barcode = ? WHERE KodeBarang = ?", {barcode, code});
    // This name and the fixed time below are expected again in the saved sale and in the record of
    // lines taken back.
    setLoggedInOperator("kasir1");
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)); });
    // A test that failed half way may have left boxes behind; they must not be counted in the next
    // one.
    m_boxes.clear();
    m_yesNoAnswer = ui::BoxYes;
}

void TstKasir::cleanup()
{
    // Windows close and are really deleted before the fixture goes, since they work on its
    // database. Sending the deferred deletions also keeps an old window from being around when the
    // next test opens its own.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setClockForTesting({});
    setLoggedInOperator(QString());
    m_fx.reset();
}

FKasir* TstKasir::open()
{
    auto* f = ui::Windows::show<FKasir>();
    if (!f)
        qFatal("the till did not open");
    return f;
}

void TstKasir::scanIn(const QString& keys)
{
    // The characters are typed at the cursor, or over the selection if there is one. A test can
    // therefore scan again right after a refusal only because the till leaves the refused text
    // selected.
    QTest::keyClicks(scan(), keys);
    QTest::keyClick(scan(), Qt::Key_Return);
}

FBayar* TstKasir::payDialog() const
{
    // A closed dialog can remain a child of the window until its deletion is carried out, so the
    // first child found might be an old one. Only the visible one counts; null means that no
    // payment is open.
    for (FBayar* d : window()->findChildren<FBayar*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

double TstKasir::stock(const QString& code) const
{
    return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
}

qint64 TstKasir::count(const QString& table) const
{
    // A table name cannot be bound as a parameter, so it is put into the text. Pass only names
    // written in the tests.
    return m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

void TstKasir::readsWhatIsScanned_data()
{
    // A quantity of 0 in this table means that a problem is expected. The code column is compared
    // for refused entries as well: "0*X" must still give "X".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qlonglong>("qty"); // 0: refused
    QTest::addColumn<QString>("code");
    QTest::newRow("a code") << "BRG-001" << 1LL << "BRG-001";
    QTest::newRow("a barcode, blanks around") << " 8991000000011 " << 1LL << "8991000000011";
    QTest::newRow("three of it") << "3*BRG-001" << 3LL << "BRG-001";
    QTest::newRow("blanks beside the star") << "12 * teh" << 12LL << "teh";
    // 9999 is the largest quantity taken and 10000 the first refused; the two rows hold the limit
    // from both sides.
    QTest::newRow("the most") << "9999*X" << 9999LL << "X";
    QTest::newRow("too many") << "10000*X" << 0LL << "X";
    QTest::newRow("none") << "0*X" << 0LL << "X";
    QTest::newRow("negative") << "-1*X" << 0LL << "X";
    QTest::newRow("a fraction") << "1.5*X" << 0LL << "X";
    QTest::newRow("letters") << "ab*X" << 0LL << "X";
    QTest::newRow("nothing after the star") << "3*" << 0LL << "";
    QTest::newRow("nothing before the star") << "*X" << 0LL << "X";
}

void TstKasir::readsWhatIsScanned()
{
    QFETCH(QString, typed);
    QFETCH(qlonglong, qty);
    QFETCH(QString, code);
    // ReadScan needs neither a window nor the goods, so codes that exist nowhere, such as "X",
    // will do here.
    const ScanRequest r = ReadScan(typed);
    QCOMPARE(r.code, code);
    // A problem is told exactly when the entry is refused. The quantity of a refused entry is left
    // unchecked, as callers have no use for it.
    QCOMPARE(r.problem.isEmpty(), qty > 0);
    if (qty > 0)
        QCOMPARE(r.qty, qty);
}

void TstKasir::opensOnAHeldCodeWithItsKeysShown()
{
    auto* f = open();
    QCOMPARE(f->windowTitle(), QStringLiteral("Kasir"));
    // The first code of a database without sales; it is held from the opening on, before anything
    // is scanned.
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("0"));
    QCOMPARE(gridRows(), 0);
    const QList<std::pair<const char*, const char*>> buttons = {
        {"CmdCariNama", "F2 Cari Nama"}, {"CmdQty", "F4 Qty"},      {"CmdHapus", "Del Hapus Baris"},
        {"CmdBayar", "F12 Bayar"},       {"CmdBatal", "Esc Batal"}, {"CmdCetakUlang", "F9 Cetak Ulang"},
        {"CmdKeluar", "Keluar"}};
    for (const auto& [name, caption] : buttons) {
        QCOMPARE(control<QPushButton>(name)->text(), QString::fromLatin1(caption));
        // A click leaves the focus in the scan field.
        QCOMPARE(control<QPushButton>(name)->focusPolicy(), Qt::NoFocus);
    }
    auto* grid = control<QTableView>("GRID");
    QStringList captions;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        captions << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{"Kode", "Nama", "Qty", "Harga", "Total"}));
    // Readable from a step back.
    QVERIFY(control<QLineEdit>("txtTotalBayar")->font().pointSize() >= 2 * scan()->font().pointSize() - 4);
    QCOMPARE(f->focusWidget(), scan());
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::basketOfTwentyScansTakenBackOneAndPaid()
{
    auto* f = open();
    const QStringList basket = {"8991000000011", "8991000000028", "8991000000028", "3*BRG-003",     "12345670",
                                "036000291452",  "BRG-006",       "8991000000011", "036000291452",  "BRG-006",
                                "BRG-006",       "8991000000035", "8991000000028", "036000291452",  "BRG-001",
                                "8991000000035", "BRG-006",       "036000291452",  "8991000000028", "BRG-005"};
    // Guards the list itself, since the quantities below are counted from these twenty entries.
    QCOMPARE(basket.size(), 20);
    for (const QString& code : basket) {
        scanIn(code);
        QVERIFY2(scan()->text().isEmpty(), qPrintable(code)); // ready for the next scan
    }
    QVERIFY(takeBoxes().isEmpty());
    // One line per goods, in the order first scanned.
    const QList<QVariantList> lines = {{"J-001", "BRG-001", 3, 7500}, {"J-001", "BRG-002", 4, 12000},
                                       {"J-001", "BRG-003", 5, 7500}, {"J-001", "BRG-004", 1, 14500},
                                       {"J-001", "BRG-005", 5, 5000}, {"J-001", "BRG-006", 4, 10000}};
    QCOMPARE(m_fx->rows("SELECT KodeJual, KodeBarang, Qty, Total FROM DetailPenjualan ORDER BY KodeBarang"), lines);
    QCOMPARE(gridRows(), 6);
    QCOMPARE(gridText(1, 1), QStringLiteral("Teh Botol"));
    QCOMPARE(gridText(1, 3), QStringLiteral("3.000"));
    QCOMPARE(gridText(1, 4), QStringLiteral("12.000"));
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("56.500"));
    QCOMPARE(stock("BRG-002"), 46.0);
    QCOMPARE(stock("BRG-004"), 19.0);

    // The sugar was scanned by mistake: up from the last line (the coffee), Del, Yes.
    key(Qt::Key_Up);
    key(Qt::Key_Delete);
    const auto asked = takeBoxes();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains("BRG-004"), qPrintable(asked[0].text));
    QCOMPARE(stock("BRG-004"), 20.0);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan WHERE KodeBarang = 'BRG-004'").toInt(), 0);
    // A line taken back is deleted from the sale but kept here with who, where and when. The kind
    // "baris" tells a single line from a cancelled sale, which writes "batal".
    QCOMPARE(m_fx->rows("SELECT KodeJual, KodeBarang, Qty, Total, Jenis, Username, Komputer, Waktu FROM BarisDihapus"),
             (QList<QVariantList>{{"J-001", "BRG-004", 1, 14500, "baris", "kasir1", QSysInfo::machineHostName(),
                                   "2024-03-05 14:30:00"}}));
    // 56500 less the 14500 of the sugar.
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("42.000"));

    // F12, the fifty thousand typed as it is written, the change seen, Enter.
    key(Qt::Key_F12);
    FBayar* pay = payDialog();
    QVERIFY(pay);
    QCOMPARE(pay->windowTitle(), QStringLiteral("Bayar"));
    QCOMPARE(pay->txtTotalBayar->text(), QStringLiteral("42.000"));
    // The dot groups thousands, so this is fifty thousand and not fifty. The change, 50000 - 42000
    // = 8000, has to be there before Enter.
    QTest::keyClicks(pay->txtDibayar, "50.000");
    QCOMPARE(pay->txtKembali->text(), QStringLiteral("8.000"));
    QTest::keyClick(pay->txtDibayar, Qt::Key_Return);
    QVERIFY(!payDialog());
    QVERIFY(takeBoxes().isEmpty());

    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar, TanggalJual, Username, Dibayar, Kembali FROM Penjualan"),
             (QList<QVariantList>{{"J-001", 42000, "2024-03-05 14:30:00", "kasir1", 50000, 8000}}));
    // The saved total must agree with its own lines, not only with what the window showed.
    QCOMPARE(m_fx->scalar("SELECT SUM(Total) FROM DetailPenjualan WHERE KodeJual = 'J-001'").toLongLong(), 42000);
    // Ready for the next customer.
    QCOMPARE(text("txtKode"), QStringLiteral("J-002"));
    QCOMPARE(gridRows(), 0);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("0"));
    // The grid and total are cleared for the next sale, but the change stays readable in the
    // message line while the cashier counts it out.
    QVERIFY2(message().contains("8.000"), qPrintable(message()));
    QCOMPARE(f->focusWidget(), scan());

    // The receipt is made from the sale as saved.
    QString missing;
    const auto sale = ReadTillSale(ShopDatabase::program(), "J-001", &missing);
    QVERIFY2(sale, qPrintable(missing));
    // Five lines and not six, as the sugar was taken back before payment.
    QCOMPARE(sale->lines.size(), 5);
    QCOMPARE(sale->lines[1].name, QStringLiteral("Teh Botol"));
    QCOMPARE(sale->lines[1].price.toLongLong(), 3000);
    QCOMPARE(sale->tendered.toLongLong(), 50000);
    QCOMPARE(sale->change.toLongLong(), 8000);
    QCOMPARE(sale->savedBy, QStringLiteral("kasir1"));
    // J-002 is held by the till but not saved, so there is no sale to read and the reason names
    // the code. The call stands left of && so that missing is filled before it is looked at.
    QVERIFY(!ReadTillSale(ShopDatabase::program(), "J-002", &missing) && missing.contains("J-002"));
}

void TstKasir::unknownCodeTellsAndWritesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("digits") << "8990000000000";
    QTest::newRow("letters no name begins with") << "ZZTOP";
    QTest::newRow("a code in other capitals") << "brg-001x";
}

void TstKasir::unknownCodeTellsAndWritesNothing()
{
    QFETCH(QString, typed);
    open();
    scanIn(typed);
    // An unknown code is told in the message line, never in a box: a scanner goes on sending keys,
    // and a box would swallow them.
    QCOMPARE(message(), QStringLiteral("Barang tidak ditemukan: %1").arg(typed));
    QVERIFY(m_boxes.isEmpty());
    // Selected, so the next scan replaces it.
    QCOMPARE(scan()->selectedText(), typed);
    QVERIFY(!control<QListWidget>("lstCari")->isVisible());
    QCOMPARE(count("DetailPenjualan"), 0);
    QCOMPARE(m_fx->scalar("SELECT SUM(Stok) FROM Barang").toInt(), 400);
    // Without the selection the field would now hold the refused text with BRG-002 behind it, and
    // this scan would fail as well.
    scanIn("BRG-002");
    QCOMPARE(count("DetailPenjualan"), 1);
}

void TstKasir::badQuantityWritesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0*BRG-001";
    QTest::newRow("a fraction") << "2.5*BRG-001";
    QTest::newRow("too many") << "100000*BRG-001";
    QTest::newRow("no goods") << "3*";
}

void TstKasir::badQuantityWritesNothing()
{
    QFETCH(QString, typed);
    open();
    scanIn(typed);
    const auto boxes = takeBoxes();
    // Unlike an unknown code, a bad quantity stops the cashier with a box. The text stays
    // selected, so it can be typed over.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(count("DetailPenjualan"), 0);
    QCOMPARE(stock("BRG-001"), 50.0);
    QCOMPARE(scan()->selectedText(), typed);
}

void TstKasir::nameSearchChoosesWithTheArrows()
{
    open();
    auto* list = control<QListWidget>("lstCari");
    // Letters that are no code: the names that begin so, capitals ignored.
    scanIn("2*te");
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().startsWith("Teh Botol"));
    QVERIFY(list->item(1)->text().startsWith("Telur Ayam"));
    // The list opens with its first entry current, so one step down is the second, Telur Ayam.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Total FROM DetailPenjualan"),
             (QList<QVariantList>{{"BRG-003", 2, 3000}}));
    QVERIFY(scan()->text().isEmpty());

    // F2 on what is typed; typing on narrows the list; Esc closes it and writes nothing.
    QTest::keyClicks(scan(), "s");
    key(Qt::Key_F2);
    QCOMPARE(list->count(), 1);
    QTest::keyClicks(scan(), "x");
    QVERIFY(!list->isVisible()); // no name begins "SX"
    // F2 with no matching name gives the same message as an unknown scan, with the text as it was
    // typed, and opens no list.
    key(Qt::Key_F2);
    QCOMPARE(message(), QStringLiteral("Barang tidak ditemukan: sx"));
    scan()->clear();
    QTest::keyClicks(scan(), "m");
    key(Qt::Key_F2);
    QVERIFY(list->isVisible());
    // Esc has two meanings: with the list open it only closes the list, otherwise it cancels the
    // sale. The counts below show that the one line of the sale survived.
    key(Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(scan()->text().isEmpty());
    QCOMPARE(count("DetailPenjualan"), 1);
    QCOMPARE(count("BarisDihapus"), 0); // Esc closed the list, it cancelled nothing
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::changedQuantityMovesStockByTheDifference()
{
    auto* f = open();
    scanIn("BRG-002");
    scanIn("BRG-002");
    key(Qt::Key_F4);
    auto* box = f->findChild<FQty*>();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->txtQty->selectedText(), QStringLiteral("2"));
    // The old quantity is selected, so the 5 replaces it; added to it, the entry would read 25 or
    // 52.
    QTest::keyClicks(box->txtQty, "5");
    QTest::keyClick(box->txtQty, Qt::Key_Return);
    QCOMPARE(m_fx->rows("SELECT Qty, Total FROM DetailPenjualan"), (QList<QVariantList>{{5, 15000}}));
    // The two scans had left 48. Going from 2 to 5 takes just the 3 more, so 45 remain.
    QCOMPARE(stock("BRG-002"), 45.0);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("15.000"));
    QCOMPARE(f->focusWidget(), scan());

    // Down to one: the four given back. A quantity of none is refused in the box.
    key(Qt::Key_F4);
    // The box of the first F4 may still be a child of the window, so findChild could return the
    // closed one.
    box = nullptr;
    for (FQty* b : f->findChildren<FQty*>())
        if (b->isVisible())
            box = b;
    QVERIFY(box);
    QTest::keyClicks(box->txtQty, "0");
    QTest::keyClick(box->txtQty, Qt::Key_Return);
    QCOMPARE(takeBoxes().size(), 1);
    QVERIFY(box->isVisible());
    QTest::keyClicks(box->txtQty, "1");
    QTest::keyClick(box->txtQty, Qt::Key_Return);
    QCOMPARE(m_fx->rows("SELECT Qty, Total FROM DetailPenjualan"), (QList<QVariantList>{{1, 3000}}));
    // From 5 down to 1 gives 4 back: 45 + 4 = 49. The refused 0 moved nothing.
    QCOMPARE(stock("BRG-002"), 49.0);
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::removedLineGivesBackExactlyWhatItTookWhileAnotherTillSells()
{
    open();
    // Another till, with its own view of the goods read before this sale.
    DataSource otherTill;
    // The record is found before the till sells, so this view goes on believing in a stock of 50.
    otherTill.setRecordSource(RecordSource::wholeTable("Barang"));
    QVERIFY(otherTill.findFirst(0, "BRG-001", Comparison::Exact));

    scanIn("3*8991000000011");
    QCOMPARE(stock("BRG-001"), 47.0);
    // The subtraction has to work on the stock in the database. Written from the old view it would
    // store 50 - 2 = 48 and lose the three the till has just taken; 47 - 2 = 45 keeps both sales.
    QVERIFY(otherTill.subtractFromField(3, 2)); // it sells two meanwhile, from a view that says 50
    QCOMPARE(stock("BRG-001"), 45.0);
    key(Qt::Key_Delete);
    QCOMPARE(takeBoxes().size(), 1); // the question
    // Exactly the three back: the other till's two stay sold.
    QCOMPARE(stock("BRG-001"), 48.0);
    QCOMPARE(count("DetailPenjualan"), 0);
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Jenis FROM BarisDihapus"),
             (QList<QVariantList>{{"BRG-001", 3, "baris"}}));

    // Answered No, nothing moves.
    scanIn("BRG-001");
    // The answer changes only after the scan and holds for the rest of the test. The new line took
    // the stock from 48 to 47, and a refused removal must leave it there.
    m_yesNoAnswer = ui::BoxNo;
    key(Qt::Key_Delete);
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(count("DetailPenjualan"), 1);
    QCOMPARE(stock("BRG-001"), 47.0);
    QCOMPARE(count("BarisDihapus"), 1);
}

void TstKasir::cancelGivesEverythingBack()
{
    auto* f = open();
    scanIn("BRG-001");
    scanIn("4*BRG-003");
    scanIn("12345670");
    scanIn("BRG-001");
    // Four scans but three lines, as BRG-001 was scanned twice and its second scan added to the
    // first line.
    QCOMPARE(count("DetailPenjualan"), 3);
    key(Qt::Key_Escape);
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(count("DetailPenjualan"), 0);
    // Back to the sum of all starting stocks, so each line returned its whole quantity.
    QCOMPARE(m_fx->scalar("SELECT SUM(Stok) FROM Barang").toInt(), 400);
    // One row for each line, with the quantities as they stood at the end: BRG-001 appears once
    // with 2 and 5000.
    QCOMPARE(m_fx->rows("SELECT KodeJual, KodeBarang, Qty, Total, Jenis FROM BarisDihapus ORDER BY KodeBarang"),
             (QList<QVariantList>{{"J-001", "BRG-001", 2, 5000, "batal"},
                                  {"J-001", "BRG-003", 4, 6000, "batal"},
                                  {"J-001", "BRG-004", 1, 14500, "batal"}}));
    QCOMPARE(gridRows(), 0);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("0"));
    // No sale is saved for a cancelled basket, so its code is not used up and J-001 serves the
    // next customer.
    QCOMPARE(count("Penjualan"), 0);
    // The next customer's sale goes on under the same code.
    scanIn("BRG-002");
    QCOMPARE(m_fx->rows("SELECT KodeJual, KodeBarang FROM DetailPenjualan"),
             (QList<QVariantList>{{"J-001", "BRG-002"}}));
    QCOMPARE(f->focusWidget(), scan());
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::lessMoneyIsRefused()
{
    open();
    scanIn("5*BRG-001"); // 12.500
    key(Qt::Key_F12);
    FBayar* pay = payDialog();
    QVERIFY(pay);
    // The first two are proper amounts below 12500, the second short by 1. The others are no
    // amounts at all: dots in the wrong places, or letters. A loose reading of "1.2500" as 12500
    // would pass as exact payment.
    for (const char* typed : {"10.000", "12.499", "50.00", "1.2500", "abc"}) {
        pay->txtDibayar->clear();
        QTest::keyClicks(pay->txtDibayar, typed);
        // No change may be shown for an amount that cannot pay the sale.
        QVERIFY2(pay->txtKembali->text().isEmpty(), typed);
        QTest::keyClick(pay->txtDibayar, Qt::Key_Return);
        const auto boxes = takeBoxes();
        QCOMPARE(boxes.size(), 1);
        // Only the short amounts are held to this wording; for the unreadable ones the test asks
        // just for one box.
        if (QByteArray(typed) == "10.000" || QByteArray(typed) == "12.499")
            QCOMPARE(boxes[0].text, QStringLiteral("Uang yang dibayar kurang dari total bayar."));
        QVERIFY(pay->isVisible());
    }
    QCOMPARE(count("Penjualan"), 0);
    // The exact amount by its key, then the notes.
    QTest::keyClick(pay->txtDibayar, Qt::Key_F7);
    QCOMPARE(pay->txtDibayar->text(), QStringLiteral("50.000"));
    QCOMPARE(pay->txtKembali->text(), QStringLiteral("37.500"));
    QTest::keyClick(pay->txtDibayar, Qt::Key_F5);
    QCOMPARE(pay->txtDibayar->text(), QStringLiteral("12.500"));
    QCOMPARE(pay->txtKembali->text(), QStringLiteral("0"));
    QTest::keyClick(pay->txtDibayar, Qt::Key_Return);
    QCOMPARE(m_fx->rows("SELECT TotalBayar, Dibayar, Kembali FROM Penjualan"),
             (QList<QVariantList>{{12500, 12500, 0}}));
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::emptySaleCannotBePaid()
{
    open();
    // Refused before any dialog opens, so there is nothing to close afterwards.
    key(Qt::Key_F12);
    QCOMPARE(takeBoxes().size(), 1);
    QVERIFY(!payDialog());
    // Nor one whose lines were all taken back.
    scanIn("BRG-001");
    key(Qt::Key_Delete);
    QCOMPARE(takeBoxes().size(), 1);
    // The first box was the question about the removal, this one is the refusal. A till that
    // remembered having scanned something would open the dialog here.
    key(Qt::Key_F12);
    QCOMPARE(takeBoxes().size(), 1);
    QVERIFY(!payDialog());
    QCOMPARE(count("Penjualan"), 0);
}

void TstKasir::paymentIsCheckedAgainstTheLinesInTheDatabase()
{
    open();
    scanIn("BRG-001");
    // A line written under the code by something other than this window.
    m_fx->exec("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES ('J-001', 'BRG-002', 1, 3000)");
    // The window knows only its own line of 2500, while the database now holds 5500 under the
    // code. 10000 is enough for either, so a refusal can come only from the two totals differing.
    key(Qt::Key_F12);
    QTest::keyClicks(payDialog()->txtDibayar, "10000");
    QTest::keyClick(payDialog()->txtDibayar, Qt::Key_Return);
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains("5500"), qPrintable(boxes[0].text));
    QCOMPARE(count("Penjualan"), 0);
    // The lines and the amount as the database holds them; paid again, it is saved so.
    QCOMPARE(gridRows(), 2);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("5.500"));
    key(Qt::Key_F12);
    QTest::keyClicks(payDialog()->txtDibayar, "10000");
    QTest::keyClick(payDialog()->txtDibayar, Qt::Key_Return);
    QCOMPARE(m_fx->rows("SELECT TotalBayar, Dibayar, Kembali FROM Penjualan"),
             (QList<QVariantList>{{5500, 10000, 4500}}));
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::leftLinesComeBackWithTheirNames()
{
    open();
    scanIn("2*BRG-004");
    scanIn("BRG-006");
    QTest::mouseClick(control<QPushButton>("CmdKeluar"), Qt::LeftButton);
    // Leaving closes the window without a question and without cancelling: the two lines stay in
    // the database under J-001.
    QVERIFY(!window());
    // Deletes the closed window before another is opened, so that what follows is tested on a new
    // one that has to read its lines from the database.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    QCOMPARE(gridRows(), 2);
    QCOMPARE(gridText(0, 1), QStringLiteral("Gula Pasir"));
    QCOMPARE(gridText(0, 3), QStringLiteral("14.500"));
    // 2 * 14500 + 2500 = 31500.
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("31.500"));
    scanIn("BRG-004"); // adds to its line
    // The scan must find the line that was loaded and raise it to 3 * 14500 = 43500. A second line
    // for the same goods would show here as a third row.
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Total FROM DetailPenjualan ORDER BY KodeBarang"),
             (QList<QVariantList>{{"BRG-004", 3, 43500}, {"BRG-006", 1, 2500}}));
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("46.000"));
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::leftLineTakenBackLeavesTheOthersShown()
{
    // Lines another till left unpaid under the code this till gets, at opening and after a
    // payment: the first taken back, the grid shows the two the file still holds.
    for (const bool afterPayment : {false, true}) {
        const QString code = afterPayment ? QStringLiteral("J-003") : QStringLiteral("J-001");
        // The rows go straight into the table, so no stock is taken for them. They must be there
        // before the till gets the code, because it loads them at that moment.
        for (const auto& [goods, qty, total] :
             {std::tuple{"BRG-003", 1, 1500}, std::tuple{"BRG-004", 4, 58000}, std::tuple{"BRG-006", 1, 2500}})
            m_fx->exec("INSERT INTO DetailPenjualan VALUES (?, ?, ?, ?)", {code, goods, qty, total});
        if (!afterPayment) {
            open();
        } else {
            // One sale of 3000 paid exactly, only to make the till move on to J-003. The window is
            // still open from the first round.
            scanIn("BRG-002");
            key(Qt::Key_F12);
            QTest::keyClicks(payDialog()->txtDibayar, "3000");
            QTest::keyClick(payDialog()->txtDibayar, Qt::Key_Return);
        }
        QCOMPARE(text("txtKode"), code);
        QCOMPARE(gridRows(), 3);
        // The last of the three loaded lines is current, so two steps up reach the first, BRG-003.
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        key(Qt::Key_Delete);
        QCOMPARE(takeBoxes().size(), 1); // the question, about BRG-003
        QCOMPARE(m_fx->rows("SELECT KodeBarang FROM DetailPenjualan WHERE KodeJual = ? ORDER BY KodeBarang", {code}),
                 (QList<QVariantList>{{"BRG-004"}, {"BRG-006"}}));
        // The total confirms the right line went: 1500 + 58000 + 2500 = 62000, less 1500 is 60500.
        // Grid and file are both checked, since either could drop the wrong line alone.
        QCOMPARE(gridRows(), 2);
        QCOMPARE(gridText(0, 0), QStringLiteral("BRG-004"));
        QCOMPARE(gridText(1, 0), QStringLiteral("BRG-006"));
        QCOMPARE(text("txtTotalBayar"), QStringLiteral("60.500"));
        // The same goods scanned again add to their line, as the file holds it.
        scanIn("BRG-006");
        // The line came from the other till with 1 and must now hold 2. The total grows by 2500 to
        // 63000.
        QCOMPARE(m_fx->scalar("SELECT Qty FROM DetailPenjualan WHERE KodeJual = ? AND KodeBarang = 'BRG-006'", {code})
                     .toLongLong(),
                 2);
        QCOMPARE(text("txtTotalBayar"), QStringLiteral("63.000"));
        if (!afterPayment) {
            // Paid, so that the next round starts on J-002 and gets J-003 after its payment.
            key(Qt::Key_F12);
            QTest::keyClicks(payDialog()->txtDibayar, "63000");
            QTest::keyClick(payDialog()->txtDibayar, Qt::Key_Return);
            QCOMPARE(text("txtKode"), QStringLiteral("J-002"));
        }
        QVERIFY(m_boxes.isEmpty());
    }
}

void TstKasir::reprintOffersTheLastSalePaid()
{
    open();
    scanIn("BRG-001");
    key(Qt::Key_F12);
    // F5 fills in the exact total, so the test need not know the price.
    QTest::keyClick(payDialog()->txtDibayar, Qt::Key_F5);
    QTest::keyClick(payDialog()->txtDibayar, Qt::Key_Return);
    key(Qt::Key_F9);
    auto* reprint = ui::Windows::instance<FCetakUlang>();
    QVERIFY(reprint);
    QCOMPARE(reprint->windowTitle(), QStringLiteral("Cetak Ulang Struk"));
    QCOMPARE(reprint->txtKode->text(), QStringLiteral("J-001"));
    // The code is offered already selected, so a different one can be typed at once in its place.
    QCOMPARE(reprint->txtKode->selectedText(), QStringLiteral("J-001"));
    // A code no saved sale bears (the open one has no receipt yet) is told.
    QTest::keyClicks(reprint->txtKode, "J-002");
    QTest::keyClick(reprint->txtKode, Qt::Key_Return);
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains("J-002"), qPrintable(boxes[0].text));
    // After a code that is not found the window stays open for another try.
    QVERIFY(ui::Windows::instance<FCetakUlang>());
    reprint->txtKode->clear();
    QTest::keyClicks(reprint->txtKode, "J-001");
    QTest::keyClick(reprint->txtKode, Qt::Key_Return);
    QVERIFY(!ui::Windows::instance<FCetakUlang>()); // handed to the printing: it goes
    // This till has no printer set: said once the printing has looked.
    QTRY_COMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes[0].text.contains("J-001") && m_boxes[0].text.contains("belum diatur"),
             qPrintable(m_boxes[0].text));
}

void TstKasir::tillMenuOnlyOnFilesPreparedForIt()
{
    // Gives the object names of both menus in the order shown, so an entry missing, added or moved
    // makes the comparison fail.
    const auto entries = [](FUtama& main) {
        QStringList names;
        for (QAction* a : main.MenuTraksaksi->actions() + main.MenuLTrans->actions())
            names << a->objectName();
        return names;
    };
    {
        // The block ends this main window before the next database is entered; the next one has to
        // build its menus from that database.
        FUtama main;
        QCOMPARE(entries(main),
                 (QStringList{"MenuTPembelian", "MenuTPenjualan", "MenuTKasir", "MenuTOpname", "MenuTRetur",
                              "MenuLTBeli", "MenuLTJual", "MenuLTHarian", "MenuLTCetakUlang", "MenuLTOpname"}));
        main.MenuTKasir->trigger();
        QVERIFY(ui::Windows::instance<FKasir>());
        // The sales window would open the till's held sale: not both at once.
        main.MenuTPenjualan->trigger();
        // One box and no sales window: the refusal comes before anything is opened, and the till
        // keeps its sale.
        QCOMPARE(takeBoxes().size(), 1);
        QVERIFY(!ui::Windows::instance<FPenjualan>());
        ui::Windows::unloadAll();
    }
    Fixture fourTables;
    // A second database beside m_fx. The menus built on it are expected to lack the till, its
    // reprint and the other added entries.
    fourTables.makeFresh();
    fourTables.enter();
    {
        FUtama main;
        QCOMPARE(entries(main), (QStringList{"MenuTPembelian", "MenuTPenjualan", "MenuLTBeli", "MenuLTJual"}));
        // The entries are not made at all, so their pointers are null, not merely disabled. Code
        // using them has to check first.
        QVERIFY(!main.MenuTKasir && !main.MenuLTCetakUlang);
    }
    // Both main windows are gone by now and fourTables goes at the end of this test, so windows
    // are sent back to the shared area and the database back to m_fx before cleanup and later
    // tests need them.
    ui::Windows::setMdiArea(m_area.get());
    m_fx->enter();
    QVERIFY(m_boxes.isEmpty());
}

void TstKasir::lineTakingGoodsToTheirMinimumIsMarked()
{
    // Three cases are prepared: a minimum just under the stock of 50, a minimum of 0, and BRG-003
    // with none set.
    m_fx->exec("UPDATE Barang SET StokMinimum = 48 WHERE KodeBarang = 'BRG-001'");
    m_fx->exec("UPDATE Barang SET StokMinimum = 0 WHERE KodeBarang = 'BRG-002'");
    open();
    const auto mark = [this] { return control<QLabel>("lblStok")->text(); };
    scanIn("BRG-001"); // 49 left: above the least stock
    QCOMPARE(mark(), QString());
    // Reaching the minimum counts already, not only falling below it: 50 - 2 = 48.
    scanIn("BRG-001"); // 48: at it
    QCOMPARE(mark(), QString("stok BRG-001 tinggal 48, minimum 48"));
    // A scan of other goods also has to clear the mark, which speaks only of the goods scanned
    // last.
    scanIn("BRG-003"); // none set: no mark
    QCOMPARE(mark(), QString());
    // 48 pieces are left here too, but the figure is measured against this item's own minimum of
    // 0, not the 48 of BRG-001.
    scanIn("2*BRG-002"); // 48 left, well above its minimum of 0
    QCOMPARE(mark(), QString());
    // The mark is the quiet kind: the sale goes on, nothing is asked.
    QVERIFY(takeBoxes().isEmpty());
    QCOMPARE(gridRows(), 3);
    QCOMPARE(stock("BRG-001"), 48.0);
}

QTEST_MAIN(TstKasir)
#include "tst_kasir.moc"

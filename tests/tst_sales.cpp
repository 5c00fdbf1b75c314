// The sales window driven as the cashier drives it: pick a goods code, type a quantity,
// press the buttons; the results are read back from the shop's file.

#include "Fixture.h"
#include "WindowTests.h"
#include "database/Database.h"
#include "records/DataSource.h"
#include "sales/FPenjualan.h"

#include "entry/CodeHold.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Runs the sales window against a new shop file for each test or data row: init() builds the file
// with two goods, the test opens the window and works it by keys and clicks, and cleanup()
// destroys the window before the file. The helpers pick(), typeQty() and press() send the input,
// and addLine() strings them together. Results are checked on both sides, in the controls' text
// and by SQL on the file, so a window that shows one thing and writes another fails. Message boxes
// are collected in m_boxes and yes/no questions are answered from m_yesNoAnswer, both handed over
// by address once at the start.
class TstSales final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnFirstCodeWithEmptyEntry();
    void controlsAsLaidOut();
    void gridShowsEveryColumnAtOnce();
    void choosingGoodsFillsNameAndPrice();
    // QtTest pairs a slot with the "_data" slot of the same name and runs it once per row, with
    // init() and cleanup() around each row, so rows share no goods, lines or boxes.
    void quantityGivesLineAmount_data();
    void quantityGivesLineAmount();
    void choosingOtherGoodsRecomputesLineAmount();
    void twoLinesThenSaveStartsNextSale();
    void linesStayAllowed();
    void saveAnsweredNo_data();
    void saveAnsweredNo();
    void saveWithoutLinesWritesZero();
    void leaveKeepsLinesAndReopenShowsTheirSum();
    void addWithoutGoodsWritesNothing_data();
    void addWithoutGoodsWritesNothing();
    void lockedFileLeavesWindowAndFileAsTheyWere();
    void lineIsUndoneWhenItsStockCannotBeTaken();
    void saleCodeSavedFirstElsewhereKeepsLines();
    void stockStaysRightWhenTwoCopiesSell();
    void fileGoneWhileChoosingWritesNothing();
    void goodsChangedAfterChoosingWritesNothing();
    void nameStoredInAnotherEncodingSells();
    void onlyExactNumbersAreSold_data();
    void onlyExactNumbersAreSold();
    void codeHeldByAnotherTillIsPassedOver();
    void leftSaleComesBackAfterOtherTillsSaved();
    void savedTotalIsTheSumOfTheLinesInTheFile();
    void saleCodeStaysUniqueWithoutKeys();

private:
    // Null when no sales window is open, which the leave test relies on. control(), and so text(),
    // gridRows() and the input helpers, need an open window.
    FPenjualan* window() const { return ui::Windows::instance<FPenjualan>(); }
    template <class W> W* control(const char* name) const
    {
        // Looks for both the object name and the widget type, so a control of another class under
        // the same name counts as missing. A missing control ends the whole run, because QVERIFY
        // cannot return from a function that gives a value.
        auto* w = window()->findChild<W*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }
    int gridRows() const { return control<QTableView>("GRID")->model()->rowCount(); }
    FPenjualan* open();
    // The checks inside this helper return from the helper alone: the test is marked failed, but
    // its next steps still run.
    void pick(const QString& code);
    void typeQty(const QString& keys);
    void press(const char* button);
    void addLine(const QString& code, const QString& qty);
    double stock(const QString& code) const;
    // Boxes shown since the last call.
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }

    // Replaced for each test. The tests on hand-made files also swap it halfway, before they open
    // the window.
    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    // Filled from outside through the address given in initTestCase(). It gathers boxes until
    // takeBoxes() or init() empties it, so a test that counts boxes has to start from an empty
    // list.
    QList<ui::ShownBox> m_boxes;
    // The answer for the next yes/no question. A test sets it before the press that asks, since
    // the box is answered during the click.
    int m_yesNoAnswer = ui::BoxYes;
};

void TstSales::initTestCase()
{
    // The addresses of the two members stay in use for the whole run, so tests change the contents
    // of these members and never need to register them again.
    m_area = test::startWindowTests(&m_boxes, 900, 600, &m_yesNoAnswer);
}

void TstSales::init()
{
    // The timeout is a static setting that outlives the fixture. Without this line the 200 ms of
    // the locked-file test would carry over into the tests after it.
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeFresh();
    m_fx->enter();
    // Price and stock differ between the two goods, so a mix-up shows in the numbers: three of
    // BRG-001 make 750, three of BRG-002 make 300.
    m_fx->addGoods("BRG-001", "Sabun", 250, 10);
    m_fx->addGoods("BRG-002", "Teh", 100, 20);
    m_boxes.clear();
    m_yesNoAnswer = ui::BoxYes;
}

void TstSales::cleanup()
{
    // The order matters: windows are unloaded first, their pending deletions are carried out next,
    // and only then does the file they work on go away. No event loop runs between tests, so
    // deletions posted with deleteLater() would otherwise wait into the next test.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_fx.reset();
}

FPenjualan* TstSales::open()
{
    auto* f = ui::Windows::show<FPenjualan>();
    if (!f)
        qFatal("the sales window did not open");
    return f;
}

// Home, then down the list, as a user picks from a closed pick-only list.
void TstSales::pick(const QString& code)
{
    auto* cmb = control<QComboBox>("CmbKodeBarang");
    // MatchExactly compares the whole text with its case, and gives -1 for a code that is not in
    // the list.
    const int target = cmb->findText(code, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(code));
    // Home makes the start the same whatever was chosen before, also with nothing chosen. The keys
    // really select each row on the way: picking BRG-002 at index 1 first chooses BRG-001, then
    // moves down once. Anything the window does on a choice therefore happens for the rows passed
    // over too.
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QCOMPARE(cmb->currentText(), code);
}

// Types at the cursor and does not clear the box first, so a quantity left from an earlier step
// stays in front of the new keys.
void TstSales::typeQty(const QString& keys)
{
    QTest::keyClicks(control<QLineEdit>("txtQty"), keys);
}

void TstSales::press(const char* button)
{
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
}

// Needs an empty quantity box. Calls can follow each other because the window clears the entry
// after a line is added; after a refused line the old quantity is still there.
void TstSales::addLine(const QString& code, const QString& qty)
{
    pick(code);
    typeQty(qty);
    press("CmdTambah");
}

// Asks the file and not the window, so it also sees what another program wrote in the meantime.
double TstSales::stock(const QString& code) const
{
    return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
}

void TstSales::opensOnFirstCodeWithEmptyEntry()
{
    m_fx->addGoods("BRG-000", "Gula", 50, 1); // a later row stays later in the list
    auto* f = open();
    QCOMPARE(f->windowTitle(), QStringLiteral("Transaksi Penjualan"));
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    QCOMPARE(gridRows(), 0);
    auto* cmb = control<QComboBox>("CmbKodeBarang");
    // -1 means no goods are chosen: the operator has to pick before a line can be added.
    QCOMPARE(cmb->currentIndex(), -1);
    QCOMPARE(cmb->count(), 3);
    QCOMPARE(cmb->itemText(0), QStringLiteral("BRG-001"));
    // The list follows the order of the records, not of the codes. BRG-000 would come first if it
    // were sorted, but it was added last and stands at index 2.
    QCOMPARE(cmb->itemText(2), QStringLiteral("BRG-000"));
    for (const char* box : {"txtNama", "txtHarga", "txtQty", "txtTotal", "txtTotalBayar"})
        QVERIFY2(text(box).isEmpty(), box);
    // focusWidget() names the child that has or would get the focus, so the check holds even when
    // the test window is not the active one.
    QCOMPARE(f->focusWidget(), control<QLineEdit>("txtKode"));
    QVERIFY(m_boxes.isEmpty());
}

void TstSales::controlsAsLaidOut()
{
    open();
    QCOMPARE(control<QGroupBox>("Frame1")->title(), QStringLiteral("Detail Penjualan"));
    const QList<std::pair<const char*, QString>> labels = {
        {"Label1", "Kode Jual"}, {"Label2", "Kode Barang"}, {"Label3", "Nama Barang"}, {"Label4", "Harga Barang"},
        {"Label5", "Qty"},       {"Label6", "Total"},       {"Label7", "Total Bayar"},
    };
    for (const auto& [name, caption] : labels) {
        QCOMPARE(control<QLabel>(name)->text(), caption);
        // Checks that each label has a partner control, not which one it is.
        QVERIFY2(control<QLabel>(name)->buddy(), name);
    }
    QCOMPARE(control<QPushButton>("CmdTambah")->text(), QStringLiteral("Tambah"));
    QCOMPARE(control<QPushButton>("CmdSimpan")->text(), QStringLiteral("Simpan"));
    QCOMPARE(control<QPushButton>("CmdKeluar")->text(), QStringLiteral("Keluar"));
    QVERIFY(!control<QComboBox>("CmbKodeBarang")->isEditable());

    for (const char* locked : {"txtKode", "txtNama", "txtHarga", "txtTotal", "txtTotalBayar"})
        QVERIFY2(control<QLineEdit>(locked)->isReadOnly(), locked);
    QVERIFY(!control<QLineEdit>("txtQty")->isReadOnly());
    // Two characters limit a typed quantity to 99 at most, and still leave room for a sign and one
    // digit, as in "-1".
    QCOMPARE(control<QLineEdit>("txtQty")->maxLength(), 2);

    const QStringList order = {"txtKode", "CmbKodeBarang", "txtNama",   "txtHarga",      "txtQty",   "txtTotal",
                               "GRID",    "CmdTambah",     "CmdSimpan", "txtTotalBayar", "CmdKeluar"};
    QWidget* w = control<QLineEdit>("txtKode");
    // Walks the chain that Tab follows and skips widgets that take no focus or are hidden, such as
    // labels. An extra control that takes focus between two of the listed ones fails the
    // comparison by its name. The chain is a ring, so the inner loop ends at the latest when it
    // comes round to the control it left.
    for (int i = 1; i < order.size(); ++i) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window()))
            w = w->nextInFocusChain();
        QCOMPARE(w->objectName(), order[i]);
    }
}

// A long sale of large amounts: the four columns of its lines, captions and values, are all
// readable at once, without scrolling sideways, amounts and quantities to the right, and a
// long goods name shows its start.
void TstSales::gridShowsEveryColumnAtOnce()
{
    m_fx->addGoods("BRG-003", "Beras Pandan Wangi 5 kg karung", 120000, 500);
    m_fx->addSale("J-000", 0); // the open sale is J-001
    // Quantities run from 10 to 21, so the last line comes to 21 x 120000 = 2520000, the widest
    // amount. The lines are in the file before the window opens and are there when it loads the
    // sale.
    for (int i = 0; i < 12; ++i)
        m_fx->addLine("J-001", "BRG-003", 10 + i, (10 + i) * 120000.0);
    open();
    auto* grid = control<QTableView>("GRID");
    // Column widths and scroll bars get their final sizes only once the window is on screen and
    // its layout events are done; measured earlier, they would be the sizes from before the
    // layout.
    QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
    QCoreApplication::processEvents();
    QAbstractItemModel* model = grid->model();
    QCOMPARE(model->rowCount(), 12);
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->index(11, 3).data().toString(), QStringLiteral("2520000"));
    QVERIFY(grid->verticalScrollBar()->isVisible()); // more lines than the grid shows
    // A maximum of 0 means there is nothing to scroll to, which is stronger than the bar merely
    // being hidden.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    QHeaderView* header = grid->horizontalHeader();
    // The header's length is the sum of all column widths, while the viewport is the width left
    // beside the vertical scroll bar. That is why the test uses enough lines to make that bar
    // appear.
    QVERIFY(header->length() <= grid->viewport()->width());
    for (int c = 0; c < 4; ++c) {
        QVERIFY2(grid->columnWidth(c) >= header->sectionSizeHint(c),
                 qPrintable(model->headerData(c, Qt::Horizontal).toString()));
        // QTableView makes sizeHintForColumn() protected, while its base class has it public, so
        // the call goes through the base.
        QVERIFY2(grid->columnWidth(c) >= static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c),
                 qPrintable(QString::number(c)));
    }
    // The line break lets the caption fit a column narrower than the two words side by side.
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kode\nJual"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kode\nBarang"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Qty"));
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Total"));
    // The mask drops the vertical part of the alignment, leaving left for the two code columns and
    // right for Qty and Total.
    for (int c = 0; c < 4; ++c)
        QCOMPARE(Qt::Alignment(model->index(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 c >= 2 ? Qt::AlignRight : Qt::AlignLeft);

    pick("BRG-003");
    auto* name = control<QLineEdit>("txtNama");
    QCOMPARE(name->text(), QStringLiteral("Beras Pandan Wangi 5 kg karung"));
    // setText() puts the cursor at the end, which scrolls a long text to its tail. With the cursor
    // at 0 the box shows the beginning of the name.
    QCOMPARE(name->cursorPosition(), 0);
}

void TstSales::choosingGoodsFillsNameAndPrice()
{
    open();
    pick("BRG-002");
    QCOMPARE(text("txtNama"), QStringLiteral("Teh"));
    QCOMPARE(text("txtHarga"), QStringLiteral("100"));
    pick("BRG-001");
    QCOMPARE(text("txtNama"), QStringLiteral("Sabun"));
    QCOMPARE(text("txtHarga"), QStringLiteral("250"));

    // A code typed into the closed list picks it, capitals or not, as a click on it would.
    for (int i = 3; i <= 40; ++i)
        m_fx->addGoods(QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Barang %1").arg(i), i,
                       1);
    // The window is closed and really destroyed, so the next open() builds a new one whose list
    // takes in the goods just added.
    ui::Windows::unload<FPenjualan>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    auto* cmb = control<QComboBox>("CmbKodeBarang");
    cmb->setFocus();
    // The list searches by the letters typed so far: "brg-03" first fits BRG-030, since BRG-003
    // has "00" at that place. The "7" then follows quickly enough to extend the same search to
    // "brg-037" instead of starting a new one.
    QTest::keyClicks(cmb, "brg-03");
    QCOMPARE(cmb->currentText(), QStringLiteral("BRG-030"));
    QTest::keyClicks(cmb, "7");
    QCOMPARE(cmb->currentText(), QStringLiteral("BRG-037"));
    QCOMPARE(text("txtNama"), QStringLiteral("Barang 37"));
    QCOMPARE(text("txtHarga"), QStringLiteral("37"));
    // Browsing the list alone must leave the file without lines.
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 0);
}

void TstSales::quantityGivesLineAmount_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QString>("total");
    // All rows use BRG-001 at 250, so "12" gives 12 x 250 = 3000. An emptied or unreadable
    // quantity gives "0", not an empty amount; the amount is empty only while no entry has been
    // made.
    QTest::newRow("3 x 250") << "3" << 0 << "750";
    QTest::newRow("a letter after the digit") << "1a" << 0 << "250";
    QTest::newRow("two digits") << "12" << 0 << "3000";
    QTest::newRow("quantity emptied") << "3" << 1 << "0";
    QTest::newRow("no number") << "x" << 0 << "0";
}

void TstSales::quantityGivesLineAmount()
{
    QFETCH(QString, keys);
    QFETCH(int, backspaces);
    QFETCH(QString, total);
    open();
    pick("BRG-001");
    typeQty(keys);
    // Backspace goes through the same key path as typing, so the amount has to follow when the
    // quantity shrinks, not just when it grows.
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(control<QLineEdit>("txtQty"), Qt::Key_Backspace);
    QCOMPARE(text("txtTotal"), total);
}

void TstSales::choosingOtherGoodsRecomputesLineAmount()
{
    open();
    pick("BRG-001");
    typeQty("3");
    QCOMPARE(text("txtTotal"), QStringLiteral("750"));
    // The amount shown and written follows the goods chosen now, never the ones before.
    pick("BRG-002");
    QCOMPARE(text("txtHarga"), QStringLiteral("100"));
    QCOMPARE(text("txtTotal"), QStringLiteral("300"));
    // The quantity 3 was typed while BRG-001 was chosen, so the written line shows whether the
    // amount was worked out anew: 3 x 100 = 300, not the earlier 750.
    press("CmdTambah");
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Total FROM DetailPenjualan"),
             (QList<QVariantList>{{"BRG-002", 3, 300}}));
    QCOMPARE(stock("BRG-002"), 17.0);
    // BRG-001 was chosen before but not sold, so its stock has to be untouched.
    QCOMPARE(stock("BRG-001"), 10.0);
}

void TstSales::twoLinesThenSaveStartsNextSale()
{
    auto* first = open();
    addLine("BRG-001", "3");
    // The stock is taken off with the line, before the sale is saved.
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(gridRows(), 1);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("750"));
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->currentIndex(), -1);
    for (const char* box : {"txtNama", "txtHarga", "txtQty", "txtTotal"})
        QVERIFY2(text(box).isEmpty(), box);

    // The quantity box must be empty here, or this "1" would be added behind the earlier "3" and
    // sell 31.
    addLine("BRG-002", "1");
    QCOMPARE(stock("BRG-002"), 19.0);
    QCOMPARE(gridRows(), 2);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("850"));
    QCOMPARE(m_fx->rows("SELECT KodeJual, KodeBarang, Qty, Total FROM DetailPenjualan ORDER BY rowid"),
             (QList<QVariantList>{{"J-001", "BRG-001", 3, 750}, {"J-001", "BRG-002", 1, 100}}));
    // Adding a line that succeeds asks and reports nothing; the one box of this test comes from
    // saving.
    QVERIFY(m_boxes.isEmpty());

    press("CmdSimpan");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Yakin untuk menyimpan"));
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(boxes[0].style, ui::BoxStyle::YesNo);
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 850}}));

    // Carries out any deletion the save asked for, so that window() below is the window that
    // remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window());
    // Accepts either way of starting the next sale: a new window, or the same one still showing.
    // The old pointer is only compared and never followed, as its window may be gone.
    QVERIFY(window() != first || !window()->isHidden());
    QCOMPARE(text("txtKode"), QStringLiteral("J-002"));
    QCOMPARE(gridRows(), 0);
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->currentIndex(), -1);
    for (const char* box : {"txtNama", "txtHarga", "txtQty", "txtTotal", "txtTotalBayar"})
        QVERIFY2(text(box).isEmpty(), box);
    // The lines of the saved sale stay in the file under J-001; the empty grid belongs to J-002.
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 2);
}

void TstSales::linesStayAllowed()
{
    m_fx->exec("UPDATE Barang SET Stok = 2 WHERE KodeBarang = 'BRG-001'");
    open();
    addLine("BRG-001", "5"); // more than in stock
    addLine("BRG-001", ""); // the same goods again, with no quantity
    QVERIFY(m_boxes.isEmpty());
    // 2 - 5 = -3: stock may go below zero. The second line takes nothing off, because an empty
    // quantity counts as 0.
    QCOMPARE(stock("BRG-001"), -3.0);
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Total FROM DetailPenjualan ORDER BY rowid"),
             (QList<QVariantList>{{"BRG-001", 5, 1250}, {"BRG-001", 0, 0}}));
    QCOMPARE(gridRows(), 2);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("1250"));
}

void TstSales::saveAnsweredNo_data()
{
    QTest::addColumn<bool>("withLine");
    QTest::newRow("no lines") << false;
    QTest::newRow("one line") << true;
}

void TstSales::saveAnsweredNo()
{
    QFETCH(bool, withLine);
    auto* f = open();
    if (withLine)
        addLine("BRG-001", "3");
    // Leaves a half-made entry beside the finished lines, to show that answering "No" keeps that
    // as well.
    pick("BRG-002");
    typeQty("2");
    m_yesNoAnswer = ui::BoxNo;
    press("CmdSimpan");
    QCOMPARE(takeBoxes().size(), 1);
    // If the window had asked to be deleted, it would go here, and the comparison below would
    // notice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window(), f);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Penjualan").toInt(), 0);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), withLine ? 1 : 0);
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    // With no lines the sum is blank, not "0", so blank and zero are told apart.
    QCOMPARE(text("txtTotalBayar"), withLine ? QStringLiteral("750") : QString());
    QCOMPARE(text("txtNama"), QStringLiteral("Teh"));
    QCOMPARE(text("txtQty"), QStringLiteral("2"));
    QCOMPARE(text("txtTotal"), QStringLiteral("200"));
    QCOMPARE(gridRows(), withLine ? 1 : 0);
}

void TstSales::saveWithoutLinesWritesZero()
{
    m_fx->addSale("J-041", 10);
    open();
    // The code follows the highest one saved, J-041, and does not fill the unused numbers below
    // it.
    QCOMPARE(text("txtKode"), QStringLiteral("J-042"));
    press("CmdSimpan");
    // The total box is blank at this point, yet the saved record holds a real 0 and not an empty
    // value.
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan WHERE KodeJual = 'J-042'"),
             (QList<QVariantList>{{"J-042", 0}}));
    QCOMPARE(text("txtKode"), QStringLiteral("J-043"));
}

void TstSales::leaveKeepsLinesAndReopenShowsTheirSum()
{
    open();
    addLine("BRG-001", "3");
    addLine("BRG-002", "1");
    press("CmdKeluar");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaving closes the window for good and does not just hide it, so the reopening below reads
    // everything from the file.
    QVERIFY(!window());
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan WHERE KodeJual = 'J-001'").toInt(), 2);
    // Leaving is not saving: the lines and the stock they took stay, but no record of the sale is
    // written.
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Penjualan").toInt(), 0);
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(stock("BRG-002"), 19.0);

    // The open sale is the same one: its lines come back, and so does what it owes.
    open();
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    QCOMPARE(gridRows(), 2);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("850"));
    // Adds 2 x 100 to the 850 found on reopening. A total that had restarted from zero would show
    // 200 here.
    addLine("BRG-002", "2");
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("1050"));
    press("CmdSimpan");
    QCOMPARE(m_fx->scalar("SELECT TotalBayar FROM Penjualan WHERE KodeJual = 'J-001'").toDouble(), 1050.0);
    QCOMPARE(m_fx->scalar("SELECT SUM(Total) FROM DetailPenjualan WHERE KodeJual = 'J-001'").toDouble(), 1050.0);
}

void TstSales::addWithoutGoodsWritesNothing_data()
{
    QTest::addColumn<bool>("afterLine");
    QTest::newRow("right after opening") << false;
    QTest::newRow("after a line cleared the choice") << true;
}

void TstSales::addWithoutGoodsWritesNothing()
{
    QFETCH(bool, afterLine);
    open();
    if (afterLine)
        addLine("BRG-001", "3");
    const int lines = afterLine ? 1 : 0;
    // The quantity is filled in, so the missing goods are the one reason for the refusal.
    typeQty("4");
    press("CmdTambah");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(boxes[0].style, ui::BoxStyle::InformationOk);
    // The message has to name the field the operator must fill in; its full wording is left open.
    QVERIFY(boxes[0].text.contains(QStringLiteral("Kode Barang")));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), lines);
    QCOMPARE(stock("BRG-001"), afterLine ? 7.0 : 10.0);
    QCOMPARE(stock("BRG-002"), 20.0);
    QCOMPARE(gridRows(), lines);
    // The quantity stays in the box, so the operator has to add only the goods and not type it
    // again.
    QCOMPARE(text("txtQty"), QStringLiteral("4"));
    QCOMPARE(text("txtTotalBayar"), afterLine ? QStringLiteral("750") : QString());
}

void TstSales::lockedFileLeavesWindowAndFileAsTheyWere()
{
    // Makes the press on the locked file give up after about 0.2 seconds instead of waiting the
    // five that init() sets.
    Database::setBusyTimeoutMs(200);
    open();
    addLine("BRG-002", "1");
    pick("BRG-001");
    typeQty("3");
    // The lock covers the press alone. It is lifted before the checks, which need to read the same
    // file.
    m_fx->lock();
    press("CmdTambah");
    m_fx->unlock();

    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 1);
    QCOMPARE(stock("BRG-001"), 10.0);
    QCOMPARE(gridRows(), 1);
    QCOMPARE(control<QComboBox>("CmbKodeBarang")->currentText(), QStringLiteral("BRG-001"));
    QCOMPARE(text("txtNama"), QStringLiteral("Sabun"));
    QCOMPARE(text("txtHarga"), QStringLiteral("250"));
    QCOMPARE(text("txtQty"), QStringLiteral("3"));
    QCOMPARE(text("txtTotal"), QStringLiteral("750"));
    // Still the 100 of the first line: the 750 of the failed one must not be counted before it is
    // written.
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("100"));

    // Once the file is free the same entry goes through, once.
    press("CmdTambah");
    // Nothing is picked or typed again, so this shows that the kept entry is still complete: 100 +
    // 750 = 850, and the stock falls by 3 once.
    QVERIFY(takeBoxes().isEmpty());
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 2);
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(gridRows(), 2);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("850"));
}

void TstSales::lineIsUndoneWhenItsStockCannotBeTaken()
{
    open();
    addLine("BRG-002", "1");
    pick("BRG-001");
    typeQty("3");
    // Deleted from another computer after it was chosen: the line is written first, then
    // the stock reduction finds no goods, and the line must go with it.
    m_fx->exec("DELETE FROM Barang WHERE KodeBarang = 'BRG-001'");
    press("CmdTambah");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    // Finding BRG-002 alone shows that the line and its stock change stand or fall together.
    QCOMPARE(m_fx->rows("SELECT KodeBarang FROM DetailPenjualan"), (QList<QVariantList>{{"BRG-002"}}));
    QCOMPARE(stock("BRG-002"), 19.0);
    QCOMPARE(gridRows(), 1);
    // The entry is kept as for other failures, although the goods behind it no longer exist.
    QCOMPARE(text("txtQty"), QStringLiteral("3"));
    QCOMPARE(text("txtTotal"), QStringLiteral("750"));
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("100"));
}

void TstSales::saleCodeSavedFirstElsewhereKeepsLines()
{
    auto* f = open();
    addLine("BRG-001", "3");
    m_fx->addSale("J-001", 5); // another copy of the program saved this code first
    press("CmdSimpan");
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 2); // the question, then what went wrong
    QCOMPARE(boxes[1].title, QStringLiteral("Perhatian"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window(), f);
    // The other copy's record keeps its total of 5; saving must neither overwrite it nor add a
    // second record.
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 5}}));
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    QCOMPARE(gridRows(), 1);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("750"));
    // The refused sale stays open with its line, so what was entered is not lost.
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 1);
}

void TstSales::stockStaysRightWhenTwoCopiesSell()
{
    open();
    // A second copy of the program with its own view of the goods, read before any sale.
    DataSource otherGoods;
    otherGoods.setRecordSource(RecordSource::wholeTable("Barang"));
    QVERIFY(otherGoods.findFirst(0, "BRG-001", Comparison::Exact));

    pick("BRG-001");
    typeQty("3");
    m_fx->exec("UPDATE Barang SET Stok = Stok - 2 WHERE KodeBarang = 'BRG-001'"); // sold meanwhile
    press("CmdTambah");
    // 10 - 2 - 3 = 5. The window read 10 when the goods were chosen; had it written back its own
    // 10 - 3, the two sold elsewhere would have returned to stock.
    QCOMPARE(stock("BRG-001"), 5.0);
    // Field 3 is the stock, counted from 0 for the code. The amount is taken off what the file
    // holds now, 5 - 1 = 4, and not off the 10 in the snapshot, which would give 9.
    QVERIFY(otherGoods.subtractFromField(3, 1)); // from a snapshot that still says 10
    QCOMPARE(stock("BRG-001"), 4.0);
    QVERIFY(m_boxes.isEmpty());
}

void TstSales::fileGoneWhileChoosingWritesNothing()
{
    if (m_fx->onServer())
        QSKIP("the file itself is away here; a server stands apart from the shop folder");
    open();
    // The file is away for a moment (a share that drops) while the goods are chosen.
    QVERIFY(QFile::rename(m_fx->path(), m_fx->path() + ".away"));
    // On the way to BRG-002 the list passes BRG-001, so more than one failure can be told. That is
    // why the check after it asks for some box and not for exactly one.
    pick("BRG-002");
    QVERIFY(!takeBoxes().isEmpty()); // the failure was told
    QVERIFY(text("txtNama").isEmpty());
    QVERIFY(QFile::rename(m_fx->path() + ".away", m_fx->path()));
    typeQty("2");
    press("CmdTambah");
    // The file is back, but the list shows BRG-002 with no record read for it. Adding has to
    // refuse and not sell with a blank name and price.
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains("BRG-002"), qPrintable(boxes[0].text));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 0);
    QCOMPARE(stock("BRG-001"), 10.0);
    QCOMPARE(stock("BRG-002"), 20.0);
    // Chosen again once the file is back, the line goes through.
    pick("BRG-001");
    pick("BRG-002");
    // The "2" typed before the refusal is still in the box, which gives 2 x 100 = 200.
    press("CmdTambah");
    QVERIFY(takeBoxes().isEmpty());
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Total FROM DetailPenjualan"),
             (QList<QVariantList>{{"BRG-002", 2, 200}}));
    QCOMPARE(stock("BRG-002"), 18.0);
}

void TstSales::goodsChangedAfterChoosingWritesNothing()
{
    open();
    pick("BRG-002");
    typeQty("2");
    // Another computer puts other goods in the chosen record's place, then changes the
    // price of the next one: neither is the record the operator saw.
    m_fx->exec("UPDATE Barang SET KodeBarang = 'BRG-009', NamaBarang = 'Kopi' WHERE KodeBarang = 'BRG-002'");
    press("CmdTambah");
    // The record has the same price and stock as before and only its code and name differ, so
    // comparing numbers alone would not catch it.
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 0);
    QCOMPARE(stock("BRG-009"), 20.0);

    pick("BRG-001");
    m_fx->exec("UPDATE Barang SET HargaBarang = 300 WHERE KodeBarang = 'BRG-001'");
    // The quantity 2 is still there from the refused entry. The operator saw 2 x 250 = 500, while
    // the new price would make it 600, so neither amount is written.
    press("CmdTambah");
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 0);
    QCOMPARE(stock("BRG-001"), 10.0);
    // No line has gone through in this test, so the total has never been filled.
    QVERIFY(text("txtTotalBayar").isEmpty());
}

// A name a converted file keeps in Latin-1 bytes ("Caf\xE9 Susu"): the goods are the goods as
// stored, so they sell, and the name shows the byte it cannot read as a replacement character.
void TstSales::nameStoredInAnotherEncodingSells()
{
    if (m_fx->onServer())
        QSKIP("a server database holds only UTF-8 text");
    // SQLite turns a blob into text without changing its bytes, which is how a name that is not
    // valid UTF-8 gets into the column.
    m_fx->exec("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) "
               "VALUES ('BRG-003', CAST(X'436166E92053757375' AS TEXT), 4500, 12)");
    open();
    pick("BRG-003");
    QCOMPARE(text("txtNama"), QStringLiteral("Caf\uFFFD Susu"));
    QCOMPARE(text("txtHarga"), QStringLiteral("4500"));
    typeQty("2");
    press("CmdTambah");
    const auto boxes = takeBoxes();
    // The message is built only when there is a box, since first() must not be called on an empty
    // list.
    QVERIFY2(boxes.isEmpty(), boxes.isEmpty() ? "" : qPrintable(boxes.first().text));
    QCOMPARE(gridRows(), 1);
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("9000"));
    QCOMPARE(m_fx->rows("SELECT KodeJual, KodeBarang, Qty, Total FROM DetailPenjualan"),
             (QList<QVariantList>{{"J-001", "BRG-003", 2, 9000}}));
    QCOMPARE(stock("BRG-003"), 10.0);
    // The name stays as it was stored.
    QCOMPARE(m_fx->scalar("SELECT hex(NamaBarang) FROM Barang WHERE KodeBarang = 'BRG-003'").toString(),
             QStringLiteral("436166E92053757375"));
}

void TstSales::onlyExactNumbersAreSold_data()
{
    QTest::addColumn<QString>("stock"); // SQL literal
    QTest::addColumn<QString>("price"); // SQL literal
    QTest::addColumn<QString>("qty");
    QTest::addColumn<bool>("sold");
    QTest::addColumn<QString>("stockAfter"); // SQL literal, compared in the file
    QTest::newRow("whole numbers") << "10"
                                   << "250"
                                   << "3" << true << "7";
    // In SQL, NULL minus 3 is NULL again, so there would be no stock to take from; the line is
    // refused and the NULL stays.
    QTest::newRow("empty stock") << "NULL"
                                 << "250"
                                 << "3" << false << "NULL";
    QTest::newRow("stock as letters") << "'abc'"
                                      << "250"
                                      << "3" << false << "'abc'";
    // Text made of digits counts as a number: '12' less 3 is stored as the integer 9, no longer as
    // text.
    QTest::newRow("stock as digits text") << "'12'"
                                          << "250"
                                          << "3" << true << "9";
    // Needs exact 64-bit arithmetic. At this size a double can hold only every 1024th whole
    // number, so a subtraction of 3 done in floating point would be lost or rounded.
    QTest::newRow("stock near 2^63") << "9223372036854775000"
                                     << "1"
                                     << "3" << true << "9223372036854774997";
    // Taking off -1 adds 1, which would pass the largest 64-bit integer. The sale is refused and
    // the stock does not turn into a rounded floating-point value.
    QTest::newRow("stock would overflow") << "9223372036854775807"
                                          << "1"
                                          << "-1" << false << "9223372036854775807";
    // 9e999 is beyond the range of a double, so SQLite stores it as infinity.
    QTest::newRow("infinite price") << "10"
                                    << "9e999"
                                    << "1" << false << "10";
    QTest::newRow("empty price") << "10"
                                 << "NULL"
                                 << "1" << false << "10";
}

void TstSales::onlyExactNumbersAreSold()
{
    // From here on "stock" is the SQL literal of the row and hides the member function of the same
    // name.
    QFETCH(QString, stock);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(bool, sold);
    QFETCH(QString, stockAfter);
    // A file made by hand with columns of no declared type takes any value as it is.
    m_fx.reset();
    // Comes after the reset, so the old fixture is gone before the new one is made; assigning
    // alone would build the second while the first still exists.
    m_fx = std::make_unique<Fixture>();
    m_fx->makeHandMade();
    m_fx->enter();
    // A server's number columns hold numbers and nothing else.
    if (m_fx->onServer() && (stock.startsWith(QLatin1Char('\'')) || price == QLatin1String("9e999")))
        QSKIP("a number column on the server holds numbers only");
    if (!m_fx->onServer())
        m_fx->execScript(
            "DROP TABLE Barang; CREATE TABLE Barang (KodeBarang, NamaBarang, HargaBarang, Stok);"
            "DROP TABLE DetailPenjualan; CREATE TABLE DetailPenjualan (KodeJual, KodeBarang, Qty, Total);");
    // The values go in as raw SQL, so a row can supply NULL or quoted text. The arguments follow
    // the column order, price before stock.
    m_fx->execScript(QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) "
                                    "VALUES ('BRG-001', 'Sabun', %1, %2);")
                         .arg(price, stock));
    open();
    addLine("BRG-001", qty);
    // A box appears exactly when the line is refused: a refusal must be told, and a sale must be
    // silent.
    QCOMPARE(takeBoxes().isEmpty(), sold);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), sold ? 1 : 0);
    // IS NOT DISTINCT FROM counts two NULLs as equal; with a plain "=" the row with empty stock
    // would give NULL and fail.
    if (m_fx->onServer()) {
        QVERIFY(
            m_fx->scalar(QStringLiteral("SELECT Stok IS NOT DISTINCT FROM %1 FROM Barang").arg(stockAfter)).toBool());
        return;
    }
    // IS also matches NULL with NULL, but takes 9 and 9.0 as equal. Comparing typeof() as well
    // catches a stock that has quietly become floating point.
    QVERIFY(m_fx->scalar(QStringLiteral("SELECT Stok IS %1 AND typeof(Stok) = typeof(%1) FROM Barang").arg(stockAfter))
                .toBool());
    // The columns have no type that would convert a value, so this shows that the window itself
    // hands over whole numbers and not text.
    if (sold)
        QVERIFY(
            m_fx->scalar("SELECT typeof(Qty) = 'integer' AND typeof(Total) = 'integer' FROM DetailPenjualan").toBool());
}

void TstSales::codeHeldByAnotherTillIsPassedOver()
{
    // Another till has opened J-001 and holds it while its operator enters the lines.
    CodeHolds otherTill;
    // hold() succeeds only while nobody else has the code, so its result serves below to ask
    // whether a code is free.
    QVERIFY(otherTill.hold(m_fx->path(), "Penjualan", "J-001"));
    open();
    QCOMPARE(text("txtKode"), QStringLiteral("J-002"));
    addLine("BRG-001", "1");
    press("CmdKeluar");
    // This till's own sale, left with a line, comes back to it; the other till may not take
    // it meanwhile.
    QVERIFY(!otherTill.hold(m_fx->path(), "Penjualan", "J-002"));
    otherTill.release(m_fx->path(), "Penjualan", "J-001");
    // Saved right after its release, J-001 is used up, so the reopened window cannot be offered it
    // in place of its own J-002.
    m_fx->addSale("J-001", 0);
    open();
    QCOMPARE(text("txtKode"), QStringLiteral("J-002"));
    QCOMPARE(gridRows(), 1);
    press("CmdSimpan");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Saved, the code is nobody's to hold any more, and the next sale is J-003.
    QCOMPARE(text("txtKode"), QStringLiteral("J-003"));
    // Getting the hold proves that saving gave the code up; the same call failed while the sale
    // was still open.
    QVERIFY(otherTill.hold(m_fx->path(), "Penjualan", "J-002"));
}

void TstSales::leftSaleComesBackAfterOtherTillsSaved()
{
    open();
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    addLine("BRG-001", "2");
    press("CmdKeluar");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Meanwhile other tills save the sales after it.
    m_fx->addSale("J-002", 100);
    m_fx->addSale("J-003", 100);
    open();
    // J-004 would be next after the saved codes, but this till's unfinished sale goes first.
    QCOMPARE(text("txtKode"), QStringLiteral("J-001"));
    QCOMPARE(gridRows(), 1);
    press("CmdSimpan");
    QCOMPARE(m_fx->scalar("SELECT TotalBayar FROM Penjualan WHERE KodeJual = 'J-001'").toInt(), 500);
    // With J-001 saved, the next code passes over J-002 and J-003, which the other tills used.
    QCOMPARE(text("txtKode"), QStringLiteral("J-004"));
}

void TstSales::savedTotalIsTheSumOfTheLinesInTheFile()
{
    open();
    addLine("BRG-001", "2");
    // A line that reached the file another way (an older copy of the program) belongs to
    // the sale, but is never paid for unseen: "Simpan" says so, shows it, and saves nothing
    // until it is pressed again on the total shown.
    m_fx->addLine("J-001", "BRG-002", 1, 100);
    // Empties the list, so that the two boxes counted below both come from the save.
    takeBoxes();
    press("CmdSimpan");
    const QList<ui::ShownBox> boxes = takeBoxes();
    // The question is asked and answered "Yes" first; the refusal comes after it as the second
    // box.
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes[1].text.contains("Penjualan J-001 tidak disimpan"), qPrintable(boxes[1].text));
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Penjualan").toInt(), 0);
    // 2 x 250 = 500 from this window and 100 from the line added outside it. The refused save has
    // brought the shown total and the grid up to date with the file.
    QCOMPARE(text("txtTotalBayar"), QStringLiteral("600"));
    QCOMPARE(gridRows(), 2);
    press("CmdSimpan");
    // The total shown and the lines in the file now agree, so the second press saves the 600 the
    // operator has seen.
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan"), (QList<QVariantList>{{"J-001", 600}}));
}

void TstSales::saleCodeStaysUniqueWithoutKeys()
{
    m_fx.reset();
    m_fx = std::make_unique<Fixture>();
    m_fx->makeHandMade();
    m_fx->enter();
    // The goods that init() added went away with the first fixture, so the one this test sells is
    // added again.
    m_fx->addGoods("BRG-001", "Sabun", 250, 10);
    open();
    addLine("BRG-001", "1");
    m_fx->addSale("J-001", 5); // saved first by a copy that holds no codes
    press("CmdSimpan");
    QCOMPARE(takeBoxes().size(), 2); // the question, then the refusal
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Penjualan WHERE KodeJual = 'J-001'").toInt(), 1);
    // Nor does the saved sale take more lines.
    addLine("BRG-001", "1");
    // The one box is the refusal of the line: it is told when the line is added and not left until
    // the next save.
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 1);
    // 10 - 1 = 9: the first line alone took stock, and the refused one left it as it was.
    QCOMPARE(stock("BRG-001"), 9.0);
}

// The class is declared in this source file and not in a header, so the moc code has to be
// included below for its slots to be found.
QTEST_MAIN(TstSales)
#include "tst_sales.moc"

// The goods window driven through its real widgets on a real shop file.

#include "goods/FBarang.h"

#include "database/Database.h"
#include "support/Fixture.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace dorva;
using dorva::ui::BoxStyle;
using dorva::ui::ShownBox;

// Clicks and types in the goods window and compares what its widgets show with what stands in the
// shop's file. Before a test, init() makes a new fixture and main window; the test then calls
// open() to fill the file and show the window, or fills it itself and calls show(), and cleanup()
// takes everything down. Message boxes go to an answerer that records them in m_boxes and answers
// yes/no questions with m_answer. Adding and changing take two clicks on the same button: the
// first enters the mode, the second saves.
class TstGoods final : public QObject {
    Q_OBJECT

private:
    // Replaced for each test, so no goods carry over from one test to the next. It is released
    // after the main window, because the goods window works on its file.
    std::unique_ptr<test::Fixture> m_shop;
    std::unique_ptr<QMainWindow> m_main;
    // Collects boxes from init() on and is not emptied within a test. A size that is still 1 after
    // a second save therefore means that the second save raised no box.
    QList<ShownBox> m_boxes;
    // Read at the moment a yes/no box comes up, so a test must set it before the click that raises
    // the question. Boxes of other styles get BoxOk whatever stands here.
    int m_answer = ui::BoxOk;

    // A fresh file with the given goods, the main window up and the goods window open.
    FBarang* open(const QStringList& codes = {}, bool handMade = false);
    FBarang* show();
    // The file's rows as "value|value|..." texts, numbers without a trailing ".0".
    QStringList fileRows(const QString& sql)
    {
        // One text per row, cells joined by "|": a row of 'BRG-002', 'Garam' and a null becomes
        // "BRG-002|Garam|null". Numbers go through QString::number(double), which keeps six
        // significant digits, so 3500.0 gives "3500" but 1234567 would give "1.23457e+06".
        // Expected values must stay below a million.
        QStringList out;
        for (const QVariantList& row : m_shop->rows(sql)) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull()                             ? QStringLiteral("null")
                              : v.typeId() == QMetaType::QString ? v.toString()
                                                                 : QString::number(v.toDouble()));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    qint64 goodsRows() { return m_shop->scalar(QStringLiteral("SELECT COUNT(*) FROM Barang")).toLongLong(); }
    // Sends real mouse events, and Qt drops these for a disabled widget. That lets a test click a
    // disabled button to show that nothing happens.
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Replaces the content by key presses instead of setText(), so the length cap and the handlers
    // for typed text take part as they do for a user. The box must be enabled, or the keys are
    // dropped. An empty text leaves the box empty.
    void typeOver(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Reads the mode off the two button captions: "Tambah/Ubah" is browsing, "Simpan/Ubah" adding
    // and "Tambah/Simpan" changing. The button that reads "Simpan" is the one that saves.
    static QString mode(FBarang* f) { return f->CmdTambah->text() + QLatin1Char('/') + f->CmdUbah->text(); }

private slots:
    void initTestCase();
    // QtTest calls init() and cleanup() around each row of a data-driven test, not just around
    // each function, so the window is built anew for each row.
    void init();
    void cleanup();

    void layoutAsDesigned_data();
    void layoutAsDesigned();
    void opensCentredOnFirstRecordInBrowseMode_data();
    void opensCentredOnFirstRecordInBrowseMode();
    void tabOrderFollowsTheDesign();
    void typingIsCappedButShownValuesAreWhole();
    void gridShowsExactlyItsFourColumns();
    void longValuesShowTheirStart();

    void navigation_data();
    void navigation();
    void emptyTableDoesNothingHarmful();

    void search_data();
    void search();
    void searchStopsAtTheFirstOfTwoEqualCodes();
    void searchSeesGoodsAddedInThisWindow();

    void addOnEmptyTableProposesFirstCode();
    void proposedCodeCanBeTypedOver();
    void priceFieldStaysNumeric_data();
    void priceFieldStaysNumeric();
    void deleteAsksFirst_data();
    void deleteAsksFirst();

    void modeTable_data();
    void modeTable();

    void refusedSaveStaysInEntryMode_data();
    void refusedSaveStaysInEntryMode();
    void lockedFileSaveCanBeRetried();
    void closingWhileEnteringWritesNothing_data();
    void closingWhileEnteringWritesNothing();
};

void TstGoods::initTestCase()
{
    ui::installFailureBoxes();
    // A locked file is reported quickly instead of after the shop's normal wait.
    Database::setBusyTimeoutMs(100);
    // Answers at once in place of a user; a box waiting for a click would hang the run. The lambda
    // keeps a pointer to this object, which lives until the test run ends.
    ui::MessageBoxService::setAnswerer([this](const ShownBox& box) {
        m_boxes << box;
        return box.style == BoxStyle::QuestionYesNo || box.style == BoxStyle::YesNo ? m_answer : ui::BoxOk;
    });
}

void TstGoods::init()
{
    m_boxes.clear();
    m_answer = ui::BoxOk;
    m_shop = std::make_unique<test::Fixture>();
    m_main = std::make_unique<QMainWindow>();
    // The main window owns the area, so deleting the main window deletes the area too. That is why
    // cleanup() clears the registered pointer first.
    auto* area = new QMdiArea(m_main.get());
    m_main->setCentralWidget(area);
    // Large enough to hold the goods window of 559 by 296 pixels, so that centring gives a
    // positive offset.
    m_main->resize(1100, 760);
    // The area must be registered before a goods window is shown, since the window opens as a
    // sub-window of it.
    ui::Windows::setMdiArea(area);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

// The order matters: windows are unloaded while their area and file still exist, then the area is
// unregistered, then the main window deletes it, and the shop file goes last. QtTest also runs
// this after a failed test.
void TstGoods::cleanup()
{
    ui::Windows::unloadAll();
    ui::Windows::setMdiArea(nullptr);
    m_main.reset();
    m_shop.reset();
}

// Gives the goods values that follow from their position: the third code gets the name "Barang 3",
// price 3000 and stock 12. Tests rely on these numbers, for example 1000 and 10 for the first
// record. Goods are written before the window opens, so they are there when it first reads the
// table.
FBarang* TstGoods::open(const QStringList& codes, bool handMade)
{
    // The hand-made file has no keys and one further column, so it accepts the same code twice.
    if (handMade)
        m_shop->makeHandMade();
    else
        m_shop->makeFresh();
    for (int i = 0; i < codes.size(); ++i)
        m_shop->addGoods(codes[i], QStringLiteral("Barang %1").arg(i + 1), 1000 * (i + 1), 10 + i);
    m_shop->enter();
    return show();
}

FBarang* TstGoods::show()
{
    // The result may be null, which is why callers check it with QVERIFY before using it.
    FBarang* f = ui::Windows::show<FBarang>();
    // The outer widget is the sub-window that frames the form. A timeout is not reported here; the
    // checks in the calling test decide.
    if (f && f->outer())
        (void)QTest::qWaitForWindowExposed(f->outer());
    return f;
}

// ---------------------------------------------------------------- layout

void TstGoods::layoutAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("caption");
    // Left, top, width and height in twips, relative to the parent widget. At 96 dots per inch a
    // pixel is 15 twips, so DataGrid1 at 240, 240 with 4455 by 2895 must stand at 16, 16 with 297
    // by 193 pixels.
    QTest::addColumn<QRect>("twips");

    // The widget name doubles as the row's tag, so a failure names the widget at fault. A width of
    // 0 means that the size is not compared.
    auto row = [](const char* name, const char* parent, const char* caption, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << QString::fromLatin1(caption)
                            << QRect(l, t, w, h);
    };
    row("DataGrid1", "FBarang", "", 240, 240, 4455, 2895);
    row("FrmCari", "FBarang", "Pencarian Data", 4800, 240, 3375, 855);
    row("TxtCari", "FrmCari", "", 240, 360, 2055, 285);
    row("CmdCari", "FrmCari", "Go", 2400, 360, 735, 375);
    row("FrmData", "FBarang", "Detail Data", 4800, 1200, 3375, 1935);
    row("TxtKode", "FrmData", "", 960, 360, 1215, 285);
    row("TxtNama", "FrmData", "", 960, 720, 2175, 285);
    row("TxtHarga", "FrmData", "", 960, 1080, 1575, 285);
    row("txtStok", "FrmData", "", 960, 1440, 1575, 285);
    row("FrmNavigasi", "FBarang", "Navigasi", 600, 3240, 3735, 975);
    row("CmdFirst", "FrmNavigasi", "<<", 240, 360, 735, 375);
    row("CmdPrior", "FrmNavigasi", "<", 1080, 360, 735, 375);
    row("CmdNext", "FrmNavigasi", ">", 1920, 360, 735, 375);
    row("CmdLast", "FrmNavigasi", ">>", 2760, 360, 735, 375);
    row("FrmOperator", "FBarang", "Operator", 4800, 3240, 3375, 975);
    row("CmdTambah", "FrmOperator", "Tambah", 120, 360, 975, 375);
    row("CmdUbah", "FrmOperator", "Ubah", 1200, 360, 975, 375);
    row("CmdHapus", "FrmOperator", "Hapus", 2280, 360, 975, 375);
    // Labels size themselves to their text: only the corner is fixed.
    row("Label1", "FrmData", "Kode", 240, 360, 0, 0);
    row("Label2", "FrmData", "Nama", 240, 720, 0, 0);
    row("Label3", "FrmData", "Harga", 240, 1080, 0, 0);
    row("Label4", "FrmData", "Stok", 240, 1440, 0, 0);
}

void TstGoods::layoutAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);

    FBarang* f = open({QStringLiteral("BRG-001")});
    QVERIFY(f);
    auto* w = f->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    // The parent is checked first because pos() is relative to it: the same numbers under another
    // parent would be another place on the form.
    QCOMPARE(w->parentWidget()->objectName(), parentName);
    // The listed twips are multiples of 15, so the integer division loses nothing.
    QCOMPARE(w->pos(), QPoint(twips.x() / 15, twips.y() / 15));
    if (twips.width() > 0)
        QCOMPARE(w->size(), QSize(twips.width() / 15, twips.height() / 15));

    // Only buttons, group boxes and labels have a caption to compare. The grid and the line edits
    // match none of these branches and are checked for parent, place and size alone.
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(b->text(), caption);
        // Qt lets Enter press a default or auto-default button in a dialog. With both off, Enter
        // in a field cannot set off a save or a delete by that route.
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        QCOMPARE(g->title(), caption);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        QCOMPARE(l->text(), caption);
        QCOMPARE(l->size(), l->sizeHint());
        // The cast gives null for a missing buddy as well as for one of another type, so the test
        // stops here before the next line uses the pointer.
        QVERIFY(qobject_cast<QLineEdit*>(l->buddy()));
        QCOMPARE(l->buddy()->y(), l->y());
        QVERIFY(!l->autoFillBackground());
    }
}

void TstGoods::opensCentredOnFirstRecordInBrowseMode_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::newRow("main window larger") << QSize(1100, 760);
    // A smaller main window would put the title bar out of reach: the corner instead.
    QTest::newRow("main window smaller") << QSize(400, 260);
}

void TstGoods::opensCentredOnFirstRecordInBrowseMode()
{
    QFETCH(QSize, mainSize);
    // Must come before open(), because the window takes its place from the size the main window
    // has when it is shown.
    m_main->resize(mainSize);
    FBarang* f = open({QStringLiteral("BRG-001"), QStringLiteral("BRG-002")});
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Master Barang"));
    QCOMPARE(f->size(), QSize(8385 / 15, 4440 / 15));

    QWidget* sub = f->outer();
    QVERIFY(qobject_cast<QMdiSubWindow*>(sub));
    // The form has a fixed design size, so its sub-window offers neither maximize nor minimize.
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
    // Half the difference of the two frames, but not below 0. Leaving frames aside, a main window
    // 1100 wide gives (1100 - 559) / 2 = 270, while one 400 wide gives a negative number and so 0.
    QCOMPARE(sub->x(), std::max(0, (m_main->frameGeometry().width() - sub->frameGeometry().width()) / 2));
    QCOMPARE(sub->y(), std::max(0, (m_main->frameGeometry().height() - sub->frameGeometry().height()) / 2));

    QCOMPARE(f->TxtKode->text(), QStringLiteral("BRG-001"));
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Barang 1"));
    QCOMPARE(f->TxtHarga->text(), QStringLiteral("1000"));
    QCOMPARE(f->txtStok->text(), QStringLiteral("10"));
    QCOMPARE(f->DataGrid1->currentIndex().row(), 0);
    QCOMPARE(f->DataGrid1->model()->rowCount(), 2);

    const QStringList captions = {"KodeBarang", "NamaBarang", "HargaBarang", "Stok"};
    // Twips again: 61, 116, 116 and 26 pixels. Together that is 319, more than the 297 of the
    // grid, so the columns are not squeezed or stretched to fit.
    const int widths[] = {915, 1740, 1740, 390};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(f->DataGrid1->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        QCOMPARE(f->DataGrid1->columnWidth(c), widths[c] / 15);
    }
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    QVERIFY(!f->FrmData->isEnabled());
    // Seven characters is the length of a code such as "BRG-001".
    QCOMPARE(f->TxtCari->maxLength(), 7);
    QVERIFY(m_boxes.isEmpty());
}

void TstGoods::tabOrderFollowsTheDesign()
{
    FBarang* f = open({QStringLiteral("BRG-001")});
    QVERIFY(f);
    // Qt reports a focus widget only while the application has an active window, so both the
    // sub-window and the main window are made active before focus is compared.
    ui::Windows::mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(f->outer()));
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QCOMPARE(QApplication::focusWidget(), f->TxtCari);

    // Browse mode: the detail fields are passed over.
    const QList<QWidget*> browse = {f->CmdCari,   f->CmdFirst, f->CmdPrior, f->CmdNext,   f->CmdLast,
                                    f->CmdTambah, f->CmdUbah,  f->CmdHapus, f->DataGrid1, f->TxtCari};
    // The list ends with TxtCari, where the focus began, so this also proves that the tab chain
    // closes. DataGrid1 is one stop in it: Tab must leave the grid and not walk through its cells,
    // as a table view does by default.
    for (QWidget* next : browse) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // Adding: focus in the name field, then price, stock and the button that saves.
    click(f->CmdTambah);
    QCOMPARE(QApplication::focusWidget(), f->TxtNama);
    // The step from CmdTambah to TxtKode passes over the controls that are disabled while adding.
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget* next : {static_cast<QWidget*>(f->TxtHarga), static_cast<QWidget*>(f->txtStok),
                          static_cast<QWidget*>(f->CmdTambah), static_cast<QWidget*>(f->TxtKode)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TstGoods::typingIsCappedButShownValuesAreWhole()
{
    m_shop->makeFresh();
    // A stock that sales took below -99 and a name longer than the field takes.
    m_shop->addGoods(QStringLiteral("BRG-001"), QString(60, QLatin1Char('N')), 12345, -120);
    m_shop->enter();
    FBarang* f = show();
    QVERIFY(f);
    // Four characters are shown although typing stops at three below: the cap limits the user's
    // typing, not a value read from the file.
    QCOMPARE(f->txtStok->text(), QStringLiteral("-120"));
    QCOMPARE(f->TxtNama->text().size(), 60);

    click(f->CmdTambah);
    // Adding starts with empty fields, so plain key presses are enough here. Of 55 letters typed
    // 50 stay, of ten price digits eight, and of five stock digits three.
    QTest::keyClicks(f->TxtNama, QString(55, QLatin1Char('x')));
    QTest::keyClicks(f->TxtHarga, QStringLiteral("1234567890"));
    QTest::keyClicks(f->txtStok, QStringLiteral("12345"));
    QCOMPARE(f->TxtNama->text().size(), 50);
    QCOMPARE(f->TxtHarga->text(), QStringLiteral("12345678"));
    QCOMPARE(f->txtStok->text(), QStringLiteral("123"));
    click(f->CmdTambah);
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    // BRG-002 was not typed; it is the code the window proposed after BRG-001.
    QCOMPARE(m_shop->scalar(QStringLiteral("SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-002'")).toDouble(), 123.0);
    // The long values shown were never written back.
    QCOMPARE(m_shop->scalar(QStringLiteral("SELECT Stok FROM Barang WHERE KodeBarang = 'BRG-001'")).toDouble(), -120.0);
}

// A file the shop made by hand with a further column: the grid shows the four goods
// columns at their widths, numbers to the right, and the further column is left as it was.
void TstGoods::gridShowsExactlyItsFourColumns()
{
    m_shop->makeHandMade();
    // The fifth value belongs to the further column, Lokasi. An INSERT without column names must
    // supply a value for each column of the table.
    m_shop->exec(QStringLiteral("INSERT INTO Barang VALUES ('BRG-001', 'Sabun', 2500, 7, 'Rak 3')"));
    m_shop->enter();
    FBarang* f = show();
    QVERIFY(f);
    QAbstractItemModel* model = f->DataGrid1->model();
    QCOMPARE(model->columnCount(), 4);
    const QStringList captions = {"KodeBarang", "NamaBarang", "HargaBarang", "Stok"};
    const int widths[] = {915, 1740, 1740, 390};
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
        QCOMPARE(f->DataGrid1->columnWidth(c), widths[c] / 15);
        // The role may also carry a vertical flag, so the mask leaves just the horizontal part to
        // compare.
        QCOMPARE(Qt::Alignment(model->index(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 aligns[c]);
    }
    // Index 4 would be the fifth column; the model must not know it at all, so hiding it in the
    // view would not be enough.
    QVERIFY(!model->headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!model->index(0, 4).isValid());

    // Saves once by changing and once by adding, because both ways of writing must cope with a
    // column the window does not show.
    click(f->CmdUbah);
    typeOver(f->TxtNama, QStringLiteral("Sabun Mandi"));
    click(f->CmdUbah);
    click(f->CmdTambah);
    typeOver(f->TxtNama, QStringLiteral("Garam"));
    click(f->CmdTambah);
    // The message text may be evaluated even when the check passes, and first() on an empty list
    // is invalid, hence the test for empty inside it.
    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));
    // The changed row keeps "Rak 3" and the added one has null in Lokasi. Ordering by rowid lists
    // the rows as they were inserted.
    QCOMPARE(fileRows(QStringLiteral("SELECT KodeBarang, NamaBarang, Lokasi FROM Barang ORDER BY rowid")),
             (QStringList{"BRG-001|Sabun Mandi|Rak 3", "BRG-002|Garam|null"}));
    QCOMPARE(model->columnCount(), 4);
}

// A name longer than its box shows its first letters, as the record is shown and as the
// user moves from record to record.
void TstGoods::longValuesShowTheirStart()
{
    m_shop->makeFresh();
    m_shop->addGoods(QStringLiteral("BRG-001"), QStringLiteral("Beras Pandan Wangi 5 kg karung besar"), 72000, 4);
    m_shop->addGoods(QStringLiteral("BRG-002"), QStringLiteral("Minyak Goreng Kemasan Pouch 2 liter"), 34000, 9);
    m_shop->enter();
    FBarang* f = show();
    QVERIFY(f);
    // Position 0 alone does not prove that the text is scrolled to its start, so the cursor must
    // also be drawn within 10 pixels of the left edge. QLineEdit puts the cursor at the end on
    // setText(), which would show the tail of a long name.
    const auto showsStart = [](QLineEdit* box) {
        return box->cursorPosition() == 0 && box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 10;
    };
    // Makes sure the name really is wider than its box; a name that fits would pass the checks
    // below without proving anything.
    QVERIFY(f->TxtNama->fontMetrics().horizontalAdvance(f->TxtNama->text()) > f->TxtNama->width());
    QVERIFY(showsStart(f->TxtNama));
    click(f->CmdNext);
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Minyak Goreng Kemasan Pouch 2 liter"));
    QVERIFY(showsStart(f->TxtNama));
    click(f->CmdFirst);
    QVERIFY(showsStart(f->TxtNama));
}

// ---------------------------------------------------------------- browsing

void TstGoods::navigation_data()
{
    QTest::addColumn<QString>("presses"); // F first, P prior, N next, L last
    QTest::addColumn<QString>("current");

    QTest::newRow("opens on first") << ""
                                    << "BRG-001";
    QTest::newRow("next") << "N"
                          << "BRG-002";
    QTest::newRow("next twice") << "NN"
                                << "BRG-003";
    QTest::newRow("next on last stays") << "NNN"
                                        << "BRG-003";
    QTest::newRow("last then next stays") << "LN"
                                          << "BRG-003";
    QTest::newRow("prior on first stays") << "P"
                                          << "BRG-001";
    QTest::newRow("last then prior") << "LP"
                                     << "BRG-002";
    QTest::newRow("last then first") << "LF"
                                     << "BRG-001";
    // The presses go to records 2, 3, 3, 3 and 2. If the cursor could run past the end, the single
    // step back would land on BRG-003 or beyond.
    QTest::newRow("past end and back") << "NNNNP"
                                       << "BRG-002";
    // The mirror case at the start: two presses on the first record leave it there, so one step on
    // reaches BRG-002 and not BRG-001.
    QTest::newRow("before start and on") << "PPN"
                                         << "BRG-002";
}

void TstGoods::navigation()
{
    QFETCH(QString, presses);
    QFETCH(QString, current);
    FBarang* f = open({QStringLiteral("BRG-001"), QStringLiteral("BRG-002"), QStringLiteral("BRG-003")});
    QVERIFY(f);
    for (QChar c : presses) {
        QPushButton* b = c == 'F' ? f->CmdFirst : c == 'P' ? f->CmdPrior : c == 'N' ? f->CmdNext : f->CmdLast;
        click(b);
    }
    QCOMPARE(f->TxtKode->text(), current);
    // The last digit of the code gives the row, so "BRG-003" must be row 2. This holds as long as
    // the codes are numbered from 1 in file order and stay below 10.
    QCOMPARE(f->DataGrid1->currentIndex().row(), current.right(1).toInt() - 1);
    QVERIFY(m_boxes.isEmpty());
}

void TstGoods::emptyTableDoesNothingHarmful()
{
    FBarang* f = open();
    QVERIFY(f);
    // CmdTambah is left out because adding works on an empty table. CmdUbah must not enter its
    // mode here, and CmdHapus must not even ask, as there is no record to act on.
    for (QPushButton* b : {f->CmdFirst, f->CmdPrior, f->CmdNext, f->CmdLast, f->CmdUbah, f->CmdHapus})
        click(b);
    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    QVERIFY(!f->FrmData->isEnabled());
    QCOMPARE(f->DataGrid1->model()->rowCount(), 0);

    // Unlike the buttons above, searching does report something on an empty table.
    click(f->CmdCari);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Data Tidak Ditemukan"));
    QCOMPARE(goodsRows(), 0);
}

// ---------------------------------------------------------------- search

void TstGoods::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("notFoundBox");

    QTest::newRow("small letters") << "brg-002"
                                   << "BRG-002" << false;
    QTest::newRow("exact") << "BRG-001"
                           << "BRG-001" << false;
    // A failed search does not return to the record it began on: the cursor stays at the last
    // record and the box comes up.
    QTest::newRow("missing ends on last") << "BRG-009"
                                          << "BRG-003" << true;
    QTest::newRow("empty field ends on last") << ""
                                              << "BRG-003" << true;
}

void TstGoods::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(bool, notFoundBox);
    FBarang* f = open({QStringLiteral("BRG-001"), QStringLiteral("BRG-002"), QStringLiteral("BRG-003")});
    QVERIFY(f);
    click(f->CmdNext); // the search starts from the first record wherever the cursor is
    QTest::keyClicks(f->TxtCari, typed);
    click(f->CmdCari);
    QCOMPARE(f->TxtKode->text(), current);
    QCOMPARE(f->DataGrid1->currentIndex().row(), current.right(1).toInt() - 1);
    QCOMPARE(m_boxes.size(), notFoundBox ? 1 : 0);
    if (notFoundBox) {
        QCOMPARE(m_boxes.first().text, QStringLiteral("Data Tidak Ditemukan"));
        QCOMPARE(m_boxes.first().title, QStringLiteral("Perhatian"));
        QCOMPARE(m_boxes.first().style, BoxStyle::InformationOk);
    }
}

void TstGoods::searchStopsAtTheFirstOfTwoEqualCodes()
{
    m_shop->makeHandMade(); // no keys: a code may stand twice
    m_shop->addGoods(QStringLiteral("BRG-001"), QStringLiteral("Sabun"), 1000, 1);
    m_shop->addGoods(QStringLiteral("BRG-002"), QStringLiteral("Gula"), 2000, 2);
    m_shop->addGoods(QStringLiteral("BRG-002"), QStringLiteral("Teh"), 3000, 3);
    m_shop->enter();
    FBarang* f = show();
    QVERIFY(f);
    // Puts the cursor on the second BRG-002. A search from the current record would find "Teh";
    // starting at the top it must stop at "Gula" in row 1.
    click(f->CmdLast);
    QTest::keyClicks(f->TxtCari, QStringLiteral("brg-002"));
    click(f->CmdCari);
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Gula"));
    QCOMPARE(f->DataGrid1->currentIndex().row(), 1);
    QVERIFY(m_boxes.isEmpty());
}

void TstGoods::searchSeesGoodsAddedInThisWindow()
{
    FBarang* f = open({QStringLiteral("BRG-001")});
    QVERIFY(f);
    click(f->CmdTambah);
    QTest::keyClicks(f->TxtNama, QStringLiteral("Kopi"));
    click(f->CmdTambah);
    // Moves away from the new record, so that the search has to find it and cannot succeed by
    // standing on it already.
    click(f->CmdFirst);
    QTest::keyClicks(f->TxtCari, QStringLiteral("brg-002"));
    click(f->CmdCari);
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Kopi"));
    QVERIFY(m_boxes.isEmpty());
}

// ---------------------------------------------------------------- adding, deleting

void TstGoods::addOnEmptyTableProposesFirstCode()
{
    FBarang* f = open();
    QVERIFY(f);
    ui::Windows::mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(f->outer()));
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));

    click(f->CmdTambah);
    QCOMPARE(f->TxtKode->text(), QStringLiteral("BRG-001"));
    QCOMPARE(QApplication::focusWidget(), f->TxtNama);
    QCOMPARE(f->TxtNama->text(), QString());
    QTest::keyClicks(f->TxtNama, QStringLiteral("Sabun Mandi"));
    QTest::keyClicks(f->TxtHarga, QStringLiteral("3500"));
    QTest::keyClicks(f->txtStok, QStringLiteral("24"));
    click(f->CmdTambah);

    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    QCOMPARE(fileRows(QStringLiteral("SELECT KodeBarang, NamaBarang, HargaBarang, Stok FROM Barang")),
             QStringList{"BRG-001|Sabun Mandi|3500|24"});
    QCOMPARE(f->DataGrid1->model()->rowCount(), 1);
    QCOMPARE(f->DataGrid1->model()->index(0, 1).data().toString(), QStringLiteral("Sabun Mandi"));

    // The next proposal follows the code just saved.
    click(f->CmdTambah);
    // The test ends while adding, so cleanup() also unloads a window with an unsaved record.
    QCOMPARE(f->TxtKode->text(), QStringLiteral("BRG-002"));
}

void TstGoods::proposedCodeCanBeTypedOver()
{
    FBarang* f = open({QStringLiteral("BRG-001")});
    QVERIFY(f);
    click(f->CmdTambah);
    QCOMPARE(f->TxtKode->text(), QStringLiteral("BRG-002"));
    // Types over the proposal, which shows that it is a suggestion and that the saved code is
    // taken from the field.
    typeOver(f->TxtKode, QStringLiteral("BRG-050"));
    QTest::keyClicks(f->TxtNama, QStringLiteral("Gula"));
    click(f->CmdTambah);
    QCOMPARE(fileRows(QStringLiteral("SELECT KodeBarang FROM Barang ORDER BY KodeBarang")),
             (QStringList{"BRG-001", "BRG-050"}));
}

void TstGoods::priceFieldStaysNumeric_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("digits stay") << "3500"
                                 << "3500";
    // One letter clears the digits already typed, not just itself. The next row shows that typing
    // then goes on from an empty field, so "12a5" leaves "5".
    QTest::newRow("letter empties all") << "12a"
                                        << "";
    QTest::newRow("typing on after emptying") << "12a5"
                                              << "5";
    // A lone minus or point is not yet a number, so it is removed as it is typed.
    QTest::newRow("minus first") << "-"
                                 << "";
    QTest::newRow("point first") << "."
                                 << "";
    // The intermediate "2." must be accepted for this to work; were it emptied, only "5" would
    // remain.
    QTest::newRow("fraction") << "2.5"
                              << "2.5";
}

void TstGoods::priceFieldStaysNumeric()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    FBarang* f = open();
    QVERIFY(f);
    click(f->CmdTambah);
    QTest::keyClicks(f->TxtNama, QStringLiteral("Teh"));
    QTest::keyClicks(f->TxtHarga, typed);
    QCOMPARE(f->TxtHarga->text(), shown);
    click(f->CmdTambah);
    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));
    // What the field shows is what reaches the file; an empty price counts as 0, as a
    // number and never as null.
    const QVariant price = m_shop->scalar(QStringLiteral("SELECT HargaBarang FROM Barang"));
    QVERIFY(!price.isNull());
    QCOMPARE(price.toDouble(), shown.isEmpty() ? 0.0 : shown.toDouble());
}

void TstGoods::deleteAsksFirst_data()
{
    // How often CmdNext is pressed before deleting, which picks the record: 0 is BRG-001, 1 is
    // BRG-002 and 2 is BRG-003.
    QTest::addColumn<int>("nexts");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("current");

    const QStringList all = {"BRG-001", "BRG-002", "BRG-003"};
    QTest::newRow("no keeps it") << 1 << ui::BoxNo << all << "BRG-002";
    QTest::newRow("yes, the following becomes current")
        << 1 << ui::BoxYes << QStringList{"BRG-001", "BRG-003"} << "BRG-003";
    QTest::newRow("yes on the first") << 0 << ui::BoxYes << QStringList{"BRG-002", "BRG-003"} << "BRG-002";
    // There is no following record to move to, so the one before it becomes current.
    QTest::newRow("yes on the last, the new last") << 2 << ui::BoxYes << QStringList{"BRG-001", "BRG-002"} << "BRG-002";
}

void TstGoods::deleteAsksFirst()
{
    QFETCH(int, nexts);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, current);
    FBarang* f = open({QStringLiteral("BRG-001"), QStringLiteral("BRG-002"), QStringLiteral("BRG-003")});
    QVERIFY(f);
    for (int i = 0; i < nexts; ++i)
        click(f->CmdNext);
    // Has to be set before the click, since the question is raised and answered while the click is
    // being handled.
    m_answer = answer;
    click(f->CmdHapus);

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Yakin Untuk Menghapus"));
    QCOMPARE(m_boxes.first().style, BoxStyle::QuestionYesNo);
    QCOMPARE(fileRows(QStringLiteral("SELECT KodeBarang FROM Barang ORDER BY rowid")), left);
    QCOMPARE(f->DataGrid1->model()->rowCount(), left.size());
    QCOMPARE(f->TxtKode->text(), current);
    // The expected row is the code's place among those left: after BRG-002 is deleted, BRG-003
    // moves up from row 2 to row 1.
    QCOMPARE(f->DataGrid1->currentIndex().row(), left.indexOf(current));
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
}

// ---------------------------------------------------------------- modes

void TstGoods::modeTable_data()
{
    QTest::addColumn<QString>("press"); // "", "Tambah" or "Ubah"
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QList<bool>>("enabled"); // Tambah Ubah Hapus Cari Navigasi Data Grid

    QTest::newRow("browse") << ""
                            << "Tambah/Ubah" << QList<bool>{true, true, true, true, true, false, true};
    // The button that began the entry stays enabled, as it is now the one that saves; the other
    // two operator buttons and the grid are locked, and just the detail fields open.
    QTest::newRow("adding") << "Tambah"
                            << "Simpan/Ubah" << QList<bool>{true, false, false, false, false, true, false};
    QTest::newRow("changing") << "Ubah"
                              << "Tambah/Simpan" << QList<bool>{false, true, false, false, false, true, false};
}

void TstGoods::modeTable()
{
    QFETCH(QString, press);
    QFETCH(QString, captions);
    QFETCH(QList<bool>, enabled);
    FBarang* f = open({QStringLiteral("BRG-001"), QStringLiteral("BRG-002")});
    QVERIFY(f);
    if (press == QLatin1String("Tambah"))
        click(f->CmdTambah);
    else if (press == QLatin1String("Ubah"))
        click(f->CmdUbah);

    QCOMPARE(mode(f), captions);
    // Must keep the order given for the "enabled" column, because the loop below pairs the two
    // lists by index.
    const QList<QWidget*> controls = {f->CmdTambah,   f->CmdUbah, f->CmdHapus, f->FrmCari,
                                      f->FrmNavigasi, f->FrmData, f->DataGrid1};
    for (int i = 0; i < controls.size(); ++i)
        QVERIFY2(controls[i]->isEnabled() == enabled[i], qPrintable(controls[i]->objectName()));
    // These sit inside the group boxes and must be disabled along with them. CmdNext belongs to
    // FrmNavigasi, but comparing it with the value for FrmCari works because the two agree in each
    // row of the table.
    for (QWidget* w :
         {static_cast<QWidget*>(f->TxtCari), static_cast<QWidget*>(f->CmdCari), static_cast<QWidget*>(f->CmdNext)})
        QCOMPARE(w->isEnabled(), enabled[3]);
    QCOMPARE(f->TxtNama->isEnabled(), enabled[5]);

    if (press.isEmpty())
        return;
    // In an entry mode nothing moves the cursor or searches.
    const QString before = f->TxtKode->text();
    click(f->CmdNext);
    click(f->CmdLast);
    QTest::keyClicks(f->TxtCari, QStringLiteral("BRG-002"));
    click(f->CmdCari);
    // Aims at the second record while the first was current on opening. The rectangle is in
    // viewport coordinates, so the click goes to the viewport and not to the grid itself.
    const QRect cell = f->DataGrid1->visualRect(f->DataGrid1->model()->index(1, 0));
    QTest::mouseClick(f->DataGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f->TxtKode->text(), before);
    // The keys sent to the disabled search field must have been dropped.
    QVERIFY(f->TxtCari->text().isEmpty());
    QVERIFY(m_boxes.isEmpty());
}

// ---------------------------------------------------------------- mends

void TstGoods::refusedSaveStaysInEntryMode_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("code"); // typed over the proposal when adding
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("fixedCode");
    QTest::addColumn<QString>("fixedStock");
    QTest::addColumn<QString>("message"); // the field named as its label names it
    QTest::addColumn<bool>("handMade"); // a file without keys: the program's own check refuses

    QTest::newRow("adding, code already there")
        << true << "BRG-001"
        << "5"
        << "BRG-007"
        << "5"
        << "Kode \"BRG-001\" sudah ada di tabel Barang. Data tidak disimpan." << false;
    // Same input and same message as the row before, but here the file has no key to refuse the
    // double code.
    QTest::newRow("adding, code already there, no keys")
        << true << "BRG-001"
        << "5"
        << "BRG-007"
        << "5"
        << "Kode \"BRG-001\" sudah ada di tabel Barang. Data tidak disimpan." << true;
    // An empty code means that the proposal is kept, both in the refused save and in the corrected
    // one.
    QTest::newRow("adding, text in the stock")
        << true << ""
        << "abc"
        << ""
        << "9"
        << "Isian Stok harus berupa angka, bukan \"abc\". Data tidak disimpan." << false;
    QTest::newRow("changing, text in the stock")
        << false << ""
        << "x1"
        << ""
        << "4"
        << "Isian Stok harus berupa angka, bukan \"x1\". Data tidak disimpan." << false;
}

void TstGoods::refusedSaveStaysInEntryMode()
{
    QFETCH(bool, adding);
    QFETCH(QString, code);
    QFETCH(QString, stock);
    QFETCH(QString, fixedCode);
    QFETCH(QString, fixedStock);
    QFETCH(QString, message);
    QFETCH(bool, handMade);
    FBarang* f = open({QStringLiteral("BRG-001")}, handMade);
    QVERIFY(f);
    const QString entryMode = adding ? QStringLiteral("Simpan/Ubah") : QStringLiteral("Tambah/Simpan");
    QPushButton* save = adding ? f->CmdTambah : f->CmdUbah;

    // The first click enters the mode and the second, after the typing, tries to save.
    click(save);
    if (!code.isEmpty())
        typeOver(f->TxtKode, code);
    typeOver(f->TxtNama, QStringLiteral("Minyak Goreng"));
    typeOver(f->txtStok, stock);
    // Read before the save, because in rows without a typed code the expected text is whatever the
    // window put there.
    const QString shownCode = f->TxtKode->text();
    click(save);

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().title, QStringLiteral("Perhatian"));
    QCOMPARE(m_boxes.first().text, message);
    QCOMPARE(mode(f), entryMode);
    QVERIFY(f->FrmData->isEnabled());
    QVERIFY(!f->DataGrid1->isEnabled());
    QCOMPARE(f->TxtKode->text(), shownCode);
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Minyak Goreng"));
    QCOMPARE(f->txtStok->text(), stock);
    // Nothing of the refused record reached the file.
    QCOMPARE(fileRows(QStringLiteral("SELECT KodeBarang, NamaBarang, Stok + 0 FROM Barang")),
             QStringList{"BRG-001|Barang 1|10"});

    // Corrects just the refused fields and does not type the name again, so the save below also
    // proves that the entry survived the refusal.
    if (!fixedCode.isEmpty())
        typeOver(f->TxtKode, fixedCode);
    typeOver(f->txtStok, fixedStock);
    click(save);
    // Still the one box from the refused attempt: the second save must go through without a
    // message.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    // Taken from the field, which after the save shows the record just written, so one query
    // serves proposed, typed and unchanged codes.
    const QString savedCode = f->TxtKode->text();
    QCOMPARE(m_shop->scalar(QStringLiteral("SELECT Stok FROM Barang WHERE KodeBarang = ?"), {savedCode}).toDouble(),
             fixedStock.toDouble());
    QCOMPARE(
        m_shop->scalar(QStringLiteral("SELECT NamaBarang FROM Barang WHERE KodeBarang = ?"), {savedCode}).toString(),
        QStringLiteral("Minyak Goreng"));
    QCOMPARE(goodsRows(), adding ? 2 : 1);
    QCOMPARE(f->DataGrid1->model()->rowCount(), adding ? 2 : 1);
}

void TstGoods::lockedFileSaveCanBeRetried()
{
    FBarang* f = open({QStringLiteral("BRG-001")});
    QVERIFY(f);
    click(f->CmdTambah);
    QTest::keyClicks(f->TxtNama, QStringLiteral("Garam"));
    // Locks the file after the entry has begun, so that it is the save that fails and not the
    // start of adding. The short busy timeout set in initTestCase() keeps the wait brief.
    m_shop->lock();
    click(f->CmdTambah);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(mode(f), QStringLiteral("Simpan/Ubah"));
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Garam"));
    // Released before counting, and the count of 1 shows that the failed attempt left no row
    // behind.
    m_shop->unlock();
    QCOMPARE(goodsRows(), 1);

    // A second click on the same button is enough to retry; nothing is typed again.
    click(f->CmdTambah);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    QCOMPARE(m_shop->scalar(QStringLiteral("SELECT NamaBarang FROM Barang WHERE KodeBarang = 'BRG-002'")).toString(),
             QStringLiteral("Garam"));
}

void TstGoods::closingWhileEnteringWritesNothing_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("closeBox"); // else every window unloads, as at logout

    QTest::newRow("adding, close box") << true << true;
    QTest::newRow("adding, logout") << true << false;
    QTest::newRow("changing, close box") << false << true;
    QTest::newRow("changing, logout") << false << false;
}

void TstGoods::closingWhileEnteringWritesNothing()
{
    QFETCH(bool, adding);
    QFETCH(bool, closeBox);
    // A QPointer becomes null when the window is deleted. That lets the test check below that the
    // object still exists before looking at its recordset.
    QPointer<FBarang> f = open({QStringLiteral("BRG-001")});
    QVERIFY(f);
    click(adding ? f->CmdTambah : f->CmdUbah);
    typeOver(f->TxtNama, QStringLiteral("Setengah"));
    typeOver(f->txtStok, QStringLiteral("77"));
    // The two ways out of the window: closing its sub-window, where close() must report that it
    // was accepted, and unloading all windows.
    if (closeBox)
        QVERIFY(f->outer()->close());
    else
        ui::Windows::unloadAll();
    // Unloaded but not yet deleted: the pending record is already dropped.
    QVERIFY(f);
    QVERIFY(!f->Adodc1.hasPending());
    // One record, not two: a row begun by adding must be gone from the recordset too.
    QCOMPARE(f->Adodc1.recordCount(), 1);
    // Deletion happens later, in the event loop, so this keeps processing events until no instance
    // is registered. Without the wait, show() below could meet the old window.
    QTRY_VERIFY(!ui::Windows::instance<FBarang>());

    // "Stok + 0" makes SQLite return a number even if the column holds text, so the stock reads
    // "10" in either case.
    QCOMPARE(fileRows(QStringLiteral("SELECT KodeBarang, NamaBarang, Stok + 0 FROM Barang")),
             QStringList{"BRG-001|Barang 1|10"});
    QVERIFY(m_boxes.isEmpty());

    // Uses show() and not open(), which would prepare the file anew and hide anything the closed
    // window had written.
    FBarang* again = show();
    QVERIFY(again);
    QCOMPARE(mode(again), QStringLiteral("Tambah/Ubah"));
    QCOMPARE(again->DataGrid1->model()->rowCount(), 1);
    QCOMPARE(again->TxtNama->text(), QStringLiteral("Barang 1"));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstGoods)
#include "tst_goods.moc"

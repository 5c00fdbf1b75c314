// The goods window's search field against codes past BRG-999, and the record selector of
// the program's grids, driven through the real widgets on a real shop file.

#include "goods/FBarang.h"
#include "sales/FPenjualan.h"

#include "database/Database.h"
#include "support/Fixture.h"
#include "ui/MessageBox.h"
#include "ui/RecordSelector.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::ui::BoxStyle;
using dorva::ui::ShownBox;

namespace {

// Pads to three digits below 1000, so 1 gives BRG-001 and 999 gives BRG-999, both seven
// characters. 1000 gives BRG-1000, eight characters, and 1000000 gives eleven. The expected field
// lengths below rest on these counts.
QString goodsCode(int n)
{
    return n < 1000 ? QStringLiteral("BRG-%1").arg(n, 3, 10, QLatin1Char('0')) : QStringLiteral("BRG-%1").arg(n);
}

} // namespace

// Qt Test runs init and cleanup around each test and each data row, so a row starts on its own
// shop file and main window. The tests act through key and mouse events and then read the widgets,
// the file and m_boxes.
class TstGoodsGrid final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::Fixture> m_shop;
    std::unique_ptr<QMainWindow> m_main;
    // The boxes shown since init, in order. The answerer fills it, so a test can check that none
    // appeared, or which one did.
    QList<ShownBox> m_boxes;

    // A fresh file with these goods (named and priced in turn), the goods window open.
    FBarang* open(const QStringList& codes)
    {
        m_shop->makeFresh();
        // The goods go in before the window is shown, so it opens on a filled table. The first is
        // Barang 1 at 1000, the second Barang 2 at 2000, each with stock 10.
        for (int i = 0; i < codes.size(); ++i)
            m_shop->addGoods(codes[i], QStringLiteral("Barang %1").arg(i + 1), 1000 * (i + 1), 10);
        m_shop->enter();
        FBarang* f = ui::Windows::show<FBarang>();
        if (f && f->outer())
            (void)QTest::qWaitForWindowExposed(f->outer());
        return f;
    }
    static QStringList firstCodes(int count)
    {
        QStringList codes;
        for (int i = 1; i <= count; ++i)
            codes << goodsCode(i);
        return codes;
    }
    // Clears what an earlier search left, then types key by key, so the field's length limit acts
    // as it would for a user. Without the clearing, new text would be added to the old and run
    // into the limit.
    void search(FBarang* f, const QString& typed)
    {
        f->TxtCari->setFocus();
        QTest::keyClick(f->TxtCari, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->TxtCari, Qt::Key_Delete);
        QTest::keyClicks(f->TxtCari, typed);
        QTest::mouseClick(f->CmdCari, Qt::LeftButton);
    }
    // Cuts one row's section out of a picture of the whole header. The tests compare these
    // pictures pixel by pixel, so the row has to be scrolled into view.
    static QImage sectionImage(QHeaderView* header, int row)
    {
        const QImage all = header->viewport()->grab().toImage();
        return all.copy(0, header->sectionViewportPosition(row), header->width(), header->sectionSize(row));
    }

private slots:
    void initTestCase()
    {
        ui::installFailureBoxes();
        Database::setBusyTimeoutMs(100);
        // Installed once for all tests. Each box is recorded and answered at once, Yes to a yes/no
        // question and Ok to the rest, so no test waits for a user.
        ui::MessageBoxService::setAnswerer([this](const ShownBox& box) {
            m_boxes << box;
            return box.style == BoxStyle::QuestionYesNo ? ui::BoxYes : ui::BoxOk;
        });
    }

    void init()
    {
        // The answerer outlives a single test, so boxes from the test before would still be listed
        // here.
        m_boxes.clear();
        m_shop = std::make_unique<test::Fixture>();
        m_main = std::make_unique<QMainWindow>();
        auto* area = new QMdiArea(m_main.get());
        m_main->setCentralWidget(area);
        m_main->resize(1100, 760);
        ui::Windows::setMdiArea(area);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    // The order matters: the windows close while their area and shop file still exist, then the
    // pointer to the area is dropped before the main window deletes it.
    void cleanup()
    {
        ui::Windows::unloadAll();
        ui::Windows::setMdiArea(nullptr);
        m_main.reset();
        m_shop.reset();
    }

    // ------------------------------------------------------------ the search field

    void searchFieldTakesTheLongestCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // empty: "Data Tidak Ditemukan"
        // The field's maximum length expected once the search is done.
        QTest::addColumn<int>("cap");

        const QStringList past999 = {goodsCode(1), goodsCode(999), goodsCode(1000), goodsCode(1001)};
        QTest::newRow("BRG-1000 typed whole") << past999 << "BRG-1000"
                                              << "BRG-1000" << 8;
        QTest::newRow("in small letters") << past999 << "brg-1001"
                                          << "BRG-1001" << 8;
        // The limit follows the longest code in the table, not the one typed: it is 8 here though
        // BRG-999 has seven characters.
        QTest::newRow("a seven-letter code among them") << past999 << "brg-999"
                                                        << "BRG-999" << 8;
        // Only two goods are in the table, so a limit of 11 has to come from the length of a code
        // and not from the number of rows.
        QTest::newRow("a million goods' last code") << QStringList{goodsCode(1), goodsCode(1000000)} << "BRG-1000000"
                                                    << "BRG-1000000" << 11;
        // Under a thousand codes the field is as it always was.
        QTest::newRow("under 1000 codes") << firstCodes(5) << "BRG-0012"
                                          << "BRG-001" << 7;
        QTest::newRow("empty table") << QStringList{} << "BRG-1000"
                                     << "" << 7;
    }

    void searchFieldTakesTheLongestCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QFETCH(int, cap);
        FBarang* f = open(codes);
        QVERIFY(f);
        QCOMPARE(f->TxtCari->maxLength(), 7);
        search(f, typed);
        QCOMPARE(f->TxtCari->maxLength(), cap);
        // With a limit of 7, BRG-0012 is cut to BRG-001, which exists and is found. On the empty
        // table BRG-1000 becomes BRG-100 and the box appears.
        QCOMPARE(f->TxtCari->text(), typed.left(cap));
        if (found.isEmpty()) {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].text, QStringLiteral("Data Tidak Ditemukan"));
        } else {
            // value(0) gives a default box when the list is empty, where m_boxes[0] would be out
            // of range.
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
            QCOMPARE(f->TxtKode->text(), found);
            QCOMPARE(f->Adodc1.fieldText(0), found);
            // The goods were added in list order, so the position in codes is the expected grid
            // row: BRG-1001 is at row 3.
            QCOMPARE(f->DataGrid1->currentIndex().row(), int(codes.indexOf(found)));
        }
    }

    void pastedCodeIsNotCut()
    {
        FBarang* f = open({goodsCode(1), goodsCode(1000)});
        QVERIFY(f);
        f->TxtCari->setFocus();
        // Pasted as the first thing in the field: the cap is known before the text comes in.
        QGuiApplication::clipboard()->setText(QStringLiteral("BRG-1000"));
        // The paste arrives as one insertion. With the limit still at 7 the field would hold
        // BRG-100.
        QTest::keyClick(f->TxtCari, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f->TxtCari->text(), QStringLiteral("BRG-1000"));
        QTest::mouseClick(f->CmdCari, Qt::LeftButton);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(f->TxtKode->text(), QStringLiteral("BRG-1000"));
    }

    void codeSavedHereCanBeSearched()
    {
        // The cap is read before the longer code exists, then the window saves one.
        FBarang* f = open(firstCodes(3));
        QVERIFY(f);
        search(f, QStringLiteral("BRG-002"));
        QCOMPARE(f->TxtCari->maxLength(), 7);
        // The first click starts a new record and the second, further down, saves it. The caption
        // is back to Tambah only after the save.
        QTest::mouseClick(f->CmdTambah, Qt::LeftButton);
        f->TxtKode->setFocus();
        // Selects whatever code the new record already shows, so that typing replaces it.
        QTest::keyClick(f->TxtKode, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f->TxtKode, QStringLiteral("BRG-1000"));
        f->TxtNama->setFocus();
        QTest::keyClicks(f->TxtNama, QStringLiteral("Kecap Manis"));
        QTest::keyClicks(f->TxtHarga, QStringLiteral("9900"));
        QTest::keyClicks(f->txtStok, QStringLiteral("7"));
        QTest::mouseClick(f->CmdTambah, Qt::LeftButton);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
        QCOMPARE(f->CmdTambah->text(), QStringLiteral("Tambah"));
        QCOMPARE(
            m_shop->scalar(QStringLiteral("SELECT NamaBarang FROM Barang WHERE KodeBarang = 'BRG-1000'")).toString(),
            QStringLiteral("Kecap Manis"));

        // Moves off the saved goods, so that only the search can bring Kecap Manis back into the
        // fields.
        QTest::mouseClick(f->CmdFirst, Qt::LeftButton);
        search(f, QStringLiteral("BRG-1000"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
        QCOMPARE(f->TxtCari->maxLength(), 8);
        QCOMPARE(f->TxtNama->text(), QStringLiteral("Kecap Manis"));
    }

    // ------------------------------------------------------------ the record selector

    void gridMarksTheCurrentRowAtAFixedWidth()
    {
        // The same narrow column on three goods and on twelve hundred, never a number.
        int widthOnFew = 0;
        // The count of 3 has to come first, since it sets the width that 1200 is compared with.
        for (const int count : {3, 1200}) {
            FBarang* f = open(firstCodes(count));
            QVERIFY(f);
            QHeaderView* rows = f->DataGrid1->verticalHeader();
            QVERIFY(rows->isVisible());
            QCOMPARE(rows->width(), ui::twips(ui::RecordSelector::WidthTwips));
            QCOMPARE(rows->sizeHint().width(), rows->width());
            QCOMPARE(rows->sectionResizeMode(0), QHeaderView::Fixed);
            if (count == 3)
                widthOnFew = rows->width();
            QCOMPARE(rows->width(), widthOnFew);
            for (const int row : {0, 1, count - 1})
                QVERIFY(f->DataGrid1->model()->headerData(row, Qt::Vertical).toString().isEmpty());
            // The first goods column starts right after it.
            QCOMPARE(f->DataGrid1->viewport()->mapTo(f->DataGrid1, QPoint(0, 0)).x(), rows->width() + 1);
            // init does not run between the two passes, so the window is closed and the shop
            // replaced here before open fills the next file.
            ui::Windows::unloadAll();
            m_shop = std::make_unique<test::Fixture>();
        }
    }

    void markerFollowsTheCurrentRecord()
    {
        FBarang* f = open(firstCodes(4));
        QVERIFY(f);
        auto* selector = qobject_cast<ui::RecordSelector*>(f->DataGrid1->verticalHeader());
        QVERIFY(selector);
        QCOMPARE(selector->markedRow(), 0);
        // Row 3 stays unmarked until the last click, so its picture serves as the plain one for
        // the rows before it.
        const QImage plain = sectionImage(selector, 3);
        QVERIFY(sectionImage(selector, 0) != plain);
        QCOMPARE(sectionImage(selector, 1), plain);

        QTest::mouseClick(f->CmdNext, Qt::LeftButton);
        QCOMPARE(selector->markedRow(), 1);
        QCOMPARE(sectionImage(selector, 0), plain);
        QVERIFY(sectionImage(selector, 1) != plain);

        // A click on a row in the grid marks it too.
        const QModelIndex third = f->DataGrid1->model()->index(2, 1);
        QTest::mouseClick(f->DataGrid1->viewport(), Qt::LeftButton, {}, f->DataGrid1->visualRect(third).center());
        QCOMPARE(f->TxtKode->text(), goodsCode(3));
        QCOMPARE(selector->markedRow(), 2);
        QCOMPARE(sectionImage(selector, 1), plain);
        QVERIFY(sectionImage(selector, 2) != plain);

        // So does a click on a row's selector.
        const QPoint fourth(selector->width() / 2, selector->sectionViewportPosition(3) + selector->sectionSize(3) / 2);
        // The position is in the header's viewport coordinates, at the middle of the fourth
        // section. This click has to move the record as well as the marker, hence the check on the
        // code.
        QTest::mouseClick(selector->viewport(), Qt::LeftButton, {}, fourth);
        QCOMPARE(f->TxtKode->text(), goodsCode(4));
        QCOMPARE(selector->markedRow(), 3);
        QVERIFY(sectionImage(selector, 3) != plain);
    }

    void salesGridHasTheSelectorToo()
    {
        m_shop->makeFresh();
        m_shop->addGoods(goodsCode(1), QStringLiteral("Barang 1"), 1000, 10);
        m_shop->enter();
        auto* f = ui::Windows::show<FPenjualan>();
        QVERIFY(f);
        // The grid is looked up by its object name in the window's child tree, so renaming that
        // object makes this test fail.
        auto* grid = f->findChild<QTableView*>(QStringLiteral("GRID"));
        QVERIFY(grid);
        QVERIFY(qobject_cast<ui::RecordSelector*>(grid->verticalHeader()));
        QCOMPARE(grid->verticalHeader()->width(), ui::twips(ui::RecordSelector::WidthTwips));
    }
};

// Supplies main and runs the private slots. The moc file included after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstGoodsGrid)
#include "tst_goodsgrid.moc"

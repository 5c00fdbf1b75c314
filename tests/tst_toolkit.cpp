/*
 * Exercises the dorva window toolkit end to end with Qt Test: form loading and unloading, message
 * boxes, text boxes and grids bound to a DataSource, and conversion of twips to pixels. Small
 * probe forms write their load and unload events to a shared journal, and the window tests compare
 * that journal with the expected order. Message box tests either install an answerer that records
 * the box and returns a button, or drive the real modal box from a timer. Data tests build a shop
 * database with test::Fixture, bind widgets to it, move or edit the record, and check both the
 * widgets and the source. The journal, the window registry and the answerer are shared between
 * tests, so init() and cleanup() reset them around each run.
 */
#include "Fixture.h"

#include "engine/Failure.h"
#include "records/DataSource.h"
#include "ui/Bindings.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace dorva;
using namespace dorva::ui;

namespace {

// What the probe windows went through, in order: "load 1", "unload main" ...
QStringList journal;

// A child window of the main window; N tells two kinds apart.
template <int N> class Child final : public Form {
public:
    Child()
        : Form(true)
    {
        setWindowTitle(QStringLiteral("Child %1").arg(N));
        // 15 twips make a pixel, so the client area is 200 by 100 pixels, the size
        // childFrameIsFixed() checks.
        setClientTwips(this, 3000, 1500);
        box = new QLineEdit(this);
    }
    QLineEdit* box;
    // Starts as true, the wrong answer for the test, so a Form_Load() that never ran cannot pass
    // as a window that was hidden at load.
    bool visibleAtLoad = true;
    QMdiSubWindow* subWindowAtLoad = nullptr;
    QSize sizeAtLoad;
    void Form_Unload() override { journal << QStringLiteral("unload %1").arg(N); }

protected:
    void Form_Load() override
    {
        journal << QStringLiteral("load %1").arg(N);
        // These three values are captured here because they describe the moment of loading; after
        // show() returns, the window is visible and the moment is gone.
        visibleAtLoad = outer()->isVisible();
        subWindowAtLoad = subWindow();
        sizeAtLoad = outer()->size();
        if (N == 2)
            outer()->move(50, 40); // a window that places itself when it loads
    }
};

// The main window, holding the MDI area its children appear in. It must be shown before a Child,
// since the children take their place in the area it registers.
class MainProbe final : public Form {
public:
    MainProbe()
        : Form(false)
        , area(new QMdiArea(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(area);
        resize(800, 600);
        // Registered in the constructor, so the area is known as soon as the form exists.
        // Unloading this form clears it again, as mainWindowTakesItsChildren() checks.
        Windows::setMdiArea(area);
    }
    QMdiArea* area;
    void Form_Unload() override { journal << QStringLiteral("unload main"); }

protected:
    void Form_Load() override { journal << QStringLiteral("load main"); }
};

// A window of its own, outside the MDI area. It serves to show that unloading the main window
// leaves such forms alone.
class TopProbe final : public Form {
public:
    TopProbe()
        : Form(false)
    {
        setClientTwips(this, 3210, 1950);
    }
    void Form_Unload() override { journal << QStringLiteral("unload top"); }

protected:
    void Form_Load() override { journal << QStringLiteral("load top"); }
};

// Objects released with deleteLater() normally die only when control returns to the event loop,
// which does not happen inside a test function. Sending the DeferredDelete events by hand destroys
// them now, so a QPointer can be checked for null straight afterwards.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test calls the private slots one by one, running init() before and cleanup() after each, and
// once per row where a slot has a matching _data() function.
class TstToolkit final : public QObject {
    Q_OBJECT

private slots:
    void init() { journal.clear(); }
    // Runs after a failed test too, so one failure does not leave windows behind for the next
    // test. The answerers and the end-program callback capture local variables by reference and so
    // must not stay installed. Unloading may add entries to the journal, which the next init()
    // clears.
    void cleanup()
    {
        Windows::unloadAll();
        flushDeletes();
        MessageBoxService::clearAnswerer();
        Windows::setEndProgram({});
    }

    void showLoadsOnceAndBringsToFront()
    {
        auto* main = Windows::show<MainProbe>();
        auto* one = Windows::show<Child<1>>();
        QVERIFY(one->isVisible());
        // Load ran before the user saw the window, with its frame already in place.
        QVERIFY(!one->visibleAtLoad);
        // The sub-window already existed at load time, which is what lets a form place itself from
        // Form_Load().
        QVERIFY(one->subWindowAtLoad);
        QCOMPARE(one->outer(), one->subWindow());
        QCOMPARE(one->subWindow()->mdiArea(), main->area);

        // The size seen at load is the final one: showing the window did not resize it afterwards.
        QCOMPARE(one->sizeAtLoad, one->subWindow()->size());
        auto* two = Windows::show<Child<2>>();
        QCOMPARE(main->area->activeSubWindow(), two->subWindow());
        // Child 2 moved itself while loading, and the MDI area's own placement of new windows must
        // not override that.
        QCOMPARE(two->subWindow()->pos(), QPoint(50, 40));

        // A second show() returns the existing form and activates it. The journal below therefore
        // holds a single "load 1", and the area still has two sub-windows.
        QCOMPARE(Windows::show<Child<1>>(), one);
        QCOMPARE(main->area->activeSubWindow(), one->subWindow());
        QCOMPARE(Windows::instance<Child<1>>(), one);
        QCOMPARE(journal, QStringList({"load main", "load 1", "load 2"}));
        QCOMPARE(main->area->subWindowList().size(), 2);
    }

    void childFrameIsFixed()
    {
        Windows::show<MainProbe>();
        auto* one = Windows::show<Child<1>>();
        QMdiSubWindow* sub = one->subWindow();
        const Qt::WindowFlags flags = sub->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        // Equal minimum and maximum sizes are what keep the user from resizing the frame.
        QCOMPARE(sub->minimumSize(), sub->maximumSize());
        // The form keeps its own client size inside the frame.
        QCOMPARE(one->size(), QSize(200, 100));
        QCOMPARE(sub->contentsRect(), one->geometry());
        // The frame is added around the form and not taken from it: the outer size is 200 by 100
        // plus the sub-window's margins on each side.
        QCOMPARE(sub->size(), one->size().grownBy(sub->contentsMargins()));
        QCOMPARE(sub->windowTitle(), QStringLiteral("Child 1"));
        // Its system menu moves and closes it, but offers no size; not even once the window
        // has been through the states that show and hide Qt's entries.
        for (int pass = 0; pass < 2; ++pass) {
            // Collected anew in each pass: the first sees the menu as created, the second after
            // the window was minimised and restored.
            QStringList entries;
            for (QAction* a : sub->systemMenu()->actions())
                if (!a->isSeparator() && a->isVisible())
                    entries << a->text();
            // The extra parentheses keep the commas inside the braces from being read as separate
            // macro arguments.
            QCOMPARE(entries, (QStringList{"&Move", "Stay on &Top", "&Close"}));
            sub->showMinimized();
            sub->showNormal();
        }
    }

    void unloadForgetsAndReloadsAfresh()
    {
        Windows::show<MainProbe>();
        auto* one = Windows::show<Child<1>>();
        one->box->setText(QStringLiteral("typed"));
        // QPointer turns null when its object is destroyed, so it tells a form that is merely
        // hidden from one that is gone.
        QPointer<Form> old = one;
        QPointer<QMdiSubWindow> oldSub = one->subWindow();

        Windows::unload<Child<1>>();
        QVERIFY(!Windows::instance<Child<1>>());
        // Unloading forgets and hides the window at once, but destruction is deferred. The pointer
        // is therefore still usable here and becomes null only after flushDeletes().
        QVERIFY(!oldSub->isVisible());
        flushDeletes();
        QVERIFY(old.isNull());
        QVERIFY(oldSub.isNull());

        auto* again = Windows::show<Child<1>>();
        // The typed text went with the old instance; show() built a new form and ran Form_Load()
        // again, hence the second "load 1" in the journal.
        QVERIFY(again->box->text().isEmpty());
        QCOMPARE(journal, QStringList({"load main", "load 1", "unload 1", "load 1"}));
        // Unloading what is not loaded does nothing.
        Windows::unload<Child<2>>();
        // A null form is accepted as well; there is nothing to compare, the call only has to
        // return.
        Windows::unloadForm(nullptr);
    }

    void closeBoxUnloads_data()
    {
        QTest::addColumn<bool>("child");
        QTest::newRow("child window") << true;
        QTest::newRow("top-level window") << false;
    }
    void closeBoxUnloads()
    {
        QFETCH(bool, child);
        // Closing windows must not make the application quit while further tests are waiting. The
        // setting is global to the process, so it is put back at the end.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        Windows::show<MainProbe>();
        // The cast gives both branches a common type, since pointers to two unrelated form classes
        // cannot meet in one conditional expression.
        Form* form = child ? static_cast<Form*>(Windows::show<Child<1>>()) : Windows::show<TopProbe>();
        QPointer<QWidget> outer = form->outer();
        // Drops the load entries, so the final comparison sees unloads only.
        journal.clear();

        // Closes the outermost widget, as the close box does; for a child that is the sub-window
        // and not the form inside it.
        QVERIFY(outer->close());
        QVERIFY(child ? !Windows::instance<Child<1>>() : !Windows::instance<TopProbe>());
        flushDeletes();
        QVERIFY(outer.isNull());
        // Unload ran once, and later unloads do not run it again.
        Windows::unloadAll();
        // For the child row this reads "unload 1" from the close and "unload main" from
        // unloadAll(). A second "unload 1" would mean the closed form was still registered.
        QCOMPARE(journal, QStringList({child ? "unload 1" : "unload top", "unload main"}));
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    void mainWindowTakesItsChildren_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("unload") << false;
        QTest::newRow("close box") << true;
    }
    // Both ways of ending the main window must give the same result: children first, in the order
    // they were loaded, then the main window, while the separate top-level form stays loaded.
    void mainWindowTakesItsChildren()
    {
        QFETCH(bool, byCloseBox);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        auto* main = Windows::show<MainProbe>();
        Windows::show<Child<1>>();
        Windows::show<Child<2>>();
        auto* top = Windows::show<TopProbe>();
        journal.clear();

        if (byCloseBox)
            main->close();
        else
            Windows::unload<MainProbe>();
        QCOMPARE(journal, QStringList({"unload 1", "unload 2", "unload main"}));
        QVERIFY(!Windows::instance<Child<1>>());
        QVERIFY(!Windows::instance<Child<2>>());
        QVERIFY(!Windows::instance<MainProbe>());
        // The registered area goes together with its window, so no later child can be placed in a
        // dying workspace.
        QVERIFY(!Windows::mdiArea());
        QCOMPARE(Windows::instance<TopProbe>(), top);
        // Destroys the old main window and its children before a new one is built, so the checks
        // below cannot meet leftovers.
        flushDeletes();

        // A new main window brings a new workspace; its children load afresh.
        auto* again = Windows::show<MainProbe>();
        QCOMPARE(Windows::show<Child<1>>()->subWindow()->mdiArea(), again->area);
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    void endProgram()
    {
        Windows::show<MainProbe>();
        Windows::show<Child<1>>();
        int ended = 0;
        // With a callback set, endProgram() calls it and does nothing else here: the count rises
        // to 1 and Child 1 is still loaded.
        Windows::setEndProgram([&ended] { ++ended; });
        Windows::endProgram();
        QCOMPARE(ended, 1);
        QVERIFY(Windows::instance<Child<1>>());

        // The real end closes every window at once, without their handlers.
        Windows::setEndProgram({});
        journal.clear();
        // Still valid right after endProgram(), because the windows are first hidden and forgotten
        // and are destroyed only by flushDeletes().
        QPointer<Form> main = Windows::instance<MainProbe>();
        Windows::endProgram();
        QVERIFY(!Windows::instance<MainProbe>());
        QVERIFY(!Windows::instance<Child<1>>());
        QVERIFY(!main->isVisible());
        QVERIFY(journal.isEmpty());
        flushDeletes();
        QVERIFY(main.isNull());
    }

    // Change fires on every change of the text, typed or written, never for the same text.
    void textChangeOnlyOnRealChange()
    {
        // Uses a plain, unbound QLineEdit, so it pins down the behaviour of Qt's signal that the
        // forms depend on. The count goes 1 for the first text, 2 for the typed character and 3
        // for the first clear(); each repeated value adds nothing.
        QLineEdit box;
        QSignalSpy changes(&box, &QLineEdit::textChanged);
        box.setText(QStringLiteral("BRG-001"));
        box.setText(QStringLiteral("BRG-001"));
        QCOMPARE(changes.size(), 1);
        QTest::keyClicks(&box, QStringLiteral("2"));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().first().toString(), QStringLiteral("BRG-0012"));
        box.setText(QStringLiteral("BRG-0012"));
        QCOMPARE(changes.size(), 2);
        box.clear();
        box.clear();
        QCOMPARE(changes.size(), 3);
    }

    void answererSeesEveryBox()
    {
        QList<ShownBox> seen;
        // The answerer takes the place of the modal box: its return value becomes the result of
        // MsgBox(), so nothing blocks waiting for a user.
        MessageBoxService::setAnswerer([&seen](const ShownBox& box) {
            seen << box;
            return BoxYes;
        });
        QCOMPARE(MsgBox(QStringLiteral("Yakin Akan Disimpan ?"), BoxStyle::QuestionYesNo), BoxYes);
        MsgBox(QStringLiteral("Data Tidak Ditemukan"), BoxStyle::InformationOk, QStringLiteral("Lain"));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].text, QStringLiteral("Yakin Akan Disimpan ?"));
        // No title was passed for the first box, so it carries the default one; the second shows
        // that a given title replaces it.
        QCOMPARE(seen[0].title, QStringLiteral("Perhatian"));
        QCOMPARE(seen[0].style, BoxStyle::QuestionYesNo);
        QCOMPARE(seen[1].title, QStringLiteral("Lain"));
        QCOMPARE(seen[1].style, BoxStyle::InformationOk);
    }

    // The real modal box: its icon, its buttons and what pressing each gives back.
    void realBox_data()
    {
        QTest::addColumn<BoxStyle>("style");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press"); // a standard button, or 0 for Esc
        QTest::addColumn<int>("result");
        // Button sets are kept as plain int masks, so the row with both buttons compares equal
        // only if the box offers exactly Yes and No.
        const int ok = QMessageBox::Ok, yesNo = QMessageBox::Yes | QMessageBox::No;
        // The last column is the number MsgBox() returns: 1 for OK, 6 for Yes, 7 for No.
        QTest::newRow("critical") << BoxStyle::CriticalOk << int(QMessageBox::Critical) << ok << ok << 1;
        QTest::newRow("information") << BoxStyle::InformationOk << int(QMessageBox::Information) << ok << ok << 1;
        QTest::newRow("question yes") << BoxStyle::QuestionYesNo << int(QMessageBox::Question) << yesNo
                                      << int(QMessageBox::Yes) << 6;
        QTest::newRow("question no") << BoxStyle::QuestionYesNo << int(QMessageBox::Question) << yesNo
                                     << int(QMessageBox::No) << 7;
        // Esc has to count as No, so a press of 0 expects 7, the same as the row above.
        QTest::newRow("question esc") << BoxStyle::QuestionYesNo << int(QMessageBox::Question) << yesNo << 0 << 7;
        // Same buttons and results as the question style, but without an icon.
        QTest::newRow("yes/no yes") << BoxStyle::YesNo << int(QMessageBox::NoIcon) << yesNo << int(QMessageBox::Yes)
                                    << 6;
        QTest::newRow("yes/no no") << BoxStyle::YesNo << int(QMessageBox::NoIcon) << yesNo << int(QMessageBox::No) << 7;
    }
    void realBox()
    {
        QFETCH(BoxStyle, style);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, result);
        QString title, text;
        // -1 matches no expected value, not even NoIcon, which is 0. If the timer never reached
        // the box, the comparisons below fail.
        int shownIcon = -1, shownButtons = -1;
        // Runs once the modal box is up.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            shownButtons = int(box->standardButtons());
            if (press)
                box->button(QMessageBox::StandardButton(press))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(MsgBox(QStringLiteral("Yakin ?"), style), result);
        QCOMPARE(title, QStringLiteral("Perhatian"));
        QCOMPARE(text, QStringLiteral("Yakin ?"));
        QCOMPARE(shownIcon, icon);
        QCOMPARE(shownButtons, buttons);
    }

    void failuresBecomeBoxes()
    {
        QList<ShownBox> seen;
        MessageBoxService::setAnswerer([&seen](const ShownBox& box) {
            seen << box;
            return BoxOk;
        });
        // Connects reportFailure() to the message boxes: the failure text becomes the box text,
        // with the default title and the critical style.
        installFailureBoxes();
        reportFailure(QStringLiteral("Berkas DORVA.mdb tidak ditemukan."));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QStringLiteral("Berkas DORVA.mdb tidak ditemukan."));
        QCOMPARE(seen[0].title, QStringLiteral("Perhatian"));
        QCOMPARE(seen[0].style, BoxStyle::CriticalOk);
    }

    // A bound text box shows the current record; showing is not an edit, typing and the
    // program's writes are.
    void boundTextBox()
    {
        test::Fixture shop;
        shop.makeFresh();
        shop.addGoods(QStringLiteral("BRG-001"), QStringLiteral("Sabun Mandi Wangi"), 2500, 10);
        shop.addGoods(QStringLiteral("BRG-002"), QStringLiteral("Sikat"), 1.5, 3);
        DataSource goods;
        goods.setDatabasePath(shop.path());
        // Ordered by code, so the first record is surely BRG-001 and moveNext() leads to BRG-002.
        goods.setRecordSource(RecordSource::orderedBy(QStringLiteral("Barang"), QStringLiteral("KodeBarang")));
        QLineEdit name, sameName, price;
        // Shorter than the first name, which has 17 characters. QLineEdit cuts text set by a
        // program to this limit, so the binding has to get round it when showing a record and then
        // restore it, as the check for 10 after moveNext() confirms.
        name.setMaxLength(10);
        bindTextBox(&name, &goods, 1);
        // A second box on the same column, used to check that an edit in one reaches the other in
        // both directions.
        bindTextBox(&sameName, &goods, 1);
        bindTextBox(&price, &goods, 2);
        // Counts edits of the record separately from changes of the text: refresh() must raise the
        // second and leave the first at 0.
        QSignalSpy edits(&goods, &DataSource::currentEdited);
        QSignalSpy nameChanges(&name, &QLineEdit::textChanged);

        QVERIFY(goods.refresh());
        // Shown whole although longer than the box allows; not an edit of the record.
        QCOMPARE(name.text(), QStringLiteral("Sabun Mandi Wangi"));
        QCOMPARE(price.text(), QStringLiteral("2500"));
        QCOMPARE(nameChanges.size(), 1); // Change fires when a record is shown
        QVERIFY(!goods.hasPending());
        QCOMPARE(edits.size(), 0);

        QVERIFY(goods.moveNext());
        QCOMPARE(name.text(), QStringLiteral("Sikat"));
        QCOMPARE(name.maxLength(), 10);
        QCOMPARE(price.text(), QStringLiteral("1.5"));
        QVERIFY(!goods.hasPending());

        // Typing goes into the record and shows in the other box of the column; the box
        // typed into keeps what was typed. A shown value has its cursor at the start, so the
        // user first goes to the end of it, as with the End key.
        price.end(false);
        name.end(false);
        QTest::keyClicks(&price, QStringLiteral("0"));
        // The box being typed into is not rewritten from the record, or the text could fall back
        // to "1.5" and the user could never type "1.50".
        QCOMPARE(price.text(), QStringLiteral("1.50"));
        // "Sikat" plus these five characters makes exactly 10, so the restored limit lets the
        // whole text in.
        QTest::keyClicks(&name, QStringLiteral(" Gigi"));
        QCOMPARE(goods.fieldText(1), QStringLiteral("Sikat Gigi"));
        QCOMPARE(sameName.text(), QStringLiteral("Sikat Gigi"));
        QVERIFY(goods.hasPending());
        // A write by the program counts as an edit too. At 11 characters the new name is over the
        // limit of the first box, yet that box must show it whole.
        sameName.setText(QStringLiteral("Sikat Kecil"));
        QCOMPARE(goods.fieldText(1), QStringLiteral("Sikat Kecil"));
        QCOMPARE(name.text(), QStringLiteral("Sikat Kecil"));
        QVERIFY(goods.update());
        // Read back from the database itself, which proves that update() stored the pending values
        // and did not merely clear them.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT NamaBarang FROM Barang WHERE KodeBarang = 'BRG-002'")),
                 QVariant(QStringLiteral("Sikat Kecil")));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HargaBarang FROM Barang WHERE KodeBarang = 'BRG-002'")).toDouble(),
                 1.5);

        // Past the last record the boxes are empty, and that is no edit either.
        goods.moveNext();
        QVERIFY(goods.isEOF());
        QCOMPARE(name.text(), QString());
        QCOMPARE(price.text(), QString());
        QVERIFY(!goods.hasPending());
    }

    // A long value is shown from its start, whether the record shows it or the program
    // writes it; what the user types keeps its cursor after the typing.
    void boxesShowTheStartOfTheirValue()
    {
        test::Fixture shop;
        shop.makeFresh();
        shop.addGoods(QStringLiteral("BRG-001"), QStringLiteral("Beras Pandan Wangi 5 kg dalam karung"), 2500, 10);
        DataSource goods;
        goods.setDatabasePath(shop.path());
        goods.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
        QWidget window;
        auto* bound = new QLineEdit(&window);
        auto* locked = makeTextBox(&window, "locked", true);
        // 60 pixels are far too few for the 36 characters, so where the cursor stands decides
        // which part is visible.
        bound->setGeometry(0, 0, 60, 22);
        locked->setGeometry(0, 30, 60, 22);
        bindTextBox(bound, &goods, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(goods.refresh());
        QCOMPARE(bound->text(), QStringLiteral("Beras Pandan Wangi 5 kg dalam karung"));
        QCOMPARE(bound->cursorPosition(), 0);
        // The first letters are what the box shows: the cursor stands at its left edge.
        QVERIFY(bound->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 10);
        locked->setText(QStringLiteral("Beras Pandan Wangi 5 kg dalam karung"));
        // A plain QLineEdit leaves the cursor at the end after setText(). A box from makeTextBox()
        // goes back to the start, even without a binding.
        QCOMPARE(locked->cursorPosition(), 0);
        QVERIFY(locked->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 10);

        bound->setFocus();
        // Moves to the end without selecting, so the typing is appended and does not replace the
        // text.
        bound->end(false);
        QTest::keyClicks(bound, QStringLiteral(" x"));
        QCOMPARE(bound->text(), QStringLiteral("Beras Pandan Wangi 5 kg dalam karung x"));
        // The cursor is now at 38, after the 36 old and 2 typed characters. Jumping back to the
        // start here would scramble the user's next keystrokes.
        QCOMPARE(bound->cursorPosition(), int(bound->text().size()));
        QCOMPARE(goods.fieldText(1), bound->text());
        // Drops the typed text, as this test has no need to store it.
        goods.cancelPending();
    }

    // A grid given its columns shows exactly those, at their widths, under their captions,
    // also after a refresh; the shop's further columns are not shown. Numbers stand right.
    void gridShowsItsColumns()
    {
        test::Fixture shop;
        shop.makeHandMade();
        // The fifth value fills the additional column that the grid must leave out.
        shop.exec(QStringLiteral("INSERT INTO Barang VALUES ('BRG-001', 'Sabun', 2500, 7, 'Rak 3')"));
        DataSource goods;
        goods.setDatabasePath(shop.path());
        goods.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
        QVERIFY(goods.refresh());
        QCOMPARE(goods.columnCount(), 5);
        QTableView grid;
        // Widths are in twips, so 915, 1740 and 390 become the 61, 116 and 26 pixels checked
        // below. An entry without a caption uses the field's name, while the second column shows
        // "Nama" in its place.
        bindGrid(&grid, &goods, {{915, {}}, {1740, QStringLiteral("Nama")}, {1740, {}}, {390, {}}});
        // Watches the model for broken row, column or index rules during the refreshes below and
        // reports them as test failures. It needs the model, so it comes after bindGrid().
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(grid.model()->columnCount(), 4);
            QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("KodeBarang"));
            QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nama"));
            QCOMPARE(grid.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Stok"));
            QCOMPARE(grid.columnWidth(0), 61);
            QCOMPARE(grid.columnWidth(1), 116);
            QCOMPARE(grid.columnWidth(2), 116);
            QCOMPARE(grid.columnWidth(3), 26);
            // Keeps only the horizontal part of the alignment, so a vertical flag in the same
            // value does not disturb the comparison.
            const auto align = [&](int column) {
                return Qt::Alignment(grid.model()->index(0, column).data(Qt::TextAlignmentRole).toInt())
                    & Qt::AlignHorizontal_Mask;
            };
            QCOMPARE(align(0), Qt::AlignLeft);
            QCOMPARE(align(1), Qt::AlignLeft);
            QCOMPARE(align(2), Qt::AlignRight);
            QCOMPARE(align(3), Qt::AlignRight);
            QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("2500"));
            QVERIFY(goods.refresh()); // the header forgets its widths on a reset
        }
        // Without columns, every column of the table.
        QTableView all;
        bindGrid(&all, &goods);
        QCOMPARE(all.model()->columnCount(), 5);
    }

    void boundGrid()
    {
        test::Fixture shop;
        shop.makeFresh();
        // The number is padded to three digits, giving BRG-001 to BRG-030, so ordering by code as
        // text matches the numeric order. Record n therefore sits at row n - 1.
        for (int i = 1; i <= 30; ++i)
            shop.addGoods(QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Barang %1").arg(i),
                          i, i);
        DataSource goods;
        goods.setDatabasePath(shop.path());
        goods.setRecordSource(RecordSource::orderedBy(QStringLiteral("Barang"), QStringLiteral("KodeBarang")));
        QTableView grid;
        grid.resize(400, 200);
        QLineEdit code;
        bindGrid(&grid, &goods);
        bindTextBox(&code, &goods, 0);
        grid.show();
        QVERIFY(goods.refresh());

        QCOMPARE(grid.model()->rowCount(), 30);
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid.selectionMode(), QAbstractItemView::SingleSelection);
        // Rows have a fixed height that the user cannot drag.
        QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(grid.currentIndex().row(), 0);

        // The cursor moves the grid ...
        goods.moveLast();
        QCOMPARE(grid.currentIndex().row(), 29);
        QVERIFY(grid.selectionModel()->isRowSelected(29));
        QCOMPARE(code.text(), QStringLiteral("BRG-030"));
        goods.moveFirst();
        QCOMPARE(grid.currentIndex().row(), 0);

        // ... and the user's moving in the grid moves the cursor.
        const QModelIndex third = grid.model()->index(2, 1);
        // Clicks a cell of the second column to show that a click anywhere in the row selects the
        // record. moveFirst() above also brought the top rows back into view, which the click
        // position relies on.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(third).center());
        // Positions count from 0, so row 2 is BRG-003, and the Down key below leads to 3 and
        // BRG-004.
        QCOMPARE(goods.position(), 2);
        QCOMPARE(code.text(), QStringLiteral("BRG-003"));
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(goods.position(), 3);
        QCOMPARE(code.text(), QStringLiteral("BRG-004"));
        // A double click does not open an editor.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(third).center());
        // An open cell editor would be a child widget of the viewport, so finding none shows that
        // none was opened.
        QVERIFY(!grid.viewport()->findChild<QWidget*>());
        QVERIFY(!goods.hasPending());

        // A new record becomes the current row; redrawing keeps it.
        QVERIFY(goods.addNew());
        QCOMPARE(grid.model()->rowCount(), 31);
        QCOMPARE(grid.currentIndex().row(), 30);
        refreshGrid(&grid);
        QCOMPARE(grid.currentIndex().row(), 30);
        // Cancelling removes the unsaved row again, which takes the count from 31 back to 30.
        goods.cancelPending();
        QCOMPARE(grid.model()->rowCount(), 30);
    }

    // Bound boxes and a grid over a file that cannot be reached: each failed reading is told
    // once, and showing the empty record that follows starts no further reading.
    void boundToUnreachableFile()
    {
        test::Fixture shop;
        shop.makeFresh();
        shop.addGoods(QStringLiteral("BRG-001"), QStringLiteral("Sabun"), 2500, 10);
        const QString away = shop.path(QStringLiteral("DORVA.pindah"));
        // Renaming makes the file unreachable without losing its data, so the same source can
        // recover later in the test.
        QVERIFY(QFile::rename(shop.path(), away));
        QList<ShownBox> seen;
        MessageBoxService::setAnswerer([&seen](const ShownBox& box) {
            seen << box;
            return BoxOk;
        });
        installFailureBoxes();
        DataSource goods;
        goods.setDatabasePath(shop.path());
        goods.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
        QTableView grid;
        QLineEdit code, name;
        bindGrid(&grid, &goods);
        bindTextBox(&code, &goods, 0);
        bindTextBox(&name, &goods, 1);
        grid.show();

        QVERIFY(!goods.refresh());
        QVERIFY(!seen.isEmpty());
        // The exact number of readings is left open, but it must stay small. Widgets that each
        // started another reading on seeing the empty record would push it past this limit.
        QVERIFY2(seen.size() <= 4, qPrintable(QString::number(seen.size())));
        for (const ShownBox& box : std::as_const(seen))
            QVERIFY2(box.text.contains(QStringLiteral("tidak ditemukan")), qPrintable(box.text));
        QCOMPARE(code.text(), QString());
        QCOMPARE(grid.model()->rowCount(), 0);

        // Back in its place, the next refresh shows the record.
        QVERIFY(QFile::rename(away, shop.path()));
        seen.clear();
        QVERIFY(goods.refresh());
        // The same source and bindings recover without being set up again, and a reading that
        // succeeds reports nothing.
        QVERIFY(seen.isEmpty());
        QCOMPARE(code.text(), QStringLiteral("BRG-001"));
        QCOMPARE(name.text(), QStringLiteral("Sabun"));
        QCOMPARE(grid.model()->rowCount(), 1);
        MessageBoxService::clearAnswerer();
    }

    void twips()
    {
        QWidget window;
        // 3210 / 15 = 214 and 1950 / 15 = 130. Minimum and maximum are both set, so the size is
        // fixed.
        setClientTwips(&window, 3210, 1950);
        QCOMPARE(window.minimumSize(), QSize(214, 130));
        QCOMPARE(window.maximumSize(), QSize(214, 130));

        auto* box = new QLineEdit(&window);
        // The order is left, top, width, height: 1440, 240, 1575 and 375 twips give 96, 16, 105
        // and 25 pixels.
        placeTwips(box, 1440, 240, 1575, 375);
        QCOMPARE(box->geometry(), QRect(96, 16, 105, 25));

        auto* label = new QLabel(QStringLiteral("Username"), &window);
        // Takes only a position; the size comes from the label's own text and font, so it is
        // compared with sizeHint() and not with fixed numbers.
        placeLabelTwips(label, 240, 720);
        QCOMPARE(label->pos(), QPoint(16, 48));
        QCOMPARE(label->size(), label->sizeHint());
        // Converting 37 pixels to twips and back must lose nothing. The ui:: prefix is needed
        // because this slot is also called twips and hides the function inside the class.
        QCOMPARE(ui::twips(toTwips(37)), 37);
    }
};

// Supplies main(), with the QApplication the widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstToolkit)
#include "tst_toolkit.moc"

// Qt's own texts, as the operator meets them in the program's windows and dialogs: each one
// Indonesian. A translator standing before the program's own notes every text Qt looks up
// while the real widgets are shown; each of those must have its Indonesian translation.

#include "goods/FBarang.h"
#include "reports/FLBarang.h"
#include "reports/FLPenjualan.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportWindow.h"
#include "sales/FPenjualan.h"
#include "support/Fixture.h"
#include "ui/MessageBox.h"
#include "ui/Translation.h"
#include "ui/Windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dorva;

namespace {

// One lookup as Qt makes it: the arguments of a translate call. Equality and the hash read the
// same four fields, so a set keeps one entry for each distinct call. An n of -1 is Qt's value for
// a text without a count.
struct Lookup {
    QString context;
    QString source;
    QString disambiguation;
    int n = -1;
    bool operator==(const Lookup& o) const
    {
        return context == o.context && source == o.source && disambiguation == o.disambiguation && n == o.n;
    }
};
// Must stay in Lookup's own namespace, where QSet finds it by argument, and must not read a field
// that operator== ignores, or equal lookups could land apart.
size_t qHash(const Lookup& l, size_t seed = 0)
{
    return qHashMulti(seed, l.context, l.source, l.disambiguation, l.n);
}

// Stands before the program's translator: notes each lookup and lets it pass on.
class Recorder final : public QTranslator {
public:
    // Qt calls this on a const translator, which is why the set is mutable. A null context or
    // source and an empty source are not noted; a null disambiguation is kept as an empty string.
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (context && source && *source)
            seen.insert({QString::fromUtf8(context), QString::fromUtf8(source),
                         QString::fromUtf8(disambiguation ? disambiguation : ""), n});
        // A null string makes Qt ask the next translator installed, so the widgets still get the
        // program's Indonesian text.
        return {};
    }
    // With no file loaded the base class would report itself empty, and installTranslator would
    // then return false and send no language change event.
    bool isEmpty() const override { return false; }
    mutable QSet<Lookup> seen;
};

// Every text a widget and its children show: captions, labels, tips, list entries, headers.
QStringList shownTexts(QWidget* root)
{
    // Hidden children are read too, as nothing here asks whether a widget is visible.
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the root itself, whose window title and actions count as well.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        texts << w->windowTitle() << w->toolTip();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                texts << h->model()->headerData(i, h->orientation()).toString();
        for (QAction* a : w->actions())
            texts << a->text() << a->toolTip();
    }
    // With empty strings gone, an empty result means that nothing was shown, which
    // verifyIndonesian treats as a failure.
    texts.removeAll(QString());
    return texts;
}

// Lists the entries in menu order, those of a submenu right after the entry that opens it.
// Disabled entries are listed as well; separators and hidden entries are not.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        // For example "&Salin\tCtrl+C" gives "&Salin": the ampersand of the access key stays, so
        // expected lists must carry it.
        texts << a->text().section(QLatin1Char('\t'), 0, 0); // without the key that chooses it
        if (a->menu())
            texts << menuTexts(a->menu());
    }
    return texts;
}

// Meets a modal dialog or a popup once what opens it has put it up. The flag tells when it
// was met: a popup menu does not wait for its choice.
std::shared_ptr<bool> whenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& meet)
{
    // Shared with the caller because the meeting may come after this function has returned. The
    // flag is set before the meeting runs, whatever kind of widget was found, so callers must
    // still check the texts they collected.
    auto met = std::make_shared<bool>(false);
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [find, meet, tries, met, weak = std::weak_ptr<std::function<void()>>(poll)] {
        if (QWidget* w = find(); w && w->isVisible()) {
            *met = true;
            meet(w);
            return;
        }
        if (auto again = weak.lock(); again && ++*tries < 300)
            QTimer::singleShot(10, *again);
    };
    // The first look waits for an event loop, so callers arm this before they open anything. A
    // modal dialog blocks its opener, but its own loop runs this timer.
    QTimer::singleShot(0, [poll] { (*poll)(); });
    return met;
}

// While a message box stands over a dialog this gives the box, so a caller waiting for a second
// dialog has to rule out the first.
QWidget* modal()
{
    return QApplication::activeModalWidget();
}
QWidget* popup()
{
    return QApplication::activePopupWidget();
}

} // namespace

// Qt Test runs the slots in the order declared, initTestCase once and cleanup after each data row.
// The recorder's set is not emptied in between, so a later test also checks the lookups of earlier
// ones, and a missing translation can be reported by a test that did not cause it.
class TranslationTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void childWindowSystemMenu_data();
    void childWindowSystemMenu();
    void textBoxContextMenus_data();
    void textBoxContextMenus();
    void gridScrollBarMenu();
    void pdfSaveDialog();
    void printDialog();
    void reportPageBoxMenu();

private:
    FBarang* openGoods();
    reports::ReportWindow* openReport();
    // No text shown is one of Qt's English texts, and every text Qt looked up so far has
    // its Indonesian translation.
    void verifyIndonesian(const QStringList& shown);

    // Kept so that verifyIndonesian can ask this translator directly, without passing through the
    // recorder.
    QTranslator* m_ours = nullptr;
    Recorder* m_recorder = nullptr;
    std::unique_ptr<test::Fixture> m_shop;
    // Declared after the fixture and so destroyed before it: the windows go while the shop's
    // folder still exists.
    std::unique_ptr<QMainWindow> m_main;
};

void TranslationTest::initTestCase()
{
    m_ours = ui::installQtTranslation(qApp);
    QVERIFY2(m_ours, "the program's translation of Qt's texts was not found");
    m_recorder = new Recorder;
    m_recorder->setParent(qApp);
    // Qt asks the translator installed last first. Installed before the program's own, the
    // recorder would miss each text that one translates.
    qApp->installTranslator(m_recorder);

    m_shop = std::make_unique<test::Fixture>();
    m_shop->makeFresh();
    // The number is padded to three digits: i = 7 gives BRG-007, "Barang 7", with 7000 and 7 as
    // its figures. textBoxContextMenus types the first of these codes.
    for (int i = 1; i <= 40; ++i)
        m_shop->addGoods(QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Barang %1").arg(i),
                         1000 * i, i);
    // The report templates come from the source tree and are copied beside the shop file, because
    // the program folder is pointed at that directory below. QFile::copy does not overwrite, so
    // the fixture must not hold these names yet.
    for (const char* name : {"Barang.rpt", "Penjualan.rpt"})
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../src/reports/templates/") + name), m_shop->path(name)));
    m_shop->enter();
    reports::setProgramFolderForTesting(m_shop->dir());
    ui::installFailureBoxes();

    m_main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea(m_main.get());
    m_main->setCentralWidget(area);
    m_main->resize(1000, 700);
    // Handed over before any test shows a form, as childWindowSystemMenu needs each form to have a
    // subwindow.
    ui::Windows::setMdiArea(area);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TranslationTest::cleanup()
{
    ui::MessageBoxService::clearAnswerer();
    ui::Windows::unloadAll();
    // Report windows are looked for among the top-level widgets and deleted at once, so the next
    // row starts without them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<reports::ReportWindow*>(w))
            delete w;
    // Objects given to deleteLater wait for an event loop; this deletes them now, before the next
    // row opens the same forms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives null when the form could not be shown, which callers check. A window that is not exposed
// in time is not a failure here.
FBarang* TranslationTest::openGoods()
{
    FBarang* f = ui::Windows::show<FBarang>();
    if (f)
        (void)QTest::qWaitForWindowExposed(f->outer());
    return f;
}

// Goes the operator's way, through the report form and its print button, and returns the window
// that the form's CR holds. Callers check it for null.
reports::ReportWindow* TranslationTest::openReport()
{
    auto* form = ui::Windows::show<FLBarang>();
    if (!form)
        return nullptr;
    form->cmdCetak->click();
    return form->CR.window();
}

// A failed check in here returns only from this helper, not from the test that called it, so tests
// call it as their last step.
void TranslationTest::verifyIndonesian(const QStringList& shown)
{
    // An empty list would let the last loop pass without having compared anything.
    QVERIFY(!shown.isEmpty());
    QSet<QString> english;
    QStringList untranslated;
    // The program's translator is asked directly, so the recorder's set does not grow while it is
    // being walked.
    for (const Lookup& l : std::as_const(m_recorder->seen)) {
        const QByteArray context = l.context.toUtf8(), source = l.source.toUtf8(), comment = l.disambiguation.toUtf8();
        const QString translation =
            m_ours->translate(context.constData(), source.constData(), comment.constData(), l.n);
        // An empty result is a missing translation. A translation equal to its source, as "OK" may
        // be, is not held to be English; if "Cancel" becomes "Batal", a shown "Cancel" fails
        // below.
        if (translation.isEmpty())
            untranslated << l.context + QStringLiteral(" / ") + l.source;
        else if (translation != l.source)
            english.insert(l.source);
    }
    // A QSet has no fixed order; sorting keeps the failure message the same from run to run.
    untranslated.sort();
    QVERIFY2(untranslated.isEmpty(),
             qPrintable(QStringLiteral("without a translation: ") + untranslated.join(QStringLiteral("; "))));
    // Texts are compared whole, ampersands included.
    for (const QString& text : shown)
        QVERIFY2(!english.contains(text), qPrintable(QStringLiteral("shown in English: ") + text));
}

void TranslationTest::messageBoxButtons_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("critical") << int(ui::BoxStyle::CriticalOk) << QStringList{"OK"};
    QTest::newRow("information") << int(ui::BoxStyle::InformationOk) << QStringList{"OK"};
    QTest::newRow("question") << int(ui::BoxStyle::QuestionYesNo) << QStringList{"Ya", "Tidak"};
    QTest::newRow("yes/no") << int(ui::BoxStyle::YesNo) << QStringList{"Ya", "Tidak"};
}

void TranslationTest::messageBoxButtons()
{
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QStringList seen;
    // Armed before MsgBox, which does not return until the box is answered.
    whenShown(modal, [&seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons())
            seen << b->text().remove(QLatin1Char('&'));
        // The click ends the box and lets MsgBox return; which button it is does not matter here.
        box->buttons().last()->click();
    });
    ui::MsgBox(QStringLiteral("Yakin untuk menyimpan"), ui::BoxStyle(style));
    // The order of a box's buttons depends on the platform's style, so both lists are sorted
    // before they are compared.
    seen.sort();
    buttons.sort();
    QCOMPARE(seen, buttons);
}

void TranslationTest::childWindowSystemMenu_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("goods") << "FBarang";
    QTest::newRow("sales") << "FPenjualan";
    QTest::newRow("goods report") << "FLBarang";
    QTest::newRow("sale report") << "FLPenjualan";
}

// The system menu of a child window, which cannot be resized: Indonesian, and no "Size".
void TranslationTest::childWindowSystemMenu()
{
    QFETCH(QString, window);
    // The casts give the branches one common type, as pointers to different forms cannot meet in a
    // conditional expression. Any name not matched above falls to FLPenjualan.
    ui::Form* form = window == QLatin1String("FBarang") ? static_cast<ui::Form*>(ui::Windows::show<FBarang>())
        : window == QLatin1String("FPenjualan")         ? static_cast<ui::Form*>(ui::Windows::show<FPenjualan>())
        : window == QLatin1String("FLBarang")           ? static_cast<ui::Form*>(ui::Windows::show<FLBarang>())
                                                        : static_cast<ui::Form*>(ui::Windows::show<FLPenjualan>());
    QVERIFY(form);
    QMdiSubWindow* sub = form->subWindow();
    QVERIFY(sub);
    QVERIFY(QTest::qWaitForWindowExposed(sub));
    // Equal least and greatest sizes are what makes the window fixed.
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    QMenu* menu = sub->systemMenu();
    QVERIFY(menu);
    sub->showSystemMenu();
    QTRY_VERIFY(menu->isVisible());
    // Read while the menu is open: menuTexts skips the actions hidden at that moment, so those
    // that do not apply to this window drop out.
    const QStringList texts = menuTexts(menu);
    menu->close();
    QCOMPARE(texts, (QStringList{"&Pindahkan", "Selalu di &Atas", "&Tutup"}));

    verifyIndonesian(texts);
}

void TranslationTest::textBoxContextMenus_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("entries");
    const QStringList typing = {"&Batalkan", "&Ulangi", "Po&tong", "&Salin", "T&empel", "Hapus", "Pilih Semua"};
    QTest::newRow("search field") << "TxtCari" << typing;
    QTest::newRow("goods name, changing") << "TxtNama" << typing;
    // A read-only line edit offers just copying and selecting, without the entries that would
    // change its text.
    QTest::newRow("locked name in the sales window") << "txtNama" << QStringList{"&Salin", "Pilih Semua"};
    QTest::newRow("sale code to type") << "cmbKode" << typing;
}

// The context menu of a text box, as a right click opens it.
void TranslationTest::textBoxContextMenus()
{
    QFETCH(QString, box);
    QFETCH(QStringList, entries);
    QLineEdit* edit = nullptr;
    // The case of the first letter matters: txtNama is looked for in the sales window, TxtNama in
    // the goods window.
    if (box == QLatin1String("txtNama")) {
        auto* f = ui::Windows::show<FPenjualan>();
        QVERIFY(f);
        edit = f->findChild<QLineEdit*>(box);
    } else if (box == QLatin1String("cmbKode")) {
        auto* f = ui::Windows::show<FLPenjualan>();
        QVERIFY(f);
        edit = f->cmbKode->lineEdit();
    } else {
        FBarang* f = openGoods();
        QVERIFY(f);
        // The name box is reached through the change button; the check for an enabled box below
        // relies on it.
        if (box == QLatin1String("TxtNama"))
            QTest::mouseClick(f->CmdUbah, Qt::LeftButton);
        edit = f->findChild<QLineEdit*>(box);
    }
    QVERIFY(edit && edit->isEnabled());
    edit->setText(QStringLiteral("BRG-001"));
    edit->setSelection(0, 3);
    QStringList texts;
    auto met = whenShown(popup, [&texts](QWidget* w) {
        if (auto* m = qobject_cast<QMenu*>(w)) {
            texts << menuTexts(m);
            m->close();
        }
    });
    // Sent straight to the box, with the position in its own and in screen coordinates, so the
    // real mouse pointer plays no part.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    QTRY_VERIFY(*met);
    QCOMPARE(texts, entries);
    verifyIndonesian(texts);
}

void TranslationTest::gridScrollBarMenu()
{
    FBarang* f = openGoods();
    QVERIFY(f);
    QStringList texts;
    for (QScrollBar* bar : {f->DataGrid1->verticalScrollBar(), f->DataGrid1->horizontalScrollBar()}) {
        auto met = whenShown(popup, [&texts](QWidget* w) {
            if (auto* m = qobject_cast<QMenu*>(w)) {
                texts << menuTexts(m);
                m->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), bar->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(bar, &event);
        // Waiting inside the loop has the first menu read and closed before the second bar is
        // asked, which keeps the vertical bar's seven entries ahead of the horizontal bar's seven.
        QTRY_VERIFY(*met);
    }
    QCOMPARE(
        texts,
        (QStringList{"Gulir ke sini", "Paling atas", "Paling bawah", "Satu halaman ke atas", "Satu halaman ke bawah",
                     "Gulir ke atas", "Gulir ke bawah", "Gulir ke sini", "Tepi kiri", "Tepi kanan",
                     "Satu halaman ke kiri", "Satu halaman ke kanan", "Gulir ke kiri", "Gulir ke kanan"}));
    verifyIndonesian(texts);
}

void TranslationTest::pdfSaveDialog()
{
    reports::ReportWindow* report = openReport();
    QVERIFY(report);
    // An empty file is enough to make the dialog ask before saving over it.
    QFile existing(m_shop->path(QStringLiteral("ada.pdf")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QStringList texts;
    whenShown(modal, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return;
        // The bare name selected further down must lead to the file made above, so the dialog is
        // moved to its folder first.
        dialog->setDirectory(m_shop->dir());
        QCoreApplication::processEvents();
        texts << shownTexts(dialog);
        // The list view belongs to Qt's own file dialog. Its context menu supplies the entries for
        // renaming and for a new folder, and the meeting is armed before the signal that opens it.
        if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"))) {
            whenShown(popup, [&texts](QWidget* p) {
                if (auto* m = qobject_cast<QMenu*>(p)) {
                    texts << menuTexts(m);
                    m->close();
                }
            });
            emit list->customContextMenuRequested(QPoint(2, 2));
        }
        // Saving over a file asks first.
        whenShown(
            [dialog] {
                // The file dialog is itself modal and already up, so it is passed over until the
                // question stands above it.
                QWidget* m = modal();
                return m != dialog ? m : nullptr;
            },
            [&texts](QWidget* box) {
                texts << shownTexts(box);
                // Answering No leaves the existing file alone and the file dialog open.
                if (auto* b = qobject_cast<QMessageBox*>(box))
                    b->button(QMessageBox::No)->click();
            });
        dialog->selectFile(QStringLiteral("ada.pdf"));
        // QFileDialog makes accept protected; through the base class it can be called, and being
        // virtual it still runs the file dialog's own checks.
        static_cast<QDialog*>(dialog)->accept();
        // Closes the dialog that No left open, so that the trigger below can return. Tied to the
        // dialog, the timer does nothing once that is gone.
        QTimer::singleShot(200, dialog, &QDialog::reject);
    });
    report->cmdPdf->trigger();
    // Looked for one by one, not as a whole list, since the dialog also shows texts that belong to
    // the machine, such as folder names.
    for (const char* expected :
         {"Simpan sebagai PDF", "Cari di:", "&Nama berkas:", "Jenis berkas:", "Berkas PDF (*.pdf)", "&Simpan", "Batal",
          "Nama", "Ukuran", "Jenis", "Tanggal Diubah", "&Ganti Nama", "Folder &Baru",
          "ada.pdf sudah ada.\nGanti dengan yang baru?", "&Ya", "&Tidak"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    verifyIndonesian(texts);
}

void TranslationTest::printDialog()
{
    reports::ReportWindow* report = openReport();
    QVERIFY(report);
    QStringList texts;
    whenShown(modal, [&](QWidget* w) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        if (!dialog)
            return;
        // Opens the folded part of the dialog before its texts are read.
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->objectName() == QLatin1String("options") || b->text().contains(QLatin1String(">>")))
                b->click();
        QCoreApplication::processEvents();
        texts << shownTexts(dialog);
        QAbstractButton* properties = nullptr;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->objectName() == QLatin1String("properties"))
                properties = b;
        // The properties dialog is modal too: its meeting is armed before the click, and rejecting
        // it lets the click return.
        if (properties && properties->isEnabled()) {
            whenShown(
                [dialog] {
                    QWidget* m = modal();
                    return m != dialog ? m : nullptr;
                },
                [&texts](QWidget* props) {
                    texts << shownTexts(props);
                    if (auto* d = qobject_cast<QDialog*>(props))
                        d->reject();
                });
            properties->click();
        }
        // Leaves without printing and lets the trigger below return.
        dialog->reject();
    });
    report->cmdPrint->trigger();
    for (const char* expected :
         {"Cetak Laporan Master Barang", "Pencetak", "&Nama:", "Cetak ke Berkas (PDF)", "P&roperti",
          "&Berkas keluaran:", "Rentang cetak", "Cetak semua", "Halaman dari", "sampai", "Jumlah salinan:", "&Cetak",
          "Batal", "Properti Pencetak", "Ukuran kertas:", "A4", "Tegak", "Mendatar"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    verifyIndonesian(texts);
}

void TranslationTest::reportPageBoxMenu()
{
    reports::ReportWindow* report = openReport();
    QVERIFY(report);
    QStringList texts;
    texts << shownTexts(report);
    auto met = whenShown(popup, [&texts](QWidget* w) {
        if (auto* m = qobject_cast<QMenu*>(w)) {
            texts << menuTexts(m);
            m->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), report->txtPage->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(report->txtPage, &event);
    QTRY_VERIFY(*met);
    // "&Pilih Semua" has an access key here, while the text boxes' menus show "Pilih Semua"
    // without one; the two are separate translations.
    for (const char* expected : {"&Pilih Semua", "&Naik satu", "&Turun satu", "&Salin"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    verifyIndonesian(texts);
}

// Makes the QApplication that widgets need. The moc file is included after it because the Q_OBJECT
// class is declared in this source file, not in a header.
QTEST_MAIN(TranslationTest)
#include "tst_translation.moc"

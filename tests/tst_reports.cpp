/*
 * Drives the two report windows as a user does and checks what comes out: the preview, the PDF,
 * the printed pages and the message boxes. A typical test fills a Fixture folder with a database
 * and templates, points the program folder at it, opens a form, clicks its cmdCetak and reads the
 * ReportWindow held by the form's CR. Message boxes are answered by a callback that stores them in
 * m_boxes, so no test waits on one, and an empty m_boxes means nothing went wrong. The data and
 * the program folder have to be in place before the click, and for the sale window the fixture is
 * entered before it opens, as it lists its codes then. After each test cleanup() closes the
 * windows and takes back the program folder.
 */
#include "reports/CR.h"
#include "reports/FLBarang.h"
#include "reports/FLPenjualan.h"
#include "reports/FProgres.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportJob.h"
#include "reports/ReportWindow.h"
#include "reports/Selection.h"
#include "support/Fixture.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStringListModel>
#include <QtTest>

using namespace dorva;
using namespace dorva::reports;
using dorva::test::Fixture;

namespace {

// What stands for the shop's database in a folder: the file, or the setting naming its server.
QString databaseIn(const dorva::test::Fixture& shop)
{
    return shop.onServer() ? shop.path(QStringLiteral("DORVA.conf")) : shop.path();
}

// A shop folder standing in for the program's folder: the database and both templates.
void installTemplates(const Fixture& shop)
{
    for (const char* name : {"Barang.rpt", "Penjualan.rpt"}) {
        const QString from = QFINDTESTDATA(QStringLiteral("../src/reports/templates/") + name);
        // QFile::copy does not overwrite, so an earlier file of that name has to go first.
        QFile::remove(shop.path(name));
        QVERIFY(QFile::copy(from, shop.path(name)));
    }
}

// The rows of a report that are records: text lines whose first cell is a row number.
QStringList recordLines(const QString& text)
{
    QStringList out;
    static const QRegularExpression numbered(QStringLiteral("^[0-9]+\\t"));
    // Pages in the text are parted by form feeds, so the first record of a later page would be
    // missed if only line breaks were split on.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\n\\f]"))))
        if (numbered.match(line).hasMatch())
            out << line;
    return out;
}

// Lists the report windows on screen. Hidden ones are left out, so a window that was closed but
// not yet deleted does not count.
QList<ReportWindow*> reportWindows()
{
    QList<ReportWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<ReportWindow*>(w); r && r->isVisible())
            out << r;
    return out;
}

// Runs pdftotext and returns what it writes to standard output, with each page ended by a form
// feed. Any failure gives an empty string, which the checks on the text then catch.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The fields live through the whole run, while the shop folders belong to single tests. The forms
// need the MDI area set up in initTestCase before the first of them is shown.
class ReportsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsAsLaidOut();
    void goodsReportListsEveryRecord();
    void goodsReportOnHandMadeFile();
    void goodsReportReadsProgramFolder();
    void pagesGrowWithRecords();
    void savedPdfHoldsEveryPage();
    void longJobLeavesWindowInHand_data();
    void longJobLeavesWindowInHand();
    void backgroundFailureShownByWindow();
    void saleCodesListedAtOpen();
    void saleReportShowsChosenSale();
    void codeSelectsNoSale_data();
    void codeSelectsNoSale();
    void codeWithQuoteFindsItsOwnSale();
    void emptyCodeAsksForOne();
    void failureGivesBoxAndNoWindow_data();
    void failureGivesBoxAndNoWindow();
    void templatePastLimitsRefused_data();
    void templatePastLimitsRefused();
    void selectionNotOfThisReportRefused();
    void templateChoosesHowNumbersAreWritten();

private:
    FLPenjualan* openSales();
    // Every box shown since init(), in order. Tests clear it themselves when they go on to a
    // second step.
    QList<ui::ShownBox> m_boxes;
    QMainWindow* m_main = nullptr;
};

// Runs once before all tests: routes the boxes into m_boxes and gives the forms a main window to
// open in.
void ReportsTest::initTestCase()
{
    ui::installFailureBoxes();
    // Answers OK at once; without an answerer a box would wait for a user.
    ui::MessageBoxService::setAnswerer([this](const ui::ShownBox& box) {
        m_boxes << box;
        return ui::BoxOk;
    });
    m_main = new QMainWindow;
    auto* area = new QMdiArea(m_main);
    m_main->setCentralWidget(area);
    m_main->resize(1000, 700);
    m_main->show();
    ui::Windows::setMdiArea(area);
}

void ReportsTest::init()
{
    m_boxes.clear();
}

// Runs after every test, also a failed one, so that no window or folder setting reaches the next.
void ReportsTest::cleanup()
{
    ui::Windows::unload<FLBarang>();
    ui::Windows::unload<FLPenjualan>();
    // Report windows still open after their forms were unloaded are deleted here; the list is a
    // copy, so deleting from it does not disturb the walk.
    qDeleteAll(reportWindows());
    // Deferred deletions normally wait for the event loop; sending them now makes the windows
    // really gone before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setProgramFolderForTesting({});
}

// Opens the sale window, which reads the list of codes at that moment; sales added afterwards are
// not in it.
FLPenjualan* ReportsTest::openSales()
{
    auto* form = ui::Windows::show<FLPenjualan>();
    return form;
}

// Pins sizes, captions, fonts and object names of both forms, so a change to the layout code
// cannot shift them unnoticed.
void ReportsTest::windowsAsLaidOut()
{
    auto* goods = ui::Windows::show<FLBarang>();
    QVERIFY(goods);
    QVERIFY(goods->subWindow());
    QCOMPARE(goods->subWindow()->windowTitle(), QStringLiteral("Laporan Master Barang"));
    QCOMPARE(goods->size(), QSize(ui::twips(3150), ui::twips(990)));
    QCOMPARE(goods->cmdCetak->objectName(), QStringLiteral("cmdCetak"));
    QCOMPARE(goods->cmdCetak->text(), QStringLiteral("Cetak"));
    QCOMPARE(goods->cmdCetak->geometry(), QRect(64, 16, 81, 33));
    // The button must not react to Enter pressed elsewhere in the window, so both default flags
    // are off.
    QVERIFY(!goods->cmdCetak->isDefault() && !goods->cmdCetak->autoDefault());
    QVERIFY(!(goods->subWindow()->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(goods->CR.objectName(), QStringLiteral("CR"));

    auto* sales = openSales();
    QVERIFY(sales);
    QCOMPARE(sales->subWindow()->windowTitle(), QStringLiteral("Laporan Transaksi Penjualan"));
    QCOMPARE(sales->size(), QSize(ui::twips(3495), ui::twips(1590)));
    QCOMPARE(sales->Label1->text(), QStringLiteral("Kode Penjualan"));
    QCOMPARE(sales->Label1->pos(), QPoint(16, 16));
    // The label is as large as its text needs; its size is therefore compared with the hint, not
    // with fixed numbers.
    QCOMPARE(sales->Label1->size(), sales->Label1->sizeHint());
    QCOMPARE(sales->Label1->font().pointSizeF(), 8.25);
    QVERIFY(sales->Label1->font().bold());
    QCOMPARE(sales->Label1->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(sales->Label1->buddy(), sales->cmbKode);
    QCOMPARE(sales->cmbKode->geometry(), QRect(120, 16, 97, 21));
    QVERIFY(sales->cmbKode->isEditable());
    QCOMPARE(sales->cmdCetak->geometry(), QRect(72, 56, 89, 33));
    QVERIFY(!sales->cmdCetak->isDefault() && !sales->cmdCetak->autoDefault());
    // Tab leads from the code straight to the button, an order codeWithQuoteFindsItsOwnSale relies
    // on.
    QCOMPARE(sales->cmbKode->nextInFocusChain(), sales->cmdCetak);
    // The controls can be found by these names from outside, including the two that are not
    // visible.
    for (const char* name : {"Label1", "cmbKode", "cmdCetak", "ADODC", "CR"})
        QVERIFY2(sales->findChild<QObject*>(QLatin1String(name)), name);
}

void ReportsTest::goodsReportListsEveryRecord()
{
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    // Table order is the order of entry, not the order of the codes.
    shop.addGoods("BRG-003", "Sabun Mandi", 3500, 12);
    // Quotes and the ampersand must print as they are, without any escaping, and half a rupiah
    // must survive the format.
    shop.addGoods("BRG-001", "Kopi \"Tubruk\" & Gula", 12500.5, 0);
    // Text from the database that looks like a tag is data and must not be filled in as part of
    // the template.
    shop.addGoods("BRG-002", "Teh O'Neil {{tidak diolah}}", 4000, 7);
    // Empty fields must print as empty cells; a zero price or stock would be a false statement
    // about the goods.
    shop.exec("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES ('BRG-004', NULL, NULL, NULL)");
    // Has to precede the click, as the report takes its database and template from the program
    // folder.
    setProgramFolderForTesting(shop.dir());

    auto* form = ui::Windows::show<FLBarang>();
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    // Shows the text of the first box if there is one, which tells more than a missing window
    // would.
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    ReportWindow* window = form->CR.window();
    QVERIFY(window);
    QVERIFY(window->isWindow());
    QVERIFY(window->isMaximized());
    QCOMPARE(window->windowTitle(), QStringLiteral("Laporan Master Barang"));
    QCOMPARE(reportWindows().size(), 1);

    const QString text = window->report()->text();
    // Row numbers follow the order of entry, so BRG-003 comes first as number 1.
    QCOMPARE(recordLines(text),
             (QStringList{
                 "1\tBRG-003\tSabun Mandi\tRp 3.500\t12",
                 "2\tBRG-001\tKopi \"Tubruk\" & Gula\tRp 12.500,5\t0",
                 "3\tBRG-002\tTeh O'Neil {{tidak diolah}}\tRp 4.000\t7",
                 "4\tBRG-004\t\t\t",
             }));
    QVERIFY2(text.contains("Jumlah barang: 4"), qPrintable(text));
    QVERIFY(text.contains("Toko DORVA"));
    QVERIFY(text.contains("Halaman 1 dari 1"));

    // Each "Cetak" reads the file afresh and opens a window of its own.
    shop.addGoods("BRG-005", "Gula Pasir", 15000, 3);
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    // CR.window() now gives the newest window; the earlier one stays open beside it, which makes
    // two.
    QVERIFY(form->CR.window() != window);
    QVERIFY(form->CR.report()->text().contains("5\tBRG-005\tGula Pasir\tRp 15.000\t3"));
    QCOMPARE(reportWindows().size(), 2);

    // A window closed by the user is gone; the rest close with the window that opened them.
    window->close();
    // A closed window is only marked for deletion; the events must be sent before the CR can be
    // seen to have dropped it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(form->CR.windows().size(), 1);
    ui::Windows::unload<FLBarang>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(reportWindows().isEmpty());
}

// A database made by hand may have another table layout: here five columns, with price and stock
// entered as text. They must still print as numbers in the template's format.
void ReportsTest::goodsReportOnHandMadeFile()
{
    Fixture shop;
    shop.makeHandMade();
    installTemplates(shop);
    shop.exec("INSERT INTO Barang VALUES ('BRG-001', 'Beras', '10500', '20', 'Rak 3')");
    QStringList lines{"1\tBRG-001\tBeras\tRp 10.500\t20"};
    if (!shop.onServer()) {
        // A name converted from another program in Latin-1 bytes: printed with a replacement
        // character for the byte that is not UTF-8 (a server holds only UTF-8 text).
        shop.exec("INSERT INTO Barang VALUES ('BRG-002', CAST(X'436166E92053757375' AS TEXT), 4500, 2, NULL)");
        lines << QStringLiteral("2\tBRG-002\tCaf\uFFFD Susu\tRp 4.500\t2");
    }
    setProgramFolderForTesting(shop.dir());
    auto* form = ui::Windows::show<FLBarang>();
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(recordLines(form->CR.report()->text()), lines);
}

// The program's folder and the folder worked in hold different goods under the same code. The
// report must take both database and template from the program's folder, so just one record may
// appear.
void ReportsTest::goodsReportReadsProgramFolder()
{
    Fixture program;
    program.makeFresh();
    installTemplates(program);
    program.addGoods("BRG-001", "Di folder program", 1000, 1);
    Fixture working;
    working.makeFresh();
    working.addGoods("BRG-001", "Di folder kerja", 2000, 2);
    working.addGoods("BRG-002", "Juga di folder kerja", 3000, 3);
    // Enters the other shop, so a report that wrongly followed the working folder would show its
    // two records.
    working.enter();
    setProgramFolderForTesting(program.dir());

    auto* form = ui::Windows::show<FLBarang>();
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(form->CR.dataFiles(0), program.dir() + "/DORVA.mdb");
    QCOMPARE(form->CR.reportFileName(), program.dir() + "/Barang.rpt");
    QCOMPARE(recordLines(form->CR.report()->text()), QStringList{"1\tBRG-001\tDi folder program\tRp 1.000\t1"});
}

void ReportsTest::pagesGrowWithRecords()
{
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    setProgramFolderForTesting(shop.dir());
    auto* form = ui::Windows::show<FLBarang>();

    // The first report is made from an empty table and still has one page, with the notice and a
    // total of 0.
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QCOMPARE(form->CR.report()->pageCount(), 1);
    QVERIFY(form->CR.report()->text().contains("Belum ada barang."));
    QVERIFY(form->CR.report()->text().contains("Jumlah barang: 0"));

    // The CASE pads the codes to three digits: 7 gives BRG-007, 42 gives BRG-042, 320 gives
    // BRG-320. Price and stock follow from i, so the last record has price 32000 and stock 320 % 9
    // = 5.
    shop.execScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 320) "
                    "INSERT INTO Barang SELECT CASE WHEN i < 10 THEN 'BRG-00' || i WHEN i < 100 THEN 'BRG-0' || i ELSE "
                    "'BRG-' || i END, 'Barang ' || i, i * 100, i % 9 FROM n;");
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    ReportWindow* window = form->CR.window();
    const int pages = window->report()->pageCount();
    QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));
    const QStringList lines = recordLines(window->report()->text());
    QCOMPARE(lines.size(), 320);
    QCOMPARE(lines.first(), QStringLiteral("1\tBRG-001\tBarang 1\tRp 100\t1"));
    QCOMPARE(lines.last(), QStringLiteral("320\tBRG-320\tBarang 320\tRp 32.000\t5"));

    // Page by page, as the user moves through the preview.
    QCOMPARE(window->currentPage(), 0);
    QCOMPARE(window->lblPages->text().trimmed(), QStringLiteral("dari %1").arg(pages));
    QVERIFY(!window->cmdPrevious->isEnabled());
    window->cmdNext->trigger();
    QCOMPARE(window->currentPage(), 1);
    // currentPage() counts from 0 while the box the user sees counts from 1; setting the box to 3
    // below therefore shows page 2.
    QCOMPARE(window->txtPage->value(), 2);
    window->cmdLast->trigger();
    QCOMPARE(window->currentPage(), pages - 1);
    // At the last page there is nothing further, just as cmdPrevious is off on the first.
    QVERIFY(!window->cmdNext->isEnabled());
    window->txtPage->setValue(3);
    QCOMPARE(window->currentPage(), 2);
    window->cmdFirst->trigger();
    QCOMPARE(window->currentPage(), 0);
    // One arg() call fills both places of %1, as the last page has the number of the page count.
    QVERIFY(window->report()->pageText(pages - 1).contains(QStringLiteral("Halaman %1 dari %1").arg(pages)));

    window->setZoom(100);
    QVERIFY(qAbs(window->zoomPercent() - 100) < 0.5);
    // Each zoom step is 25 points here: 100 to 125, then two steps back over 100 to 75. The
    // tolerance allows for the rounding of the page to whole pixels.
    window->cmdZoomIn->trigger();
    QVERIFY(qAbs(window->zoomPercent() - 125) < 0.5);
    window->cmdZoomOut->trigger();
    window->cmdZoomOut->trigger();
    QVERIFY(qAbs(window->zoomPercent() - 75) < 0.5);
    QVERIFY(window->findChild<PageView*>()->width() < window->findChild<PageView*>()->height());
}

// Saves, prints one page and then fails to save, all from one report window. The text of the files
// is read with an outside tool, so the test is skipped where that is not installed.
void ReportsTest::savedPdfHoldsEveryPage()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.execScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                    "INSERT INTO Barang SELECT CASE WHEN i < 10 THEN 'BRG-00' || i WHEN i < 100 THEN 'BRG-0' || i ELSE "
                    "'BRG-' || i END, 'Barang ' || i, i * 100, 1 FROM n;");
    setProgramFolderForTesting(shop.dir());
    auto* form = ui::Windows::show<FLBarang>();
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    ReportWindow* window = form->CR.window();
    QVERIFY(window);

    // The spy must exist before the job starts, or a quick end could be missed. The signal's first
    // argument tells whether the job succeeded.
    QSignalSpy ended(window, &ReportWindow::jobFinished);
    QVERIFY(window->saveAsPdf(shop.path("barang.pdf")));
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.takeFirst().value(0).toBool(), true);
    // Once the signal is out, the window has let go of the job and of the progress window, so the
    // next job can start.
    QVERIFY(!window->job());
    QVERIFY(!window->progress());
    const QString text = pdfText(shop.path("barang.pdf"));
    const int pages = window->report()->pageCount();
    // pdftotext ends each page with a form feed, so their number is the number of pages in the
    // file.
    QCOMPARE(text.count(QChar('\f')), pages);
    // Samples the first, a middle and the last record: for 77 the line holds BRG-077, Barang 77
    // and Rp 7.700. Any run of blanks is allowed between them, as the columns are spaced out by
    // the tool.
    for (int i : {1, 77, 150})
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("BRG-%1\\s+Barang %2\\s+Rp %3")
                                                      .arg(i, 3, 10, QChar('0'))
                                                      .arg(i)
                                                      .arg(QLocale(QLocale::Indonesian).toString(i * 100)))),
                 qPrintable(QString::number(i)));
    QVERIFY(text.contains("Jumlah barang: 150"));
    QVERIFY(text.contains(QStringLiteral("Halaman %1 dari %1").arg(pages)));
    // The file says it was printed when the report on screen was made.
    QVERIFY(text.contains(QStringLiteral("Dicetak ") + window->report()->request().printed));
    // The pattern also matches names that go on after .pdf, so a temporary file left beside the
    // result would be found.
    QCOMPARE(QDir(shop.dir()).entryList({"*.pdf*"}, QDir::Files), QStringList{"barang.pdf"});

    // The print path draws the same pages; a PDF printer stands in for a real one.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(shop.path("cetak.pdf"));
    // Asks for page 2 alone, counted from 1. The footer must still give the page count of the
    // whole report, not of the part printed.
    printer->setFromTo(2, 2);
    QVERIFY(window->printTo(std::move(printer)));
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.takeFirst().value(0).toBool(), true);
    const QString printed = pdfText(shop.path("cetak.pdf"));
    QCOMPARE(printed.count(QChar('\f')), 1);
    QVERIFY(printed.contains(QStringLiteral("Halaman 2 dari %1").arg(pages)));

    // A file that cannot be written says so in a box, and nothing starts.
    QVERIFY(!window->saveAsPdf(shop.path("no-such-folder/barang.pdf")));
    QVERIFY(!window->job());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    QVERIFY2(m_boxes[0].text.contains("tidak dapat ditulis"), qPrintable(m_boxes[0].text));
}

// Crosses the two kinds of job with the ways to stop them; the report window can be closed only in
// the PDF row.
void ReportsTest::longJobLeavesWindowInHand_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("how"); // how the user stops it
    QTest::newRow("pdf, Batal") << true << "Batal";
    QTest::newRow("pdf, close box of the progress") << true << "Esc";
    QTest::newRow("pdf, report window closed") << true << "close";
    QTest::newRow("print, Batal") << false << "Batal";
}

// A whole report is written on a thread of its own: while it runs the window takes events,
// shows how far it got and can stop it; a PDF stopped half way leaves no part of a file.
void ReportsTest::longJobLeavesWindowInHand()
{
    QFETCH(bool, pdf);
    QFETCH(QString, how);
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.execScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                    "INSERT INTO Barang SELECT CASE WHEN i < 10 THEN 'BRG-00' || i WHEN i < 100 THEN 'BRG-0' || i ELSE "
                    "'BRG-' || i END, 'Barang ' || i, i * 100, 1 FROM n;");
    setProgramFolderForTesting(shop.dir());
    {
        // Puts a file under the name to be saved, so the end of the test can prove that a stopped
        // job did not touch it.
        QFile old(shop.path("barang.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the file saved last week");
    }
    auto* form = ui::Windows::show<FLBarang>();
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    // A guarded pointer, since one row deletes the window during the test and then checks that it
    // is gone.
    QPointer<ReportWindow> window = form->CR.window();
    QVERIFY(window);
    const int pages = window->report()->pageCount();
    QVERIFY(pages > 4);

    // The job holds on its third page until it is asked to stop.
    std::atomic<bool> held{false};
    // The hook gets the page counted from 0, so 2 is the third page. It runs on the job's thread
    // and waits there in short sleeps, which keeps the job alive for the checks below without
    // timing luck.
    ReportJob::setPageHookForTesting([&held](const ReportJob& job, int page) {
        if (page != 2)
            return;
        held = true;
        while (!job.isCancelled())
            QThread::msleep(2);
    });
    QSignalSpy ended(window.data(), &ReportWindow::jobFinished);
    if (pdf) {
        QVERIFY(window->saveAsPdf(shop.path("barang.pdf")));
    } else {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(shop.path("cetak.pdf"));
        QVERIFY(window->printTo(std::move(printer)));
    }
    // The held page makes this certain: the job cannot end by itself before it is asked to stop.
    QVERIFY(window->job() && window->job()->isRunning());
    // A second job is turned away while one runs. The file list at the end shows that lagi.pdf was
    // not created either.
    QVERIFY(!window->saveAsPdf(shop.path("lagi.pdf"))); // one job at a time

    // The window goes on taking events: the progress window comes up, is drawn and follows
    // the job, blocking only the report window, while the job stands on its third page.
    FProgres* progress = window->progress();
    QVERIFY(progress);
    // Waits with the event loop running, until the job has reached the held page.
    QTRY_VERIFY(held.load());
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    // Window modality blocks only the report window below it, so the other windows of the program
    // stay usable.
    QCOMPARE(progress->windowModality(), Qt::WindowModal);
    QCOMPARE(progress->windowTitle(), pdf ? QStringLiteral("Simpan PDF") : QStringLiteral("Cetak"));
    const QString doing =
        pdf ? QStringLiteral("Menyimpan halaman 3 dari %1") : QStringLiteral("Mencetak halaman 3 dari %1");
    QTRY_COMPARE(progress->lblProgres->text(), doing.arg(pages));
    QCOMPARE(progress->barProgres->maximum(), pages);
    // The label names the page being written, the bar the pages done: at page 3 the bar stands at
    // 2.
    QCOMPARE(progress->barProgres->value(), 2);
    QVERIFY(progress->cmdBatal->isEnabled());
    QCOMPARE(progress->cmdBatal->text(), QStringLiteral("Batal"));
    QVERIFY(window->job()->isRunning());

    if (how == "close") {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing during a job deletes the window together with its job. No jobFinished comes
        // then, as nobody is left to be told.
        QVERIFY(!window);
        QCOMPARE(ended.size(), 0);
    } else {
        if (how == "Batal")
            QTest::mouseClick(progress->cmdBatal, Qt::LeftButton);
        else
            QTest::keyClick(progress, Qt::Key_Escape);
        // The request is recorded at once, while the job may still be on its page; the label and
        // the disabled button tell the user that the click was taken.
        QVERIFY(window->job()->isCancelled());
        QCOMPARE(progress->lblProgres->text(), QStringLiteral("Membatalkan..."));
        QVERIFY(!progress->cmdBatal->isEnabled());
        QVERIFY(ended.wait(60000));
        // A stopped job ends with false like a failed one; what sets it apart is that no box
        // appears.
        QCOMPARE(ended.takeFirst().value(0).toBool(), false);
        QVERIFY(!window->job());
        QVERIFY(!window->progress());
        QVERIFY(window->isVisible());
    }
    // Takes the hook away so that jobs of later tests run through without stopping.
    ReportJob::setPageHookForTesting({});
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text)); // a stop is no failure

    // The file of that name is the one that was there; nothing half-written lies beside it.
    QFile old(shop.path("barang.pdf"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the file saved last week"));
    // Hidden files are listed too, as a temporary file might be one. The folder is read with no
    // further wait, so the clean-up has to be done by now.
    QStringList left = QDir(shop.dir()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("cetak.pdf"); // a printer cannot take back what it was sent
    left.removeIf([](const QString& f) { return f.startsWith("DORVA.mdb-"); }); // the open file's log
    // A plain sort puts capitals before small letters, so barang.pdf comes last, as in the
    // expected list.
    left.sort();
    // On a server the shop folder holds the setting that names it instead of the file.
    const QString database = shop.onServer() ? QStringLiteral("DORVA.conf") : QStringLiteral("DORVA.mdb");
    QCOMPARE(left, (QStringList{"Barang.rpt", database, "Penjualan.rpt", "barang.pdf"}));
}

// What goes wrong on the job's thread is told by the window, in a box on the window's thread,
// and no file is left.
void ReportsTest::backgroundFailureShownByWindow()
{
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.addGoods("BRG-001", "Sabun", 1, 1);
    setProgramFolderForTesting(shop.dir());
    auto* form = ui::Windows::show<FLBarang>();
    // The report is made while the database is still there; only the job that follows will miss
    // it.
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    ReportWindow* window = form->CR.window();
    QVERIFY(window);
    QList<bool> onWindowThread;
    // Also notes the thread each box is shown on, since widgets may be used only on the
    // application's thread.
    ui::MessageBoxService::setAnswerer([&](const ui::ShownBox& box) {
        m_boxes << box;
        onWindowThread << (QThread::currentThread() == qApp->thread());
        return ui::BoxOk;
    });
    // Puts the usual answerer back on every way out, also after a failed check or a skip. Being
    // declared after the list that the other answerer refers to, it runs before that list is
    // destroyed.
    const auto usualAnswerer = qScopeGuard([this] {
        ui::MessageBoxService::setAnswerer([this](const ui::ShownBox& box) {
            m_boxes << box;
            return ui::BoxOk;
        });
    });
    if (shop.onServer())
        QSKIP("the file itself goes away here; a server stands apart from the shop folder");
    // Takes the database away from under the open report, so the failure happens on the job's
    // thread and not at the click.
    QVERIFY(QFile::rename(shop.path(), shop.path("DORVA.lama")));

    QSignalSpy ended(window, &ReportWindow::jobFinished);
    QVERIFY(window->saveAsPdf(shop.path("barang.pdf")));
    QVERIFY(ended.wait(60000));
    // The failure arrives as false, with one box of the critical style that names the database
    // file.
    QCOMPARE(ended.takeFirst().value(0).toBool(), false);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(onWindowThread, QList<bool>{true});
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(m_boxes[0].style, ui::BoxStyle::CriticalOk);
    QVERIFY2(m_boxes[0].text.contains("DORVA.mdb"), qPrintable(m_boxes[0].text));
    QVERIFY(!QFile::exists(shop.path("barang.pdf")));
    QVERIFY(QDir(shop.dir()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// The codes are listed in the order of entry and none is chosen, so the user cannot print the
// first sale by mistake.
void ReportsTest::saleCodesListedAtOpen()
{
    Fixture shop;
    shop.makeFresh();
    shop.addSale("J-002", 100);
    shop.addSale("J-001", 200);
    shop.addSale("J-010", 300);
    shop.enter();
    auto* form = openSales();
    QStringList listed;
    for (int i = 0; i < form->cmbKode->count(); ++i)
        listed << form->cmbKode->itemText(i);
    QCOMPARE(listed, (QStringList{"J-002", "J-001", "J-010"}));
    QCOMPARE(form->cmbKode->currentText(), QString());
    QCOMPARE(form->cmbKode->currentIndex(), -1);

    // A sale saved while the window is open is listed only when it is opened again.
    shop.addSale("J-011", 400);
    // The open window keeps its three codes; only unloading and showing the form again reads the
    // fourth.
    QCOMPARE(form->cmbKode->count(), 3);
    ui::Windows::unload<FLPenjualan>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form = openSales();
    QCOMPARE(form->cmbKode->count(), 4);
    QCOMPARE(form->cmbKode->itemText(3), QStringLiteral("J-011"));

    // Typing is completed from the codes that begin with it, in small letters too.
    QTest::keyClicks(form->cmbKode->lineEdit(), "j-01");
    QAbstractItemModel* suggested = form->cmbKode->completer()->completionModel();
    QStringList offered;
    for (int i = 0; i < suggested->rowCount(); ++i)
        offered << suggested->index(i, 0).data().toString();
    QCOMPARE(offered, (QStringList{"J-010", "J-011"}));
}

// Checks that the report keeps the lines of one sale and takes its total from that sale, first for
// a code picked from the list and then for one typed.
void ReportsTest::saleReportShowsChosenSale()
{
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.addGoods("BRG-001", "Sabun Mandi", 3500, 10);
    shop.addGoods("BRG-002", "Kopi Bubuk", 12000, 10);
    shop.addSale("J-001", 31000);
    // Entered in the reverse order of the goods' codes, so the expected list shows that lines keep
    // their order of entry.
    shop.addLine("J-001", "BRG-002", 2, 24000);
    shop.addLine("J-001", "BRG-001", 2, 7000);
    shop.addSale("J-002", 3500);
    shop.addLine("J-002", "BRG-001", 1, 3500);
    shop.addLine("J-003", "BRG-009", 1, 100); // a line whose sale was never saved
    shop.enter();
    setProgramFolderForTesting(shop.dir());

    auto* form = openSales();
    form->cmbKode->setCurrentIndex(0);
    QCOMPARE(form->cmbKode->currentText(), QStringLiteral("J-001"));
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // The code goes into the formula as a quoted text; this is what limits the records to one
    // sale.
    QCOMPARE(form->CR.selectionFormula(), QStringLiteral("{Penjualan.KodeJual} = 'J-001'"));
    QCOMPARE(form->CR.reportFileName(), shop.dir() + "/Penjualan.rpt");
    ReportWindow* window = form->CR.window();
    QVERIFY(window && window->isMaximized());
    QCOMPARE(window->windowTitle(), QStringLiteral("Laporan Transaksi Penjualan"));
    const QString text = window->report()->text();
    // Amounts in the lines have no "Rp", while the total below has it: the lines use the number
    // format and the total the money format.
    QCOMPARE(recordLines(text),
             (QStringList{"1\tBRG-002\tKopi Bubuk\t2\t24.000", "2\tBRG-001\tSabun Mandi\t2\t7.000"}));
    QVERIFY2(text.contains("Kode Penjualan: J-001"), qPrintable(text));
    QVERIFY2(text.contains("Total Bayar: Rp 31.000"), qPrintable(text));
    QVERIFY(!text.contains("Tidak ada penjualan"));

    // A typed code works as a picked one; a line whose goods are gone shows no name.
    shop.exec("DELETE FROM Barang WHERE KodeBarang = 'BRG-001'");
    form->cmbKode->lineEdit()->clear();
    QTest::keyClicks(form->cmbKode->lineEdit(), "J-002");
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QCOMPARE(recordLines(form->CR.report()->text()), QStringList{"1\tBRG-001\t\t1\t3.500"});
    QVERIFY(form->CR.report()->text().contains("Total Bayar: Rp 3.500"));
}

// Texts that equal no stored code. Several hold quotes or pieces of SQL, which have to stay part
// of the one value compared.
void ReportsTest::codeSelectsNoSale_data()
{
    QTest::addColumn<QString>("code");
    // Blanks are not taken for an empty box: they are looked up like any other text and get the
    // message that no such sale exists.
    QTest::newRow("blanks") << "   ";
    QTest::newRow("unknown") << "J-999";
    // The suggestions ignore capitals but the selection does not, so j-001 is not J-001.
    QTest::newRow("other capitals") << "j-001";
    // The typed text is not trimmed, so one blank at the end is enough to match nothing.
    QTest::newRow("trailing blank") << "J-001 ";
    QTest::newRow("always true") << "x' OR '1'='1";
    QTest::newRow("code and more") << "J-001' OR KodeJual <> '";
    QTest::newRow("comment") << "J-001'--";
    QTest::newRow("quoted code") << "'J-001'";
    QTest::newRow("statement") << "J-001'; DELETE FROM Penjualan; --";
}

// Whatever is typed, the report keeps only a sale whose code is exactly that text.
void ReportsTest::codeSelectsNoSale()
{
    QFETCH(QString, code);
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.addGoods("BRG-001", "Sabun Mandi", 3500, 10);
    shop.addSale("J-001", 3500);
    shop.addLine("J-001", "BRG-001", 1, 3500);
    shop.addSale("J-002", 7000);
    shop.addLine("J-002", "BRG-001", 2, 7000);
    shop.enter();
    setProgramFolderForTesting(shop.dir());

    auto* form = openSales();
    form->cmbKode->setEditText(code);
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    // The report runs and keeps no sale: a box says so, naming the code as typed, and no
    // window opens with an empty page to print.
    QCOMPARE(form->CR.selectionFormula(), reports::selectionFormula("Penjualan", "KodeJual", code));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Tidak ada penjualan dengan kode \"%1\".").arg(code));
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(m_boxes[0].style, ui::BoxStyle::InformationOk);
    // Neither window nor report is kept, so nothing empty can be printed afterwards.
    QVERIFY(!form->CR.window());
    QVERIFY(!form->CR.report());
    QVERIFY(reportWindows().isEmpty());
    // Both tables still have their two rows: nothing in the typed text was run as a statement.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM Penjualan").toInt(), 2);
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM DetailPenjualan").toInt(), 2);

    // The next code that has its sale prints as ever.
    m_boxes.clear();
    // The same form is used again, which shows that the refused code left nothing behind in the
    // CR.
    form->cmbKode->setEditText(QStringLiteral("J-002"));
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY(form->CR.window());
    QCOMPARE(recordLines(form->CR.report()->text()), QStringList{"1\tBRG-001\tSabun Mandi\t2\t7.000"});
}

// A code with a quote in it is a legal code and must find its sale. The whole path is taken:
// typing, leaving the box, clicking the button and reading the report.
void ReportsTest::codeWithQuoteFindsItsOwnSale()
{
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.addGoods("BRG-001", "Sabun Mandi", 3500, 10);
    shop.addSale("J'01", 3500);
    shop.addLine("J'01", "BRG-001", 1, 3500);
    shop.addSale("J-001", 7000);
    shop.addLine("J-001", "BRG-001", 2, 7000);
    shop.enter();
    setProgramFolderForTesting(shop.dir());

    auto* form = openSales();
    m_main->activateWindow();
    // Focus can be given only in an active window, so the test waits for that before it sends
    // keys.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    form->cmbKode->setFocus();
    QTest::keyClicks(form->cmbKode->lineEdit(), "J'01");
    // Leaving the box (the suggestions closed, then Tab) picks the code typed from the list.
    QTest::keyClick(form->cmbKode->completer()->popup(), Qt::Key_Escape);
    QTest::keyClick(form->cmbKode->lineEdit(), Qt::Key_Tab);
    // Leaving the box matches the typed text with the list; J'01 was entered first and so has
    // index 0.
    QTRY_COMPARE(form->cmbKode->currentIndex(), 0);
    QVERIFY(form->cmdCetak->hasFocus());
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QCOMPARE(form->CR.selectionFormula(), QStringLiteral("{Penjualan.KodeJual} = 'J''01'"));
    const QString text = form->CR.report()->text();
    QVERIFY2(text.contains("Kode Penjualan: J'01"), qPrintable(text));
    QCOMPARE(recordLines(text), QStringList{"1\tBRG-001\tSabun Mandi\t1\t3.500"});
}

// With nothing typed the form asks for a code before it touches the CR, which is why no report
// file name is set afterwards.
void ReportsTest::emptyCodeAsksForOne()
{
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.addSale("J-001", 100);
    shop.enter();
    setProgramFolderForTesting(shop.dir());
    auto* form = openSales();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    // The focus is moved to the button first, so finding it in the code box at the end proves that
    // the form put it there.
    form->cmdCetak->setFocus();
    QVERIFY(form->cmdCetak->hasFocus());
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Isi Kode Penjualan"));
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(m_boxes[0].style, ui::BoxStyle::InformationOk);
    QVERIFY(!form->CR.window());
    QVERIFY(reportWindows().isEmpty());
    QCOMPARE(form->CR.reportFileName(), QString());
    QVERIFY(form->cmbKode->hasFocus());
}

// Each row names what is broken in the program's folder, which of the two reports is tried and
// what the box must mention.
void ReportsTest::failureGivesBoxAndNoWindow_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<bool>("sales");
    QTest::addColumn<QString>("says");
    QTest::newRow("goods template missing") << "no template" << false << "Barang.rpt tidak ditemukan";
    QTest::newRow("sale template missing") << "no template" << true << "Penjualan.rpt tidak ditemukan";
    QTest::newRow("goods template broken") << "broken" << false << "{{#empty}}";
    QTest::newRow("sale template broken") << "broken" << true << "{{#empty}}";
    QTest::newRow("misspelt field") << "misspelt" << false << "{{NamaBrang}}";
    QTest::newRow("database missing") << "no database" << false << "DORVA.mdb";
    QTest::newRow("sale database missing") << "no database" << true << "DORVA.mdb";
    QTest::newRow("not a database") << "garbage" << false << "DORVA.mdb";
}

void ReportsTest::failureGivesBoxAndNoWindow()
{
    QFETCH(QString, breakage);
    QFETCH(bool, sales);
    QFETCH(QString, says);
    Fixture program;
    program.makeFresh();
    installTemplates(program);
    program.addSale("J-001", 100);
    // A second, whole shop is the one worked in. The sale window can thus open and list its codes
    // although the program's folder is broken, and the failure comes only at the click.
    Fixture working;
    working.makeFresh();
    working.addSale("J-001", 100);
    working.enter();
    setProgramFolderForTesting(program.dir());
    const QString name = sales ? "Penjualan.rpt" : "Barang.rpt";
    if (breakage == "no template") {
        QVERIFY(QFile::remove(program.path(name)));
    } else if (breakage == "broken" || breakage == "misspelt") {
        QFile f(program.path(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        // One change leaves a well-formed template that names a field the records do not have; the
        // other cuts off the footer and writes one with a section that is never closed.
        if (breakage == "misspelt")
            text.replace("{{NamaBarang}}", "{{NamaBrang}}");
        else
            text = text.left(text.indexOf("[report footer]")) + "[report footer]\n{{#empty}}never closed\n";
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is flushed and closed when f leaves this block, before the report reads it.
        f.write(text);
    } else if (breakage == "no database") {
        QVERIFY(QFile::remove(databaseIn(program)));
    } else if (breakage == "garbage") {
        // The real database is removed first and 4096 letters are put at the place of the file, so
        // opening it finds something that is no database.
        QVERIFY(QFile::remove(databaseIn(program)));
        QFile f(program.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }

    // Held as the common base so that the checks after both branches serve either form.
    ui::Form* form = nullptr;
    if (sales) {
        auto* f = openSales();
        f->cmbKode->setEditText("J-001");
        QTest::mouseClick(f->cmdCetak, Qt::LeftButton);
        QVERIFY(!f->CR.window());
        form = f;
    } else {
        auto* f = ui::Windows::show<FLBarang>();
        QTest::mouseClick(f->cmdCetak, Qt::LeftButton);
        QVERIFY(!f->CR.window());
        form = f;
    }
    QVERIFY(reportWindows().isEmpty());
    // Exactly one box: a failure must not be told twice, once by the CR and again by the form.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    QVERIFY2(m_boxes[0].text.contains(says), qPrintable(m_boxes[0].text));
    // The window stays open and can try again once the folder is put right.
    QVERIFY(form->isVisible());
}

// Both limits are tried through both windows, as each has its own template.
void ReportsTest::templatePastLimitsRefused_data()
{
    QTest::addColumn<bool>("sales");
    QTest::addColumn<QString>("breakage");
    QTest::newRow("goods template nested 4000 deep") << false << "deep";
    QTest::newRow("sale template nested 4000 deep") << true << "deep";
    QTest::newRow("goods template of 3 MB") << false << "large";
    QTest::newRow("sale template of 3 MB") << true << "large";
}

// A template nested thousands deep, or megabytes long, is a wrong file under the name: it
// is named in the box (with the line where it goes too deep) at once, and no report opens.
void ReportsTest::templatePastLimitsRefused()
{
    QFETCH(bool, sales);
    QFETCH(QString, breakage);
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.addSale("J-001", 100);
    shop.enter();
    setProgramFolderForTesting(shop.dir());
    const QString name = sales ? "Penjualan.rpt" : "Barang.rpt";
    QFile f(shop.path(name));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    QString says;
    if (breakage == "deep") {
        text = text.left(text.indexOf("[report footer]"));
        const int footerLine = int(text.count('\n')) + 1;
        text += "[report footer]\n" + QByteArray("{{#empty}}\n").repeated(4000) + "Belum ada.\n"
            + QByteArray("{{/empty}}\n").repeated(4000);
        says = QStringLiteral("baris %1: bagian [report footer]: bagian {{#empty}} bersarang terlalu dalam")
                   .arg(footerLine + 33);
    } else {
        // Each note line has 80 bytes: two, 77 dashes and the line break. 3145728 / 80 gives 39321
        // whole lines, close to 3 MB of notes that change nothing but the size.
        text += QByteArray("; " + QByteArray(77, '-') + "\n").repeated(3 * 1024 * 1024 / 80);
        says = QStringLiteral("terlalu besar");
    }
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();

    ui::Form* form = nullptr;
    if (sales) {
        auto* w = openSales();
        w->cmbKode->setEditText("J-001");
        QTest::mouseClick(w->cmdCetak, Qt::LeftButton);
        QVERIFY(!w->CR.window());
        form = w;
    } else {
        auto* w = ui::Windows::show<FLBarang>();
        QTest::mouseClick(w->cmdCetak, Qt::LeftButton);
        QVERIFY(!w->CR.window());
        form = w;
    }
    QVERIFY(reportWindows().isEmpty());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    QCOMPARE(m_boxes[0].style, ui::BoxStyle::CriticalOk);
    // The box gives the full path, as a shop may have several folders with a template of that
    // name.
    QVERIFY2(m_boxes[0].text.contains(shop.path(name)), qPrintable(m_boxes[0].text));
    QVERIFY2(m_boxes[0].text.contains(says), qPrintable(m_boxes[0].text));
    QVERIFY(form->isVisible());
}

// Uses a CR directly, without a form, to give it formulas the two windows would not build. The
// files, title and formula are set first; setAction(1) then produces the report.
void ReportsTest::selectionNotOfThisReportRefused()
{
    Fixture shop;
    shop.makeFresh();
    installTemplates(shop);
    shop.addGoods("BRG-001", "Sabun", 1, 1);
    shop.addGoods("BRG-002", "Kopi", 2, 2);
    CR cr;
    cr.setDataFiles(0, shop.path());
    cr.setReportFileName(shop.path("Barang.rpt"));
    cr.setWindowTitle("Laporan Master Barang");

    // A selection on the report's own table keeps what it names, as a bound value.
    cr.setSelectionFormula("{Barang.KodeBarang} = 'BRG-002'");
    QVERIFY(cr.setAction(1));
    // Numbers count the records kept, so the second goods in the table is printed as number 1.
    QCOMPARE(recordLines(cr.report()->text()), QStringList{"1\tBRG-002\tKopi\tRp 2\t2"});
    // Drops the report held by the CR, not the windows already open.
    cr.discardSavedData();
    QVERIFY(!cr.report());
    QVERIFY(cr.window()); // the window shown keeps its own records

    // One formula on a table of another report, one on a field that Barang does not have, and one
    // with a further condition after the comparison.
    const QStringList refused = {"{Penjualan.KodeJual} = 'J-001'", "{Barang.Lokasi} = 'x'",
                                 "{Barang.KodeBarang} = 'x' OR 1=1"};
    for (const QString& selection : refused) {
        // Cleared in each round, so the count of one box holds for every formula by itself.
        m_boxes.clear();
        cr.setSelectionFormula(selection);
        QVERIFY(!cr.setAction(1));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains("Rumus pemilihan"), qPrintable(m_boxes[0].text));
    }
    QVERIFY(!cr.setAction(0)); // only action 1 produces a report
}

// The shipped templates write amounts the Indonesian way, with "Rp" on the amount payable;
// a template of the shop's own chooses otherwise, and one that says nothing gets 14.500.
void ReportsTest::templateChoosesHowNumbersAreWritten()
{
    Fixture shop;
    shop.makeFresh();
    shop.addGoods("BRG-001", "Sabun", 1250, 1500);
    shop.addSale("J-001", 1500000);
    shop.addLine("J-001", "BRG-001", 1200, 1500000);
    const QString columns = "[columns]\nKode | 30 | left | {{KodeBarang}}\nQty | 20 | right | {{Qty}}\n"
                            "Jumlah | 40 | right | {{Total}}\n[report footer]\nTotal: {{sale.TotalBayar}}\n";
    // Writes a template with the given settings lines, runs it for sale J-001 and returns the
    // text. If it fails, the error is returned in its place, so that the failing check prints the
    // reason.
    const auto produce = [&](const QString& settings) {
        QFile file(shop.path("Penjualan.rpt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(("[report]\ndata = Penjualan\n" + settings + columns).toUtf8());
        file.close();
        // The request names the database, the template and the selection, in this order.
        QString error;
        auto report =
            produceReport({shop.path(), shop.path("Penjualan.rpt"), "{Penjualan.KodeJual} = 'J-001'"}, &error);
        return report ? report->text() : error;
    };
    const QString own = produce("money format = Rp 14.500,00\nnumber format = 14500\n");
    // The quantity follows the number format 14500 and has no grouping, while the amount follows
    // the money format with its prefix and two decimals.
    QVERIFY2(own.contains("BRG-001\t1200\tRp 1.500.000,00"), qPrintable(own));
    QVERIFY2(own.contains("Total: Rp 1.500.000,00"), qPrintable(own));
    const QString plain = produce(QString());
    // Without settings both kinds of number are grouped with dots and get no prefix.
    QVERIFY2(plain.contains("BRG-001\t1.200\t1.500.000"), qPrintable(plain));
    QVERIFY2(plain.contains("Total: 1.500.000"), qPrintable(plain));

    // Puts the shipped template back in place of the one written by produce().
    installTemplates(shop);
    QString error;
    auto shipped = produceReport({shop.path(), shop.path("Penjualan.rpt"), "{Penjualan.KodeJual} = 'J-001'"}, &error);
    QVERIFY2(shipped, qPrintable(error));
    QVERIFY2(shipped->text().contains("Total Bayar: Rp 1.500.000"), qPrintable(shipped->text()));
    QVERIFY(shipped->text().contains("Jumlah (Rp)"));
    // An empty selection keeps every record of the table. In the result the price has the money
    // format and the stock the plain one, grouped as 1.500.
    auto goods = produceReport({shop.path(), shop.path("Barang.rpt"), QString()}, &error);
    QVERIFY2(goods, qPrintable(error));
    QCOMPARE(recordLines(goods->text()), QStringList{"1\tBRG-001\tSabun\tRp 1.250\t1.500"});
}

QTEST_MAIN(ReportsTest)
#include "tst_reports.moc"

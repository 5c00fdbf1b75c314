/*
 * Shows a produced report one page at a time in a preview window and hands printing and PDF saving
 * to a ReportJob on another thread. Page moves end in showPage, which keeps the view, the page box
 * and the buttons in step. Zoom changes end in applyZoom, which turns the chosen mode or
 * percentage into pixels per layout unit for PageView. printTo and saveAsPdf both go through
 * startJob, and job_Finished clears up afterwards on the window's thread. A set m_job marks a job
 * in progress, and no second one starts until it is cleared.
 */
#include "reports/ReportWindow.h"

#include "reports/FProgres.h"
#include "reports/Output.h"
#include "reports/ReportEngine.h"
#include "reports/ReportJob.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace dorva::reports {

namespace {

constexpr int kFitWidth = 0;
constexpr int kFitPage = -1;
// The combo box lists the entries in this order. The percentages must stay ascending, because the
// zoom buttons take the first match from one end or the other, and the fit modes must stay at or
// below zero, because that is how they are told apart from percentages.
const QList<int> kZooms = {kFitWidth, kFitPage, 50, 75, 100, 125, 150, 200, 300};

} // namespace

PageView::PageView(std::shared_ptr<Report> report, QWidget* parent)
    : QWidget(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("PageView"));
    // paintEvent fills the whole widget itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Remembers the page and asks for a repaint; the layout work waits until paintEvent finds that
// m_itemsPage differs.
void PageView::setPage(int page)
{
    m_page = qBound(0, page, m_report->pageCount() - 1);
    update();
}

void PageView::setScale(double scale)
{
    m_scale = scale;
    // The scroll area takes its scroll range from this size. The items are held in layout units,
    // so a new scale needs no new layout.
    setFixedSize(sizeHint());
    update();
}

QSize PageView::sizeHint() const
{
    // Rounded up so the last fraction of a pixel is not cut off: paper of 700.2 by 990.5 pixels
    // gives 701 + 24 by 991 + 24, that is 725 by 1015.
    const QSizeF paper = m_report->layout().paperSize() * m_scale;
    return QSize(int(std::ceil(paper.width())) + 2 * Gap, int(std::ceil(paper.height())) + 2 * Gap);
}

void PageView::paintEvent(QPaintEvent*)
{
    // Only the page shown is laid out, the first time it is drawn, from its own records.
    if (m_itemsPage != m_page) {
        m_items = m_report->layout().layoutPage(m_page);
        m_itemsPage = m_page;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QSizeF paper = m_report->layout().paperSize() * m_scale;
    const QRectF sheet(Gap, Gap, paper.width(), paper.height());
    // The shadow goes down before the sheet, which then covers all of it but a strip of 3 pixels
    // on the right and at the bottom.
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 70));
    painter.fillRect(sheet, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moved before scaling, because Gap is in pixels; the other way round the border would grow
    // with the zoom and the text would slip off the sheet.
    painter.translate(Gap, Gap);
    painter.scale(m_scale, m_scale);
    m_report->layout().paintItems(&painter, m_items);
}

ReportWindow::ReportWindow(std::shared_ptr<Report> report, const QString& title, QWidget* parent)
    : QMainWindow(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(title);
    // Closing destroys the window, and the destructor then ends a job that still runs.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = addToolBar(QStringLiteral("Laporan"));
    bar->setObjectName(QStringLiteral("tbLaporan"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Page moves show their icons, the rest their captions; every one names itself in its tip.
    auto action = [&](const char* name, const QString& caption, const QIcon& icon, const QKeySequence& key,
                      Qt::ToolButtonStyle look) {
        auto* a = bar->addAction(icon, caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText)));
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            b->setToolButtonStyle(look);
        return a;
    };
    auto icon = [&](const char* theme, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QLatin1String(theme), style()->standardIcon(fallback));
    };
    cmdFirst = action("cmdFirst", QStringLiteral("Halaman pertama"), icon("go-first", QStyle::SP_MediaSkipBackward),
                      QKeySequence(Qt::CTRL | Qt::Key_Home), Qt::ToolButtonIconOnly);
    cmdPrevious = action("cmdPrevious", QStringLiteral("Halaman sebelumnya"), icon("go-previous", QStyle::SP_ArrowLeft),
                         QKeySequence(Qt::Key_PageUp), Qt::ToolButtonIconOnly);

    txtPage = new QSpinBox(bar);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setRange(1, m_report->pageCount());
    txtPage->setAccessibleName(QStringLiteral("Halaman"));
    // A typed number counts only when it is complete, so typing 12 does not lay out page 1 on the
    // way.
    txtPage->setKeyboardTracking(false);
    bar->addWidget(txtPage);
    lblPages = new QLabel(QStringLiteral(" dari %1 ").arg(m_report->pageCount()), bar);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    lblPages->setBuddy(txtPage);
    bar->addWidget(lblPages);

    cmdNext = action("cmdNext", QStringLiteral("Halaman berikutnya"), icon("go-next", QStyle::SP_ArrowRight),
                     QKeySequence(Qt::Key_PageDown), Qt::ToolButtonIconOnly);
    cmdLast = action("cmdLast", QStringLiteral("Halaman terakhir"), icon("go-last", QStyle::SP_MediaSkipForward),
                     QKeySequence(Qt::CTRL | Qt::Key_End), Qt::ToolButtonIconOnly);
    bar->addSeparator();
    cmdZoomOut = action("cmdZoomOut", QStringLiteral("Perkecil"), {}, QKeySequence::ZoomOut, Qt::ToolButtonTextOnly);
    // The button shows this short sign, while the tip keeps the full caption set by the helper.
    cmdZoomOut->setIconText(QStringLiteral("\u2212"));
    cmbZoom = new QComboBox(bar);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setAccessibleName(QStringLiteral("Perbesaran"));
    for (int z : kZooms) {
        cmbZoom->addItem(z == kFitWidth      ? QStringLiteral("Lebar halaman")
                             : z == kFitPage ? QStringLiteral("Satu halaman")
                                             : QStringLiteral("%1%").arg(z),
                         z);
    }
    bar->addWidget(cmbZoom);
    cmdZoomIn = action("cmdZoomIn", QStringLiteral("Perbesar"), {}, QKeySequence::ZoomIn, Qt::ToolButtonTextOnly);
    cmdZoomIn->setIconText(QStringLiteral("+"));
    bar->addSeparator();
    cmdPrint = action("cmdPrint", QStringLiteral("Cetak..."), icon("document-print", QStyle::SP_FileIcon),
                      QKeySequence::Print, Qt::ToolButtonTextBesideIcon);
    cmdPdf = action("cmdPdf", QStringLiteral("Simpan PDF..."), icon("document-save", QStyle::SP_DialogSaveButton),
                    QKeySequence::Save, Qt::ToolButtonTextBesideIcon);

    m_view = new PageView(m_report);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the view, which was made without a parent.
    m_scroll->setWidget(m_view);
    // The fit modes depend on the viewport's size, which also changes when a scroll bar comes or
    // goes, so its own resize events are watched rather than the window's.
    m_scroll->viewport()->installEventFilter(this);
    setCentralWidget(m_scroll);

    connect(cmdFirst, &QAction::triggered, this, &ReportWindow::cmdFirst_Click);
    connect(cmdPrevious, &QAction::triggered, this, &ReportWindow::cmdPrevious_Click);
    connect(cmdNext, &QAction::triggered, this, &ReportWindow::cmdNext_Click);
    connect(cmdLast, &QAction::triggered, this, &ReportWindow::cmdLast_Click);
    // Connected only now: setRange above already moved the box from its default 0 to 1, and
    // showPage needs m_view to exist.
    connect(txtPage, &QSpinBox::valueChanged, this, &ReportWindow::txtPage_Change);
    connect(cmbZoom, &QComboBox::activated, this, &ReportWindow::cmbZoom_Click);
    connect(cmdZoomIn, &QAction::triggered, this, &ReportWindow::cmdZoomIn_Click);
    connect(cmdZoomOut, &QAction::triggered, this, &ReportWindow::cmdZoomOut_Click);
    connect(cmdPrint, &QAction::triggered, this, &ReportWindow::cmdPrint_Click);
    connect(cmdPdf, &QAction::triggered, this, &ReportWindow::cmdPdf_Click);

    setTabOrder(txtPage, cmbZoom);
    setTabOrder(cmbZoom, m_scroll);
    // m_zoom starts at 0, fit to width, which matches the first entry of the combo box. The
    // viewport has no final size yet; its later resize events correct the scale.
    applyZoom();
    updateButtons();
}

ReportWindow::~ReportWindow()
{
    // A job still running stops at its next page; a PDF file is then not written.
    delete m_progress;
    // Cancels the job and waits for its thread. The progress window was given a pointer to the
    // job, so it has to go first; left to the automatic clean-up, the job member would be
    // destroyed before that child window.
    m_job.reset();
}

int ReportWindow::currentPage() const
{
    return m_view->page();
}

void ReportWindow::showPage(int page)
{
    page = qBound(0, page, m_report->pageCount() - 1);
    m_view->setPage(page);
    m_scroll->verticalScrollBar()->setValue(0);
    // Without this, setValue would come back through txtPage_Change and run showPage a second
    // time.
    const QSignalBlocker quiet(txtPage);
    txtPage->setValue(page + 1);
    updateButtons();
}

void ReportWindow::setZoom(int percent)
{
    m_zoom = percent;
    const int index = cmbZoom->findData(percent);
    if (index >= 0) {
        cmbZoom->setCurrentIndex(index);
    } else {
        // A percentage outside the list, such as 110, has no entry to select, so it is shown as
        // placeholder text instead.
        cmbZoom->setCurrentIndex(-1);
        cmbZoom->setPlaceholderText(QStringLiteral("%1%").arg(percent));
    }
    applyZoom();
}

// Worked back from the scale in use, so it gives a real figure in the fit modes too: 144 pixels
// for an inch of paper on a 96 dpi screen is 150.
double ReportWindow::zoomPercent() const
{
    return m_view->scale() * ReportLayout::UnitsPerInch / logicalDpiX() * 100;
}

void ReportWindow::applyZoom()
{
    const QSizeF paper = m_report->layout().paperSize();
    // The grey border on both sides is not available to the paper. In a very small window this
    // goes negative, which the lower limit on the scale below absorbs.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PageView::Gap, 2 * PageView::Gap);
    double scale = 0;
    if (m_zoom == kFitWidth)
        scale = room.width() / paper.width();
    else if (m_zoom == kFitPage)
        scale = std::min(room.width() / paper.width(), room.height() / paper.height());
    else
        scale = m_zoom / 100.0 * logicalDpiX() / ReportLayout::UnitsPerInch;
    m_view->setScale(std::max(scale, 0.01));
}

void ReportWindow::updateButtons()
{
    const int page = currentPage();
    const int last = m_report->pageCount() - 1;
    cmdFirst->setEnabled(page > 0);
    cmdPrevious->setEnabled(page > 0);
    cmdNext->setEnabled(page < last);
    cmdLast->setEnabled(page < last);
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Covers both fit modes, 0 and -1; a fixed percentage does not depend on the viewport. The
    // event is passed on in either case.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom <= 0)
        applyZoom();
    return QMainWindow::eventFilter(watched, event);
}

void ReportWindow::cmdFirst_Click()
{
    showPage(0);
}
void ReportWindow::cmdPrevious_Click()
{
    // No check for the first page is needed, since showPage limits the number; cmdNext_Click
    // relies on the same.
    showPage(currentPage() - 1);
}
void ReportWindow::cmdNext_Click()
{
    showPage(currentPage() + 1);
}
void ReportWindow::cmdLast_Click()
{
    showPage(m_report->pageCount() - 1);
}
void ReportWindow::txtPage_Change(int page)
{
    showPage(page - 1);
}

void ReportWindow::cmbZoom_Click(int index)
{
    // The combo box already shows the choice, so setZoom is not needed here. activated comes only
    // from the user, so setZoom changing the index does not lead here.
    m_zoom = cmbZoom->itemData(index).toInt();
    applyZoom();
}

void ReportWindow::cmdZoomIn_Click()
{
    // Starts from the real scale, so it also works out of a fit mode: 87 percent goes to 100. The
    // margin of 1 keeps rounding from choosing the present step again, as 99.99 would otherwise go
    // to 100 instead of 125. At 300 nothing happens.
    const double now = zoomPercent();
    for (int z : kZooms) {
        if (z > 0 && z > now + 1) {
            setZoom(z);
            return;
        }
    }
}

void ReportWindow::cmdZoomOut_Click()
{
    const double now = zoomPercent();
    // Read from the largest down, so the first match is the nearest smaller step: 87 percent goes
    // to 75. At 50 nothing happens.
    for (auto it = kZooms.crbegin(); it != kZooms.crend(); ++it) {
        if (*it > 0 && *it < now - 1) {
            setZoom(*it);
            return;
        }
    }
}

bool ReportWindow::printTo(std::unique_ptr<QPrinter> printer)
{
    if (m_job)
        return false;
    // Read before the printer is moved into the job, after which this pointer is empty.
    const int first = printer->fromPage();
    const int last = printer->toPage();
    startJob(ReportJob::print(m_report->request(), std::move(printer), first, last));
    return true;
}

void ReportWindow::cmdPrint_Click()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(m_report->layout().pageLayout());
    printer->setDocName(windowTitle());
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("Cetak %1").arg(windowTitle()));
    dialog.setMinMax(1, m_report->pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // printTo passes on only the page range, so the current page is turned into a range of one,
    // counted from 1.
    if (printer->printRange() == QPrinter::CurrentPage)
        printer->setFromTo(currentPage() + 1, currentPage() + 1);
    printTo(std::move(printer));
}

bool ReportWindow::saveAsPdf(const QString& path)
{
    if (m_job)
        return false;
    QString error;
    // Tried before the job starts, so a path that cannot be written is reported at once and no
    // progress window appears.
    if (!canWritePdf(path, &error)) {
        ui::MsgBox(error, ui::BoxStyle::CriticalOk);
        return false;
    }
    startJob(ReportJob::writePdf(m_report->request(), path));
    return true;
}

// Callers must have checked that m_job is empty. The progress window and the connection are made
// before start, so no signal of the job is missed.
void ReportWindow::startJob(std::unique_ptr<ReportJob> job)
{
    // The job reads the file through data sources of its own, on its own thread; this window
    // keeps showing its pages meanwhile.
    m_job = std::move(job);
    m_progress = new FProgres(m_job.get(), this);
    // finished is emitted on the job's thread, but job_Finished touches widgets and destroys the
    // job, which waits for that thread; it must therefore run on the window's thread.
    connect(m_job.get(), &ReportJob::finished, this, &ReportWindow::job_Finished, Qt::QueuedConnection);
    m_progress->show();
    m_job->start();
}

void ReportWindow::job_Finished()
{
    // Taking the job out first leaves m_job empty, so whoever receives jobFinished can start the
    // next one straight away.
    std::unique_ptr<ReportJob> job = std::move(m_job);
    delete m_progress;
    m_progress = nullptr;
    const RunResult result = job->result();
    const QString error = job->error();
    job.reset(); // the thread has ended: this only waits for it to be gone
    if (result == RunResult::Failed)
        ui::MsgBox(error, ui::BoxStyle::CriticalOk);
    emit jobFinished(result == RunResult::Done);
}

void ReportWindow::cmdPdf_Click()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Simpan sebagai PDF"),
                                                QDir(folder).filePath(windowTitle() + QStringLiteral(".pdf")),
                                                QStringLiteral("Berkas PDF (*.pdf)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    saveAsPdf(path);
}

} // namespace dorva::reports

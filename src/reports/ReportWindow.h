#pragma once

#include "reports/Layout.h"

#include <QMainWindow>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace dorva::reports {

class FProgres;
class Report;
class ReportJob;

// One page of a report on screen, laid out when it is first drawn; only this page is held.
class PageView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageView)

public:
    PageView(std::shared_ptr<Report> report, QWidget* parent = nullptr);
    void setPage(int page);
    int page() const { return m_page; }
    // Screen pixels for one layout unit.
    void setScale(double scale);
    double scale() const { return m_scale; }
    QSize sizeHint() const override;
    static constexpr int Gap = 12; // grey border around the paper, in pixels

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Report> m_report;
    int m_page = 0;
    double m_scale = 0.08;
    QList<PageItem> m_items;
    int m_itemsPage = -1;
};

// The report window: the laid-out pages as a print preview, with page navigation, zoom,
// printing and saving as PDF. It keeps the report's data sources open while it is shown.
// Printing and saving run in the background with a progress window; the window itself stays
// drawn and the rest of the program in hand meanwhile.
class ReportWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWindow)

public:
    ReportWindow(std::shared_ptr<Report> report, const QString& title, QWidget* parent = nullptr);
    ~ReportWindow() override;

    const std::shared_ptr<Report>& report() const { return m_report; }
    int currentPage() const; // counted from 0
    void showPage(int page);
    // Zoom in percent of the paper's real size; 0 fits the page width, -1 the whole page.
    void setZoom(int percent);
    double zoomPercent() const;

    // Starts writing every page to a PDF file; a message box tells when that fails. false when
    // it could not start (the file cannot be written, or a job runs already).
    bool saveAsPdf(const QString& path);
    // Starts printing to a printer already set up (by the print dialog, or a test's PDF
    // printer), its page range or every page.
    bool printTo(std::unique_ptr<QPrinter> printer);
    // The print or save that runs now, and its progress window (null when none runs).
    ReportJob* job() const { return m_job.get(); }
    FProgres* progress() const { return m_progress; }

    QAction* cmdFirst;
    QAction* cmdPrevious;
    QSpinBox* txtPage;
    QLabel* lblPages;
    QAction* cmdNext;
    QAction* cmdLast;
    QAction* cmdZoomOut;
    QComboBox* cmbZoom;
    QAction* cmdZoomIn;
    QAction* cmdPrint;
    QAction* cmdPdf;

signals:
    // A print or save has ended: done, or stopped or failed (a failure was shown in a box).
    void jobFinished(bool done);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void txtPage_Change(int page);
    void cmbZoom_Click(int index);
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void cmdPrint_Click();
    void cmdPdf_Click();
    void applyZoom();
    void updateButtons();
    void startJob(std::unique_ptr<ReportJob> job);
    void job_Finished();

    std::shared_ptr<Report> m_report;
    QScrollArea* m_scroll;
    PageView* m_view;
    int m_zoom = 0;
    std::unique_ptr<ReportJob> m_job;
    FProgres* m_progress = nullptr;
};

} // namespace dorva::reports

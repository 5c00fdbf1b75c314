#pragma once

#include "reports/Output.h"
#include "reports/ReportEngine.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QPrinter;
class QThread;

namespace dorva {
class FailureCapture;
}

namespace dorva::reports {

// Long work over a whole report, writing it as a PDF file or printing it, done on a thread
// of its own so the windows stay in the user's hand. The thread produces its own copy of the
// report from the request, with data sources and a connection to the file of its own, and
// draws it page by page; it says how far it got and stops between two pages when asked.
class ReportJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportJob)

public:
    enum class Kind { Pdf, Print };

    static std::unique_ptr<ReportJob> writePdf(const ReportRequest& request, const QString& path);
    // Pages first .. last, counted from 1 (0 and 0: every page).
    static std::unique_ptr<ReportJob> print(const ReportRequest& request, std::unique_ptr<QPrinter> printer, int first,
                                            int last);
    // Asks the work to stop and waits for it: at most one page.
    ~ReportJob() override;

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }

    void start();
    // Stops before the next page. A PDF file is then not written at all; a print run is
    // aborted, though a printer that has begun may still print the pages it was sent.
    void cancel();
    bool isCancelled() const { return m_cancel.load(); }
    bool isRunning() const;

    // Once finished() has come: how the work ended, and the message when it failed.
    RunResult result() const { return m_result; }
    QString error() const { return m_error; }

    // Called on the job's thread before each page (counted from 0). Tests hold the work on a
    // page with it, to look at the window while the work runs.
    static void setPageHookForTesting(std::function<void(const ReportJob& job, int page)> hook);

signals:
    // From the job's thread, before each page and at the end.
    void progress(int done, int count);
    void finished();

private:
    ReportJob(Kind kind, ReportRequest request);
    void run();
    bool step(int done, int count);

    const Kind m_kind;
    const ReportRequest m_request;
    QString m_path;
    std::unique_ptr<QPrinter> m_printer;
    int m_first = 0;
    int m_last = 0;
    std::atomic<bool> m_cancel{false};
    // Touched by the job's thread only, while it runs.
    FailureCapture* m_failures = nullptr;
    RunResult m_result = RunResult::Failed;
    QString m_error;
    QThread* m_thread = nullptr;
};

} // namespace dorva::reports

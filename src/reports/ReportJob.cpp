#include "reports/ReportJob.h"

#include "engine/Failure.h"

#include <QPrinter>
#include <QThread>

#include <mutex>

namespace dorva::reports {

namespace {

std::mutex g_hookMutex;
std::function<void(const ReportJob&, int)>& pageHook()
{
    static std::function<void(const ReportJob&, int)> hook;
    return hook;
}

} // namespace

void ReportJob::setPageHookForTesting(std::function<void(const ReportJob& job, int page)> hook)
{
    const std::lock_guard lock(g_hookMutex);
    pageHook() = std::move(hook);
}

ReportJob::ReportJob(Kind kind, ReportRequest request)
    : m_kind(kind)
    , m_request(std::move(request))
{
}

std::unique_ptr<ReportJob> ReportJob::writePdf(const ReportRequest& request, const QString& path)
{
    std::unique_ptr<ReportJob> job(new ReportJob(Kind::Pdf, request));
    job->m_path = path;
    return job;
}

std::unique_ptr<ReportJob> ReportJob::print(const ReportRequest& request, std::unique_ptr<QPrinter> printer, int first,
                                            int last)
{
    std::unique_ptr<ReportJob> job(new ReportJob(Kind::Print, request));
    job->m_printer = std::move(printer);
    job->m_first = first;
    job->m_last = last;
    return job;
}

ReportJob::~ReportJob()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void ReportJob::start()
{
    if (m_thread)
        return;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("ReportJob"));
    m_thread->start(QThread::LowPriority);
}

void ReportJob::cancel()
{
    m_cancel.store(true);
}

bool ReportJob::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

bool ReportJob::step(int done, int count)
{
    // Every page: the window takes a few hundred of these a second without effort, and a
    // job held up on a page shows where it stands.
    emit progress(done, count);
    if (done < count) {
        std::function<void(const ReportJob&, int)> hook;
        {
            const std::lock_guard lock(g_hookMutex);
            hook = pageHook();
        }
        if (hook)
            hook(*this, done);
    }
    // A page that could not be read makes the whole run fail: never a file with a gap.
    return !m_cancel.load() && m_failures->text().isEmpty();
}

void ReportJob::run()
{
    // Whatever the data sources of this thread find wrong comes back here, to be shown by the
    // window; no box is opened from this thread.
    FailureCapture failures;
    m_failures = &failures;
    QString error;
    RunResult result = RunResult::Failed;
    {
        auto report = produceReport(m_request, &error);
        if (!report) {
            result = RunResult::Failed;
        } else if (m_cancel.load()) {
            result = RunResult::Stopped;
        } else {
            auto step = [this](int done, int count) { return this->step(done, count); };
            result = m_kind == Kind::Pdf ? reports::writePdf(report->layout(), m_path, &error, step)
                                         : printPages(report->layout(), m_printer.get(), m_first, m_last, &error, step);
        }
        // The report's data sources were made on this thread and go on it.
    }
    if (!failures.text().isEmpty() && result != RunResult::Done) {
        result = RunResult::Failed;
        error = failures.text();
    }
    if (result == RunResult::Failed && error.isEmpty())
        error = QStringLiteral("Laporan tidak dapat dibuat.");
    m_failures = nullptr;
    m_result = result;
    m_error = error;
    emit finished();
}

} // namespace dorva::reports

#include "reports/Output.h"

#include "engine/Failure.h"
#include "reports/Layout.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace dorva::reports {

namespace {

// Lays the pages out on a thread of its own, a few ahead of the one being drawn: reading a
// page's records and measuring its texts then costs the drawing no time. Only the pages
// waiting to be drawn are held.
class PagesAhead final {
public:
    PagesAhead(const ReportLayout& layout, int first, int last)
        : m_layout(layout)
        , m_last(last)
        , m_thread([this, first] { run(first); })
    {
    }
    ~PagesAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // The next page in turn; nothing when reading it failed (the failure is then reported on
    // the calling thread, where the run that asked for it sees it).
    std::optional<QList<PageItem>> next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
        if (m_ready.empty()) {
            const QString failure = m_failure;
            lock.unlock();
            reportFailure(failure.isEmpty() ? QStringLiteral("Laporan tidak dapat dibaca.") : failure);
            return std::nullopt;
        }
        QList<PageItem> items = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return items;
    }

private:
    static constexpr size_t Ahead = 4;

    void run(int first)
    {
        // The records are read here: a failure is kept, never shown from this thread.
        FailureCapture failures;
        for (int p = first; p <= m_last; ++p) {
            QList<PageItem> items = m_layout.layoutPage(p);
            std::unique_lock lock(m_mutex);
            if (!failures.text().isEmpty()) {
                m_failure = failures.text();
                break;
            }
            m_changed.wait(lock, [this] { return m_ready.size() < Ahead || m_stop; });
            if (m_stop)
                break;
            m_ready.push_back(std::move(items));
            lock.unlock();
            m_changed.notify_all();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    }

    const ReportLayout& m_layout;
    const int m_last;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QList<PageItem>> m_ready;
    QString m_failure;
    bool m_stop = false;
    bool m_ended = false;
    std::thread m_thread; // last: it starts once the rest is in place
};

// Draws the pages onto any paged device; each is laid out on its own thread just before.
RunResult drawPages(const ReportLayout& layout, QPainter* painter, QPagedPaintDevice* device, double dpi, int first,
                    int last, const PageStep& step)
{
    const double scale = dpi / ReportLayout::UnitsPerInch;
    const int count = last - first + 1;
    PagesAhead ahead(layout, first, last);
    for (int p = first; p <= last; ++p) {
        if (step && !step(p - first, count))
            return RunResult::Stopped;
        const auto items = ahead.next();
        if (!items)
            return RunResult::Failed;
        if (p > first)
            device->newPage();
        painter->save();
        painter->scale(scale, scale);
        layout.paintItems(painter, *items);
        painter->restore();
    }
    // Once more after the last page: a run may still be stopped before it is kept.
    if (step && !step(count, count))
        return RunResult::Stopped;
    return RunResult::Done;
}

QString cannotWrite(const QString& path, const QString& why)
{
    if (why.isEmpty())
        return QStringLiteral("Berkas PDF %1 tidak dapat ditulis.").arg(path);
    return QStringLiteral("Berkas PDF %1 tidak dapat ditulis: %2.").arg(path, why);
}

} // namespace

bool canWritePdf(const QString& path, QString* error)
{
    // The writer itself says nothing when the folder is not writable; try the file first.
    // Nothing is committed, so the file beside it goes again and the old one stays.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = cannotWrite(path, probe.errorString());
        return false;
    }
    probe.cancelWriting();
    return true;
}

RunResult writePdf(const ReportLayout& layout, const QString& path, QString* error, const PageStep& step)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = cannotWrite(path, file.errorString());
        return RunResult::Failed;
    }
    RunResult result = RunResult::Failed;
    {
        QPdfWriter writer(&file);
        writer.setResolution(int(ReportLayout::UnitsPerInch));
        writer.setPageLayout(layout.pageLayout());
        writer.setTitle(layout.reportTemplate().fileName.isEmpty()
                            ? QString()
                            : QFileInfo(layout.reportTemplate().fileName).baseName());
        writer.setCreator(QStringLiteral("DORVA"));
        QPainter painter;
        if (painter.begin(&writer)) {
            result = drawPages(layout, &painter, &writer, writer.resolution(), 0, layout.pageCount() - 1, step);
            if (!painter.end() && result == RunResult::Done)
                result = RunResult::Failed;
        }
    }
    if (result != RunResult::Done) {
        // The half-written file beside it goes; the one of that name stays as it was.
        file.cancelWriting();
        if (result == RunResult::Failed && error)
            *error = cannotWrite(path, file.errorString());
        return result;
    }
    if (!file.commit()) {
        if (error)
            *error = cannotWrite(path, file.errorString());
        return RunResult::Failed;
    }
    return RunResult::Done;
}

RunResult printPages(const ReportLayout& layout, QPrinter* printer, int first, int last, QString* error,
                     const PageStep& step)
{
    if (first <= 0 || last <= 0) {
        first = 1;
        last = layout.pageCount();
    }
    first = qBound(1, first, layout.pageCount());
    last = qBound(first, last, layout.pageCount());
    printer->setFullPage(true);
    printer->setPageLayout(layout.pageLayout());
    QPainter painter;
    RunResult result = RunResult::Failed;
    if (painter.begin(printer)) {
        result = drawPages(layout, &painter, printer, printer->resolution(), first - 1, last - 1, step);
        if (result == RunResult::Stopped)
            printer->abort(); // nothing reaches the printer
        if (!painter.end() && result == RunResult::Done)
            result = RunResult::Failed;
    }
    if (result == RunResult::Failed && error)
        *error = QStringLiteral("Laporan tidak dapat dicetak ke %1.").arg(printer->printerName());
    return result;
}

} // namespace dorva::reports

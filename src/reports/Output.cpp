#include "reports/Output.h"

#include "reports/Layout.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace dorva::reports {

namespace {

// Draws the pages onto any paged device, each laid out only when its turn comes.
RunResult drawPages(const ReportLayout& layout, QPainter* painter, QPagedPaintDevice* device, double dpi, int first,
                    int last, const PageStep& step)
{
    const double scale = dpi / ReportLayout::UnitsPerInch;
    const int count = last - first + 1;
    for (int p = first; p <= last; ++p) {
        if (step && !step(p - first, count))
            return RunResult::Stopped;
        if (p > first)
            device->newPage();
        painter->save();
        painter->scale(scale, scale);
        layout.paintPage(painter, p);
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

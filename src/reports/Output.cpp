#include "reports/Output.h"

#include "reports/Layout.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace dorva::reports {

namespace {

// Draws the pages onto any paged device, each laid out only when its turn comes.
bool drawPages(const ReportLayout& layout, QPagedPaintDevice* device, double dpi, int first, int last)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const double scale = dpi / ReportLayout::UnitsPerInch;
    for (int p = first; p <= last; ++p) {
        if (p > first)
            device->newPage();
        painter.save();
        painter.scale(scale, scale);
        layout.paintPage(&painter, p);
        painter.restore();
    }
    return painter.end();
}

} // namespace

bool writePdf(const ReportLayout& layout, const QString& path, QString* error)
{
    {
        // The writer itself says nothing when the folder is not writable; try the file first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("Berkas PDF %1 tidak dapat ditulis: %2.").arg(path, probe.errorString());
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(int(ReportLayout::UnitsPerInch));
    writer.setPageLayout(layout.pageLayout());
    writer.setTitle(layout.reportTemplate().fileName.isEmpty() ? QString() : QFileInfo(layout.reportTemplate().fileName).baseName());
    writer.setCreator(QStringLiteral("DORVA"));
    if (!drawPages(layout, &writer, writer.resolution(), 0, layout.pageCount() - 1)) {
        if (error)
            *error = QStringLiteral("Berkas PDF %1 tidak dapat ditulis.").arg(path);
        return false;
    }
    return true;
}

bool printPages(const ReportLayout& layout, QPrinter* printer, int first, int last, QString* error)
{
    if (first <= 0 || last <= 0) {
        first = 1;
        last = layout.pageCount();
    }
    first = qBound(1, first, layout.pageCount());
    last = qBound(first, last, layout.pageCount());
    printer->setFullPage(true);
    printer->setPageLayout(layout.pageLayout());
    if (!drawPages(layout, printer, printer->resolution(), first - 1, last - 1)) {
        if (error)
            *error = QStringLiteral("Laporan tidak dapat dicetak ke %1.").arg(printer->printerName());
        return false;
    }
    return true;
}

} // namespace dorva::reports

/*
 * Puts a laid-out receipt on paper: sizes a page to its lines, draws them from top to bottom and
 * writes the page as a PDF. Page and drawing take their measures from the same constants and from
 * lineMm, so a height changed for only one of them would push the last lines off the page or leave
 * a gap.
 */
#include "reports/Receipt.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace dorva::reports {

namespace {

// A character is 1.5 mm wide (32 on the 48 mm a 58 mm printer prints, 48 on 72 mm of 80 mm
// paper); a line is 3.5 mm high, the total's twice that; 4 mm of paper above and below.
constexpr double kCharMm = 1.5;
constexpr double kLineMm = 3.5;
constexpr double kEndMm = 4;
constexpr double kMmPerInch = 25.4;

double lineMm(const ReceiptText::Line& line)
{
    return line.style == ReceiptText::Large ? 2 * kLineMm : kLineMm;
}

double heightMm(const ReceiptText& text)
{
    // Ten normal lines and one large one make 8 + 35 + 7 = 50 mm.
    double h = 2 * kEndMm;
    for (const ReceiptText::Line& l : text.lines)
        h += lineMm(l);
    return h;
}

// The receipt's font at the size that makes one character kCharMm wide at this resolution.
QFont receiptFont(const ReceiptText& text, double dpi, bool bold)
{
    QFont f(text.fontFamily);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setBold(bold);
    // The width is measured at a large size and scaled down in proportion. At 1200 dpi a character
    // should be 70.9 dots wide; if "M" measures 240 at 400 pixels, the size becomes 118.
    constexpr int probe = 400;
    f.setPixelSize(probe);
    const double advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('M'));
    const double wanted = kCharMm / kMmPerInch * dpi;
    if (advance > 0)
        f.setPixelSize(std::max(1, int(std::lround(probe * wanted / advance))));
    return f;
}

} // namespace

QPageLayout receiptPageLayout(const ReceiptText& text)
{
    const QSizeF size(receiptPaperMm(text.width), heightMm(text));
    // ExactMatch keeps the size as computed, instead of letting it snap to a standard paper of
    // nearly the same measures.
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, QStringLiteral("Nota"), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

void paintReceipt(QPainter* painter, const ReceiptText& text, double dpi)
{
    const double dots = dpi / kMmPerInch;
    // What the characters leave over is shared by both sides: 5 mm each on 58 mm paper, 4 mm each
    // on 80 mm.
    const double left = (receiptPaperMm(text.width) - text.width * kCharMm) / 2 * dots;
    const QFont normal = receiptFont(text, dpi, false);
    const QFont bold = receiptFont(text, dpi, true);
    painter->save();
    painter->setPen(Qt::black);
    double y = kEndMm * dots;
    for (const ReceiptText::Line& line : text.lines) {
        const double h = lineMm(line) * dots;
        painter->setFont(line.style == ReceiptText::Normal ? normal : bold);
        const QFontMetricsF fm(painter->font());
        if (line.style == ReceiptText::Large) {
            // Twice as high, as wide: the printer's double height.
            painter->save();
            // The baseline is moved before scaling, so the offset itself is not doubled; the
            // descent is, hence the 2.
            painter->translate(left, y + h - fm.descent() * 2);
            painter->scale(1, 2);
            painter->drawText(QPointF(0, 0), line.text);
            painter->restore();
        } else {
            // This centres the font's ascent and descent in the line's height, with equal space
            // above and below.
            painter->drawText(QPointF(left, y + (h + fm.ascent() - fm.descent()) / 2), line.text);
        }
        y += h;
    }
    painter->restore();
}

bool writeReceiptPdf(const ReceiptText& text, const QString& path, QString* error)
{
    const auto cannot = [&](const QString& why) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Berkas PDF %1 tidak dapat ditulis.").arg(path)
                                   : QStringLiteral("Berkas PDF %1 tidak dapat ditulis: %2.").arg(path, why);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannot(file.errorString());
    bool drawn = false;
    {
        // Writer and painter live in this block so that both are gone before the file is committed
        // or cancelled.
        QPdfWriter writer(&file);
        // Font sizes are whole pixels, so a fine resolution keeps the rounding of the character
        // width small.
        writer.setResolution(1200);
        writer.setPageLayout(receiptPageLayout(text));
        writer.setTitle(QStringLiteral("Nota"));
        writer.setCreator(QStringLiteral("DORVA"));
        QPainter painter;
        if (painter.begin(&writer)) {
            paintReceipt(&painter, text, writer.resolution());
            drawn = painter.end();
        }
    }
    if (!drawn) {
        file.cancelWriting();
        return cannot(file.errorString());
    }
    if (!file.commit())
        return cannot(file.errorString());
    return true;
}

} // namespace dorva::reports

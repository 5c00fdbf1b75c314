/*
 * Lays out price labels on sheets or single labels and writes them to a PDF. writeLabelsPdf sets
 * up the page and calls paintLabels, which walks the goods and their copies, finds each label's
 * rectangle and hands it to paintLabel; that draws name, price and barcode, the bars through
 * drawBarcode. Sizes are kept in millimetres and turned into device dots by the device's
 * resolution, so the same code serves any paged device. The grid from labelSize and the page from
 * labelPageLayout must agree, or labels drift off the paper.
 */
#include "reports/Labels.h"

#include "common/Barcode.h"
#include "common/Cash.h"

#include <zint.h>

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace dorva::reports {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPaddingMm = 2.5;

bool isEan13(const QString& barcode)
{
    // The length is tested first, so back() is not reached on an empty text. 1234567890128 passes,
    // since the check digit of its first twelve is 8.
    return barcode.size() == 13 && Ean13CheckDigit(barcode.left(12)) == barcode.back();
}

QFont labelFont(double heightDots, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setBold(bold);
    // The size is in the device's own dots, rounded down, and at least 1 because Qt does not
    // accept a pixel size of zero.
    f.setPixelSize(std::max(1, int(heightDots)));
    return f;
}

// The name in at most two lines of the width, the second cut with "..." when it is longer.
QStringList nameLines(const QString& name, const QFontMetricsF& fm, double width)
{
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    qsizetype used = 0;
    for (; used < words.size(); ++used) {
        const QString next = first.isEmpty() ? words[used] : first + QLatin1Char(' ') + words[used];
        // The first word is taken even when it is too wide, so the loop gets on; later words must
        // fit.
        if (fm.horizontalAdvance(next) > width && !first.isEmpty())
            break;
        first = next;
    }
    // Only a single overlong word gets here. It is cut to one line and the words after it are left
    // out.
    if (fm.horizontalAdvance(first) > width)
        return {fm.elidedText(first, Qt::ElideRight, width)};
    const QString rest = words.mid(used).join(QLatin1Char(' '));
    if (rest.isEmpty())
        return {first};
    return {first, fm.elidedText(rest, Qt::ElideRight, width)};
}

} // namespace

LabelSize labelSize(LabelPaper paper)
{
    // The A4 grids fill the sheet exactly: 3 x 70 = 210 mm across, and 8 x 37.125 or 10 x 29.7 =
    // 297 mm down.
    switch (paper) {
    case LabelPaper::A4x24: return {3, 8, 70, 297.0 / 8};
    case LabelPaper::A4x30: return {3, 10, 70, 29.7};
    case LabelPaper::Single: return {1, 1, 50, 30};
    }
    return {1, 1, 50, 30};
}

QPageLayout labelPageLayout(LabelPaper paper)
{
    if (paper == LabelPaper::Single) {
        const LabelSize s = labelSize(paper);
        // ExactMatch keeps Qt from swapping 50 x 30 mm for a standard size close to it. The
        // margins are zero on both papers because paintLabels counts from the corner of the page.
        return QPageLayout(QPageSize(QSizeF(s.widthMm, s.heightMm), QPageSize::Millimeter, QStringLiteral("Label"),
                                     QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF());
    }
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

QString labelPriceText(const QVariant& price)
{
    const QString text = CashText(price);
    return QStringLiteral("Rp ") + (text.isEmpty() ? QStringLiteral("0") : text);
}

bool drawBarcode(QPainter* painter, const QRectF& where, const QString& barcode)
{
    const QByteArray data = barcode.toLatin1();
    // Characters outside Latin-1 do not survive the round trip, so such a code is refused before
    // anything is drawn.
    if (barcode.isEmpty() || QString::fromLatin1(data) != barcode)
        return false;
    // The deleter frees the symbol and its vector on every return below.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return false;
    symbol->symbology = isEan13(barcode) ? BARCODE_EANX : BARCODE_CODE128;
    symbol->show_hrt = 0; // the digits are written below by the label itself
    symbol->input_mode = DATA_MODE;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still usable. The size test also
    // guards the divisions that follow.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0)
        return false;
    const zint_vector* v = symbol->vector;
    // As wide as the rectangle lets it be, and no wider than a module of 0.5 mm makes it.
    const double sx = where.width() / v->width;
    const double sy = where.height() / v->height;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7)
            continue; // the background's, never the bars'
        painter->drawRect(QRectF(where.left() + r->x * sx, where.top() + r->y * sy, r->width * sx, r->height * sy));
    }
    // paintLabel writes the digits right after this and needs its black pen back, not NoPen.
    painter->restore();
    return true;
}

void paintLabel(QPainter* painter, const QRectF& where, double dpi, const LabelGoods& goods)
{
    const double mm = dpi / kMmPerInch;
    const QRectF inner = where.adjusted(kPaddingMm * mm, kPaddingMm * mm, -kPaddingMm * mm, -kPaddingMm * mm);
    const double h = inner.height();
    painter->save();
    painter->setPen(Qt::black);

    // The name at the top, the price under it, the barcode and its text at the bottom.
    const QFont nameFont = labelFont(std::min(h * 0.13, 3.2 * mm), true);
    painter->setFont(nameFont);
    const QFontMetricsF nameFm(nameFont);
    double y = inner.top();
    for (const QString& line : nameLines(goods.name, nameFm, inner.width())) {
        // drawText at a point places the baseline there, so the ascent is added to keep the line
        // below y.
        painter->drawText(QPointF(inner.left(), y + nameFm.ascent()), line);
        y += nameFm.height();
    }

    const QFont priceFont = labelFont(std::min(h * 0.22, 6.0 * mm), true);
    painter->setFont(priceFont);
    const QFontMetricsF priceFm(priceFont);
    const QString price = labelPriceText(goods.price);
    painter->drawText(QPointF(inner.left(), y + priceFm.ascent()), price);
    y += priceFm.height();

    const QFont digitFont = labelFont(std::min(h * 0.09, 2.4 * mm), false);
    const QFontMetricsF digitFm(digitFont);
    const double textTop = inner.bottom() - digitFm.height();
    const double barsTop = y + 0.5 * mm;
    // The bars get the height left between price and digits. With 2 mm or less, as a two-line name
    // may cause, both bars and digits are left out.
    if (!goods.barcode.isEmpty() && textTop - barsTop > 2 * mm) {
        // At least 0.33 mm a module for EAN-13 (95 modules and its quiet zones), so that a
        // scanner reads it; a longer Code 128 takes the whole width.
        const double width = isEan13(goods.barcode) ? std::min(inner.width(), 113 * 0.33 * mm) : inner.width();
        // An EAN-13 is at most 113 x 0.33 = 37.29 mm wide; in the 45 mm inside the single label it
        // starts about 3.9 mm in.
        const QRectF bars(inner.left() + (inner.width() - width) / 2, barsTop, width, textTop - barsTop);
        drawBarcode(painter, bars, goods.barcode);
        painter->setFont(digitFont);
        painter->drawText(QRectF(inner.left(), textTop, inner.width(), digitFm.height()),
                          Qt::AlignHCenter | Qt::AlignTop, goods.barcode);
    }
    painter->restore();
}

bool paintLabels(QPagedPaintDevice* device, LabelPaper paper, const QList<LabelGoods>& goods)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const LabelSize s = labelSize(paper);
    const double dpi = device->logicalDpiX();
    const double mm = dpi / kMmPerInch;
    const int perPage = s.columns * s.rows;
    int n = 0;
    for (const LabelGoods& g : goods) {
        // A count of zero or less still gives one label. n runs on across goods, so the next goods
        // continue on the same sheet.
        for (int copy = 0; copy < std::max(1, g.copies); ++copy, ++n) {
            // The page is turned just before a label that needs it, so a full last sheet is not
            // followed by a blank one. With 24 to a page, the 25th label (n = 24) turns it.
            if (n > 0 && n % perPage == 0 && !device->newPage())
                return false;
            const int at = n % perPage;
            const int column = at % s.columns;
            const int row = at / s.columns; // whole rows above it
            // On the 24-label sheet n = 28 gives at = 4, column 1, row 1: 70 mm from the left and
            // 37.125 mm from the top.
            const QRectF where(column * s.widthMm * mm, row * s.heightMm * mm, s.widthMm * mm, s.heightMm * mm);
            paintLabel(&painter, where, dpi, g);
        }
    }
    return painter.end();
}

bool writeLabelsPdf(LabelPaper paper, const QList<LabelGoods>& goods, const QString& path, QString* error)
{
    const auto cannot = [&](const QString& why) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Berkas PDF %1 tidak dapat ditulis.").arg(path)
                                   : QStringLiteral("Berkas PDF %1 tidak dapat ditulis: %2.").arg(path, why);
        return false;
    };
    // QSaveFile writes beside the target and replaces it at commit, so a failure leaves an earlier
    // PDF of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannot(file.errorString());
    bool drawn = false;
    {
        // The writer lives in its own block so that it is finished with the file before commit.
        // Its page layout must be set before paintLabels begins painting, as that starts the first
        // page.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(labelPageLayout(paper));
        writer.setTitle(QStringLiteral("Label Harga"));
        writer.setCreator(QStringLiteral("DORVA"));
        drawn = paintLabels(&writer, paper, goods);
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

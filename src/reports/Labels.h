#pragma once

#include "entry/Labels.h"

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace dorva::reports {

// The shelf labels' papers: A4 sheets of 3 x 8 (70 x 37 mm) or 3 x 10 (70 x 29.7 mm) labels,
// the sheet's edges included, or one label of 50 x 30 mm a page for a label printer.
enum class LabelPaper { A4x24, A4x30, Single };

struct LabelSize {
    int columns;
    int rows;
    double widthMm;
    double heightMm;
};
LabelSize labelSize(LabelPaper paper);
QPageLayout labelPageLayout(LabelPaper paper);

// The price as the label shows it: "Rp 14.500".
QString labelPriceText(const QVariant& price);

// Draws the barcode's bars into the rectangle (in the painter's coordinates): EAN-13 for 13
// digits that end in their check digit, Code 128 for any other text. False when the text
// cannot be drawn as either (nothing is drawn).
bool drawBarcode(QPainter* painter, const QRectF& where, const QString& barcode);

// Draws one label: the goods' name (two lines at most), the price and the barcode with its
// text below, in a rectangle given in device dots at dpi.
void paintLabel(QPainter* painter, const QRectF& where, double dpi, const LabelGoods& goods);

// Every label (each goods as many times as its copies) on pages of the paper, on a device
// whose page layout is labelPageLayout(paper). False when the device cannot be painted on.
bool paintLabels(QPagedPaintDevice* device, LabelPaper paper, const QList<LabelGoods>& goods);

// The same into a PDF, written to a temporary file and put at path only when whole. False
// with *error saying why, in the shop's words.
bool writeLabelsPdf(LabelPaper paper, const QList<LabelGoods>& goods, const QString& path, QString* error);

} // namespace dorva::reports

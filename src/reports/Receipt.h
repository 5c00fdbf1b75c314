#pragma once

#include "reports/Template.h"

#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

namespace dorva::reports {

// One line of a sale as the receipt prints it. The numbers are the exact values the program
// keeps (common/Amounts.h: qlonglong, or a double with a fraction).
struct ReceiptLine {
    QString name;
    QVariant qty;
    QVariant price;
    QVariant amount;
};

// A paid sale, as the till hands it to the receipt: the shop's lines from its settings, the
// paper's width in characters, and the sale.
struct Receipt {
    QString shopName;
    QString address;
    QString footer; // may hold several lines
    int widthChars = 32; // 32 on 58 mm paper, 48 on 80 mm
    QString saleCode;
    QString operatorName;
    QDateTime when;
    QList<ReceiptLine> lines;
    QVariant total;
    QVariant tendered;
    QVariant change;
};

// A thermal printer prints this many characters a line of its normal font.
inline constexpr int MinReceiptWidth = 16;
inline constexpr int MaxReceiptWidth = 80;
// The setting "Lebar Kertas" in millimetres to characters a line: 58 → 32, 80 → 48; 0 for any
// other paper.
int receiptWidthForPaper(int paperMm);
// The paper a receipt of this width is printed on, in millimetres: 32 → 58, 48 → 80, and for
// another width as wide as its characters need with a margin on each side.
double receiptPaperMm(int widthChars);

// A receipt laid out: each line at most width characters, aligned with blanks, no trailing
// blanks. Large is the total's line: bold and of double height (the same width).
struct ReceiptText {
    enum Style { Normal, Bold, Large };
    struct Line {
        Style style = Normal;
        QString text;
    };
    int width = 32;
    QString fontFamily = QStringLiteral("DejaVu Sans Mono");
    QList<Line> lines;

    QStringList texts() const;
};

// Nota.rpt as the receipt reads it: the shop's own copy in the program's folder first, else
// the one installed with the program (see ProgramFolder.h).
QString receiptTemplateFile();

// Lays the receipt out by a template of data = Nota. false with an Indonesian message when the
// template is not one for receipts, names a field a receipt does not have, or the width is
// past MinReceiptWidth .. MaxReceiptWidth.
bool layoutReceipt(const Receipt& receipt, const ReportTemplate& t, ReceiptText* out, QString* error);
// The same with the template read from its file first.
bool layoutReceipt(const Receipt& receipt, const QString& templatePath, ReceiptText* out, QString* error);

// The paper of a receipt: as wide as receiptPaperMm, as long as its lines, no margins (the
// drawing keeps its own).
QPageLayout receiptPageLayout(const ReceiptText& text);
// Draws the receipt on a page set up by receiptPageLayout of a device of dpi dots an inch, in
// the receipt's monospace font, each character as wide as the paper's width allows.
void paintReceipt(QPainter* painter, const ReceiptText& text, double dpi);
// Writes the receipt as a PDF of one page, 58 or 80 mm wide; the file takes its name only
// once it is whole. An Indonesian message when it cannot be written.
bool writeReceiptPdf(const ReceiptText& text, const QString& path, QString* error);

} // namespace dorva::reports

/*
 * Turns the outcome of a goods return into receipt text and sends it to the till's printer or into
 * a PDF. Both ways out read the shop settings afresh and share one layout, so paper and file carry
 * the same lines. Nothing is kept between calls. Printing reports failure through a callback, the
 * PDF through its return value and the error text.
 */
#include "till/ReturnPrint.h"

#include "common/Cash.h"
#include "database/ShopDatabase.h"
#include "entry/ShopSettings.h"
#include "reports/EscPos.h"
#include "reports/Receipt.h"
#include "reports/ReceiptPrinter.h"

#include <QDateTime>
#include <QPointer>

namespace dorva {

namespace {

// The text at the left and the amount at the right of one line of the width.
QString spread(const QString& left, const QString& right, int width)
{
    // One column is held back for the gap: at width 32 an amount of 6 characters leaves 25 for the
    // left text. The left text gives way; the right one is never cut.
    const int room = width - int(right.size()) - 1;
    const QString l = left.size() > room ? left.left(std::max(0, room)) : left;
    return l + QString(std::max(1, width - int(l.size()) - int(right.size())), QLatin1Char(' ')) + right;
}

// Sums nothing itself: the line amounts and the money back are printed as the outcome holds them.
reports::ReceiptText layout(const ShopSettings& settings, const QString& saleCode, const ReturnOutcome& outcome)
{
    reports::ReceiptText text;
    text.width = reports::receiptWidthForPaper(settings.paperWidth);
    // The padding and cutting below need a real width, so a paper width that yields 0 is laid out
    // at 32 characters.
    if (text.width == 0)
        text.width = 32;
    const int w = text.width;
    const auto centred = [w](const QString& s) {
        // Cut before padding, so the count of spaces can't go negative. "RETUR PENJUALAN" has 15
        // characters: at 32 it gets (32 - 15) / 2 = 8 spaces before it.
        const QString t = s.left(w);
        return QString((w - int(t.size())) / 2, QLatin1Char(' ')) + t;
    };
    using L = reports::ReceiptText;
    if (!settings.shopName.isEmpty())
        text.lines << L::Line{L::Bold, centred(settings.shopName)};
    for (const QString& a : settings.address.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        text.lines << L::Line{L::Normal, centred(a)};
    const QString rule(w, QLatin1Char('-'));
    text.lines << L::Line{L::Normal, rule};
    text.lines << L::Line{L::Bold, centred(QStringLiteral("RETUR PENJUALAN"))};
    text.lines << L::Line{L::Normal, spread(QStringLiteral("No. Retur"), outcome.returnCode, w)};
    text.lines << L::Line{L::Normal, spread(QStringLiteral("Penjualan"), saleCode, w)};
    text.lines << L::Line{L::Normal, spread(QStringLiteral("Tanggal"), outcome.when, w)};
    text.lines << L::Line{L::Normal, rule};
    for (const ReturnedLine& l : outcome.lines) {
        text.lines << L::Line{L::Normal, (l.name.isEmpty() ? l.code : l.name).left(w)};
        text.lines << L::Line{L::Normal, spread(QStringLiteral("  %1 x").arg(l.qty), CashText(l.amount), w)};
    }
    text.lines << L::Line{L::Normal, rule};
    text.lines << L::Line{L::Large, spread(QStringLiteral("UANG KEMBALI"), CashText(outcome.moneyBack), w)};
    return text;
}

} // namespace

void printReturnReceipt(QObject* context, const QString& saleCode, const ReturnOutcome& outcome,
                        std::function<void(const QString&)> told)
{
    QString error;
    // On the two early exits told runs before this function returns, so it must hold a callable
    // from the start.
    const auto settings = ReadShopSettings(ShopDatabase::program(), &error);
    if (!settings)
        return told(error);
    if (settings->printer.trimmed().isEmpty())
        return told(QStringLiteral("Printer struk kasir ini belum diatur (Master > Pengaturan Toko); simpan struk "
                                   "retur sebagai PDF."));
    // Off the window's thread, a system printer too: the returns window is not held while a
    // printer takes its time to answer.
    reports::printReceiptText(settings->printer, layout(*settings, saleCode, outcome), false,
                              reports::DefaultPrintLimitMs, context, [told](const reports::PrintOutcome& printed) {
                                  // The answer can come after the caller has moved on, hence the
                                  // callback's own copy of told.
                                  if (!printed.ok)
                                      told(printed.message);
                              });
}

bool saveReturnReceiptPdf(const QString& saleCode, const ReturnOutcome& outcome, const QString& path, QString* error)
{
    const auto settings = ReadShopSettings(ShopDatabase::program(), error);
    if (!settings)
        return false;
    // No printer has to be set for this way out.
    return reports::writeReceiptPdf(layout(*settings, saleCode, outcome), path, error);
}

} // namespace dorva

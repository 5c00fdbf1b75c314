#include "till/TillPrint.h"

#include "common/Session.h"
#include "database/History.h"
#include "database/ShopDatabase.h"
#include "entry/Login.h"
#include "entry/ShopSettings.h"
#include "entry/TillSale.h"
#include "reports/ReceiptPrinter.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QWidget>

#include <optional>

namespace dorva {

namespace {

// The last sale paid at this till, and whether a receipt of it went out (handed to the
// printer, or saved as a PDF; a printer that fails takes that back).
struct LastPaid {
    QString code;
    bool receiptOut = false;
};

LastPaid& lastPaid()
{
    static LastPaid last;
    return last;
}

void receiptOutcome(const QString& code, bool out)
{
    if (lastPaid().code == code)
        lastPaid().receiptOut = out;
}

// Whether the receipt may go out now, and its record written (with the approval in force);
// told when not.
bool mayPrintAgain(const QString& code, bool pdf)
{
    const bool owed = receiptOwed(code);
    if (!owed && !MayActAsOwner()) {
        ui::MsgBox(QStringLiteral("Hanya pemilik yang boleh mencetak ulang struk %1: struknya sudah tercetak. "
                                  "Minta persetujuan pemilik.")
                       .arg(code),
                   ui::BoxStyle::InformationOk);
        return false;
    }
    return RecordOnItsOwn(ShopDatabase::program(),
                          {QLatin1String(history::Reprint),
                           {},
                           {},
                           QStringLiteral("Struk %1%2%3")
                               .arg(code, pdf ? QStringLiteral(" disimpan sebagai PDF") : QString(),
                                    owed ? QStringLiteral(" (belum tercetak setelah dibayar)") : QString()),
                           {},
                           {}});
}

// The receipt of a saved sale with this till's settings: the shop's lines, the paper's width,
// the sale as the file holds it (the time it was saved, by whom).
reports::Receipt receiptOf(const TillSale& sale, const ShopSettings& settings)
{
    reports::Receipt r;
    r.shopName = settings.shopName;
    r.address = settings.address;
    r.footer = settings.footer;
    const int width = reports::receiptWidthForPaper(settings.paperWidth);
    r.widthChars = width > 0 ? width : 32;
    r.saleCode = sale.code;
    r.operatorName = sale.savedBy;
    r.when = QDateTime::fromString(sale.savedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const TillSaleLine& line : sale.lines)
        r.lines.append({line.name.isEmpty() ? line.goodsCode : line.name, line.qty, line.price, line.total});
    r.total = sale.total;
    r.tendered = sale.tendered;
    r.change = sale.change;
    return r;
}

struct SaleToPrint {
    TillSale sale;
    ShopSettings settings;
};

// The sale and the settings, or nothing with why in *error (empty when told already).
std::optional<SaleToPrint> readSaleToPrint(const QString& code, QString* error)
{
    const ShopDatabase& shop = ShopDatabase::program();
    QString missing;
    auto sale = ReadTillSale(shop, code, &missing);
    if (!sale) {
        *error = missing;
        return std::nullopt;
    }
    auto settings = ReadShopSettings(shop, error);
    if (!settings)
        return std::nullopt;
    return SaleToPrint{std::move(*sale), std::move(*settings)};
}

void print(QObject* context, const SaleToPrint& what, reports::PrintDone done)
{
    reports::ReceiptPrintJob job;
    job.receipt = receiptOf(what.sale, what.settings);
    job.printer = what.settings.printer;
    job.openDrawer = what.settings.openDrawer;
    reports::printReceipt(job, context, std::move(done));
}

} // namespace

void printReceiptAfterPayment(QWidget* window, const QString& saleCode, PrintTold told)
{
    lastPaid() = {saleCode, false};
    QString error;
    const auto what = readSaleToPrint(saleCode, &error);
    if (!what) {
        if (!error.isEmpty() && told)
            told(error);
        return;
    }
    if (!what->settings.printAfterPayment || what->settings.printer.trimmed().isEmpty())
        return;
    receiptOutcome(saleCode, true);
    print(window, *what, [saleCode, told = std::move(told)](const reports::PrintOutcome& outcome) {
        if (!outcome.ok) {
            receiptOutcome(saleCode, false);
            if (told)
                told(outcome.message);
        }
    });
}

bool receiptOwed(const QString& saleCode)
{
    return !saleCode.isEmpty() && lastPaid().code == saleCode && !lastPaid().receiptOut;
}

bool reprintReceipt(const QString& saleCode)
{
    QString error;
    const auto what = readSaleToPrint(saleCode.trimmed(), &error);
    if (!what) {
        if (!error.isEmpty())
            ui::MsgBox(error, ui::BoxStyle::InformationOk);
        return false;
    }
    const QString code = what->sale.code;
    if (!mayPrintAgain(code, false))
        return false;
    receiptOutcome(code, true);
    // The reprint window closes once the receipt is handed over; what the printer says comes
    // later and is told whatever window is open then.
    print(QCoreApplication::instance(), *what, [code](const reports::PrintOutcome& outcome) {
        if (!outcome.ok) {
            receiptOutcome(code, false);
            ui::MsgBox(QStringLiteral("Struk %1 tidak tercetak: %2").arg(code, outcome.message),
                       ui::BoxStyle::CriticalOk);
        }
    });
    return true;
}

bool saveReceiptPdf(const QString& saleCode, const QString& path)
{
    QString error;
    const auto what = readSaleToPrint(saleCode.trimmed(), &error);
    if (!what) {
        if (!error.isEmpty())
            ui::MsgBox(error, ui::BoxStyle::InformationOk);
        return false;
    }
    reports::ReceiptText text;
    if (!reports::layoutReceipt(receiptOf(what->sale, what->settings), reports::receiptTemplateFile(), &text, &error)) {
        ui::MsgBox(error, ui::BoxStyle::CriticalOk);
        return false;
    }
    if (!mayPrintAgain(what->sale.code, true))
        return false;
    if (!reports::writeReceiptPdf(text, path, &error)) {
        ui::MsgBox(error, ui::BoxStyle::CriticalOk);
        return false;
    }
    receiptOutcome(what->sale.code, true);
    return true;
}

QString lastPaidSale()
{
    return lastPaid().code;
}

} // namespace dorva

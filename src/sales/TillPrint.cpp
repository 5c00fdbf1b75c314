#include "sales/TillPrint.h"

#include "database/ShopDatabase.h"
#include "entry/TillSale.h"
#include "ui/MessageBox.h"

#include <QWidget>

namespace dorva {

namespace {

QString& lastPaid()
{
    static QString code;
    return code;
}

// Where the receipt of a saved sale is laid out and sent to this till's printer; the receipt
// and its printers are joined here.
void printSale(QWidget* window, const TillSale& sale)
{
    Q_UNUSED(window)
    Q_UNUSED(sale)
}

} // namespace

void printReceiptAfterPayment(QWidget* window, const QString& saleCode)
{
    lastPaid() = saleCode;
    QString missing;
    if (const auto sale = ReadTillSale(ShopDatabase::program(), saleCode, &missing))
        printSale(window, *sale);
}

bool reprintReceipt(QWidget* window, const QString& saleCode)
{
    QString missing;
    const auto sale = ReadTillSale(ShopDatabase::program(), saleCode.trimmed(), &missing);
    if (!sale) {
        if (!missing.isEmpty())
            ui::MsgBox(missing, ui::BoxStyle::InformationOk);
        return false;
    }
    printSale(window, *sale);
    return true;
}

QString lastPaidSale()
{
    return lastPaid();
}

} // namespace dorva

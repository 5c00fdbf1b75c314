#pragma once

#include <QString>

class QWidget;

namespace dorva {

// Where the till's receipts go out: after each payment, and again on request. Both read the
// saved sale back from the shop's database (ReadTillSale), so a receipt shows what was saved.

// After a sale is saved at this till: its receipt, where the till prints one after payment.
// A printer that fails never undoes the sale; it stays saved and can be printed again. The
// sale is also this till's last one paid (the code "Cetak Ulang" offers first).
void printReceiptAfterPayment(QWidget* window, const QString& saleCode);

// The receipt of any saved sale printed again; a code that no saved sale bears is told.
// True when the sale was found and handed to the printing.
bool reprintReceipt(QWidget* window, const QString& saleCode);

// The code of the last sale paid at this till since the program started; empty before.
QString lastPaidSale();

} // namespace dorva

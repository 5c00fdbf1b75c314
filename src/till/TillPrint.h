#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace dorva {

// Where the till's receipts go out: after each payment, again on request, and as a PDF. All
// read the saved sale back from the shop's database (ReadTillSale) and the shop's settings
// (ReadShopSettings), so a receipt shows what was saved, with this till's paper and printer.
// Printing runs off the window's thread with a time limit: the window never waits for it.

// Handed why a receipt did not print, on the window's thread, while the window is open.
using PrintTold = std::function<void(const QString& message)>;

// After a sale is saved at this till: its receipt, where the till prints one after payment
// (a printer is set and "Cetak Otomatis" is on). A printer that fails never undoes the sale;
// it stays saved and can be printed again, and told gets the message (no box: the next
// customer is already at the counter). The sale is also this till's last one paid (the code
// "Cetak Ulang" offers first).
void printReceiptAfterPayment(QWidget* window, const QString& saleCode, PrintTold told);

// Whether the receipt of this sale is still owed to its customer: it is the last sale paid at
// this till and no receipt of it went out (the till does not print after payment, or its
// printer failed). Printing it then is no reprint, and a cashier needs nobody's approval.
bool receiptOwed(const QString& saleCode);

// The receipt of any saved sale printed again; a code that no saved sale bears is told, and
// so is a printer that fails (a box, once the printer has answered or its time is up). A
// cashier's reprint of a receipt not owed needs an owner's approval in force (refused and
// told otherwise). Each is recorded in Riwayat (with the approval) before it goes out, and
// none goes out unrecorded. True when the sale was found and handed to the printing.
bool reprintReceipt(const QString& saleCode);

// The receipt of a saved sale written as a PDF as wide as this till's paper, under the same
// rules as a reprint. False with the reason in a box when the sale, the settings, the
// template or the file fail.
bool saveReceiptPdf(const QString& saleCode, const QString& path);

// The code of the last sale paid at this till since the program started; empty before.
QString lastPaidSale();

} // namespace dorva

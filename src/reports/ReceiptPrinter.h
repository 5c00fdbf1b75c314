#pragma once

#include "reports/Receipt.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace dorva::reports {

// Where the receipt goes, as the setting "Printer" names it:
//   ""              none: the receipt is not printed
//   /dev/usb/lp0    a device (or any file) that takes ESC/POS bytes; a path has a "/"
//   queue:NAME      a raw print queue of CUPS: lp -d NAME -o raw
//   host:9100       a network printer's raw port (a name or an address, [::1]:9100 for IPv6)
//   system:NAME     the system's printing, on a page as wide as the paper
// The setting is read by ParsePrinterSetting (entry/ShopSettings.h), the same rules the
// settings window checks it with.
struct PrinterTarget {
    enum Kind { None, Device, Queue, Network, System };
    Kind kind = None;
    QString path; // Device
    QString name; // Queue, System
    QString host; // Network
    quint16 port = 0;
};

// false with an Indonesian message when the setting names no printer of these kinds, or a
// queue by a name CUPS does not give (letters, digits, "_", "-" and "." only).
bool parsePrinterSetting(const QString& setting, PrinterTarget* out, QString* error);

// How a print went: ok, or why not in the shop's words ("Printer tidak dapat dihubungi: ...").
struct PrintOutcome {
    bool ok = false;
    QString message;
};

// How long a printer may take to take the receipt: connecting and writing, together.
inline constexpr int DefaultPrintLimitMs = 5000;

// Sends ESC/POS bytes to a device, a raw queue or a network printer, giving up once limitMs
// have gone. Blocks: run it off the window's thread (printReceipt does).
PrintOutcome sendToPrinter(const PrinterTarget& target, const QByteArray& bytes, int limitMs);

// Prints the receipt through the system's printing. Blocks as sendToPrinter does.
PrintOutcome printOnSystem(const QString& printerName, const ReceiptText& text);

// Handed the outcome on the thread that started the print, once.
using PrintDone = std::function<void(const PrintOutcome&)>;

// Sends the bytes to the printer the setting names, on a thread of its own, and hands the
// outcome to done on the caller's thread: at the latest a second after limitMs, even when the
// printer (or the name of its host) never answers. Nothing of it is called once context is
// gone. Never waits for the printer itself.
void sendToPrinterInBackground(const QString& setting, const QByteArray& bytes, int limitMs, QObject* context,
                               PrintDone done);

// Prints a receipt already laid out (a return's) as the setting says, in the background, as
// printReceipt does: through the system's printing or as ESC/POS bytes. Returns at once.
void printReceiptText(const QString& setting, const ReceiptText& text, bool openDrawer, int limitMs, QObject* context,
                      PrintDone done);

// What the till asks for after a payment and for "Cetak Ulang".
struct ReceiptPrintJob {
    Receipt receipt;
    QString printer; // the setting "Printer"
    bool openDrawer = false; // the setting "Buka Laci": ESC/POS printers only
    int limitMs = DefaultPrintLimitMs;
    QString templateFile = {}; // empty: receiptTemplateFile()
};

// Lays the receipt out by its template and prints it as the setting says, in the background;
// done hands over the outcome on the caller's thread, also for a template that cannot be used
// or a setting that names no printer. Returns at once.
void printReceipt(const ReceiptPrintJob& job, QObject* context, PrintDone done);

} // namespace dorva::reports

#pragma once

#include <QString>

#include <optional>

namespace dorva {

class ShopDatabase;

// What a shop sets once for its receipts, kept in the shop's database (table Pengaturan) so
// that every till of a server shop prints the same header: the shop's name, address and the
// receipt's closing line for the whole shop, and for each till the printer it prints on, the
// paper in it, whether it prints after each payment and opens the cash drawer.
struct ShopSettings {
    QString shopName; // NamaToko
    QString address; // AlamatToko, lines apart by "\n"
    QString footer; // CatatanNota
    QString printer; // Printer: "" none, a device path, "queue:NAME", "host:port", "system:NAME"
    int paperWidth = 58; // LebarKertas, in mm: 58 or 80
    bool printAfterPayment = true; // CetakOtomatis
    bool openDrawer = false; // BukaLaci

    friend bool operator==(const ShopSettings&, const ShopSettings&) = default;
};

// Where a till's receipts go, as its printer setting names it.
struct PrinterChoice {
    enum class Kind { None, Device, Queue, Network, System };
    Kind kind = Kind::None;
    QString name; // the device's path, the queue's or the system printer's name, the host
    int port = 0; // Network only
    QString problem; // why the text names no printer DORVA can use (empty when it does)
};
PrinterChoice ParsePrinterSetting(const QString& text);

// Empty when the settings can be kept as they are, otherwise the message for the operator
// (a printer text that names nothing usable, a paper width other than 58 or 80, a text too
// long for a receipt's header).
QString ShopSettingsProblem(const ShopSettings& settings);

// The settings of this till (Komputer = ThisComputer()), or of the till named: the shop's
// rows (Komputer '') under the till's own. A setting never set keeps its default. Nothing when
// the database cannot be read or holds no settings table (*error then says why, in the shop's
// words; no box is shown).
std::optional<ShopSettings> ReadShopSettings(const ShopDatabase& shop, QString* error);
std::optional<ShopSettings> ReadShopSettings(const ShopDatabase& shop, const QString& computer, QString* error);

// Writes all of them in one transaction: the shop's for the whole shop, the printer, paper,
// printing and drawer for this till (or the till named). Empty when written; otherwise why
// nothing was (no box is shown).
QString WriteShopSettings(const ShopDatabase& shop, const ShopSettings& settings);
QString WriteShopSettings(const ShopDatabase& shop, const QString& computer, const ShopSettings& settings);

} // namespace dorva

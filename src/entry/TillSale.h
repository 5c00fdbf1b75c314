#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

class ShopDatabase;

// One saved sale as its receipt shows it, read back from the shop's database: what a receipt
// printed after payment and one printed again later are both made from.
struct TillSaleLine {
    QString goodsCode;
    QString name; // the goods' name as the goods record holds it now ("" when it is gone)
    QVariant qty;
    QVariant price; // Total / Qty exactly; null where it does not divide (goods sold at two prices)
    QVariant total;
};

struct TillSale {
    QString code;
    QList<TillSaleLine> lines; // in the order they were scanned
    QVariant total; // TotalBayar
    QVariant tendered; // Dibayar; null on a sale saved without it (the sales window)
    QVariant change; // Kembali
    QString savedAt; // TanggalJual as stored, "2024-03-05 14:30:00"
    QString savedBy; // Username
};

// The saved sale of this code, in one short read. Nothing when it could not be read (told
// already; *missing empty) or when no saved sale bears the code (*missing then says so in
// the shop's words: a sale still open at a till has no receipt yet).
std::optional<TillSale> ReadTillSale(const ShopDatabase& shop, const QString& code, QString* missing);

} // namespace dorva

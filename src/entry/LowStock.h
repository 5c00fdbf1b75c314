#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

class ShopDatabase;

// Goods whose stock is at or under the least they should keep (Barang.StokMinimum), with
// what they were last bought for. Goods without a least stock never run low.
struct LowGoods {
    QString code;
    QString name;
    QVariant stock;
    QVariant minimum;
    QVariant lastPrice; // HargaBeli of the last purchase saved with them; null when none
    QString lastPurchase; // its KodeBeli
    QString lastBought; // its TanggalBeli, yyyy-MM-dd HH:mm:ss
};

// Every such goods, in the order of their codes. Nothing after a told failure.
std::optional<QList<LowGoods>> GoodsRunningLow(const ShopDatabase& shop);

// The least stock typed for goods: a whole number from 0 up, or nothing (the goods then have
// none). *problem says why a text is neither.
std::optional<QVariant> ReadMinimum(const QString& text, QString* problem);

// The goods' least stock written (null takes it off), with its record in Riwayat, in one
// transaction; the owner's. Empty when written, otherwise why not (no box is shown).
QString WriteGoodsMinimum(const ShopDatabase& shop, const QString& code, const QVariant& minimum);

// For the till: "" while these goods have more than their least stock (or none), otherwise
// the quiet words for it ("stok tinggal 3, minimum 5"). Read on a short read of its own;
// a failure to read is no mark (nothing told).
QString LowStockMark(const ShopDatabase& shop, const QString& code);

} // namespace dorva

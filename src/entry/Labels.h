#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

class ShopDatabase;

// The goods a shelf label is made for, as the goods record holds them now.
struct LabelGoods {
    QString code;
    QString name;
    QVariant price;
    QString barcode; // empty: none yet
    int copies = 1; // how many labels of it
};

// The most goods one run of labels holds (a shelf, a delivery; 3 x 10 labels a page makes it
// 34 pages).
inline constexpr int MaxLabelGoods = 1000;

// Goods whose code lies from `from` to `to` (both included, text order as the goods list
// sorts it), at most MaxLabelGoods + 1 of them so the caller can tell there are more.
// Nothing after a told failure.
std::optional<QList<LabelGoods>> GoodsInCodeRange(const ShopDatabase& shop, const QString& from, const QString& to);

// The goods of one code or barcode, as typed or scanned: by the goods code first, then by
// the barcode. An empty list when none are; nothing after a told failure.
std::optional<QList<LabelGoods>> GoodsByCodeOrBarcode(const ShopDatabase& shop, const QString& text);

// The goods of a saved purchase, one label each, in the order of their codes. An empty list
// when the purchase has no lines (or is not there); nothing after a told failure.
std::optional<QList<LabelGoods>> GoodsOfPurchase(const ShopDatabase& shop, const QString& purchaseCode);

// Gives each goods of the list that has no barcode one of the shop's own (ShopBarcode: the
// next serial after the highest the shop has given), written into its goods record in one
// transaction with a record in Riwayat for each; the list then shows them. Goods given a
// barcode elsewhere meanwhile keep that one. The owner's (a cashier is refused). Empty when
// done, otherwise why nothing was written (no box is shown).
QString GiveShopBarcodes(const ShopDatabase& shop, QList<LabelGoods>& goods);

} // namespace dorva

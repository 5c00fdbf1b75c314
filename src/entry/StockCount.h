#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace dorva {

class ShopDatabase;

// A stock count (stok opname): goods counted beside the stock the program showed, the
// difference written as an adjustment, never as a stock typed over the one there.

// Goods as a count shows them: their stock read when they were taken into the count.
struct CountGoods {
    QString code;
    QString name;
    QVariant price;
    QVariant stock; // as shown when counted
};

// The most goods one count holds.
inline constexpr int MaxCountGoods = 2000;

// The goods of a shelf, by a range of codes (both included), at most MaxCountGoods + 1 so the
// caller can tell there are more; the goods of one code or barcode (empty when none).
// Nothing after a told failure.
std::optional<QList<CountGoods>> CountGoodsInRange(const ShopDatabase& shop, const QString& from, const QString& to);
std::optional<QList<CountGoods>> CountGoodsByCodeOrBarcode(const ShopDatabase& shop, const QString& text);

// Why stock is adjusted, as the count's Alasan holds it.
QStringList AdjustmentReasons();
// The reason as kept ("Rusak" and "rusak" alike are "rusak"); empty when it is none of them.
QString ReadReason(const QString& typed);

// A counted quantity: a whole number from 0 up (at most nine digits); nothing for anything else.
std::optional<qlonglong> ReadCounted(const QString& text);

struct CountLine {
    CountGoods goods;
    qlonglong counted = 0;
    QString reason; // one of AdjustmentReasons(); needed where counted differs from shown
};

struct CountOutcome {
    QString problem; // empty when saved
    int adjusted = 0; // goods whose stock was changed
};

// Writes the count in one transaction: for each line whose counted quantity differs from the
// stock shown, Stok = Stok + (counted - shown) on the goods as they are now, so that what was
// sold or bought since they were shown stays counted; a row in PenyesuaianStok and one in
// Riwayat for each. The owner's, or a cashier's with the owner's approval. Nothing is written
// when anything is refused (a line without its reason, goods gone, a stock that would not be
// exact).
CountOutcome SaveCount(const ShopDatabase& shop, const QList<CountLine>& lines);

// One adjustment of the count report, with its value at the goods' price then.
struct Adjustment {
    QString when; // yyyy-MM-dd HH:mm:ss
    QString code;
    QString name; // the goods' name now (empty when they are gone)
    QVariant shown;
    QVariant counted;
    QVariant difference;
    QString reason;
    QVariant price;
    QVariant value; // difference x price, exactly; null when it could not be exact
    QString user;
};
// Adjustments made from the first day to the last (both included), in the order they were
// made, and their values' sum (null when not exact). Nothing after a told failure.
struct CountReport {
    QList<Adjustment> adjustments;
    QVariant total;
};
std::optional<CountReport> ReadCountReport(const ShopDatabase& shop, const QString& firstDay, const QString& lastDay);

} // namespace dorva

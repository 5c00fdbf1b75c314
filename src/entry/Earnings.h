#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

class DataSource;
class ShopDatabase;
namespace sql {
class Connection;
}

// What earns: the cost of the goods sold, from the purchases, and the gross profit of a range
// of days.
//
// Each goods' cost is kept as the value of the goods it covers and their quantity (HargaPokok:
// Nilai, Qty); the average cost is Nilai / Qty, never rounded. A purchase adds its amount and
// quantity to them, or, when they cover no goods (a quantity of 0 or less, or none at all),
// starts them again from the purchase: its price becomes the cost. A sale takes its goods'
// share of the value, in whole money (half up), and the value and quantity go down by what it
// took, so that what the sales took and what is left always add up to what was bought, to the
// last rupiah; the last of the goods take what is left. Goods given back (a line taken back at
// the till, a return) bring back the cost their sale recorded, never the cost of today.

// The cost of n of the goods out of a value covering qty of them: value when n is all of them,
// else n x value / qty in whole money, half away from zero. Nothing when qty is 0 or a value
// is not a number.
std::optional<QVariant> CostOfUnits(const QVariant& value, const QVariant& qty, const QVariant& n);

// A goods' cost: the value and the quantity it covers.
struct GoodsCost {
    QVariant value;
    QVariant qty;
};
// The cost after a purchase of qty for amount (none: the goods had none). Nothing when it could
// not be exact.
std::optional<GoodsCost> CostAfterPurchase(const std::optional<GoodsCost>& before, const QVariant& qty,
                                           const QVariant& amount);

// Inside the caller's write transaction on the shop's database the data source reads (a line's
// write): whether the database keeps the costs, then the cost of the goods moved. Each gives
// false after a failure it has told (the caller's transaction then writes nothing); goods
// without a cost are sold with their cost empty, never refused.
bool KeepsCosts(const DataSource& within);
// A sale's line took qty more of the goods: their cost is taken and recorded with the sale.
bool TakeSaleCost(const DataSource& within, const QString& saleCode, const QString& goodsCode, const QVariant& qty);
// A sale's line gave back qty of the goods (fewer of it, or taken back whole): the cost its
// sale recorded for them goes back to the goods.
bool GiveBackSaleCost(const DataSource& within, const QString& saleCode, const QString& goodsCode, const QVariant& qty);
// A purchase's line brought in qty of the goods for amount.
bool AddPurchaseCost(const DataSource& within, const QString& goodsCode, const QVariant& qty, const QVariant& amount);

// A return of qty of the goods of a sale (whose line sold `sold` of them), on the writer inside
// the return's transaction: the return records its share of the cost the sale recorded (the
// rest of it when the last of them comes back), and the goods get it back. Its cost is empty
// where the sale's is unknown. The engine's result code.
int GiveBackReturnCost(sql::Connection* w, const QString& returnCode, const QString& saleCode, const QString& goodsCode,
                       const QVariant& qty, const QVariant& sold);

// One day or one goods of the report. Cost is the cost of the goods sold less that of the
// goods returned; cost and profit are null where a sale line or a return has no known cost
// (sold before the costs were kept, or of goods never bought), counted in unknownLines.
struct EarningsLine {
    QString label; // the day (yyyy-MM-dd) or the goods' code
    QString name; // the goods' name (empty for a day, or goods gone)
    QVariant qty = qlonglong(0); // sold less returned
    QVariant sales = qlonglong(0);
    QVariant returns = qlonglong(0);
    QVariant cost = qlonglong(0);
    QVariant profit = qlonglong(0);
    qint64 unknownLines = 0;
};

struct Earnings {
    QList<EarningsLine> days; // in order
    QList<EarningsLine> goods; // the best selling first (then by code)
    EarningsLine total;
    bool goodsLeft = false; // the days were read first: the goods are for a reading of the whole
};

// What a reading reads: the whole; or (where the database keeps each day's figures) the days
// and the total first, which come at once, leaving the goods for a reading of the whole; or
// the whole from the sales and returns themselves, kept figures or not (what those are held
// against).
enum class EarningsPart { Whole, DaysFirst, FromSales };

// The earnings of the sales and returns dated from .. to (both included): from the figures the
// database keeps of each day (database/EarningsTallies.h), worked out again first where they
// were marked so or no longer count every sale; else from the sales and returns through the
// indexes on their dates. The same figures either way. The goods' names are read for the first
// `named` goods in their order (all when negative); the rest may have none. The owner's.
// Nothing with *error saying why: a cashier, a file without the costs (upgrade adds them), an
// amount that does not add up exactly, a failure (told already; *error empty).
std::optional<Earnings> ReadEarnings(const ShopDatabase& shop, const QDate& from, const QDate& to, QString* error,
                                     EarningsPart part = EarningsPart::Whole, qsizetype named = -1);

} // namespace dorva

/*
 * Keeps one running value and quantity for each goods, and a movement row for what each sale or
 * return took or brought back. The arithmetic works on values alone; the functions that move goods
 * read the goods' row, work out its new figures, write them, then add the movement. Goods coming
 * back are priced from their sale's own movements, so a sale has to be recorded first or the cost
 * that comes back is unknown. Nothing here begins, commits or rolls back: when a later write
 * fails, undoing an earlier one is up to the caller's transaction.
 */
#include "entry/Earnings.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "records/DataSource.h"

#include <cmath>

namespace dorva {

namespace {

// Table and column names go into a statement's text through this, because SQL cannot bind them;
// the values are bound as parameters.
QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

// Looks at the type, not the number: a QVariant holding an int, or a double of 2.0, is not whole
// here and sends roundedShare through its floating-point branch.
bool isWhole(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong;
}

// Beyond this a double no longer holds every whole number.
constexpr qlonglong SafeWhole = 9007199254740992LL;

// Wide enough for the product of two amounts.
__extension__ typedef __int128 Wide;

// a x b / c in whole money, half away from zero; c is not 0.
std::optional<qlonglong> roundedShare(qlonglong a, qlonglong b, qlonglong c)
{
    Wide num = static_cast<Wide>(a) * b;
    Wide den = c;
    // With the sign moved to the numerator, den is positive and the rounding below works on a
    // magnitude. Goods sold past what was bought get here with both negative: -200 over -2, for 1
    // more, becomes 200 / 2 = 100.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const Wide magnitude = negative ? -num : num;
    // Adds half of den before dividing, all doubled to stay in integers. 100 x 1 / 3 gives (200 +
    // 3) / 6 = 33; 5 x 1 / 2 gives (10 + 2) / 4 = 3, and -5 gives -3 once the sign is put back.
    const Wide r = (2 * magnitude + den) / (2 * den);
    if (r > SafeWhole)
        return std::nullopt;
    return static_cast<qlonglong>(negative ? -r : r);
}

// a x b / c as above, for values of which one at least holds a fraction.
std::optional<QVariant> roundedShare(const QVariant& a, const QVariant& b, const QVariant& c)
{
    // Three whole numbers stay in integer arithmetic, so a product too large for a double still
    // rounds correctly.
    if (isWhole(a) && isWhole(b) && isWhole(c)) {
        const auto r = roundedShare(a.toLongLong(), b.toLongLong(), c.toLongLong());
        if (!r)
            return std::nullopt;
        return QVariant(*r);
    }
    // A fractional quantity still costs whole money: 1000 x 1.5 / 4 gives 375. std::round also
    // takes halves away from zero, as the integer branch does.
    const long double r =
        std::round(static_cast<long double>(a.toDouble()) * b.toDouble() / static_cast<long double>(c.toDouble()));
    if (!std::isfinite(r) || std::fabs(r) > SafeWhole)
        return std::nullopt;
    return QVariant(static_cast<qlonglong>(r));
}

// The writer of the shop's database the data source reads, inside the caller's transaction.
sql::Connection* writerOf(const DataSource& within, QString* name)
{
    // Uses only a database that is already open, since the write must join the transaction the
    // caller has begun on its writer. The name is set only on success.
    const auto db = Database::ifOpen(within.database().absolutePath());
    if (!db || !db->writer()) {
        reportFailure(QStringLiteral("Harga pokok tidak bisa dicatat: %1 tidak terbuka untuk ditulis.")
                          .arg(within.database().path()));
        return nullptr;
    }
    *name = db->name();
    return db->writer();
}

// A failure the body has told itself.
constexpr int Told = -1;

// Runs body on the writer; false after a told failure.
template <typename Body> bool onWriter(const DataSource& within, Body body)
{
    QString name;
    sql::Connection* w = writerOf(within, &name);
    if (!w)
        return false;
    // The body gives an engine result code, reported here, or Told when it has reported the
    // failure itself, so that a failure is not told twice.
    const int rc = body(w);
    if (rc == Told)
        return false;
    if (rc != sql::Ok) {
        reportFailure(sql::describeError(w, rc, name));
        return false;
    }
    return true;
}

// The goods' cost as it stands (none: no row, or one that is no number).
int readCost(sql::Connection* w, const QString& goodsCode, std::optional<GoodsCost>* cost, bool* rowThere)
{
    sql::Statement st(w,
                      QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?1")
                          .arg(q("Nilai"), q("Qty"), q(schema::GoodsCost), q("KodeBarang")));
    if (!st.isValid())
        return st.prepareCode();
    st.bind(1, goodsCode);
    const int rc = st.step();
    *rowThere = rc == sql::Row;
    // A row whose Nilai or Qty is no number leaves the cost empty but rowThere true. Callers pass
    // that flag on to writeCost, which then overwrites the bad row instead of inserting a second
    // one for the same goods.
    cost->reset();
    if (rc == sql::Row) {
        const auto value = ExactNumber(st.column(0));
        const auto qty = ExactNumber(st.column(1));
        if (value && qty)
            *cost = GoodsCost{*value, *qty};
        return sql::Ok;
    }
    return rc == sql::Done ? sql::Ok : rc;
}

// Both texts number their parameters alike (?1 code, ?2 value, ?3 quantity), so one bindAll serves
// them. rowThere must come from readCost in the same transaction: an UPDATE that matches no row is
// no error, and the cost would be lost silently.
int writeCost(sql::Connection* w, const QString& goodsCode, const GoodsCost& cost, bool rowThere)
{
    const QString text = rowThere ? QStringLiteral("UPDATE %1 SET %2 = ?2, %3 = ?3 WHERE %4 = ?1")
                                        .arg(q(schema::GoodsCost), q("Nilai"), q("Qty"), q("KodeBarang"))
                                  : QStringLiteral("INSERT INTO %1 (%4, %2, %3) VALUES (?1, ?2, ?3)")
                                        .arg(q(schema::GoodsCost), q("Nilai"), q("Qty"), q("KodeBarang"));
    sql::Statement st(w, text);
    if (!st.isValid())
        return st.prepareCode();
    st.bindAll({goodsCode, cost.value, cost.qty});
    const int rc = st.step();
    return rc == sql::Done ? sql::Ok : rc;
}

// Adds a row for each movement and leaves earlier ones alone; readSaleCost sums them. Goods given
// back are recorded as negative quantity and cost, and a null cost means unknown.
int recordSaleCost(sql::Connection* w, const QString& saleCode, const QString& goodsCode, const QVariant& qty,
                   const QVariant& cost)
{
    sql::Statement st(w,
                      QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?1, ?2, ?3, ?4)")
                          .arg(q(schema::SaleCosts), q("KodeJual"), q("KodeBarang"), q("Qty"), q("Pokok")));
    if (!st.isValid())
        return st.prepareCode();
    st.bindAll({saleCode, goodsCode, qty, cost});
    const int rc = st.step();
    return rc == sql::Done ? sql::Ok : rc;
}

// What the sale recorded for the goods: the quantity and its cost; the cost null when a
// movement of it had none.
int readSaleCost(sql::Connection* w, const QString& saleCode, const QString& goodsCode, QVariant* qty, QVariant* cost)
{
    // count(Pokok) skips nulls, so a single movement without a cost makes the whole cost null,
    // where a plain sum would pass off a partial one. Movements of 5 for 5000 and -2 for -2000
    // read as 3 for 3000. With no movements at all, both columns are null.
    sql::Statement st(w,
                      QStringLiteral("SELECT sum(%1), CASE WHEN count(*) = count(%2) THEN sum(%2) END FROM %3 "
                                     "WHERE %4 = ?1 AND %5 = ?2")
                          .arg(q("Qty"), q("Pokok"), q(schema::SaleCosts), q("KodeJual"), q("KodeBarang")));
    if (!st.isValid())
        return st.prepareCode();
    st.bindAll({saleCode, goodsCode});
    const int rc = st.step();
    if (rc != sql::Row)
        return rc == sql::Done ? sql::Ok : rc;
    *qty = ExactNumber(st.column(0)).value_or(QVariant());
    *cost = ExactNumber(st.column(1)).value_or(QVariant());
    return sql::Ok;
}

} // namespace

std::optional<QVariant> CostOfUnits(const QVariant& value, const QVariant& qty, const QVariant& n)
{
    const auto v = ExactNumber(value);
    const auto all = ExactNumber(qty);
    const auto some = ExactNumber(n);
    if (!v || !all || !some || all->toDouble() == 0)
        return std::nullopt;
    // The last goods take the value as it stands, so rounding leaves nothing behind. Selling 100
    // over 3 one at a time takes 33, then 67 / 2 = 34, then the remaining 33.
    if (some->toDouble() == all->toDouble())
        return *v;
    return roundedShare(*v, *some, *all);
}

std::optional<GoodsCost> CostAfterPurchase(const std::optional<GoodsCost>& before, const QVariant& qty,
                                           const QVariant& amount)
{
    const auto n = ExactNumber(qty);
    const auto a = ExactNumber(amount);
    if (!n || !a)
        return std::nullopt;
    // Goods the cost no longer covers (all sold, or sold past what was bought) take the price
    // of what comes in.
    if (!before || !ExactNumber(before->qty) || before->qty.toDouble() <= 0)
        return GoodsCost{*a, *n};
    // 10000 over 10 and a purchase of 5 for 6000 make 16000 over 15. Only the two totals are kept,
    // so the average is never rounded.
    const auto value = ExactSum(before->value, *a);
    const auto covered = ExactSum(before->qty, *n);
    if (!value || !covered)
        return std::nullopt;
    return GoodsCost{*value, *covered};
}

// The functions below do not ask this themselves and name the cost tables in their statements, so
// callers need to check it first.
bool KeepsCosts(const DataSource& within)
{
    return ReadFileExtensions(within.database()).earnings;
}

bool TakeSaleCost(const DataSource& within, const QString& saleCode, const QString& goodsCode, const QVariant& qty)
{
    return onWriter(within, [&](sql::Connection* w) {
        std::optional<GoodsCost> now;
        bool there = false;
        int rc = readCost(w, goodsCode, &now, &there);
        if (rc != sql::Ok)
            return rc;
        // Goods without a cost are sold with it unknown; the sale is never held up by it.
        const auto cost = now ? CostOfUnits(now->value, now->qty, qty) : std::nullopt;
        // From 10000 over 3, selling 1 takes 3333 and leaves 6667 over 2. Selling more than is
        // covered takes both below zero, until the next purchase starts them again. A covered
        // quantity of exactly 0 has no price, so that sale's cost is unknown.
        const auto value = cost ? ExactDifference(now->value, *cost) : std::nullopt;
        const auto left = cost ? ExactDifference(now->qty, qty) : std::nullopt;
        if (!value || !left)
            return recordSaleCost(w, saleCode, goodsCode, qty, QVariant());
        // The row is known to exist, as a cost was read from it.
        if ((rc = writeCost(w, goodsCode, {*value, *left}, true)) != sql::Ok)
            return rc;
        return recordSaleCost(w, saleCode, goodsCode, qty, *cost);
    });
}

bool GiveBackSaleCost(const DataSource& within, const QString& saleCode, const QString& goodsCode, const QVariant& qty)
{
    return onWriter(within, [&](sql::Connection* w) {
        QVariant sold, cost;
        int rc = readSaleCost(w, saleCode, goodsCode, &sold, &cost);
        if (rc != sql::Ok)
            return rc;
        // What stays on the line keeps its share of the recorded cost; the rest goes back.
        const auto keptQty = sold.isNull() ? std::nullopt : ExactDifference(sold, qty);
        // Works out what is kept and gives back the difference, so the two parts add up to the
        // recorded cost. Of 3 sold for 100, giving back 1 keeps 67 and returns 33; giving back all
        // 3 keeps 0 and returns 100.
        const auto kept = keptQty && !cost.isNull() ? CostOfUnits(cost, sold, *keptQty) : std::nullopt;
        const auto back = kept ? ExactDifference(cost, *kept) : std::nullopt;
        const auto minusQty = ExactDifference(qlonglong(0), qty);
        // With the cost unknown the goods' own figures stay untouched. The null recorded here also
        // makes the cost of these goods in this sale unknown to every later readSaleCost.
        if (!back || !minusQty)
            return recordSaleCost(w, saleCode, goodsCode, minusQty.value_or(QVariant()), QVariant());
        std::optional<GoodsCost> now;
        bool there = false;
        if ((rc = readCost(w, goodsCode, &now, &there)) != sql::Ok)
            return rc;
        const auto value = now ? ExactSum(now->value, *back) : std::optional<QVariant>(*back);
        const auto covered = now ? ExactSum(now->qty, qty) : ExactNumber(qty);
        if (value && covered && (rc = writeCost(w, goodsCode, {*value, *covered}, there)) != sql::Ok)
            return rc;
        // The negative row brings the sale's sums down to what stays on the line, which is where
        // the next give-back starts from.
        return recordSaleCost(w, saleCode, goodsCode, *minusQty, *ExactDifference(qlonglong(0), *back));
    });
}

bool AddPurchaseCost(const DataSource& within, const QString& goodsCode, const QVariant& qty, const QVariant& amount)
{
    return onWriter(within, [&](sql::Connection* w) {
        std::optional<GoodsCost> now;
        bool there = false;
        int rc = readCost(w, goodsCode, &now, &there);
        if (rc != sql::Ok)
            return rc;
        const auto after = CostAfterPurchase(now, qty, amount);
        // Unlike a sale, a purchase is refused when its cost cannot be exact, because its amount
        // would be missing from the goods' value for good.
        if (!after) {
            reportFailure(QStringLiteral("Harga pokok %1 tidak bisa dihitung dengan tepat dari pembelian ini. %2")
                              .arg(goodsCode, QLatin1String("Data tidak disimpan.")));
            return Told;
        }
        return writeCost(w, goodsCode, *after, there);
    });
}

// Returns leave the sale's movements as they are and go to a table of their own, so what came back
// earlier has to be read from there. It gives the result code without reporting it, unlike the
// functions that go through onWriter.
int GiveBackReturnCost(sql::Connection* w, const QString& returnCode, const QString& saleCode, const QString& goodsCode,
                       const QVariant& qty, const QVariant& sold)
{
    QVariant recordedQty, cost;
    int rc = readSaleCost(w, saleCode, goodsCode, &recordedQty, &cost);
    if (rc != sql::Ok)
        return rc;
    // Returned before, by the earlier returns of the same sale.
    QVariant before = qlonglong(0), beforeCost = qlonglong(0);
    {
        sql::Statement st(w,
                          QStringLiteral("SELECT coalesce(sum(c.%1), 0), coalesce(sum(c.%2), 0), count(*) - "
                                         "count(c.%2) FROM %3 c JOIN %4 r ON r.%5 = c.%5 WHERE r.%6 = ?1 AND "
                                         "c.%7 = ?2 AND c.%5 <> ?3")
                              .arg(q("Qty"), q("Pokok"), q(schema::ReturnCosts), q(schema::Returns), q("KodeRetur"),
                                   q("KodeJual"), q("KodeBarang")));
        if (!st.isValid())
            return st.prepareCode();
        st.bindAll({saleCode, goodsCode, returnCode});
        if ((rc = st.step()) != sql::Row)
            return rc;
        before = ExactNumber(st.column(0)).value_or(QVariant());
        // sum skips null costs and coalesce turns an empty sum into 0, so only the third column,
        // the count of rows without a cost, tells an unknown cost from none returned yet.
        beforeCost = st.column(2).toLongLong() == 0 ? ExactNumber(st.column(1)).value_or(QVariant()) : QVariant();
    }
    // Known only where the sale recorded the cost of its whole line.
    const auto same = ExactDifference(recordedQty, sold);
    const bool known = !cost.isNull() && same && same->toDouble() == 0 && !before.isNull() && !beforeCost.isNull();
    // Takes the share of everything returned so far less what earlier returns took, so rounding
    // never piles up. For 3 sold at 100, single returns bring back 33, then 67 - 33 = 34, then 100
    // - 67 = 33.
    const auto upTo = known ? ExactSum(before, qty) : std::nullopt;
    const auto share = upTo ? CostOfUnits(cost, sold, *upTo) : std::nullopt;
    const auto back = share ? ExactDifference(*share, beforeCost) : std::nullopt;
    if (back) {
        std::optional<GoodsCost> now;
        bool there = false;
        if ((rc = readCost(w, goodsCode, &now, &there)) != sql::Ok)
            return rc;
        const auto value = now ? ExactSum(now->value, *back) : std::optional<QVariant>(*back);
        const auto covered = now ? ExactSum(now->qty, qty) : ExactNumber(qty);
        if (value && covered && (rc = writeCost(w, goodsCode, {*value, *covered}, there)) != sql::Ok)
            return rc;
    }
    // Recorded even when the cost is unknown, so that later returns count this quantity and see
    // the gap. The quantity is positive here, unlike goods given back on a sale's line.
    sql::Statement st(w,
                      QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?1, ?2, ?3, ?4)")
                          .arg(q(schema::ReturnCosts), q("KodeRetur"), q("KodeBarang"), q("Qty"), q("Pokok")));
    if (!st.isValid())
        return st.prepareCode();
    st.bindAll({returnCode, goodsCode, qty, back ? *back : QVariant()});
    rc = st.step();
    return rc == sql::Done ? sql::Ok : rc;
}

} // namespace dorva

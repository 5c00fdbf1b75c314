/*
 * Compares counted goods with their recorded stock, corrects the stock and reports the corrections
 * over a span of days. A lookup gives goods with the stock recorded at that moment; the count is
 * set against that figure, and saving applies the difference, not the count, to the stock as it
 * stands under the write lock. A save is one transaction for all lines, with an adjustment row and
 * a history entry for each line that differs. Columns are taken from the schema by position, so
 * the order of its lists matters throughout.
 */
#include "entry/StockCount.h"

#include "common/Amounts.h"
#include "common/Clock.h"
#include "common/Computer.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Schema.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "entry/ShortRead.h"
#include "records/Access.h"
#include "records/DataSource.h"

namespace dorva {

namespace {

QString q(const QString& name)
{
    return sql::quoteIdentifier(name);
}

QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

// Runs body on a short read of its own; false after a told failure.
template <typename Body> bool onRead(const ShopDatabase& shop, Body body)
{
    // The body gives back a result code and must turn a finished read into Ok, since any other
    // code is reported as a failure.
    const auto database = Database::open(shop);
    if (!database)
        return false;
    sql::Connection* db = database->openConnection();
    if (!db)
        return false;
    int rc;
    {
        ShortRead read(*database, db);
        rc = read.begin();
        // The body runs only after BEGIN has succeeded, so all its statements see the same state.
        if (rc == sql::Ok)
            rc = body(db);
    }
    if (rc != sql::Ok) {
        reportFailure(sql::describeError(db, rc, database->name()));
        return false;
    }
    return true;
}

// The condition goes into the statement as it is, so it may hold only quoted names and numbered
// marks; what the operator typed belongs in values. An empty list means that nothing matched, and
// no list at all that the read failed.
std::optional<QList<CountGoods>> readGoods(const ShopDatabase& shop, const QString& where, const QVariantList& values)
{
    // By position: 0 is the code, 1 the name, 2 the price and 3 the stock. SaveCount relies on the
    // same order.
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QString text = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6")
                             .arg(q(goods[0]), q(goods[1]), q(goods[2]), q(goods[3]), q(schema::Barang), where);
    QList<CountGoods> found;
    const bool ok = onRead(shop, [&](sql::Connection* db) {
        sql::Statement st(db, text);
        if (!st.isValid())
            return st.prepareCode();
        st.bindAll(values);
        int rc;
        while ((rc = st.step()) == sql::Row)
            found << CountGoods{valueText(st.column(0)), valueText(st.column(1)), st.column(2), st.column(3)};
        // Done is the normal end of the rows, but onRead takes only Ok for success.
        return rc == sql::Done ? sql::Ok : rc;
    });
    if (!ok)
        return std::nullopt;
    return found;
}

} // namespace

// Both ends belong to the range, and a range with its ends swapped finds nothing. One row more
// than MaxCountGoods is asked for, so a list longer than that shows that the range holds too many
// goods.
std::optional<QList<CountGoods>> CountGoodsInRange(const ShopDatabase& shop, const QString& from, const QString& to)
{
    const QString code = q(schema::columnsOf(QLatin1String(schema::Barang))[0]);
    return readGoods(shop, QStringLiteral("%1 >= ?1 AND %1 <= ?2 ORDER BY %1 LIMIT ?3").arg(code),
                     {from, to, MaxCountGoods + 1});
}

// A code wins over a barcode: goods whose code is the text are returned without looking at
// barcodes. A failed first read is returned as it is and not tried again by barcode.
std::optional<QList<CountGoods>> CountGoodsByCodeOrBarcode(const ShopDatabase& shop, const QString& text)
{
    const QString code = q(schema::columnsOf(QLatin1String(schema::Barang))[0]);
    auto found = readGoods(shop, QStringLiteral("%1 = ?1").arg(code), {text});
    if (!found || !found->isEmpty())
        return found;
    const QString barcode = q(schema::GoodsBarcode);
    // Goods without a barcode are left out, so an empty text does not match them. When several
    // goods share a barcode, one of them comes back.
    return readGoods(shop, QStringLiteral("%1 = ?1 AND %1 IS NOT NULL AND %1 <> '' LIMIT 1").arg(barcode), {text});
}

// These are also the texts stored with an adjustment. ReadReason compares in lower case with
// single spaces, so a reason added here must be written that way to be found.
QStringList AdjustmentReasons()
{
    return {QStringLiteral("rusak"), QStringLiteral("hilang"), QStringLiteral("salah hitung"),
            QStringLiteral("kedaluwarsa"), QStringLiteral("lainnya")};
}

// "  Salah   Hitung " becomes "salah hitung" and is accepted; anything not in the list comes back
// empty.
QString ReadReason(const QString& typed)
{
    const QString t = typed.simplified().toLower();
    return AdjustmentReasons().contains(t) ? t : QString();
}

// Takes plain digits 0 to 9 with spaces around them, so "-5" and "1.000" are refused and " 012 "
// is 12. At most nine characters means at most 999999999, which cannot overflow.
std::optional<qlonglong> ReadCounted(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

CountOutcome SaveCount(const ShopDatabase& shop, const QList<CountLine>& lines)
{
    CountOutcome out;
    // Sets adjusted back to 0, because lines already counted in the loop below are not committed
    // when a later one is refused.
    const auto refuse = [&](const QString& why) {
        out.problem = why;
        out.adjusted = 0;
        return out;
    };
    // Checked before anything is written: a line that changes stock says why.
    QList<const CountLine*> changing;
    for (const CountLine& line : lines) {
        // With 8 counted and 10 recorded this is -2. A line whose difference cannot be had exactly
        // stops the whole save, not just itself.
        const auto difference = ExactDifference(line.counted, line.goods.stock);
        if (!difference)
            return refuse(QStringLiteral("Stok %1 (%2) tidak bisa dihitung selisihnya. %3")
                              .arg(line.goods.code, line.goods.name, QLatin1String(schema::NotSaved)));
        // A count that agrees with the record needs no reason and leaves no row.
        if (difference->toDouble() == 0)
            continue;
        if (ReadReason(line.reason).isEmpty())
            return refuse(QStringLiteral("Tulis alasan selisih stok %1 (%2): %3. %4")
                              .arg(line.goods.code, line.goods.name, AdjustmentReasons().join(QStringLiteral(", ")),
                                   QLatin1String(schema::NotSaved)));
        // Points into the caller's list, which stays unchanged until the save is over.
        changing << &line;
    }
    // With no differences there is nothing to save: no problem is set, no permission asked and no
    // database opened.
    if (changing.isEmpty())
        return out;
    if (QString refused = RefusedWrite(QLatin1String(schema::StockAdjustments), WriteKind::Add); !refused.isEmpty())
        return refuse(refused + QLatin1Char(' ') + QLatin1String(schema::NotSaved));

    // Made before the transaction, so that a failure to begin, record or commit can be returned as
    // the problem.
    const FailureCapture capture;
    DataSource anchor;
    anchor.setDatabase(shop);
    anchor.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::StockAdjustments)));
    WriteTransaction tx(anchor);
    const auto db = tx.isActive() ? Database::open(shop) : nullptr;
    if (!db)
        return refuse(capture.text());
    sql::Connection* w = db->writer();
    const auto failed = [&](int rc) {
        return refuse(sql::describeError(w, rc, db->name()) + QLatin1Char(' ') + QLatin1String(schema::NotSaved));
    };
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QStringList columns = schema::columnsOf(QLatin1String(schema::StockAdjustments));
    // Stock and price are read again under the write lock; the figures in the counted line may be
    // old by now.
    sql::Statement now(w,
                       QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?1")
                           .arg(q(goods[3]), q(goods[2]), q(schema::Barang), q(goods[0])));
    // The goods' stock as it is under the write lock, moved by the difference: never a
    // number typed over what other tills sold meanwhile.
    sql::Statement move(w,
                        QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2 AND %2 IS ?3")
                            .arg(q(schema::Barang), q(goods[3]), q(goods[0])));
    QStringList names;
    QStringList marks;
    // Makes one mark for each column of the schema's list, so the values bound to add below must
    // follow that list in order and number: code, recorded stock, counted, difference, reason,
    // price, operator, computer, time.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names << q(columns[i]);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    sql::Statement add(
        w,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(q(schema::StockAdjustments), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (sql::Statement* st : {&now, &move, &add})
        if (!st->isValid())
            return failed(st->prepareCode());
    const QString who = LoggedInOperator();
    // Taken once, so all the adjustments of one save carry the same time.
    const QString when = StoredDateTime(CurrentDateTime());
    for (const CountLine* line : std::as_const(changing)) {
        // Has a value for sure, since the first loop kept only lines whose difference could be
        // worked out.
        const QVariant difference = *ExactDifference(line->counted, line->goods.stock);
        now.reset();
        now.bind(1, line->goods.code);
        int rc = now.step();
        // Done on the first step means that no row has this code any more.
        if (rc == sql::Done)
            return refuse(QStringLiteral("Barang %1 (%2) sudah dihapus sejak dihitung. %3")
                              .arg(line->goods.code, line->goods.name, QLatin1String(schema::NotSaved)));
        if (rc != sql::Row)
            return failed(rc);
        const QVariant stock = now.column(0);
        const QVariant price = now.column(1);
        // Say 10 were recorded, 8 counted, and 3 were sold before the save: the stock now is 7 and
        // becomes 5, not 8. A stock never filled in counts as 0.
        const auto after = ExactSum(stock.isNull() ? QVariant(0) : stock, difference);
        if (!after)
            return refuse(QStringLiteral("Stok %1 (%2) tidak bisa diubah dengan tepat. %3")
                              .arg(line->goods.code, line->goods.name, QLatin1String(schema::NotSaved)));
        move.reset();
        // The stock is bound as read, null included, and not as the 0 used in the sum: IS matches
        // a null with a null, where "=" would not.
        move.bindAll({*after, line->goods.code, stock});
        if ((rc = move.step()) != sql::Done)
            return failed(rc);
        // No row changed means the stock is no longer what was read; more than one means that
        // several goods have this code. Either way nothing is kept.
        if (w->changes() != 1)
            return refuse(QStringLiteral("Stok %1 (%2) berubah saat disimpan. %3")
                              .arg(line->goods.code, line->goods.name, QLatin1String(schema::NotSaved)));
        add.reset();
        // This row tells the count as it was made, with the stock the counter saw: 10, 8 and -2 in
        // the example above. The history entry below holds the stock really changed, 7 before and
        // 5 after.
        add.bindAll({line->goods.code, line->goods.stock, line->counted, difference, ReadReason(line->reason), price,
                     who.isEmpty() ? QVariant() : QVariant(who), ThisComputer(), when});
        if ((rc = add.step()) != sql::Done)
            return failed(rc);
        HistoryEntry entry;
        entry.kind = QLatin1String(history::StockCounted);
        entry.detail = QStringLiteral("%1 (%2): tercatat %3, dihitung %4, selisih %5, %6")
                           .arg(line->goods.code, line->goods.name, valueText(line->goods.stock))
                           .arg(line->counted)
                           .arg(valueText(difference), ReadReason(line->reason));
        entry.before = RecordValues({goods[3]}, {stock});
        entry.after = RecordValues({goods[3]}, {*after});
        // Recorded through the same anchor as the transaction, so an entry that cannot be written
        // stops the stock change as well.
        if (!anchor.recordHistory(entry))
            return refuse(capture.text());
        ++out.adjusted;
    }
    if (!tx.commit())
        return refuse(capture.text());
    return out;
}

// Adjustments of goods since deleted stay in the report with an empty name, since the goods are
// only joined on for that.
std::optional<CountReport> ReadCountReport(const ShopDatabase& shop, const QString& firstDay, const QString& lastDay)
{
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QStringList c = schema::columnsOf(QLatin1String(schema::StockAdjustments));
    // The time index finds the days; the next day's start bounds the last one.
    const QString text =
        QStringLiteral("SELECT a.%1, a.%2, b.%3, a.%4, a.%5, a.%6, a.%7, a.%8, a.%9 FROM %10 a LEFT JOIN %11 b ON "
                       "b.%12 = a.%2 WHERE a.%1 >= ?1 AND a.%1 < ?2 ORDER BY a.%1, a.%2")
            .arg(q(c[8]), q(c[0]), q(goods[1]), q(c[1]), q(c[2]), q(c[3]), q(c[4]), q(c[5]), q(c[6]))
            .arg(q(schema::StockAdjustments), q(schema::Barang), q(goods[0]));
    CountReport report;
    // Starts at 0, so days without adjustments have a total of 0; an empty total is kept for one
    // that cannot be worked out.
    QVariant total = 0;
    bool exact = true;
    const bool ok = onRead(shop, [&](sql::Connection* db) {
        sql::Statement st(db, text);
        if (!st.isValid())
            return st.prepareCode();
        // The added character sorts after digits, spaces and letters, so a time such as
        // "2024-05-31 23:59" is still below the last day's bound while "2024-06-01" is above it.
        st.bindAll({firstDay, lastDay + QStringLiteral("\x7f")});
        int rc;
        while ((rc = st.step()) == sql::Row) {
            Adjustment a{valueText(st.column(0)),
                         valueText(st.column(1)),
                         valueText(st.column(2)),
                         st.column(3),
                         st.column(4),
                         st.column(5),
                         valueText(st.column(6)),
                         st.column(7),
                         QVariant(),
                         valueText(st.column(8))};
            // Uses the price stored with the adjustment, so a later price change leaves old
            // reports alone. A difference of -2 at 5000 is worth -10000, and a missing price
            // counts as 0.
            const auto value = ExactProduct(a.difference, a.price.isNull() ? QVariant(0) : a.price);
            if (value) {
                a.value = *value;
                // Once a sum has failed, exact stays false and no more is added, but later lines
                // still get their own value.
                const auto sum = exact ? ExactSum(total, *value) : std::nullopt;
                exact = sum.has_value();
                if (exact)
                    total = *sum;
            } else {
                exact = false;
            }
            report.adjustments << a;
        }
        return rc == sql::Done ? sql::Ok : rc;
    });
    if (!ok)
        return std::nullopt;
    // One line without an exact value leaves the total empty, so that a sum of only some lines is
    // not shown as the whole.
    report.total = exact ? total : QVariant();
    return report;
}

} // namespace dorva

/*
 * Finds goods whose stock has come down to their minimum, turns typed text into a minimum, writes
 * it, and words a warning for the till. Both lookups go through onRead, which runs a query on a
 * short read and turns an engine error into text; one lookup reports that text, the other gives no
 * mark. The write works on the database's writer instead, inside a transaction it shares with its
 * history row. Columns are picked by position from schema::columnsOf, so the SQL here depends on
 * the order of those lists.
 */
#include "entry/LowStock.h"

#include "common/Amounts.h"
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

// For the names the schema keeps as character constants; names taken out of columnsOf use the
// overload above.
QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

// Runs body on a short read of its own; the engine's code.
template <typename Body> int onRead(const ShopDatabase& shop, QString* where, Body body)
{
    // A database that does not open leaves *where as it came, empty in both callers.
    // GoodsRunningLow uses that to tell this case from an error it still has to report.
    const auto database = Database::open(shop);
    if (!database)
        return sql::Error;
    *where = database->name();
    sql::Connection* db = database->openConnection();
    if (!db)
        return sql::Error;
    int rc;
    {
        // The read ends with this block, so body has to copy its values out of the statement
        // rather than hand the statement on.
        ShortRead read(*database, db);
        rc = read.begin();
        if (rc == sql::Ok)
            rc = body(db);
    }
    if (rc != sql::Ok)
        *where = sql::describeError(db, rc, database->name());
    return rc;
}

QString numberText(const QVariant& v)
{
    return valueText(v);
}

} // namespace

std::optional<QList<LowGoods>> GoodsRunningLow(const ShopDatabase& shop)
{
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QStringList head = schema::columnsOf(QLatin1String(schema::Pembelian));
    const QStringList lines = schema::columnsOf(QLatin1String(schema::DetailPembelian));
    const QString minimum = q(schema::GoodsMinimum);
    // The last purchase of each goods listed: its lines are found through the purchases'
    // index on their code, the latest by the purchase's time.
    const QString last = QStringLiteral("(SELECT %6 FROM %1 d JOIN %2 p ON p.%3 = d.%4 WHERE d.%5 = b.%7 "
                                        "ORDER BY p.%8 DESC, p.%3 DESC LIMIT 1)");
    // The subquery is used three times, each time for another column. Sorting by time and then by
    // purchase code makes the three agree on one purchase even when two carry the same second.
    // Goods never bought give no row, which reads as null.
    const auto lastOf = [&](const QString& what) {
        return last.arg(q(schema::DetailPembelian), q(schema::Pembelian), q(head[0]), q(lines[0]), q(lines[1]), what,
                        q(goods[0]), q(head[2]));
    };
    // Stock equal to the minimum counts as low: with a minimum of 5, stock 5 and 3 are listed and
    // 6 is not. A null stock fails the comparison and is left out.
    const QString text =
        QStringLiteral("SELECT b.%1, b.%2, b.%3, b.%4, %5, %6, %7 FROM %8 b WHERE b.%4 IS NOT NULL AND b.%3 <= b.%4 "
                       "ORDER BY b.%1")
            .arg(q(goods[0]), q(goods[1]), q(goods[3]), minimum, lastOf(QStringLiteral("d.") + q(lines[3])),
                 lastOf(QStringLiteral("p.") + q(head[0])), lastOf(QStringLiteral("p.") + q(head[2])),
                 q(schema::Barang));
    QList<LowGoods> found;
    QString where;
    const int rc = onRead(shop, &where, [&](sql::Connection* db) {
        sql::Statement st(db, text);
        if (!st.isValid())
            return st.prepareCode();
        int r;
        while ((r = st.step()) == sql::Row)
            found << LowGoods{
                valueText(st.column(0)), valueText(st.column(1)), st.column(2), st.column(3), st.column(4),
                valueText(st.column(5)), valueText(st.column(6))};
        // Ending on anything but Done means the list may be cut short; the code passed on makes
        // the caller drop it.
        return r == sql::Done ? sql::Ok : r;
    });
    if (rc != sql::Ok) {
        if (!where.isEmpty())
            reportFailure(where);
        return std::nullopt;
    }
    return found;
}

std::optional<QVariant> ReadMinimum(const QString& text, QString* problem)
{
    const QString t = text.trimmed();
    // Empty text is a valid answer: an optional that holds a null QVariant. A refusal is nullopt,
    // so the optional has to be tested before the value in it.
    if (t.isEmpty())
        return QVariant();
    // Nine digits at most keep the number (up to 999999999) well inside toLongLong. Just the plain
    // digits 0 to 9 pass, so "-1", "+5" and "2,5" are refused, while "007" is read as 7.
    bool ok = t.size() <= 9;
    for (const QChar c : t)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok) {
        *problem = QStringLiteral("Stok Minimum \"%1\" tidak bisa dipakai. Tulis bilangan bulat 0 atau lebih, atau "
                                  "kosongkan bila barang ini tidak punya stok minimum.")
                       .arg(t);
        return std::nullopt;
    }
    return QVariant(t.toLongLong());
}

QString WriteGoodsMinimum(const ShopDatabase& shop, const QString& code, const QVariant& minimum)
{
    // Asked before the transaction starts, so a refused user never holds up other writers.
    if (QString refused = RefusedWrite(QLatin1String(schema::Barang), WriteKind::Change); !refused.isEmpty())
        return refused + QLatin1Char(' ') + QLatin1String(schema::NotSaved);
    const FailureCapture capture;
    // No goods are read through this source; it ties the transaction and the history row to the
    // shop's database.
    DataSource anchor;
    anchor.setDatabase(shop);
    anchor.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Settings)));
    WriteTransaction tx(anchor);
    const auto db = tx.isActive() ? Database::open(shop) : nullptr;
    if (!db)
        return capture.text();
    sql::Connection* w = db->writer();
    const auto failed = [&](int rc) {
        return sql::describeError(w, rc, db->name()) + QLatin1Char(' ') + QLatin1String(schema::NotSaved);
    };
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    // Read inside the transaction, so the old value put in the history is the one the update
    // replaces. It also catches a code that does not exist, for which the update would change no
    // row and still end in Done.
    sql::Statement before(w,
                          QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?1")
                              .arg(q(goods[1]), q(schema::GoodsMinimum), q(schema::Barang), q(goods[0])));
    if (!before.isValid())
        return failed(before.prepareCode());
    before.bind(1, code);
    int rc = before.step();
    if (rc == sql::Done)
        return QStringLiteral("Barang %1 tidak ada. %2").arg(code, QLatin1String(schema::NotSaved));
    if (rc != sql::Row)
        return failed(rc);
    const QString name = valueText(before.column(0));
    const QVariant was = before.column(1);
    sql::Statement change(w,
                          QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2")
                              .arg(q(schema::Barang), q(schema::GoodsMinimum), q(goods[0])));
    if (!change.isValid())
        return failed(change.prepareCode());
    change.bindAll({minimum, code});
    if ((rc = change.step()) != sql::Done)
        return failed(rc);
    HistoryEntry entry;
    entry.kind = QLatin1String(history::GoodsChanged);
    entry.detail = QStringLiteral("Stok minimum %1 (%2): %3")
                       .arg(code, name, minimum.isNull() ? QStringLiteral("tidak ada") : numberText(minimum));
    entry.before = RecordValues({QLatin1String(schema::GoodsMinimum)}, {was});
    entry.after = RecordValues({QLatin1String(schema::GoodsMinimum)}, {minimum});
    // The returns above leave without a commit; the new minimum stands only together with its
    // history row.
    if (!anchor.recordHistory(entry) || !tx.commit())
        return capture.text();
    return {};
}

QString LowStockMark(const ShopDatabase& shop, const QString& code)
{
    const FailureCapture capture; // the till goes on without the mark
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    // Goods that are not found leave both values null and so get no mark, just as goods without a
    // minimum do.
    QVariant stock;
    QVariant minimum;
    QString where;
    const int rc = onRead(shop, &where, [&](sql::Connection* db) {
        sql::Statement st(db,
                          QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?1")
                              .arg(q(goods[3]), q(schema::GoodsMinimum), q(schema::Barang), q(goods[0])));
        if (!st.isValid())
            return st.prepareCode();
        st.bind(1, code);
        const int r = st.step();
        if (r == sql::Row) {
            stock = st.column(0);
            minimum = st.column(1);
        }
        return r == sql::Row || r == sql::Done ? sql::Ok : r;
    });
    if (rc != sql::Ok || minimum.isNull() || stock.isNull())
        return {};
    // The same boundary as the <= in GoodsRunningLow: 5 against 5 gives 0 and 3 against 5 gives
    // -2, both marked; 6 against 5 gives 1 and is not. Without an exact difference there is no
    // mark.
    const auto over = ExactDifference(stock, minimum);
    if (!over || over->toDouble() > 0)
        return {};
    return QStringLiteral("stok %1 tinggal %2, minimum %3").arg(code, numberText(stock), numberText(minimum));
}

} // namespace dorva

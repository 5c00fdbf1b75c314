/*
 * Finds the goods to print labels for, by code range, by code or barcode, or by purchase, and
 * gives shop barcodes to those that have none. The three lookups differ only in their SQL and
 * share readGoods, which relies on the column order set by goodsColumns. GiveShopBarcodes takes
 * such a list, does all its writes in one transaction and changes the caller's list only once that
 * is committed.
 */
#include "entry/Labels.h"

#include "common/Barcode.h"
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

// Names cannot be bound as parameters, so they are quoted into the SQL text; values go through
// bindings instead.
QString q(const QString& name)
{
    return sql::quoteIdentifier(name);
}

QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

// The goods' columns a label shows, for a query over Barang (as b).
QString goodsColumns()
{
    // The first three columns are taken by their position in the schema. readGoods reads all four
    // by index, so a change of order here has to be made there too.
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    return QStringLiteral("b.%1, b.%2, b.%3, b.%4").arg(q(goods[0]), q(goods[1]), q(goods[2]), q(schema::GoodsBarcode));
}

// Runs the statement made by sqlText on a short read of its own, binding the values, and
// keeps every row as a label's goods; nothing after a told failure.
std::optional<QList<LabelGoods>> readGoods(const ShopDatabase& shop, const QString& sqlText, const QVariantList& values)
{
    const auto database = Database::open(shop);
    if (!database)
        return std::nullopt;
    sql::Connection* db = database->openConnection();
    if (!db)
        return std::nullopt;
    QList<LabelGoods> found;
    // Kept outside the block, because the statement and the read end with it and the failure is
    // reported only afterwards.
    int rc;
    {
        ShortRead read(*database, db);
        rc = read.begin();
        if (rc == sql::Ok) {
            sql::Statement st(db, sqlText);
            if (!st.isValid()) {
                rc = st.prepareCode();
            } else {
                st.bindAll(values);
                while ((rc = st.step()) == sql::Row)
                    found << LabelGoods{valueText(st.column(0)), valueText(st.column(1)), st.column(2),
                                        valueText(st.column(3)), 1};
                // Done is the normal end of the rows; turning it into Ok leaves one test below for
                // begin, prepare and step alike.
                if (rc == sql::Done)
                    rc = sql::Ok;
            }
        }
    }
    if (rc != sql::Ok) {
        reportFailure(sql::describeError(db, rc, database->name()));
        return std::nullopt;
    }
    return found;
}

} // namespace

std::optional<QList<LabelGoods>> GoodsInCodeRange(const ShopDatabase& shop, const QString& from, const QString& to)
{
    const QString code = q(schema::columnsOf(QLatin1String(schema::Barang))[0]);
    // Both ends belong to the range, and a range given backwards finds nothing. One row beyond the
    // maximum is asked for, so a caller can tell a full list from one cut short: with a maximum of
    // 500, a 501st row would mean there are more.
    return readGoods(shop,
                     QStringLiteral("SELECT %1 FROM %2 b WHERE b.%3 >= ?1 AND b.%3 <= ?2 ORDER BY b.%3 LIMIT ?3")
                         .arg(goodsColumns(), q(schema::Barang), code),
                     {from, to, MaxLabelGoods + 1});
}

std::optional<QList<LabelGoods>> GoodsByCodeOrBarcode(const ShopDatabase& shop, const QString& text)
{
    const QString code = q(schema::columnsOf(QLatin1String(schema::Barang))[0]);
    auto byCode = readGoods(
        shop, QStringLiteral("SELECT %1 FROM %2 b WHERE b.%3 = ?1").arg(goodsColumns(), q(schema::Barang), code),
        {text});
    // A code match wins over a barcode match. A failed read returns here as well, so it is not
    // followed by a second query.
    if (!byCode || !byCode->isEmpty())
        return byCode;
    // The barcode's index holds only the goods that have one: the query says so.
    const QString barcode = q(schema::GoodsBarcode);
    return readGoods(shop,
                     QStringLiteral("SELECT %1 FROM %2 b WHERE b.%3 = ?1 AND b.%3 IS NOT NULL AND b.%3 <> '' LIMIT 1")
                         .arg(goodsColumns(), q(schema::Barang), barcode),
                     {text});
}

std::optional<QList<LabelGoods>> GoodsOfPurchase(const ShopDatabase& shop, const QString& purchaseCode)
{
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QStringList lines = schema::columnsOf(QLatin1String(schema::DetailPembelian));
    // DISTINCT gives one label entry for goods that stand on several lines of the purchase. The
    // inner join leaves out lines whose goods are no longer in Barang.
    return readGoods(
        shop,
        QStringLiteral("SELECT DISTINCT %1 FROM %2 d JOIN %3 b ON b.%4 = d.%5 WHERE d.%6 = ?1 ORDER BY b.%4")
            .arg(goodsColumns(), q(schema::DetailPembelian), q(schema::Barang), q(goods[0]), q(lines[1]), q(lines[0])),
        {purchaseCode});
}

QString GiveShopBarcodes(const ShopDatabase& shop, QList<LabelGoods>& goods)
{
    bool needed = false;
    for (const LabelGoods& g : goods)
        needed = needed || g.barcode.isEmpty();
    // Leaves before the permission check, so a list that is already complete needs no right to
    // change goods.
    if (!needed)
        return {};
    if (QString refused = RefusedWrite(QLatin1String(schema::Barang), WriteKind::Change); !refused.isEmpty())
        return refused;
    const FailureCapture capture; // told as a value, never in a box of its own
    // Serves only to carry the transaction and the history rows; the barcodes themselves are
    // written with statements on the writer connection.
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
    const QString code = q(schema::columnsOf(QLatin1String(schema::Barang))[0]);
    const QString barcode = q(schema::GoodsBarcode);
    const QString table = q(schema::Barang);

    // The highest serial given so far, read under the write lock so that no other till gives
    // the same one meanwhile. The shop's barcodes are 13 digits from 20..., so they sort as
    // their numbers among the texts of the range; a longer text there is passed over.
    qint64 serial = 0;
    {
        sql::Statement highest(w,
                               QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ?1 AND %1 < ?2 AND %1 IS NOT NULL AND "
                                              "%1 <> '' ORDER BY %1 DESC LIMIT 100")
                                   .arg(barcode, table));
        if (!highest.isValid())
            return failed(highest.prepareCode());
        highest.bindAll({QStringLiteral("20"), QStringLiteral("21")});
        int rc;
        // Stops at the first barcode that yields a serial, the highest by the sort order. With no
        // rows serial stays 0, and the first number given is 1.
        while ((rc = highest.step()) == sql::Row)
            if ((serial = ShopBarcodeSerial(valueText(highest.column(0)))) > 0)
                break;
        if (rc != sql::Row && rc != sql::Done)
            return failed(rc);
    }
    // The condition on the barcode keeps one that was set after the list was read from being
    // overwritten; such a row counts as no change.
    sql::Statement give(
        w, QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2 AND (%2 IS NULL OR %2 = '')").arg(table, barcode, code));
    sql::Statement now(w, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(barcode, table, code));
    if (!give.isValid())
        return failed(give.prepareCode());
    if (!now.isValid())
        return failed(now.prepareCode());
    // Work goes on in a copy, so an early return leaves the caller's list without barcodes that
    // were never committed.
    QList<LabelGoods> given = goods;
    for (LabelGoods& g : given) {
        if (!g.barcode.isEmpty())
            continue;
        const QString next = ShopBarcode(serial + 1);
        if (next.isEmpty())
            return QStringLiteral("Nomor barcode toko sudah habis. %1").arg(QLatin1String(schema::NotSaved));
        give.reset();
        give.bindAll({next, g.code});
        if (const int rc = give.step(); rc != sql::Done)
            return failed(rc);
        // Goods listed twice come through here too. With serial at 41 and the list A, A, B, the
        // first A gets 42, the second changes no row and reads 42 back, and B gets 43, since
        // serial moves on only after a real update.
        if (w->changes() == 0) {
            // Given a barcode elsewhere since it was read, or gone.
            now.reset();
            now.bindAll({g.code});
            const int rc = now.step();
            if (rc == sql::Done)
                return QStringLiteral("Barang %1 (%2) sudah dihapus sejak ditampilkan. %3")
                    .arg(g.code, g.name, QLatin1String(schema::NotSaved));
            if (rc != sql::Row)
                return failed(rc);
            g.barcode = valueText(now.column(0));
            continue;
        }
        ++serial;
        g.barcode = next;
        HistoryEntry entry;
        entry.kind = QLatin1String(history::GoodsChanged);
        entry.detail = QStringLiteral("Barcode toko %1 untuk %2 (%3)").arg(next, g.code, g.name);
        entry.before = RecordValues({QLatin1String(schema::GoodsBarcode)}, {QVariant()});
        entry.after = RecordValues({QLatin1String(schema::GoodsBarcode)}, {next});
        // A barcode is not kept without its history row: a failure here returns before the commit.
        if (!anchor.recordHistory(entry))
            return capture.text();
    }
    if (!tx.commit())
        return capture.text();
    goods = given;
    return {};
}

} // namespace dorva

/*
 * Reads one paid sale back from the shop's database as a TillSale. ReadTillSale takes the heading
 * row first, then walks the detail rows and looks up the goods name for each, all inside one
 * ShortRead. A failure returns nothing with *missing empty, an unknown code returns nothing with
 * *missing filled, and that string is how the caller tells them apart.
 */
#include "entry/TillSale.h"

#include "common/Amounts.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "entry/ShortRead.h"
#include "records/DataSource.h"

namespace dorva {

namespace {

int columnNamed(const QStringList& columns, const char* name)
{
    // Starts at 2 because columns 0 and 1, the code and the total, are read by position. The -1
    // for an absent column becomes a null value in valueIn.
    for (int i = 2; i < columns.size(); ++i)
        if (columns[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant valueIn(const sql::Statement& row, int column)
{
    return column < 0 ? QVariant() : row.column(column);
}

} // namespace

std::optional<TillSale> ReadTillSale(const ShopDatabase& shop, const QString& code, QString* missing)
{
    missing->clear();
    const auto database = Database::open(shop);
    if (!database)
        return std::nullopt;
    sql::Connection* db = database->openConnection();
    if (!db)
        return std::nullopt;
    // Locals go in reverse order, so the statements below are gone before this read, and the read
    // before the database.
    ShortRead read(*database, db);
    const auto failed = [&](int rc) -> std::optional<TillSale> {
        reportFailure(sql::describeError(db, rc, database->name()));
        return std::nullopt;
    };
    if (const int rc = read.begin(); rc != sql::Ok)
        return failed(rc);

    const auto q = [](const QString& name) { return sql::quoteIdentifier(name); };
    const QString sales = QLatin1String(schema::Penjualan);
    int rc = sql::Ok;
    const QStringList columns = db->tableColumns(sales, &rc);
    if (rc != sql::Ok)
        return failed(rc);
    // Also guards columns[0] and st.column(1) below.
    if (columns.size() < 2)
        return failed(sql::Corrupt);

    TillSale sale;
    {
        // SELECT * keeps the row's column numbers in step with the positions columnNamed finds in
        // columns.
        sql::Statement st(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?1 LIMIT 1").arg(q(sales), q(columns[0])));
        if (!st.isValid())
            return failed(st.prepareCode());
        st.bind(1, code);
        rc = st.step();
        if (rc == sql::Done) {
            *missing = QStringLiteral("Penjualan %1 tidak ada di antara penjualan yang sudah dibayar.").arg(code);
            return std::nullopt;
        }
        if (rc != sql::Row)
            return failed(rc);
        sale.code = valueText(st.column(0));
        sale.total = st.column(1);
        sale.savedAt = valueText(valueIn(st, columnNamed(columns, schema::SaleSavedAt)));
        sale.savedBy = valueText(valueIn(st, columnNamed(columns, schema::SavedBy)));
        sale.tendered = valueIn(st, columnNamed(columns, schema::SaleTendered));
        sale.change = valueIn(st, columnNamed(columns, schema::SaleChange));
    }

    const QStringList lines = schema::columnsOf(QLatin1String(schema::DetailPenjualan));
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    sql::Statement st(
        db,
        QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?1 ORDER BY rowid")
            .arg(q(lines[1]), q(lines[2]), q(lines[3]), q(QLatin1String(schema::DetailPenjualan)), q(lines[0])));
    // Prepared once and run again for each sale line.
    sql::Statement named(db,
                         QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 LIMIT 1")
                             .arg(q(goods[1]), q(QLatin1String(schema::Barang)), q(goods[0])));
    if (!st.isValid())
        return failed(st.prepareCode());
    if (!named.isValid())
        return failed(named.prepareCode());
    st.bind(1, code);
    while ((rc = st.step()) == sql::Row) {
        TillSaleLine line;
        line.goodsCode = valueText(st.column(0));
        line.qty = st.column(1);
        line.total = st.column(2);
        // 4500 for 3 gives 1500; 10000 for 3 has no exact quotient, so the price stays null.
        line.price = ExactQuotient(line.total, line.qty).value_or(QVariant());
        // Still standing on the previous line's result, the statement must be reset before it
        // takes another code.
        named.reset();
        named.bind(1, line.goodsCode);
        const int found = named.step();
        // Goods since deleted give Done: the line is kept with an empty name.
        if (found == sql::Row)
            line.name = valueText(named.column(0));
        else if (found != sql::Done)
            return failed(found);
        sale.lines << line;
    }
    // Any code but Row ends the loop, so without this check a read broken off halfway would pass
    // for a whole sale.
    if (rc != sql::Done)
        return failed(rc);
    return sale;
}

} // namespace dorva

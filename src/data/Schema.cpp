/*
 * Describes the shop's tables by column position and builds the SQL that creates them, for SQLite
 * files and for a server in PostgreSQL syntax. Lookups ignore letter case and answer an unknown
 * table with an empty list, false, -1 or the plain column name. Column lists and number flags feed
 * tableSql(), which writes both dialects, and serverSchemaSql() joins its output for all listed
 * tables with the hold table. freshSchemaSql() is a separate literal, so a change to the sales
 * tables in columnsOf() must be repeated there.
 */
#include "data/Schema.h"

#include "data/Sql.h"

namespace dorva::schema {

QStringList tableNames()
{
    return {Operator, Barang, Penjualan, DetailPenjualan};
}

// Kept apart from tableNames() because checkTables() refuses a file that lacks a table listed
// there; a file without purchase tables still opens.
QStringList purchaseTableNames()
{
    return {Pembelian, DetailPembelian};
}

// The order matters: isNumberColumn(), uniqueCodeColumn() and fieldCaption() rely on these
// positions, and checkTables() takes the length of the list as the minimum column count.
QStringList columnsOf(const QString& table)
{
    if (table.compare(Operator, Qt::CaseInsensitive) == 0)
        return {"Username", "Password"};
    if (table.compare(Barang, Qt::CaseInsensitive) == 0)
        return {"KodeBarang", "NamaBarang", "HargaBarang", "Stok"};
    if (table.compare(Penjualan, Qt::CaseInsensitive) == 0)
        return {"KodeJual", "TotalBayar"};
    if (table.compare(DetailPenjualan, Qt::CaseInsensitive) == 0)
        return {"KodeJual", "KodeBarang", "Qty", "Total"};
    if (table.compare(Pembelian, Qt::CaseInsensitive) == 0)
        return {"KodeBeli", "TotalBeli", PurchaseSavedAt, SavedBy};
    if (table.compare(DetailPembelian, Qt::CaseInsensitive) == 0)
        return {"KodeBeli", "KodeBarang", "Qty", "HargaBeli", "Total"};
    return {};
}

// Positions count from zero in columnsOf() order: in Barang, 2 is HargaBarang and 3 is Stok. Extra
// columns after the known ones count as text.
bool isNumberColumn(const QString& table, int position)
{
    if (table.compare(Barang, Qt::CaseInsensitive) == 0)
        return position == 2 || position == 3;
    if (table.compare(Penjualan, Qt::CaseInsensitive) == 0)
        return position == 1;
    if (table.compare(DetailPenjualan, Qt::CaseInsensitive) == 0)
        return position == 2 || position == 3;
    if (table.compare(Pembelian, Qt::CaseInsensitive) == 0)
        return position == 1;
    if (table.compare(DetailPembelian, Qt::CaseInsensitive) == 0)
        return position >= 2 && position <= 4;
    return false;
}

// Operator gives -1 although its first column is a primary key in the created tables, so
// tableSql() has to name it separately.
int uniqueCodeColumn(const QString& table)
{
    if (table.compare(Barang, Qt::CaseInsensitive) == 0 || table.compare(Penjualan, Qt::CaseInsensitive) == 0
        || table.compare(Pembelian, Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

QString fieldCaption(const QString& table, int position, const QString& columnName)
{
    // As the goods window labels its fields, and the sales window its fields and grid.
    QStringList captions;
    if (table.compare(Operator, Qt::CaseInsensitive) == 0)
        captions = {"Username", "Password"};
    else if (table.compare(Barang, Qt::CaseInsensitive) == 0)
        captions = {"Kode", "Nama", "Harga", "Stok"};
    else if (table.compare(Penjualan, Qt::CaseInsensitive) == 0)
        captions = {"Kode Jual", "Total Bayar"};
    else if (table.compare(DetailPenjualan, Qt::CaseInsensitive) == 0)
        captions = {"Kode Jual", "Kode Barang", "Qty", "Total"};
    // The purchase tables have no captions, so their columns show their own names. The same holds
    // for an extra column, such as position 4 of Barang.
    if (position >= 0 && position < captions.size())
        return captions[position];
    return columnName;
}

// Turns the name into a position first: "hargabarang" in Barang is position 2 and gives "Harga".
QString fieldCaption(const QString& table, const QString& columnName)
{
    const QStringList columns = columnsOf(table);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(columnName, Qt::CaseInsensitive) == 0)
            return fieldCaption(table, i, columnName);
    return columnName;
}

// NUMERIC affinity first turns text such as "12" into a number, then the typeof check rejects what
// is still text; NULL passes. DetailPenjualan has no key, so a sale may list the same goods twice.
// The plain CREATE TABLE fails if a table already exists.
QString freshSchemaSql()
{
    // Number columns take numbers only: a price typed as "12a" never lands as text.
    return QStringLiteral(
        "CREATE TABLE Operator (\n"
        "  Username TEXT NOT NULL PRIMARY KEY,\n"
        "  Password TEXT NOT NULL\n"
        ");\n"
        "CREATE TABLE Barang (\n"
        "  KodeBarang TEXT NOT NULL PRIMARY KEY,\n"
        "  NamaBarang TEXT,\n"
        "  HargaBarang NUMERIC CHECK (HargaBarang IS NULL OR typeof(HargaBarang) IN ('integer','real')),\n"
        "  Stok NUMERIC CHECK (Stok IS NULL OR typeof(Stok) IN ('integer','real'))\n"
        ");\n"
        "CREATE TABLE Penjualan (\n"
        "  KodeJual TEXT NOT NULL PRIMARY KEY,\n"
        "  TotalBayar NUMERIC CHECK (TotalBayar IS NULL OR typeof(TotalBayar) IN ('integer','real'))\n"
        ");\n"
        "CREATE TABLE DetailPenjualan (\n"
        "  KodeJual TEXT NOT NULL,\n"
        "  KodeBarang TEXT,\n"
        "  Qty NUMERIC CHECK (Qty IS NULL OR typeof(Qty) IN ('integer','real')),\n"
        "  Total NUMERIC CHECK (Total IS NULL OR typeof(Total) IN ('integer','real'))\n"
        ");\n"
        "CREATE INDEX DetailPenjualan_KodeJual ON DetailPenjualan (KodeJual);\n");
}

namespace {

// numbers runs parallel to columns; a flag missing at its end reads as false and makes a text
// column. Without keyed the code columns carry no key, NOT NULL or index, so rows with repeated or
// missing codes still fit.
QString tableSql(const QString& table, const QStringList& columns, const QList<bool>& numbers, bool keyed, bool server)
{
    const auto q = [](const QString& name) { return sql::quoteIdentifier(name); };
    // The == tests here and below are case-sensitive, unlike the lookups, so table must be spelled
    // exactly as the constants are to get its keys and indexes.
    const bool codeKey = keyed
        && (uniqueCodeColumn(table) == 0 || table == QLatin1String(Operator) || table == QLatin1String(Pembelian));
    QStringList defs;
    for (int i = 0; i < columns.size(); ++i) {
        QString d = q(columns[i]);
        // COLLATE "C" makes the server compare text byte by byte, as SQLite does by default,
        // instead of by the rules of its locale.
        if (server)
            d += numbers.value(i) ? QStringLiteral(" numeric") : QStringLiteral(" text COLLATE \"C\"");
        else if (numbers.value(i))
            d += QStringLiteral(" NUMERIC CHECK (%1 IS NULL OR typeof(%1) IN ('integer','real'))").arg(q(columns[i]));
        else
            d += QStringLiteral(" TEXT");
        // NOT NULL is spelled out because SQLite otherwise lets NULL into a text primary key. The
        // first column of a keyed detail table takes the second branch: required, but free to
        // repeat.
        if (i == 0 && codeKey)
            d += QStringLiteral(" NOT NULL PRIMARY KEY");
        else if (keyed && (i == 0 || (table == QLatin1String(Operator) && i == 1)))
            d += QStringLiteral(" NOT NULL");
        defs << d;
    }
    // Gives each server row a number of its own, much like SQLite's rowid. BY DEFAULT lets an
    // insert supply the value, which ALWAYS would normally reject.
    if (server)
        defs << QStringLiteral("dorva_id bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE NOT NULL");
    // Both texts go into one arg() call, so a "%2" inside a name is not mistaken for a
    // placeholder.
    QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n").arg(q(table), defs.join(QStringLiteral(",\n  ")));
    // Lines are found by the code of their parent record. For DetailPenjualan the index is named
    // DetailPenjualan_KodeJual, as in freshSchemaSql().
    if (keyed && (table == QLatin1String(DetailPenjualan) || table == QLatin1String(DetailPembelian)))
        sql += QStringLiteral("CREATE INDEX %1 ON %2 (%3);\n")
                   .arg(q(table + QLatin1Char('_') + columns.value(0)), q(table), q(columns.value(0)));
    // columnsOf() does not list SaleSavedAt, so the caller's columns may lack it, and an index on
    // an absent column would make the SQL fail.
    if (keyed && table == QLatin1String(Penjualan) && columns.contains(QLatin1String(SaleSavedAt)))
        sql += QStringLiteral("CREATE INDEX %1 ON %2 (%3);\n")
                   .arg(q(QLatin1String(SaleDateIndex)), q(table), q(QLatin1String(SaleSavedAt)));
    return sql;
}

} // namespace

QString serverTableSql(const QString& table, const QStringList& columns, const QList<bool>& numbers, bool keyed)
{
    return tableSql(table, columns, numbers, keyed, true);
}

QString fileTableSql(const QString& table, const QStringList& columns, const QList<bool>& numbers, bool keyed)
{
    return tableSql(table, columns, numbers, keyed, false);
}

QString serverSchemaSql()
{
    QString sql;
    for (const QString& table : tableNames() + purchaseTableNames()) {
        QStringList columns = columnsOf(table);
        // These land at positions 2 and 3, which isNumberColumn() reports as text. Passing
        // SaleSavedAt also makes tableSql() add its index.
        if (table == QLatin1String(Penjualan))
            columns << QLatin1String(SaleSavedAt) << QLatin1String(SavedBy);
        QList<bool> numbers;
        for (int i = 0; i < columns.size(); ++i)
            numbers << isNumberColumn(table, i);
        sql += serverTableSql(table, columns, numbers, true);
    }
    return sql + serverHoldTableSql();
}

// IF NOT EXISTS lets this text run again where the table is already present. The key allows one
// row per pair of Jenis and Kode, so a second plain insert of the same pair fails.
QString serverHoldTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"KodeDipegang\" (\n"
                          "  \"Jenis\" text COLLATE \"C\" NOT NULL,\n"
                          "  \"Kode\" text COLLATE \"C\" NOT NULL,\n"
                          "  \"Kasir\" text NOT NULL,\n"
                          "  \"Proses\" text NOT NULL DEFAULT '',\n"
                          "  \"Diperbarui\" timestamptz NOT NULL DEFAULT now(),\n"
                          "  PRIMARY KEY (\"Jenis\", \"Kode\")\n"
                          ");\n");
}

} // namespace dorva::schema

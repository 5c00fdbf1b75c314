#pragma once

#include "engine/ShopTables.h"

#include <QString>
#include <QStringList>

namespace dorva::schema {

// The tables and their columns by name are in engine/ShopTables.h; here what the shop's rules
// say of them.

// Whether the column at this position holds a number (price, stock, amounts, quantities).
bool isNumberColumn(const QString& table, int position);

// The position of the code that names a record (goods, sales), or -1 for tables whose codes
// are not the program's to keep unique.
int uniqueCodeColumn(const QString& table);

// The name of a field as the operator sees it beside the field or above the column
// ("Kode", "Harga", "Stok"); a column the shop added is named as it stands in the file.
QString fieldCaption(const QString& table, int position, const QString& columnName);
QString fieldCaption(const QString& table, const QString& columnName);

// How every refused write ends: nothing of it reached the file.
inline constexpr const char* NotSaved = "Data tidak disimpan.";
inline constexpr const char* NotDeleted = "Data tidak dihapus.";

// SQL that makes a fresh, empty database with keys, an index and checked number columns.
QString freshSchemaSql();

// The same on a database server: one table with these columns (numbers where numbers is
// true, text sorted by its bytes otherwise), then the row number the program finds rows by,
// last and never shown. keyed: the code is the table's key, as on a fresh file, and the
// lines are indexed by their sale or purchase.
QString serverTableSql(const QString& table, const QStringList& columns, const QList<bool>& numbers, bool keyed);
// Every table a fresh file has, dated sales and purchases included, keyed; with the indexes,
// row numbers and takings a fresh file keeps (Tallies.h).
QString serverSchemaSql();
// On a server only: the table of the tills' leases on the sale and purchase codes they hold
// (see CodeHold.h); made when missing, kept when there.
QString serverHoldTableSql();
// The till's additions (see ShopTables.h), on a file or on a server: a column added after the
// known ones (Barang's barcode, the sale's tendered amount and change), one of the till's
// tables, one of the goods' two indexes (BarcodeIndex, NameIndex). The back office's column
// (the goods' least stock) is added in the same way.
QString tillColumnSql(const QString& table, const QString& column, bool server);
QString tillTableSql(const QString& table, bool server);
QString tillIndexSql(const QString& index, bool server);
// The roles' additions (see ShopTables.h), on a file or on a server. The role column comes
// after the known columns of Operator; a row added without a role is a cashier's, and the
// operators already there become owners, so that nothing a shop does today stops working.
QString roleColumnSql(bool server);
// Riwayat with its index on the time, and what keeps its rows from ever being changed or
// taken away: triggers on both engines, and on a server the right to do it taken from every
// role and from the one that made it (the statements are in HistoryGrantSql).
QString historyTableSql(bool server);
QString historyIndexSql();
QString failedLoginTableSql(bool server);
// On a server: what takes from every role, and from the one running it, the right to change
// Riwayat's rows or empty it.
QString historyRevokeSql();
// The back office's tables (see ShopTables.h), on a file or on a server, with their index.
QString backOfficeTableSql(const QString& table, bool server);
// What earns (see ShopTables.h), on a file or on a server, with their index.
QString earningsTableSql(const QString& table, bool server);
// One table of a file in the same way, for a shop moved back from a server.
QString fileTableSql(const QString& table, const QStringList& columns, const QList<bool>& numbers, bool keyed);

} // namespace dorva::schema

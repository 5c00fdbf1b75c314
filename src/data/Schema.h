#pragma once

#include <QString>
#include <QStringList>

namespace dorva::schema {

// The shop's four tables. Windows address columns by position; the names matter only
// where a query or a report names them.
inline constexpr const char* Operator = "Operator";
inline constexpr const char* Barang = "Barang";
inline constexpr const char* Penjualan = "Penjualan";
inline constexpr const char* DetailPenjualan = "DetailPenjualan";

QStringList tableNames();
// Known column names in position order (a file may carry more after them).
QStringList columnsOf(const QString& table);
// Whether the column at this position holds a number (price, stock, amounts, quantities).
bool isNumberColumn(const QString& table, int position);

// The position of the code that names a record (goods, sales), or -1 for tables whose codes
// are not the program's to keep unique.
int uniqueCodeColumn(const QString& table);

// SQL that makes a fresh, empty database with keys, an index and checked number columns.
QString freshSchemaSql();

} // namespace dorva::schema

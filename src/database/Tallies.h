#pragma once

// What a shop's database keeps so that no window counts or walks a table (see ShopTables.h):
// the goods' codes in capitals, how many rows the goods and sales hold with the row numbers no
// row has, and the takings of each day and operator. The counts and takings are kept by the
// database itself, in triggers: they change in the same transaction as the rows they count,
// whoever writes them (a till, the admin tool, a row written by hand). A file without them
// works as before, only slower: its windows count and walk.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace dorva {

namespace sql {
class Connection;
}

// The columns of Penjualan the takings are kept from, by their names in the table: the code
// and the amount at their places, the date and the operator found by name after them.
struct SaleColumns {
    QString code;
    QString amount;
    QString date;
    QString name;
};

namespace schema {

// The tables whose row numbers are kept.
QStringList numberedTables();

// The index over the goods' codes in capitals, and the one over the codes of other characters.
QString codeIndexesSql(bool server);
// One table's row numbers: the tables of counts and gaps (made where missing), the table's
// triggers, and its count and gaps worked out from the rows as they stand.
QString rowNumbersSql(const QString& table, bool server);
// Only the count and gaps worked out again.
QString recountRowNumbersSql(const QString& table, bool server);
// The day's takings: their table, the sales' triggers, and the takings worked out from the
// sales as they stand.
QString takingsSql(const SaleColumns& sale, bool server);
// Only the takings worked out again.
QString recountTakingsSql(const SaleColumns& sale, bool server);
// Every trigger of these, dropped (a copy fills the tables first and makes them after).
QString dropTriggersSql(bool server);

} // namespace schema

// What a database keeps of them, as looked at now: the indexes and the triggers by name.
struct Tallies {
    bool codeIndexes = false;
    QStringList numbered; // tables whose row numbers are kept
    bool takings = false;
    bool earnings = false; // what each day's sales and returns came to (EarningsTallies.h)
    bool keepsRowNumbers(const QString& table) const;
};
// Nothing when it cannot be asked (the code then in *rc).
std::optional<Tallies> ReadTallies(sql::Connection* db, int* rc);

// The sale's columns by name, when Penjualan has a date and an operator after its known
// columns; nothing otherwise (or when it cannot be read: *rc).
std::optional<SaleColumns> ReadSaleColumns(sql::Connection* db, int* rc);

// A table's rows by their numbers, as the triggers kept them: how many, the lowest and the
// highest number, and the ranges of numbers between them that no row has (sorted, inclusive).
struct RowNumbers {
    qint64 count = 0;
    qint64 low = 0;
    qint64 high = -1; // high < low: no rows
    std::vector<std::pair<qint64, qint64>> gaps;
};
// Read in the connection's transaction. Nothing when they are not kept, when there are too
// many gaps to hold, or when they do not agree with the rows: the numbers leave another count
// than the one kept, because something wrote past the triggers (the table is then counted as
// before, until dorva-admin upgrade works them out again). *rc: a failed read.
std::optional<RowNumbers> ReadRowNumbers(sql::Connection* db, const QString& table, int* rc);

// Whether the takings kept count every dated sale there is, by the count of sales the row
// numbers keep less the undated ones (and on a file those dated with something not a text):
// false when something wrote sales past the triggers. Nothing when it cannot be told (the
// sales' row numbers are not kept or do not agree; *rc: a failed read).
std::optional<bool> TakingsAgree(sql::Connection* db, const SaleColumns& sale, int* rc);

// The columns a fresh file and a fresh server shop give the sales.
SaleColumns FreshSaleColumns();

} // namespace dorva

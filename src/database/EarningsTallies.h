#pragma once

// What the database keeps so that the gross profit of a range of days is read without reading
// a sale: for each day, and for each day and goods, what the sales and returns of that day
// came to (how many, the quantity sold less returned, the amounts, the cost of the goods sold
// less that of the goods returned, and how many of them have no cost known), and the days
// whose figures must be worked out again from their sales.
//
// They are kept by the database itself, in triggers, in the same transaction as the rows:
// when a sale (or a return) is saved, its row comes last, after its lines and their costs,
// and its figures are added to its day then; a sale taken away takes them off again. A line
// or a cost written under a sale already saved (by hand: the program never does) marks the
// sale's day to be worked out again, as does a sale whose figures are not whole numbers the
// sums can hold exactly. Such days are read from their sales until they are worked out again.

#include <QString>
#include <QStringList>

#include <optional>

namespace dorva {

namespace sql {
class Connection;
}

// Whether the sales and returns the days' figures count are every dated sale and return there
// is: false when something wrote them past the triggers. Nothing when it cannot be told (the
// sales' row numbers are not kept or do not agree; *rc: a failed read).
std::optional<bool> EarningsAgree(sql::Connection* db, int* rc);

// Whether the sales' and their lines' columns (as the database has them, in order) carry the
// names the kept figures are written by: the sale's code first (KodeJual), and the lines'
// code, goods, quantity and amount first. A shop that named them otherwise keeps none (its
// sales are never held up by triggers that cannot find their columns).
bool EarningsNamesKnown(const QStringList& sales, const QStringList& lines);

} // namespace dorva

namespace dorva::schema {

// The tables, the triggers, and the figures worked out from the sales and returns as they
// stand (for upgrade and a fresh database).
QString earningsTalliesSql(bool server);
// Only the figures worked out again, for every day.
QString recountEarningsSql(bool server);
// The figures of one day ("2024-03-05", a day of the calendar) worked out again; next is the
// day after it.
QString recountEarningsDaySql(const QString& day, const QString& next, bool server);
// The index the triggers find a sale by its code through, for a file whose sales have none.
QString saleCodeIndexSql();
// Every trigger of these, dropped.
QString dropEarningsTriggersSql(bool server);
// The names of the triggers, as ReadTallies looks for them.
QStringList earningsTriggerNames();

} // namespace dorva::schema

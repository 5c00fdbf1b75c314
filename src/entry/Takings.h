#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

class ShopDatabase;

// The shop's takings over a range of days, from the dates and operators the sales were saved
// with: what "how much did we sell today, and who sold it" is answered from.
struct TakingsLine {
    QString label; // the day ("2024-03-05") or the operator's name (empty: saved without one)
    qint64 sales = 0;
    QVariant amount = qlonglong(0); // exact, as the amounts in the file add up
};

struct Takings {
    QList<TakingsLine> days; // each day with sales, in order
    QList<TakingsLine> operators; // each operator with sales on those days, by name
    TakingsLine total; // all sales on those days
    TakingsLine undated; // sales saved without a date, in the whole file
    // Goods brought back on those days (returns in .sales, the money given back in .amount),
    // where the file keeps returns; and the takings less them (null when not exact).
    TakingsLine returns;
    QVariant net = qlonglong(0);
};

// The sales saved on the days from .. to (both included), read in one short read of the
// file through the index on the date. Nothing when the file cannot be read (told already;
// *error empty), when it keeps no dates of sales, or when an amount cannot be added up
// exactly (*error then says so in the shop's words).
std::optional<Takings> ReadTakings(const ShopDatabase& shop, const QDate& from, const QDate& to, QString* error);
// The same for the shop's database at this path, named here.
std::optional<Takings> ReadTakings(const QString& path, const QDate& from, const QDate& to, QString* error);

} // namespace dorva

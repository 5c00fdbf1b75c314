#pragma once

#include <QString>
#include <QVariant>

namespace dorva {

// What a data source reads: one table, in its own order or sorted by one column, optionally
// only the rows whose column equals a value. The value is always bound, never pasted.
struct RecordSource {
    QString table;
    QString filterColumn; // empty: every row
    QVariant filterValue;
    QString orderColumn; // empty: the table's own order (insertion order)

    static RecordSource wholeTable(const QString& table) { return {table, {}, {}, {}}; }
    static RecordSource orderedBy(const QString& table, const QString& column) { return {table, {}, {}, column}; }
    static RecordSource where(const QString& table, const QString& column, const QVariant& value)
    {
        return {table, column, value, {}};
    }
    bool isValid() const { return !table.isEmpty(); }
};

} // namespace dorva

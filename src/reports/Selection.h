#pragma once

#include <QString>

namespace dorva::reports {

// A record selection of a report: keep the records of one table whose column equals a text.
// It is written the way the report windows write it, {Penjualan.KodeJual} = 'J-001', with
// every single quote of the text doubled. The report engine reads it back into this form and
// runs its query with the text as a bound value, so no text can change what is kept.
struct Selection {
    QString table;
    QString column;
    QString value;

    bool isEmpty() const { return table.isEmpty(); }
    bool operator==(const Selection&) const = default;
};

// {table.column} = 'value', the value's single quotes doubled.
QString selectionFormula(const QString& table, const QString& column, const QString& value);

// Reads a selection text. A text of blanks only is no selection at all (every record).
// Returns false with an Indonesian message for the shop when the text is not one equality
// of a {table.column} reference and a single-quoted text.
bool parseSelection(const QString& text, Selection* selection, QString* error);

} // namespace dorva::reports

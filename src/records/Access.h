#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace dorva {

// What a write does to a table, as the roles tell it apart: a cashier adds sales and their
// lines and takes stock off as goods are sold; everything else is the owner's.
enum class WriteKind {
    Add,
    Change,
    Raise, // a change that only makes a record's numbers larger (the same goods scanned again)
    Delete,
    StockIn, // a number added to (goods coming in, a line taken back)
    StockOut, // a number taken off (goods sold)
};

// Empty when whoever is logged in may make this write on the table now (see MayActAsOwner);
// otherwise why not, in the shop's words ("Hanya pemilik yang boleh ..."). Checked by every
// write of a data source, whichever window asked for it. The record of what happened is
// never changed or deleted, by anyone.
QString RefusedWrite(const QString& table, WriteKind kind);

// What a change of a record shown is, pending its values by column: Raise where every number
// changed only grows and nothing else changes, else Change.
WriteKind ChangeKind(const QString& table, const QVariantList& shown, const QHash<int, QVariant>& values);

// A cashier adds to the lines of a sale still being made, never to those of a saved one: the
// message when the sale of this code is saved already (asked only of a cashier's line).
QString SavedSaleLineRefusal(const QString& saleCode);

} // namespace dorva

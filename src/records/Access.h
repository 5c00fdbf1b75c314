#pragma once

#include <QString>

namespace dorva {

// What a write does to a table, as the roles tell it apart: a cashier adds sales and their
// lines and takes stock off as goods are sold; everything else is the owner's.
enum class WriteKind {
    Add,
    Change,
    Delete,
    StockIn, // a number added to (goods coming in, a line taken back)
    StockOut, // a number taken off (goods sold)
};

// Empty when whoever is logged in may make this write on the table now (see MayActAsOwner);
// otherwise why not, in the shop's words ("Hanya pemilik yang boleh ..."). Checked by every
// write of a data source, whichever window asked for it. The record of what happened is
// never changed or deleted, by anyone.
QString RefusedWrite(const QString& table, WriteKind kind);

} // namespace dorva

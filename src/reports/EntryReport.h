#pragma once

#include <QFont>
#include <QString>

class QComboBox;

namespace dorva {
class DataSource;
}

namespace dorva::reports {

class CR;

// What the report windows that print one entry (a sale, a purchase) share; each window keeps
// its layout and its handlers.

// The table of the entries ("Penjualan"), which names the template beside the program
// (Penjualan.rpt), the window and the box's messages, and the column that holds the code.
struct EntryReportKind {
    QString header;
    QString codeColumn;
};

// The code box's label: 8.25-point bold Courier New.
QFont codeLabelFont();

// The codes as they stand now, in table order (what a walk over every record reads), with
// the box empty; an entry saved later is listed when the window is opened again.
void loadCodes(DataSource& codes, QComboBox* box);

// Prints the entry whose code is in the box, or asks for a code. The code goes into the
// selection as one quoted text, its own quotes doubled; the report reads it back and looks
// the entry up with the code as a bound value.
void printEntry(CR& cr, QComboBox* box, const EntryReportKind& kind);

} // namespace dorva::reports

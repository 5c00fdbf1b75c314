#pragma once

#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QTableView;

namespace dorva {
class DataSource;
}

namespace dorva::ui {

// A text box that shows one column of the data source's current record. Whatever is
// written into it afterwards, typed or by the program, goes into the record; showing a
// record is not counted as a change of it. Set the box's MaxLength before binding: a stored
// value longer than that is shown whole, and typing is capped at its length on that record.
void bindTextBox(QLineEdit* box, DataSource* source, int column);

// A box where the user types a value to look for in one column: its cap on typing (the
// MaxLength set before) grows to the column's longest text, so that every value can be
// typed whole. The longest is read when the user first acts on the box (a key, a paste, a
// drop), not while the window opens, and follows what the data source writes afterwards.
void capToLongest(QLineEdit* box, DataSource* source, int column);

// One column of a grid as the window's layout gives it.
struct GridColumn {
    int widthTwips = 0;
    QString caption; // empty: the column's own name
    // Where the grid shows other columns than the table's first ones in order: the table's
    // column it shows, or a text worked out from the record at a row (then aligned to the
    // right when it is an amount).
    int column = -1;
    std::function<QString(qint64 row)> text = {};
    bool number = false;
};

// A grid that shows a data source: one row per record, the current record marked; moving
// in the grid moves the cursor. The grid takes no edits of its own. With columns, it shows
// exactly those (the table's first columns, in order) at their widths, whatever else the
// shop's file holds; without, every column of the table.
void bindGrid(QTableView* grid, DataSource* source, const QList<GridColumn>& columns = {});
// Redraws the grid from its data source.
void refreshGrid(QTableView* grid);

} // namespace dorva::ui

#pragma once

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

// A grid that shows a data source: one row per record, the current record marked; moving
// in the grid moves the cursor. The grid takes no edits of its own.
void bindGrid(QTableView* grid, DataSource* source);
// Redraws the grid from its data source.
void refreshGrid(QTableView* grid);

} // namespace dorva::ui

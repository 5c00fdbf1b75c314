#pragma once

class QAbstractItemView;
class QComboBox;

namespace dorva::ui {

// A view over a model that holds a window of a long table's records (records/RecordWindow.h):
// the grid of a data source, a pick list. The window follows the operator: scrolled near one of
// its ends, or the current record moved there (a key, a search), it moves on, and what the
// view shows stays where it is on screen; Home and End (with Ctrl in a grid) reach the table's
// first and last record, not the window's. A view over any other model is left as it is.
void followRecordWindow(QAbstractItemView* view);
// The same for a combo box: its list, and the keys typed into it while it is closed.
void followRecordWindow(QComboBox* box);

} // namespace dorva::ui

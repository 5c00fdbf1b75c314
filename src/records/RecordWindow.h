#pragma once

#include <QtGlobal>

#include <algorithm>

namespace dorva {

// The records a grid or a pick list holds of a table longer than a view can take at once: at
// most size of them, from base on. A view of a million rows costs Qt milliseconds at every
// row added or removed and at every layout; of size rows it costs the same, whatever the table
// holds. The window moves, keeping the rows shown where they are
// on screen, when the record wanted comes near one of its ends: the operator never sees it.
struct RecordWindow {
    // A grid's window, and a pick list's (a list lays all it holds out each time it opens):
    // what a view of that many rows costs Qt is what it costs for any table longer.
    static constexpr qint64 GridSize = 16384;
    static constexpr qint64 ListSize = 8192;

    qint64 size = GridSize;
    qint64 base = 0; // the first record held
    qint64 count = 0; // the records of the data source

    // How near an end a record may come before the window moves on.
    qint64 margin() const { return size / 8; }
    int rows() const { return int(std::clamp<qint64>(count - base, 0, size)); }
    bool holds(qint64 position) const { return position >= base && position < base + rows(); }
    // Whether the table is longer than the window, which then moves.
    bool moves() const { return count > size; }
    // Whether the window would move to show this record well inside it.
    bool movesFor(qint64 position) const
    {
        if (!moves())
            return false;
        return (position < base + margin() && base > 0)
            || (position >= base + rows() - margin() && base + rows() < count);
    }
    // Where a window holding this record in its middle starts.
    qint64 baseFor(qint64 position) const { return clamped(position - size / 2); }
    // The same base kept within the records there are now (after some went).
    qint64 clamped(qint64 wanted) const { return std::clamp<qint64>(wanted, 0, std::max<qint64>(0, count - size)); }
};

// What a view's helper (ui::followRecordWindow) asks of a model that holds such a window.
class WindowedRows {
public:
    virtual ~WindowedRows() = default;
    virtual const RecordWindow& window() const = 0;
    // Moves the window to start at base (kept within the records), keeping every record a
    // view shows or marks on its record: views get layoutChanged, not a reset, and then
    // windowMoved(rows the records moved up by).
    virtual void moveWindow(qint64 base) = 0;
    // The record at a row of the model, and the row of a record (-1: not held).
    qint64 positionOf(int row) const { return window().base + row; }
    int rowOf(qint64 position) const { return window().holds(position) ? int(position - window().base) : -1; }
    // Moves the window, where the record stands near one of its ends or outside it, to hold
    // it in its middle; the record's row.
    int show(qint64 position)
    {
        if (!window().holds(position) || window().movesFor(position))
            moveWindow(window().baseFor(position));
        return rowOf(position);
    }
};

} // namespace dorva

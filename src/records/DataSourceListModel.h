#pragma once

#include "records/RecordWindow.h"

#include <QAbstractListModel>

namespace dorva {

class DataSource;

// A pick list over one column of a data source: one row per record, in snapshot order.
// The texts are read as the list shows them, so a hundred thousand goods cost nothing until
// the list is opened; it shows the snapshot as it was when the data source last refreshed.
// Where the file keeps the table's row numbers (database/Tallies.h) the list knows its rows at
// once and holds a window of them (RecordWindow.h), moved to where a search lands or the
// operator scrolls; elsewhere the rows become known a few thousand at a time, as the list is
// scrolled down or a search lands further on, so a list of a million sale codes opens without
// counting them first.
class DataSourceListModel final : public QAbstractListModel, public WindowedRows {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSourceListModel)

public:
    DataSourceListModel(DataSource* source, int column, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // What a combo box looks for: the code typed into a closed list, the text left in an
    // editable one. Found through the data source, not by reading every item of the list.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

    const RecordWindow& window() const override { return m_window; }
    void moveWindow(qint64 base) override;

signals:
    // The window moved on by delta records: what was at row r is at r - delta now.
    void windowMoved(qint64 delta);

private:
    static constexpr qint64 Chunk = 4096;

    void resync();
    // How many rows there are up to wanted, as far as the snapshot holds them.
    qint64 rowsUpTo(qint64 wanted) const;
    void grow(qint64 wanted);

    DataSource* m_source;
    int m_column;
    int m_rows = 0;
    bool m_complete = true;
    bool m_windowed = false; // the count known without counting: a window, not grown
    RecordWindow m_window; // every record known while the list grows instead
};

} // namespace dorva

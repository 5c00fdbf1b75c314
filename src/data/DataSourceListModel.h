#pragma once

#include <QAbstractListModel>

namespace dorva {

class DataSource;

// A pick list over one column of a data source: one row per record, in snapshot order.
// The texts are read as the list shows them, so a hundred thousand goods cost nothing until
// the list is opened; it shows the snapshot as it was when the data source last refreshed.
class DataSourceListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSourceListModel)

public:
    DataSourceListModel(DataSource* source, int column, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // What a combo box looks for: the code typed into a closed list, the text left in an
    // editable one. Found through the data source, not by reading every item of the list.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    void resync();

    DataSource* m_source;
    int m_column;
    int m_rows = 0;
};

} // namespace dorva

/*
 * Keeps a cached row count in step with the source's snapshot and fetches a text only when a view
 * asks for it. Every snapshot reset goes through resync() inside a model reset.
 */
#include "data/DataSourceListModel.h"

#include "data/DataSource.h"

#include <limits>

namespace dorva {

DataSourceListModel::DataSourceListModel(DataSource* source, int column, QObject* parent)
    : QAbstractListModel(parent)
    , m_source(source)
    , m_column(column)
{
    connect(source, &DataSource::snapshotReset, this, [this] {
        beginResetModel();
        resync();
        endResetModel();
    });
    resync();
}

void DataSourceListModel::resync()
{
    // A closed source gives no rows. The clamp is there because rowCount() returns int:
    // 3,000,000,000 records become 2,147,483,647 rows.
    m_rows = m_source->isOpen() ? int(std::min<qint64>(m_source->recordCount(), std::numeric_limits<int>::max())) : 0;
}

int DataSourceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant DataSourceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return valueText(m_source->valueAt(index.row(), m_column));
}

} // namespace dorva

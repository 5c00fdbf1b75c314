#include "records/DataSourceModel.h"

#include "database/Schema.h"
#include "records/DataSource.h"

#include <algorithm>
#include <limits>

namespace dorva {

DataSourceModel::DataSourceModel(DataSource* source, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    connect(source, &DataSource::snapshotReset, this, [this] {
        beginResetModel();
        resync();
        endResetModel();
    });
    connect(source, &DataSource::recordInserted, this, [this](qint64 pos) {
        if (pos > m_rows) {
            beginResetModel();
            resync();
            endResetModel();
            return;
        }
        beginInsertRows({}, int(pos), int(pos));
        ++m_rows;
        endInsertRows();
    });
    connect(source, &DataSource::recordAboutToBeRemoved, this, [this](qint64 pos) {
        m_removing = pos >= 0 && pos < m_rows;
        if (m_removing)
            beginRemoveRows({}, int(pos), int(pos));
    });
    connect(source, &DataSource::recordRemoved, this, [this](qint64) {
        if (m_removing) {
            --m_rows;
            m_removing = false;
            endRemoveRows();
            return;
        }
        beginResetModel();
        resync();
        endResetModel();
    });
    connect(source, &DataSource::recordChanged, this, [this](qint64 pos) {
        if (pos >= 0 && pos < m_rows && m_columns > 0)
            emit dataChanged(index(int(pos), 0), index(int(pos), m_columns - 1));
    });
    connect(source, &DataSource::currentEdited, this, [this] {
        // The current record shows what is being typed into it.
        const qint64 pos = m_source->isOpen() && !m_source->isEOF() && !m_source->isBOF() ? m_source->position() : -1;
        if (pos >= 0 && pos < m_rows && m_columns > 0)
            emit dataChanged(index(int(pos), 0), index(int(pos), m_columns - 1));
    });
    if (source->isOpen())
        resync();
}

void DataSourceModel::setColumns(const QStringList& captions)
{
    beginResetModel();
    m_captions = captions;
    m_limited = true;
    resync();
    endResetModel();
}

void DataSourceModel::setShownColumns(const QList<Shown>& columns)
{
    beginResetModel();
    m_shown = columns;
    m_captions.clear();
    for (const Shown& c : columns)
        m_captions << c.caption;
    m_limited = true;
    resync();
    endResetModel();
}

bool DataSourceModel::alignedRight(int section) const
{
    if (section < m_shown.size()) {
        const Shown& c = m_shown[section];
        return c.text ? c.number : schema::isNumberColumn(m_source->recordSource().table, c.column);
    }
    return schema::isNumberColumn(m_source->recordSource().table, section);
}

void DataSourceModel::resync()
{
    if (!m_source->isOpen()) {
        m_rows = 0;
        m_columns = 0;
        return;
    }
    const qint64 count = m_source->recordCount();
    m_rows = int(std::min<qint64>(count, std::numeric_limits<int>::max()));
    m_columns = m_source->columnCount();
    if (!m_shown.isEmpty())
        m_columns = int(m_shown.size());
    else if (m_limited)
        m_columns = std::min<int>(m_columns, int(m_captions.size()));
}

int DataSourceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSourceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSourceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    if (role == Qt::TextAlignmentRole)
        return alignedRight(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.column() < m_shown.size()) {
        const Shown& c = m_shown[index.column()];
        return c.text ? c.text(index.row()) : valueText(m_source->valueAt(index.row(), c.column));
    }
    return valueText(m_source->valueAt(index.row(), index.column()));
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns) {
        // A caption stands over its values; one wider than its column shows its start.
        if (role == Qt::TextAlignmentRole)
            return alignedRight(section) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const QString caption = m_captions.value(section);
        if (!caption.isEmpty())
            return caption;
        return m_source->columnName(section < m_shown.size() ? m_shown[section].column : section);
    }
    // Rows are not numbered: the grid marks the current one.
    return {};
}

} // namespace dorva

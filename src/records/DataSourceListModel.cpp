#include "records/DataSourceListModel.h"

#include "records/DataSource.h"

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
    m_rows = 0;
    m_complete = true;
    if (!m_source->isOpen())
        return;
    const qint64 n = rowsUpTo(Chunk);
    m_rows = int(n);
    m_complete = n < Chunk || m_source->knownRecordCount() == n;
}

qint64 DataSourceListModel::rowsUpTo(qint64 wanted) const
{
    wanted = std::min<qint64>(wanted, std::numeric_limits<int>::max());
    if (const auto count = m_source->knownRecordCount())
        return std::min(*count, wanted);
    if (m_source->hasRecordAt(wanted - 1))
        return wanted;
    return std::min(m_source->recordCount(), wanted);
}

void DataSourceListModel::grow(qint64 wanted)
{
    if (m_complete || wanted <= m_rows)
        return;
    const qint64 n = rowsUpTo(wanted);
    if (n > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, int(n) - 1);
        m_rows = int(n);
        endInsertRows();
    }
    m_complete = n < wanted || m_source->knownRecordCount() == n;
}

int DataSourceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

bool DataSourceListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_complete;
}

void DataSourceListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        grow(qint64(m_rows) + Chunk);
}

QVariant DataSourceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return valueText(m_source->valueAt(index.row(), m_column));
}

QModelIndexList DataSourceListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                           Qt::MatchFlags flags) const
{
    const Qt::MatchFlags kind = flags & Qt::MatchTypeMask;
    const bool plain = (role == Qt::DisplayRole || role == Qt::EditRole) && value.typeId() == QMetaType::QString
        && hits == 1 && start.isValid() && start.model() == this && !(flags & Qt::MatchRecursive)
        && (kind == Qt::MatchExactly || kind == Qt::MatchFixedString || kind == Qt::MatchStartsWith);
    if (!plain)
        return QAbstractListModel::match(start, role, value, hits, flags);
    // A plain match compares the values as they are; the others ignore capitals unless asked.
    const TextMatch how = kind == Qt::MatchStartsWith ? TextMatch::Beginning : TextMatch::Whole;
    const Qt::CaseSensitivity compare =
        kind == Qt::MatchExactly || (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString text = value.toString();
    qint64 found = m_source->positionOfText(m_column, text, how, compare, start.row());
    if (found < 0 && (flags & Qt::MatchWrap) && start.row() > 0) {
        found = m_source->positionOfText(m_column, text, how, compare, 0);
        if (found >= start.row())
            found = -1;
    }
    // Found beyond the rows known so far: they become known up to it.
    if (found >= m_rows)
        const_cast<DataSourceListModel*>(this)->grow(found + 1);
    if (found < 0 || found >= m_rows)
        return {};
    return {index(int(found), 0)};
}

} // namespace dorva

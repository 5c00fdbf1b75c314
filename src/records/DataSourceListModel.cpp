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
    m_windowed = false;
    m_window = {};
    if (!m_source->isOpen())
        return;
    if (const auto count = m_source->recordCountWithoutCounting()) {
        m_windowed = true;
        m_window.size = RecordWindow::ListSize;
        m_window.count = *count;
        m_rows = m_window.rows();
        return;
    }
    const qint64 n = rowsUpTo(Chunk);
    m_rows = int(n);
    // Growing, it holds every record known so far and never moves.
    m_window.size = std::numeric_limits<qint64>::max() / 2;
    m_window.count = n;
    m_complete = n < Chunk || m_source->knownRecordCount() == n;
}

void DataSourceListModel::moveWindow(qint64 base)
{
    if (!m_windowed)
        return;
    base = m_window.clamped(base);
    if (base == m_window.base)
        return;
    const qint64 delta = base - m_window.base;
    // The same number of rows, other records: a combo box keeps its current one, moved.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const qint64 row = i.row() - delta;
        after << (row >= 0 && row < m_rows ? index(int(row), i.column()) : QModelIndex());
    }
    m_window.base = base;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit windowMoved(delta);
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
    if (m_windowed || m_complete || wanted <= m_rows)
        return;
    const qint64 n = rowsUpTo(wanted);
    if (n > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, int(n) - 1);
        m_rows = int(n);
        m_window.count = n;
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
    return valueText(m_source->valueAt(positionOf(index.row()), m_column));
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
    // From the first row is from the first record, as a combo box's findText means it; a
    // search from the current record starts after it, which stands well inside the window.
    const qint64 from = start.row() == 0 ? 0 : positionOf(start.row());
    qint64 found = m_source->positionOfText(m_column, text, how, compare, from);
    if (found < 0 && (flags & Qt::MatchWrap) && from > 0) {
        found = m_source->positionOfText(m_column, text, how, compare, 0);
        if (found >= from)
            found = -1;
    }
    if (found < 0)
        return {};
    auto* self = const_cast<DataSourceListModel*>(this);
    if (m_windowed) {
        // The window moves to hold it well inside, the rows shown kept where they are.
        const int row = self->show(found);
        return row >= 0 ? QModelIndexList{index(row, 0)} : QModelIndexList{};
    }
    // Found beyond the rows known so far: they become known up to it.
    if (found >= m_rows)
        self->grow(found + 1);
    if (found >= m_rows)
        return {};
    return {index(int(found), 0)};
}

} // namespace dorva

/*
 * Keeps a table view's rows in step with a data source. The lambdas connected in the constructor
 * turn each of its signals into the matching model notification, so the view learns of a change
 * while the row counts still make sense. m_window tells which records are held and m_rows how many
 * rows the view has been told of; a row's record lies at m_window.base plus the row. Values are
 * read from the source when data is called and not kept here. A new snapshot or a new choice of
 * columns goes through resync inside a model reset.
 */
#include "records/DataSourceModel.h"

#include "database/Schema.h"
#include "records/DataSource.h"

#include <algorithm>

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
        ++m_window.count;
        if (pos < m_window.base) {
            // The records held move on by one: the window follows them.
            ++m_window.base;
            return;
        }
        const int row = int(pos - m_window.base);
        // A row equal to m_rows passes: it stands just after the last one. With base 100 and 50
        // rows, position 150 gives row 50 and is appended, while 151 lies out of reach. In a full
        // window row 50 falls through both branches below and nothing is announced.
        if (row > m_rows)
            return;
        if (m_rows < m_window.size) {
            beginInsertRows({}, row, row);
            ++m_rows;
            endInsertRows();
        } else if (row < m_rows) {
            // A full window takes it in and lets its last record go.
            beginInsertRows({}, row, row);
            // The view checks rowCount at each end call, so a full window of 100 rows goes to 101
            // and back to 100, each step inside its own begin and end pair.
            ++m_rows;
            endInsertRows();
            beginRemoveRows({}, m_rows - 1, m_rows - 1);
            --m_rows;
            endRemoveRows();
        }
    });
    connect(source, &DataSource::recordAboutToBeRemoved, this, [this](qint64 pos) {
        // Decided while the record is still there, since beginRemoveRows must come before the
        // removal; recordRemoved finishes by these flags, as by then the position stands for
        // another record.
        m_removing = m_window.holds(pos) && pos - m_window.base < m_rows;
        if (m_removing)
            beginRemoveRows({}, int(pos - m_window.base), int(pos - m_window.base));
        m_removedBefore = pos < m_window.base;
    });
    connect(source, &DataSource::recordRemoved, this, [this](qint64) {
        m_window.count = std::max<qint64>(0, m_window.count - 1);
        if (m_removedBefore) {
            m_removedBefore = false;
            // With base 200, removing record 10 leaves the same records held from 199 on: no row
            // changes for the view.
            --m_window.base;
            return;
        }
        if (!m_removing)
            return;
        --m_rows;
        m_removing = false;
        endRemoveRows();
        // The record after the window comes into it.
        if (m_window.rows() > m_rows) {
            beginInsertRows({}, m_rows, m_rows);
            ++m_rows;
            endInsertRows();
        }
    });
    connect(source, &DataSource::recordChanged, this, [this](qint64 pos) {
        const int row = rowOf(pos);
        if (row >= 0 && row < m_rows && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    connect(source, &DataSource::currentEdited, this, [this] {
        // The current record shows what is being typed into it.
        const qint64 pos = m_source->isOpen() && !m_source->isEOF() && !m_source->isBOF() ? m_source->position() : -1;
        // Before the first record, after the last or with the source closed there is no record
        // being typed into, and -1 repaints nothing.
        const int row = pos >= 0 ? rowOf(pos) : -1;
        if (row >= 0 && row < m_rows && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    // A source opened earlier has already sent its snapshotReset, so the counts are read here; no
    // view is attached yet that would need a reset.
    if (source->isOpen())
        resync();
}

void DataSourceModel::moveWindow(qint64 base)
{
    // Clamped before the comparison, so that asking again for a place past the end does not
    // disturb a view already there.
    base = m_window.clamped(base);
    if (base == m_window.base)
        return;
    RecordWindow moved = m_window;
    moved.base = base;
    // A layout change may not alter the number of rows; a window of another length needs a full
    // reset, and windowMoved is not sent for it.
    if (moved.rows() != m_rows) {
        beginResetModel();
        m_window = moved;
        m_rows = m_window.rows();
        endResetModel();
        return;
    }
    const qint64 delta = base - m_window.base;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after layoutAboutToBeChanged, because views may create persistent indexes in answer to
    // it. Moving the base from 1000 to 1200 gives delta 200: row 250 becomes row 50, and row 100
    // would be -100, so its index turns invalid.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const qint64 row = i.row() - delta;
        after << (row >= 0 && row < m_rows ? index(int(row), i.column()) : QModelIndex());
    }
    m_window = moved;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit windowMoved(delta);
}

void DataSourceModel::setColumns(const QStringList& captions)
{
    beginResetModel();
    m_captions = captions;
    // Tells an empty caption list, which shows no columns, from captions not set at all, which
    // shows the whole table.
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

// Callers with a view attached must wrap this in a model reset, since it changes rows and columns
// without announcing them. The window returns to the first record.
void DataSourceModel::resync()
{
    if (!m_source->isOpen()) {
        m_window = {};
        m_rows = 0;
        m_columns = 0;
        return;
    }
    m_window.count = m_source->recordCount();
    m_window.base = 0;
    m_rows = m_window.rows();
    m_columns = m_source->columnCount();
    // Chosen columns win over captions, and captions over the full table. Five captions on a table
    // of three columns still show three.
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
    const qint64 position = positionOf(index.row());
    if (index.column() < m_shown.size()) {
        const Shown& c = m_shown[index.column()];
        // The function gets the record's position in the source, not the view's row, and runs anew
        // at each read.
        return c.text ? c.text(position) : valueText(m_source->valueAt(position, c.column));
    }
    return valueText(m_source->valueAt(position, index.column()));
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
        // A section past the end of the captions yields an empty string, and so takes the column's
        // own name below.
        const QString caption = m_captions.value(section);
        if (!caption.isEmpty())
            return caption;
        return m_source->columnName(section < m_shown.size() ? m_shown[section].column : section);
    }
    // Rows are not numbered: the grid marks the current one.
    return {};
}

} // namespace dorva

/*
 * Gives a data source its reading half: it opens a snapshot of a record source over a database
 * connection, walks a cursor through it and keeps unsaved field values apart from the stored ones.
 * Reading calls go through ensureOpen(), which runs refresh() when no snapshot is held. The cursor
 * is m_cursor and m_index together, and place() brings the cached row in m_current into line with
 * them. An unknown record count is worked around where possible by counting from the end or
 * probing one row. The snapshot reads over m_conn, so it must be closed before the connection is
 * let go.
 */
#include "records/DataSourceParts.h"

#include "common/Conversions.h"
#include "database/Database.h"
#include "engine/Failure.h"

#include <QScopedValueRollback>

namespace dorva {

bool valueEquals(const QVariant& value, const QString& text, Comparison how)
{
    // Tested before the conversion, because valueText() turns null into an empty text and a null
    // would then equal an empty search text.
    if (!value.isValid() || value.isNull())
        return false;
    const QString t = valueText(value);
    if (how == Comparison::Exact)
        return t == text;
    return UpperText(t) == UpperText(text);
}

QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return NumberToText(value.toDouble());
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

DataSource::DataSource(QObject* parent)
    : QObject(parent)
    , m_current(std::make_unique<Current>())
{
}

DataSource::~DataSource()
{
    // The snapshot was built on m_conn and goes first; the other way round it would outlive the
    // connection it reads from.
    closeSnapshot();
    releaseConnection();
}

// A connection belongs to the database it was opened from and is given back there, so this must
// run while m_db still names that database. Without one the connection is simply deleted. Clearing
// the pointer makes a second call harmless to the connection already let go.
void DataSource::releaseConnection()
{
    if (m_db)
        m_db->giveBack(m_conn);
    else
        delete m_conn;
    m_conn = nullptr;
}

void DataSource::setDatabase(const ShopDatabase& shop)
{
    // The order matters: the snapshot lets go of the connection, the connection goes back to the
    // old database, and only then is that database dropped. The new one is opened by the next
    // refresh().
    closeSnapshot();
    releaseConnection();
    m_db.reset();
    m_shop = shop;
}

void DataSource::setDatabasePath(const QString& path)
{
    setDatabase(ShopDatabase::at(path));
}

ShopDatabase DataSource::database() const
{
    // Worked out at each call and not stored, so a source without a database of its own uses
    // whatever ShopDatabase::program() gives at that moment.
    return m_shop.isNamed() ? m_shop : ShopDatabase::program();
}

void DataSource::setRecordSource(const RecordSource& source)
{
    m_source = source;
}

// Leaves the state of a source that was never opened: no row, nothing pending, cursor at the end.
// Unsaved field values are lost here, and so refresh() loses them too. No signal is sent; that is
// left to the caller.
void DataSource::closeSnapshot()
{
    m_snapshot.reset();
    m_pending.clear();
    m_current->valid = false;
    m_cursor = Cursor::After;
    m_index = 0;
    // Undo steps of an open transaction belong to the snapshot they were made on.
    m_alive = std::make_shared<int>(0);
}

// Whichever way this ends, snapshotReset is sent, so a list or grid also empties itself after a
// failure. m_snapshot is set only once begin() has succeeded; after a failure it stays null and
// the next reading call tries again.
bool DataSource::refresh()
{
    closeSnapshot();
    if (!m_source.isValid()) {
        reportFailure(QStringLiteral("Sumber data belum ditentukan."));
        emit snapshotReset();
        return false;
    }
    auto db = Database::open(database());
    if (!db) {
        releaseConnection();
        m_db.reset();
        emit snapshotReset();
        return false;
    }
    // The old connection is given back before m_db is replaced, since releaseConnection() returns
    // it to whatever m_db points at.
    if (db != m_db) {
        releaseConnection();
        m_db = db;
    }
    // A server's session ended while the window sat open (a restart) is let go for one the
    // program made ahead, before anything is sent on it: at the outermost refresh only, where
    // no read of this data source is under way on it.
    if (m_conn && m_refreshing == 0 && !m_conn->stillThere()) {
        delete m_conn;
        m_conn = nullptr;
    }
    // Stays raised until the function returns, the closing snapshotReset included. A slot that
    // refreshes this source again therefore finds it above 0 and leaves the connection in place.
    const QScopedValueRollback<int> refreshing(m_refreshing, m_refreshing + 1);
    if (!m_conn)
        m_conn = m_db->openConnection();
    if (!m_conn) {
        emit snapshotReset();
        return false;
    }
    auto snapshot = std::make_unique<Snapshot>(m_db, m_conn, m_source);
    bool begun = false;
    if (m_db->onServer() && m_db->transactionDepth() == 0) {
        // A read whose server session ended under it (a restart, a network reset) changed
        // nothing: it is made once more, silently, on a new session. Any other failure is told
        // as it is, and so is a server that could not be reached again (trying twice would only
        // keep the window waiting twice as long). Not inside a write, where a failure told
        // undoes the write.
        QString failure;
        bool lost = false;
        {
            const FailureCapture capture;
            begun = snapshot->begin();
            // Read while the capture is still alive; it ends with this block, before the second
            // try, so a failure of that try is not held back by it.
            failure = capture.text();
            lost = !begun && m_conn->errorCode() == sql::IoErr && m_conn->inTransaction();
        }
        if (lost) {
            snapshot.reset(); // ends the lost read
            snapshot = std::make_unique<Snapshot>(m_db, m_conn, m_source);
            begun = snapshot->begin();
        } else if (!begun && !failure.isEmpty()) {
            // Told only now because the capture held it back. The failure of a lost read is
            // dropped instead, and the second begin() speaks for itself.
            reportFailure(failure);
        }
    } else {
        begun = snapshot->begin();
    }
    if (!begun) {
        emit snapshotReset();
        return false;
    }
    m_snapshot = std::move(snapshot);
    // Asking for row 0 tells an empty result from a filled one without counting the records.
    if (m_snapshot->at(0))
        place(Cursor::At, 0);
    else
        place(Cursor::After, 0);
    emit snapshotReset();
    return true;
}

// A first read may thus run a whole refresh(), with its snapshotReset signal and the cursor set on
// the first record. Callers must expect that even from calls that look like plain getters.
bool DataSource::ensureOpen()
{
    return m_snapshot || refresh();
}

bool DataSource::isOpen() const
{
    return m_snapshot != nullptr;
}

// Goes from the cheapest answer to the dearest: a count already known, then rows appended here,
// then a probe for the first row. A full count is not asked for. A source that cannot be opened
// counts as empty.
bool DataSource::isEmpty()
{
    if (!ensureOpen())
        return true;
    if (m_snapshot->countKnown())
        return m_snapshot->knownCount() == 0;
    if (!m_snapshot->appended().empty())
        return false;
    return !m_snapshot->at(0).has_value();
}

// On an empty snapshot this and isEOF() are both true, wherever the cursor stands.
bool DataSource::isBOF()
{
    return m_cursor == Cursor::Before || isEmpty();
}

bool DataSource::isEOF()
{
    return m_cursor == Cursor::After || isEmpty();
}

qint64 DataSource::recordCount()
{
    if (!ensureOpen())
        return 0;
    return m_snapshot->count().value_or(0);
}

std::optional<qint64> DataSource::knownRecordCount() const
{
    if (!m_snapshot || !m_snapshot->countKnown())
        return std::nullopt;
    return m_snapshot->knownCount();
}

std::optional<qint64> DataSource::recordCountWithoutCounting()
{
    // The snapshot's countWithoutCounting() has to succeed first; knownCount() is read only after
    // it.
    if (!m_snapshot || !m_snapshot->countWithoutCounting())
        return std::nullopt;
    return m_snapshot->knownCount();
}

bool DataSource::hasRecordAt(qint64 position)
{
    return ensureOpen() && m_snapshot->at(position).has_value();
}

// Sets the cursor and loads the row under it. A position that holds no row turns into the end, so
// callers may pass one without checking first. Before and After leave no valid current row.
void DataSource::place(Cursor mode, qint64 index)
{
    m_cursor = mode;
    m_index = index;
    std::optional<Row> row;
    if (mode == Cursor::At)
        row = m_snapshot->at(index);
    else if (mode == Cursor::FromEnd)
        row = m_snapshot->fromEnd(index);
    else if (mode == Cursor::OnRow)
        return;
    if ((mode == Cursor::At || mode == Cursor::FromEnd) && !row) {
        m_cursor = Cursor::After;
        m_current->valid = false;
        return;
    }
    m_current->valid = row.has_value();
    if (row)
        m_current->row = *row;
}

// Answers only from what is already known and never starts a count, so it is empty for a row
// counted from the end while the total is unknown. With 10 records known, FromEnd with index 0 is
// position 9 and index 2 is position 7.
std::optional<qint64> DataSource::knownPosition() const
{
    if (!m_snapshot)
        return std::nullopt;
    switch (m_cursor) {
    case Cursor::At: return m_index;
    case Cursor::FromEnd:
        if (m_snapshot->countKnown())
            return m_snapshot->knownCount() - 1 - m_index;
        return std::nullopt;
    case Cursor::Before: return -1;
    case Cursor::After:
        if (m_snapshot->countKnown())
            return m_snapshot->knownCount();
        return std::nullopt;
    case Cursor::OnRow: return std::nullopt;
    }
    return std::nullopt;
}

// Turns the cursor into a plain position, counting the records if it must. The current record
// stays the same; only the way it is addressed changes, from FromEnd or OnRow to At. At the end
// the mode stays After and m_index becomes the count.
bool DataSource::resolvePosition()
{
    if (m_cursor == Cursor::At || m_cursor == Cursor::Before)
        return true;
    const auto count = m_snapshot->count();
    if (!count)
        return false;
    if (m_cursor == Cursor::After) {
        m_index = *count;
        return true;
    }
    if (m_cursor == Cursor::FromEnd) {
        m_cursor = Cursor::At;
        m_index = *count - 1 - m_index;
        return true;
    }
    // On a row found through the index.
    std::optional<qint64> pos;
    if (m_current->row.serial != 0) {
        const auto& appended = m_snapshot->appended();
        for (size_t i = 0; i < appended.size(); ++i) {
            if (appended[i].serial == m_current->row.serial)
                pos = *count - qint64(appended.size()) + qint64(i);
        }
    } else {
        pos = m_snapshot->positionOfRowid(m_current->row.rowid);
    }
    if (!pos)
        return false;
    m_cursor = Cursor::At;
    m_index = *pos;
    return true;
}

qint64 DataSource::position()
{
    if (!ensureOpen())
        return -1;
    // Answered apart because resolvePosition() accepts Before as it is, with an m_index that is
    // not -1.
    if (m_cursor == Cursor::Before)
        return -1;
    if (!resolvePosition())
        return -1;
    return m_index;
}

bool DataSource::requireRecords()
{
    if (!ensureOpen())
        return false;
    if (isEmpty()) {
        reportFailure(QStringLiteral("Tidak ada data di tabel %1.").arg(m_source.table));
        return false;
    }
    return true;
}

bool DataSource::requireCurrent()
{
    if (!ensureOpen())
        return false;
    // A snapshot with records is not enough: before the first or after the last record there is no
    // row to read or set.
    if (!m_current->valid || m_cursor == Cursor::Before || m_cursor == Cursor::After) {
        reportFailure(QStringLiteral("Tidak ada data yang aktif di tabel %1: posisi ada di awal atau "
                                     "akhir data.")
                          .arg(m_source.table));
        return false;
    }
    return true;
}

// Each move calls this first, so unsaved values do not follow the cursor to another record. An
// edited record shows its stored values again; a new one leaves the snapshot and the last
// remaining record becomes current.
void DataSource::dropPending()
{
    if (!m_snapshot)
        return;
    const bool edited = !m_pending.isEmpty();
    m_pending.clear();
    if (isNewRecord()) {
        // Taken before the removal, which changes the count it may be worked out from; both
        // signals must carry the same position.
        const auto pos = knownPosition();
        if (pos)
            emit recordAboutToBeRemoved(*pos);
        m_current->valid = false;
        m_snapshot->removeAppended(m_current->row.serial);
        if (pos)
            emit recordRemoved(*pos);
        if (isEmpty())
            place(Cursor::After, 0);
        else if (m_snapshot->countKnown())
            place(Cursor::At, m_snapshot->knownCount() - 1);
        else
            place(Cursor::FromEnd, 0);
        emit currentMoved();
    } else if (edited) {
        emit currentEdited();
    }
}

bool DataSource::moveFirst()
{
    if (!requireRecords())
        return false;
    // Runs after requireRecords(), so a refused move keeps what is pending. If the dropped new
    // record was the only one, place() finds no row 0 and leaves the cursor at the end.
    dropPending();
    place(Cursor::At, 0);
    emit currentMoved();
    return true;
}

bool DataSource::moveLast()
{
    if (!requireRecords())
        return false;
    dropPending();
    if (m_snapshot->countKnown())
        place(Cursor::At, m_snapshot->knownCount() - 1);
    else
        place(Cursor::FromEnd, 0);
    emit currentMoved();
    return true;
}

bool DataSource::moveNext()
{
    if (!requireRecords())
        return false;
    if (m_cursor == Cursor::After) {
        reportFailure(QStringLiteral("Sudah di akhir data tabel %1.").arg(m_source.table));
        return false;
    }
    dropPending();
    // The mode is looked at after dropPending(), which may itself have moved the cursor. A row
    // known only by itself has no neighbours until its position is found.
    if (m_cursor == Cursor::OnRow && !resolvePosition())
        return false;
    switch (m_cursor) {
    case Cursor::Before: place(Cursor::At, 0); break;
    case Cursor::At:
        // Probes the next row instead of comparing with the count, so walking forward does not
        // force a count.
        if (m_snapshot->at(m_index + 1))
            place(Cursor::At, m_index + 1);
        else
            place(Cursor::After, 0);
        break;
    case Cursor::FromEnd:
        // The index counts steps back from the last record, so going forward lowers it: 2, 1, 0,
        // then the end.
        if (m_index == 0)
            place(Cursor::After, 0);
        else
            place(Cursor::FromEnd, m_index - 1);
        break;
    default: break;
    }
    emit currentMoved();
    return true;
}

bool DataSource::movePrevious()
{
    if (!requireRecords())
        return false;
    if (m_cursor == Cursor::Before) {
        reportFailure(QStringLiteral("Sudah di awal data tabel %1.").arg(m_source.table));
        return false;
    }
    dropPending();
    if (m_cursor == Cursor::OnRow && !resolvePosition())
        return false;
    switch (m_cursor) {
    case Cursor::After:
        if (m_snapshot->countKnown())
            place(Cursor::At, m_snapshot->knownCount() - 1);
        else
            place(Cursor::FromEnd, 0);
        break;
    case Cursor::At:
        if (m_index == 0)
            place(Cursor::Before, 0);
        else
            place(Cursor::At, m_index - 1);
        break;
    case Cursor::FromEnd:
        // Going back raises the index; when no row lies that far from the end, the first record
        // has been passed.
        if (m_snapshot->fromEnd(m_index + 1))
            place(Cursor::FromEnd, m_index + 1);
        else
            place(Cursor::Before, 0);
        break;
    default: break;
    }
    emit currentMoved();
    return true;
}

bool DataSource::moveTo(qint64 pos)
{
    if (!ensureOpen())
        return false;
    const qint64 count = recordCount();
    if (pos < 0 || pos >= count) {
        reportFailure(QStringLiteral("Posisi data %1 di luar batas tabel %2.").arg(pos).arg(m_source.table));
        return false;
    }
    // Moving to the record already current does nothing, so its unsaved values survive, where any
    // other successful move drops them.
    if (knownPosition() == pos && m_current->valid)
        return true;
    dropPending();
    // The count is asked for again because dropPending() may just have taken a new record out of
    // the snapshot.
    place(Cursor::At, std::min(pos, recordCount() - 1));
    emit currentMoved();
    return true;
}

int DataSource::columnCount()
{
    if (!ensureOpen())
        return 0;
    return m_snapshot->columnCount();
}

QString DataSource::columnName(int position)
{
    if (!ensureOpen())
        return {};
    // A position out of range gives an empty name and reports nothing, unlike field().
    return m_snapshot->columns().value(position);
}

// The row passed in is a copy, and an appended row may have been given other values since. It is
// looked up again by its serial, and the copy serves only when the snapshot no longer holds it.
QVariantList currentValuesOf(Snapshot& snapshot, const Row& row)
{
    if (row.serial != 0) {
        if (Row* r = snapshot.appendedBySerial(row.serial))
            return r->values;
        return row.values;
    }
    return snapshot.valuesOf(row);
}

QVariant DataSource::field(int position)
{
    if (!requireCurrent())
        return {};
    if (position < 0 || position >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(position).arg(m_source.table));
        return {};
    }
    // Looked up with find() so that a field set to null reads as null and does not fall back to
    // the stored value.
    if (auto it = m_pending.find(position); it != m_pending.end())
        return it.value();
    return currentValuesOf(*m_snapshot, m_current->row).value(position);
}

QString DataSource::fieldText(int position)
{
    return valueText(field(position));
}

bool DataSource::setField(int position, const QVariant& value)
{
    if (!requireCurrent())
        return false;
    if (position < 0 || position >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(position).arg(m_source.table));
        return false;
    }
    // Kept by column and apart from the row, which is why dropPending() can undo it by clearing
    // the hash. A second value for the same column replaces the first.
    m_pending.insert(position, value);
    emit currentEdited();
    return true;
}

// A serial alone does not make a record new: the appended row must also still have rowid 0. The
// live row in the snapshot is asked, since the copy in m_current may be older.
bool DataSource::isNewRecord() const
{
    if (!m_snapshot || !m_current->valid || m_current->row.serial == 0)
        return false;
    const Row* r = m_snapshot->appendedBySerial(m_current->row.serial);
    return r && r->rowid == 0;
}

bool DataSource::hasPending() const
{
    // A new record counts as pending even before a field of it is set.
    return !m_pending.isEmpty() || isNewRecord();
}

void DataSource::cancelPending()
{
    dropPending();
}

QVariant DataSource::valueAt(qint64 position, int column)
{
    if (!ensureOpen())
        return {};
    // The current record shows its unsaved values here too, so a grid agrees with field().
    // knownPosition() is used so that reading a cell does not set off a count.
    if (m_current->valid && knownPosition() == position) {
        if (auto it = m_pending.find(column); it != m_pending.end())
            return it.value();
        return currentValuesOf(*m_snapshot, m_current->row).value(column);
    }
    const auto row = m_snapshot->at(position);
    if (!row)
        return {};
    return currentValuesOf(*m_snapshot, *row).value(column);
}

} // namespace dorva

/*
 * Presents one database table as a run of records with a cursor on it. Values are read from a
 * snapshot, typed values gather in m_pending, and update, changeField and deleteCurrent write to
 * the database first and bring the snapshot in line after. The snapshot opens on demand through
 * ensureOpen, and the cursor may be known from the start, from the end or only by its row, so that
 * moving about need not count the table. A write finds its record by row number together with the
 * values shown, so a record changed elsewhere is refused instead of overwritten. Leaving a record
 * drops what was typed into it, so update has to come before the move. Undo steps put the snapshot
 * back when a surrounding transaction is rolled back.
 */
#include "data/DataSource.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "data/Database.h"
#include "data/Failure.h"
#include "data/Schema.h"
#include "data/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace dorva {

namespace {

// A write that is not part of a caller's transaction gets one of its own, so that what it
// checks in the file still holds when it writes.
class OwnWrite final {
public:
    // At depth 0 a transaction is opened here; inside a caller's transaction m_tx stays empty, and
    // the commit is left to that caller.
    OwnWrite(DataSource& ds, const Database& db)
    {
        if (db.transactionDepth() == 0)
            m_tx.emplace(ds);
    }
    // Without a transaction of its own there is nothing to check, so it counts as active. Writers
    // ask this before they read or change the file.
    bool isActive() const { return !m_tx || m_tx->isActive(); }
    // Inside a caller's transaction this answers true although nothing is final yet: the caller
    // may still roll back.
    bool commit() { return !m_tx || m_tx->commit(); }

private:
    // Empty while the write runs inside a caller's transaction.
    std::optional<WriteTransaction> m_tx;
};

// How a refused write ends: nothing of it reached the file.
QString outcomeOf(const QString& what)
{
    // Compared with the exact word that deleteCurrent passes; every other word gets the closing
    // for a save. Changing the word in one place means changing it in the other.
    return QLatin1String(what == QStringLiteral("Penghapusan") ? schema::NotDeleted : schema::NotSaved);
}

QString duplicateMessage(const QString& field, const QString& value, const QString& table)
{
    // All four texts are put in by one arg call, so a value that itself holds "%3" is shown as
    // typed and not filled in again.
    return QStringLiteral("%1 \"%2\" sudah ada di tabel %3. %4")
        .arg(field, value, table, QLatin1String(schema::NotSaved));
}

// The last parameter is not printed as such; it only chooses the closing sentence through
// outcomeOf.
QString goneMessage(const QVariant& code, const QString& table, const QString& path, const QString& what)
{
    return QStringLiteral("Data \"%1\" di tabel %2 sudah diubah atau dihapus di %3 sejak ditampilkan. %4")
        .arg(valueText(code), table, path, outcomeOf(what));
}

// The record as it was shown: its row, still holding in each column kept the value it showed
// there, compared as stored (a number as the number, text byte for byte, an empty field as
// empty). Its parameters are numbered from first on.
class Identity final {
public:
    // The identity's parameters follow on from first. With first = 3 and columns 0 and 2 kept, the
    // text is rowid = ?3, column 0 IS ?4, column 2 IS ?5, and next() gives 6.
    Identity(const QStringList& columns, qint64 row, const QHash<int, QVariant>& shown, int first)
        : m_row(row)
        , m_shown(shown)
        , m_kept(shown.keys())
        , m_first(first)
    {
        // A hash hands out its keys in no fixed order. Sorted once here, the same list then serves
        // the text and bind(), so each value meets its own column.
        std::sort(m_kept.begin(), m_kept.end());
        m_where = QStringLiteral(" WHERE rowid = ?") + QString::number(first);
        // IS and not =: in SQL a comparison of NULL with = is never true, so a record with one
        // empty field could not be found again.
        for (int i = 0; i < m_kept.size(); ++i)
            m_where += QStringLiteral(" AND ") + sql::quoteIdentifier(columns.value(m_kept[i]))
                + QStringLiteral(" IS ?") + QString::number(first + 1 + i);
    }
    const QString& where() const { return m_where; }
    // The first parameter after the identity's own.
    int next() const { return m_first + 1 + int(m_kept.size()); }
    // The statement must have been prepared with where() in its text. Parameters below m_first and
    // from next() on are the caller's to bind.
    void bind(sql::Statement& st) const
    {
        st.bind(m_first, m_row);
        for (int i = 0; i < m_kept.size(); ++i)
            st.bind(m_first + 1 + i, m_shown.value(m_kept[i]));
    }

private:
    qint64 m_row;
    // Keyed by column number, as columns is indexed in the constructor.
    QHash<int, QVariant> m_shown;
    // Its order ties parameter m_first + 1 + i to a column, so it must not change once m_where is
    // built.
    QList<int> m_kept;
    int m_first;
    QString m_where;
};

// Every column of a record as it is shown.
QHash<int, QVariant> everyColumn(const QVariantList& values)
{
    // Empty fields are taken in too: such a field must still be empty in the file for the record
    // to count as the same.
    QHash<int, QVariant> shown;
    for (int i = 0; i < values.size(); ++i)
        shown.insert(i, values[i]);
    return shown;
}

} // namespace

// The record under the cursor, as place() or findFirst last set it. When valid is cleared, row
// keeps its old content, and dropPending relies on that to read the serial of the record it
// removes.
struct DataSource::Current {
    bool valid = false;
    Row row; // identity: rowid for a file row, serial for a record appended here
};

// An empty value equals nothing, not even an empty text. Everything else is compared by its
// written form from valueText, so a number column can be searched with typed text.
bool valueEquals(const QVariant& value, const QString& text, Comparison how)
{
    if (!value.isValid() || value.isNull())
        return false;
    const QString t = valueText(value);
    if (how == Comparison::Exact)
        return t == text;
    // Both sides are raised, so the caller may pass text in any mix of small and capital letters.
    return UpperText(t) == UpperText(text);
}

// The one written form of a value, used for display, for messages and for comparing; changing it
// changes which records the searches find.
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
    // Whole numbers pass through double as well, which holds them exactly up to 2^53, that is
    // 9007199254740992.
    case QMetaType::Float: return NumberToText(value.toDouble());
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

// No file is opened here. The path is only remembered, and the first call that needs records opens
// it through ensureOpen.
DataSource::DataSource(QObject* parent)
    : QObject(parent)
    , m_path(QStringLiteral("DORVA.mdb"))
    , m_current(std::make_unique<Current>())
{
}

DataSource::~DataSource()
{
    // The snapshot was built on m_conn, so it has to go before the connection is handed back.
    closeSnapshot();
    releaseConnection();
}

// Must run while m_db is still the database the connection came from; that is why setDatabasePath
// and refresh call it before they reset or replace m_db.
void DataSource::releaseConnection()
{
    if (m_db)
        m_db->giveBack(m_conn);
    else
        delete m_conn;
    m_conn = nullptr;
}

// Takes down snapshot, connection and database in that order, since each rests on the next. The
// new path is not tried until records are needed.
void DataSource::setDatabasePath(const QString& path)
{
    closeSnapshot();
    releaseConnection();
    m_db.reset();
    m_path = path;
}

// Rereads nothing. A snapshot already open stays open, while the writes take their table name from
// m_source at once, so refresh must follow before records are used.
void DataSource::setRecordSource(const RecordSource& source)
{
    m_source = source;
}

// Unsaved edits go with the snapshot, and no signal is sent from here; refresh sends snapshotReset
// after it. The new m_alive makes the weak pointers in older undo steps run out, so a later
// rollback skips those steps.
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

// Builds everything anew and puts the cursor on the first record. Each way out, failed or not,
// emits snapshotReset, because the old snapshot is gone by then and views must let go of its
// records.
bool DataSource::refresh()
{
    closeSnapshot();
    if (!m_source.isValid()) {
        reportFailure(QStringLiteral("Sumber data belum ditentukan."));
        emit snapshotReset();
        return false;
    }
    auto db = Database::open(m_path);
    if (!db) {
        releaseConnection();
        m_db.reset();
        emit snapshotReset();
        return false;
    }
    // Another database object means that m_conn belongs to the old one, so it is given back before
    // m_db is replaced. With the same object the connection is used again.
    if (db != m_db) {
        releaseConnection();
        m_db = db;
    }
    if (!m_conn)
        m_conn = m_db->openConnection();
    if (!m_conn) {
        emit snapshotReset();
        return false;
    }
    // Kept in a local until begin() succeeds, so that ensureOpen cannot take a failed read for an
    // open snapshot.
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
            // The failure of the first try is caught as text, to be told below only if no second
            // try is made.
            const FailureCapture capture;
            begun = snapshot->begin();
            failure = capture.text();
            // The I/O error alone is not enough: the connection must also still count as inside a
            // transaction. Otherwise the failure is told without a second try.
            lost = !begun && m_conn->errorCode() == SQLITE_IOERR && m_conn->inTransaction();
        }
        if (lost) {
            snapshot.reset(); // ends the lost read
            snapshot = std::make_unique<Snapshot>(m_db, m_conn, m_source);
            // Outside the block that held the capture, so a failure of the second try is told in
            // the usual way.
            begun = snapshot->begin();
        } else if (!begun && !failure.isEmpty()) {
            // The capture kept this text back, so it has to be passed on here or the user would
            // see no reason.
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
    // An empty table leaves the cursor on After, where isBOF and isEOF are both true.
    if (m_snapshot->at(0))
        place(Cursor::At, 0);
    else
        place(Cursor::After, 0);
    emit snapshotReset();
    return true;
}

// A snapshot already open is kept without asking whether the file has changed since. When it has
// to open, the cursor ends up on the first record, as after any refresh.
bool DataSource::ensureOpen()
{
    return m_snapshot || refresh();
}

bool DataSource::isOpen() const
{
    return m_snapshot != nullptr;
}

// Goes from the cheapest answer to the dearest: a count already known, then records appended here,
// then a look for the first row. The table is never counted for this. A source that cannot be
// opened counts as empty.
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

// On an empty table this and isEOF are both true, wherever the cursor stands.
bool DataSource::isBOF()
{
    return m_cursor == Cursor::Before || isEmpty();
}

bool DataSource::isEOF()
{
    return m_cursor == Cursor::After || isEmpty();
}

// Asks the snapshot for a full count. A failure reads as 0, so a caller who must tell the two
// apart cannot rely on this number alone.
qint64 DataSource::recordCount()
{
    if (!ensureOpen())
        return 0;
    return m_snapshot->count().value_or(0);
}

// Neither opens nor counts, so it can be asked at any time without cost; nullopt means not counted
// yet.
std::optional<qint64> DataSource::knownRecordCount() const
{
    if (!m_snapshot || !m_snapshot->countKnown())
        return std::nullopt;
    return m_snapshot->knownCount();
}

// Tries to reach the record itself, so no count is needed to answer.
bool DataSource::hasRecordAt(qint64 position)
{
    return ensureOpen() && m_snapshot->at(position).has_value();
}

// Sets the cursor and m_current together. The index counts from the start for At and from the end
// for FromEnd, where 0 is the last record. A record that cannot be read turns the cursor to After.
// Nothing is emitted here; the callers signal once their own work is complete.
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
    // An index past either end is no error: moveFirst on a table that has just become empty comes
    // through here.
    if ((mode == Cursor::At || mode == Cursor::FromEnd) && !row) {
        m_cursor = Cursor::After;
        m_current->valid = false;
        return;
    }
    // Before and After arrive without a row, which makes the current record invalid.
    m_current->valid = row.has_value();
    if (row)
        m_current->row = *row;
}

// Answers from what is already known and never counts. With 100 records known, FromEnd and m_index
// 2 give 100 - 1 - 2 = 97. Before gives -1 and After gives the count, one past the last record.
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

// Makes m_index a number from the start, counting the table when it must. FromEnd and OnRow become
// At, while After keeps its mode and only gets its number. On failure the cursor stays as it was.
// The snapshot must be open.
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
        // With 50 records and m_index 0, the last record, this gives 50 - 1 - 0 = 49.
        m_index = *count - 1 - m_index;
        return true;
    }
    // On a row found through the index.
    std::optional<qint64> pos;
    if (m_current->row.serial != 0) {
        const auto& appended = m_snapshot->appended();
        for (size_t i = 0; i < appended.size(); ++i) {
            // Appended records stand after the file's rows and are part of the count. With 12
            // records of which 2 are appended, the second of those (i = 1) is at 12 - 2 + 1 = 11.
            if (appended[i].serial == m_current->row.serial)
                pos = *count - qint64(appended.size()) + qint64(i);
        }
    } else {
        // A row of the file has no place stored with it, so the snapshot works it out from the row
        // number.
        pos = m_snapshot->positionOfRowid(m_current->row.rowid);
    }
    if (!pos)
        return false;
    m_cursor = Cursor::At;
    m_index = *pos;
    return true;
}

// Gives -1 before the first record and also on failure, and the record count when the cursor is
// after the last one. It may count the table; knownPosition is the one that does not.
qint64 DataSource::position()
{
    if (!ensureOpen())
        return -1;
    if (m_cursor == Cursor::Before)
        return -1;
    if (!resolvePosition())
        return -1;
    return m_index;
}

// The moves ask this first, so an empty table is refused with a message before any unsaved edit is
// dropped.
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

// Once this returns true, callers use m_snapshot and m_current->row without further checks.
bool DataSource::requireCurrent()
{
    if (!ensureOpen())
        return false;
    if (!m_current->valid || m_cursor == Cursor::Before || m_cursor == Cursor::After) {
        reportFailure(QStringLiteral("Tidak ada data yang aktif di tabel %1: posisi ada di awal atau "
                                     "akhir data.")
                          .arg(m_source.table));
        return false;
    }
    return true;
}

// Gives up what is unsaved before the cursor leaves. On a record of the file only the typed values
// go; a record never saved is removed altogether and the cursor goes to the last one left. Callers
// must therefore read m_cursor again after this call and not trust what they saw before it.
void DataSource::dropPending()
{
    if (!m_snapshot)
        return;
    const bool edited = !m_pending.isEmpty();
    m_pending.clear();
    if (isNewRecord()) {
        // Asked before the removal, since the place of a record that is gone can no longer be
        // found.
        const auto pos = knownPosition();
        if (pos)
            emit recordAboutToBeRemoved(*pos);
        // Cleared before the removal, so that a listener who asks for the current record in
        // between gets none instead of one already gone. The serial is still readable in row.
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
        // The record stays current but shows its stored values again, so views must redraw it.
        emit currentEdited();
    }
}

bool DataSource::moveFirst()
{
    if (!requireRecords())
        return false;
    dropPending();
    // If the only record was a new unsaved one, dropPending has just emptied the table, and
    // place() then ends on After.
    place(Cursor::At, 0);
    emit currentMoved();
    return true;
}

// Where the count is not known the record is taken from the end, so that jumping to the last one
// does not make the whole table be counted.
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

// Steps on by one record and from the last one to After; only a further step from there is
// refused.
bool DataSource::moveNext()
{
    if (!requireRecords())
        return false;
    if (m_cursor == Cursor::After) {
        reportFailure(QStringLiteral("Sudah di akhir data tabel %1.").arg(m_source.table));
        return false;
    }
    dropPending();
    // A record found through the index has no known neighbours, so its position must be worked out
    // before the cursor can step.
    if (m_cursor == Cursor::OnRow && !resolvePosition())
        return false;
    switch (m_cursor) {
    case Cursor::Before: place(Cursor::At, 0); break;
    case Cursor::At:
        // Looking for the next record finds the end of the table without a count.
        if (m_snapshot->at(m_index + 1))
            place(Cursor::At, m_index + 1);
        else
            place(Cursor::After, 0);
        break;
    case Cursor::FromEnd:
        // Counted from the end, the index falls while moving forward, and 0 is the last record.
        if (m_index == 0)
            place(Cursor::After, 0);
        else
            place(Cursor::FromEnd, m_index - 1);
        break;
    // After is possible here: dropPending goes there when it removes the only record. The cursor
    // then stays where it is.
    default: break;
    }
    emit currentMoved();
    return true;
}

// The mirror of moveNext: from After it returns to the last record, from the first one it goes to
// Before, and only a further step is refused.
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
        // Before is a place of its own in front of record 0, so that a loop running backwards can
        // end on isBOF.
        if (m_index == 0)
            place(Cursor::Before, 0);
        else
            place(Cursor::At, m_index - 1);
        break;
    case Cursor::FromEnd:
        // Counted from the end, the index grows towards the start. With 3 records the first has
        // index 2, and as nothing stands at 3 the cursor goes to Before.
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

// Needs the count to check the range, so on a large table it can cost more than the single steps.
bool DataSource::moveTo(qint64 pos)
{
    if (!ensureOpen())
        return false;
    const qint64 count = recordCount();
    if (pos < 0 || pos >= count) {
        reportFailure(QStringLiteral("Posisi data %1 di luar batas tabel %2.").arg(pos).arg(m_source.table));
        return false;
    }
    // Already on that record: returning here keeps what was typed into it, which dropPending would
    // throw away.
    if (knownPosition() == pos && m_current->valid)
        return true;
    dropPending();
    // dropPending may have removed an unsaved record, so the count is asked again and the position
    // held to the last record left.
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
    // A position out of range gives an empty name and no message, unlike field().
    return m_snapshot->columns().value(position);
}

namespace {
// In UTF-8 every byte of a character beyond ASCII is 0x80 or higher, so looking at single bytes is
// enough. The cast is needed because plain char may be signed, and such bytes would then be
// negative.
bool isAscii(const char* bytes, int n)
{
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

// For a search without regard to capitals, b must already be in capitals, because only a is raised
// here: "brg-1" matches "BRG-1" but not the other way round. Both must hold at least n bytes.
bool asciiEquals(const char* a, const char* b, int n, Comparison how)
{
    if (how == Comparison::Exact)
        return std::memcmp(a, b, size_t(n)) == 0;
    for (int i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != b[i])
            return false;
    }
    return true;
}

// An appended record is looked up by its serial, because the copy in row may be older than what
// update has stored since. The copy serves only when the snapshot no longer has the record.
QVariantList currentValuesOf(Snapshot& snapshot, const Row& row)
{
    if (row.serial != 0) {
        if (Row* r = snapshot.appendedBySerial(row.serial))
            return r->values;
        return row.values;
    }
    return snapshot.valuesOf(row);
}
} // namespace

// What was typed comes before what is stored, so the user reads back the edit before it is saved.
// An invalid value comes with a message already told.
QVariant DataSource::field(int position)
{
    if (!requireCurrent())
        return {};
    if (position < 0 || position >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(position).arg(m_source.table));
        return {};
    }
    if (auto it = m_pending.find(position); it != m_pending.end())
        return it.value();
    return currentValuesOf(*m_snapshot, m_current->row).value(position);
}

QString DataSource::fieldText(int position)
{
    return valueText(field(position));
}

// Only notes the value. Neither snapshot nor file changes until update(), which also does the
// checks on numbers and codes, so a wrong entry is accepted here.
bool DataSource::setField(int position, const QVariant& value)
{
    if (!requireCurrent())
        return false;
    if (position < 0 || position >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(position).arg(m_source.table));
        return false;
    }
    // Typing into the same column again replaces the earlier value.
    m_pending.insert(position, value);
    emit currentEdited();
    return true;
}

// An appended record keeps its serial after it is saved, so the serial alone does not make it new;
// a row number of 0 does. It is read from the snapshot's own entry, which update and its undo step
// keep current.
bool DataSource::isNewRecord() const
{
    if (!m_snapshot || !m_current->valid || m_current->row.serial == 0)
        return false;
    const Row* r = m_snapshot->appendedBySerial(m_current->row.serial);
    return r && r->rowid == 0;
}

// A new record counts as unsaved even with nothing typed, because the file does not have it yet.
bool DataSource::hasPending() const
{
    return !m_pending.isEmpty() || isNewRecord();
}

// On a new record this removes the record itself and moves the cursor to the last one left.
void DataSource::cancelPending()
{
    dropPending();
}

// Outside a transaction there is nothing to roll back, so the step is simply dropped. Callers must
// therefore register while the transaction is still open.
void DataSource::registerUndo(std::function<void()> undo)
{
    if (!m_db || m_db->transactionDepth() == 0)
        return;
    // Only a weak hold, so the step can tell that the snapshot it was made on, or this whole
    // object, has gone. Without it a late rollback would reach into freed memory.
    std::weak_ptr<int> alive = m_alive;
    m_db->addUndo([alive, undo = std::move(undo)] {
        if (alive.lock())
            undo();
    });
}

// Adds the record to the snapshot only; the file gets it at update(). The cursor moves onto it,
// and an earlier unsaved record is dropped first, so at most one is left unsaved.
bool DataSource::addNew()
{
    if (!ensureOpen())
        return false;
    dropPending();
    const qint64 serial = m_snapshot->appendNew();
    if (m_snapshot->countKnown()) {
        place(Cursor::At, m_snapshot->knownCount() - 1);
        // Sent only when the count is known, since the signal has to name a position.
        emit recordInserted(m_index);
    } else {
        place(Cursor::FromEnd, 0);
    }
    // Rolled back: the record was never there.
    registerUndo([this, serial] {
        // Noted before the removal, because afterwards nothing shows whether the cursor stood on
        // this record.
        const bool wasCurrent = m_current->valid && m_current->row.serial == serial;
        std::optional<qint64> pos;
        if (m_snapshot->countKnown()) {
            const auto& appended = m_snapshot->appended();
            for (size_t i = 0; i < appended.size(); ++i)
                if (appended[i].serial == serial)
                    pos = m_snapshot->knownCount() - qint64(appended.size()) + qint64(i);
        }
        // The record may have been dropped by the user before the rollback came; then there is
        // nothing to undo and no signal to send.
        if (!m_snapshot->appendedBySerial(serial))
            return;
        if (pos)
            emit recordAboutToBeRemoved(*pos);
        m_snapshot->removeAppended(serial);
        if (pos)
            emit recordRemoved(*pos);
        // The typed values belong to the current record, so they go only when that record is the
        // one taken back.
        if (wasCurrent) {
            m_pending.clear();
            if (isEmpty())
                place(Cursor::After, 0);
            else if (m_snapshot->countKnown())
                place(Cursor::At, m_snapshot->knownCount() - 1);
            else
                place(Cursor::FromEnd, 0);
            emit currentMoved();
        }
    });
    emit currentMoved();
    return true;
}

// Brings the values for number columns into stored form, in place. On a refusal some may already
// be converted, so update passes a copy and m_pending keeps what was typed.
bool DataSource::numbersChecked(QHash<int, QVariant>& values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant& v = it.value();
        if (!schema::isNumberColumn(m_source.table, it.key()))
            continue;
        // Covers the number fields that update adds as empty as well as those the user cleared.
        if (!v.isValid() || v.isNull()) {
            it.value() = QVariant(qlonglong(0));
            continue;
        }
        // Only text has to be read as a number; a value of any other type goes through as it is.
        if (v.typeId() != QMetaType::QString)
            continue;
        // Blanks around the number are ignored for reading, while the message below quotes the
        // entry as it was typed.
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) {
            // An empty number field counts as 0: a stock left empty must still go down
            // when the goods are sold.
            it.value() = QVariant(qlonglong(0));
            continue;
        }
        double number = 0;
        if (!ParseWholeNumber(text, &number)) {
            reportFailure(
                QStringLiteral("Isian %1 harus berupa angka, bukan \"%2\". %3")
                    .arg(schema::fieldCaption(m_source.table, it.key(), m_snapshot->columns().value(it.key())),
                         v.toString(), QLatin1String(schema::NotSaved)));
            return false;
        }
        // A whole number is stored as an integer, so 12.0 becomes 12 and 12.5 stays a double. The
        // limit lies just under 2^53, about 9.007e15, up to which a double holds every whole
        // number exactly.
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            it.value() = QVariant(qlonglong(number));
        else
            it.value() = QVariant(number);
    }
    return true;
}

// Turns a database error into one message in the operator's words and returns false, so that a
// caller can end with it directly. It must be called before the writer is used again, since the
// details are read from its last error.
bool DataSource::writeFailed(int code, const QString& what)
{
    sql::Connection* writer = m_db->writer();
    const QString native = writer->errorMessage();
    QString message;
    const int extended = writer->errorCode();
    // The field named as the operator sees it; one closing for every refused write.
    const QString outcome = outcomeOf(what);
    // The low byte of an extended code is the plain one: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    if ((code & 0xff) == SQLITE_CONSTRAINT) {
        // "UNIQUE constraint failed: Barang.KodeBarang"
        QString column = native.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char('.'), 1);
        // A key over several columns names them all: from "T.a, T.b" the cut at the first dot
        // leaves "a, T.b", and this leaves "a", the one the message names.
        column = column.section(QLatin1Char(','), 0, 0).trimmed();
        const int pos = int(m_snapshot->columns().indexOf(column));
        // The value can be quoted only if it was typed here; otherwise the message shows it empty.
        const QString value = pos >= 0 && m_pending.contains(pos) ? valueText(m_pending.value(pos)) : QString();
        const QString field = schema::fieldCaption(m_source.table, column);
        if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE)
            message = duplicateMessage(column.isEmpty() ? QStringLiteral("Kode") : field, value, m_source.table);
        else if (extended == SQLITE_CONSTRAINT_NOTNULL)
            message = QStringLiteral("Isian %1 tidak boleh kosong. %2").arg(field, outcome);
        else
            message =
                QStringLiteral("Isian tidak sesuai aturan tabel %1 (%2). %3").arg(m_source.table, native, outcome);
    } else {
        message = sql::describeError(writer, code, m_db->name()) + QLatin1Char(' ') + outcome;
    }
    reportFailure(message);
    return false;
}

// True stops the write, and a message has then been told. That includes a check that could not be
// carried out: writeFailed returns false, and turning it round refuses the save instead of letting
// it pass unchecked.
bool DataSource::codeAlreadyThere(const QHash<int, QVariant>& values, qint64 rowid, const QString& what)
{
    // Goods and sales are known by their codes: a second record with a code already there is
    // refused also on a file made without keys, inside the same transaction as the write.
    const int column = schema::uniqueCodeColumn(m_source.table);
    // An edit that leaves the code alone cannot make a duplicate, so nothing is looked up.
    if (column < 0 || !values.contains(column))
        return false;
    const QVariant code = values.value(column);
    if (rowid != 0
        && valueEquals(currentValuesOf(*m_snapshot, m_current->row).value(column), valueText(code), Comparison::Exact))
        return false; // unchanged: a file that already holds the code twice still saves
    // The row's own number is left out, or a record would be found to clash with itself. One hit
    // is enough, hence the limit.
    sql::Statement st(m_db->writer(),
                      QStringLiteral("SELECT 1 FROM ") + sql::quoteIdentifier(m_source.table)
                          + QStringLiteral(" WHERE ") + sql::quoteIdentifier(m_snapshot->columns().value(column))
                          + QStringLiteral(" = ?1 AND rowid <> ?2 LIMIT 1"));
    if (!st.isValid())
        return !writeFailed(st.prepareCode(), what);
    st.bind(1, code);
    st.bind(2, rowid);
    const int rc = st.step();
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        return !writeFailed(rc, what);
    reportFailure(duplicateMessage(schema::fieldCaption(m_source.table, column, m_snapshot->columns().value(column)),
                                   valueText(code), m_source.table));
    return true;
}

namespace {
// Reads a row back after a write, because defaults and the column's type rules may have made
// something else of the values that were bound.
std::optional<QVariantList> readRow(sql::Connection* db, const QString& table, qint64 rowid)
{
    sql::Statement st(
        db, QStringLiteral("SELECT * FROM ") + sql::quoteIdentifier(table) + QStringLiteral(" WHERE rowid = ?1"));
    if (!st.isValid())
        return std::nullopt;
    st.bind(1, rowid);
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < st.columnCount(); ++i)
        values << st.column(i);
    return values;
}
} // namespace

// Saves the current record: values are checked, the file is written, the snapshot follows, and
// only after the commit are the typed values cleared. A refusal at any step before that leaves
// them in place, so the user can correct and save again.
bool DataSource::update()
{
    if (!requireCurrent())
        return false;
    const bool isNew = isNewRecord();
    // An unchanged record of the file counts as saved without a write. A new one goes on even with
    // nothing typed, because it still has to be inserted.
    if (!isNew && m_pending.isEmpty())
        return true;
    // A copy, so that the conversions below do not alter what the user sees as typed.
    QHash<int, QVariant> values = m_pending;
    const QVariantList shown = currentValuesOf(*m_snapshot, m_current->row);
    // An empty number field is stored as 0, never as an empty value: on a new record every
    // number field left empty, on a changed one every number field it shows empty.
    for (int c = 0; c < m_snapshot->columnCount(); ++c) {
        const QVariant& was = shown.value(c);
        if (schema::isNumberColumn(m_source.table, c) && !values.contains(c)
            && (isNew || !was.isValid() || was.isNull()))
            values.insert(c, QVariant());
    }
    if (!numbersChecked(values))
        return false;
    const QString what = isNew ? QStringLiteral("Data") : QStringLiteral("Perubahan");
    // Begun before the check for a double code, so that no other program can write the same code
    // between the check and the write. Declared ahead of the statements, it is also destroyed
    // after them.
    OwnWrite own(*this, *m_db);
    if (!own.isActive())
        return false;
    if (codeAlreadyThere(values, isNew ? 0 : m_current->row.rowid, what))
        return false;
    sql::Connection* writer = m_db->writer();
    const QStringList& columns = m_snapshot->columns();
    QList<int> keys = values.keys();
    // Sorted so that the same set of columns gives the same statement text each time.
    std::sort(keys.begin(), keys.end());
    const QString table = sql::quoteIdentifier(m_source.table);
    qint64 rowid = m_current->row.rowid;
    if (isNew) {
        QString text;
        // SQL has no INSERT with an empty column list, so a record without any value needs this
        // form.
        if (keys.isEmpty()) {
            text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList names, marks;
            for (int k : keys) {
                names << sql::quoteIdentifier(columns[k]);
                marks << QStringLiteral("?");
            }
            text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
        sql::Statement st(writer, text);
        if (!st.isValid())
            return writeFailed(st.prepareCode(), what);
        for (int i = 0; i < keys.size(); ++i)
            st.bind(i + 1, values.value(keys[i]));
        const int rc = st.step();
        if (rc != SQLITE_DONE)
            return writeFailed(rc, what);
        // Read from the connection that did the insert, before it does another one.
        rowid = writer->lastInsertRowid();
    } else {
        // The new values take the first parameters and the identity the ones after them: with two
        // columns changed these are ?1 and ?2, and the row number is ?3.
        QStringList sets;
        for (int i = 0; i < keys.size(); ++i)
            sets << sql::quoteIdentifier(columns[keys[i]]) + QStringLiteral(" = ?") + QString::number(i + 1);
        // The record shown, as it was shown in every column: never another one that took its
        // place (a row number freed by a delete comes back on a file), nor the same one since
        // changed by another copy of the program.
        const Identity identity(columns, rowid, everyColumn(shown), int(keys.size()) + 1);
        sql::Statement st(writer,
                          QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                              + identity.where());
        if (!st.isValid())
            return writeFailed(st.prepareCode(), what);
        for (int i = 0; i < keys.size(); ++i)
            st.bind(i + 1, values.value(keys[i]));
        identity.bind(st);
        const int rc = st.step();
        if (rc != SQLITE_DONE)
            return writeFailed(rc, what);
        // The statement succeeds even when no row fits the identity, so only the number of changed
        // rows shows that the record is gone or different. A row number is unique, so it can never
        // be more than one.
        if (writer->changes() != 1) {
            reportFailure(goneMessage(shown.value(0), m_source.table, m_db->where(), what));
            return false;
        }
    }
    // What the snapshot will show if the row cannot be read back: the values shown before, with
    // the written ones laid over them.
    QVariantList stored = shown;
    for (int k : keys)
        stored[k] = values.value(k);
    if (auto back = readRow(writer, m_source.table, rowid))
        stored = *back;

    const Row row = m_current->row;
    // A record appended here stays an appended one after saving and keeps its place behind the
    // file's rows; it only gains its row number.
    if (row.serial != 0) {
        Row* r = m_snapshot->appendedBySerial(row.serial);
        const Row before = *r;
        r->rowid = rowid;
        r->values = stored;
        // m_current holds a copy of the row, so it needs the number too; currentKey and the next
        // update take it from there.
        m_current->row.rowid = rowid;
        // Looks the record up again by serial, because a pointer kept from now may no longer hold
        // by then. Putting the old entry back also restores row number 0, which makes a record
        // inserted in the transaction new again.
        registerUndo([this, before] {
            if (Row* r2 = m_snapshot->appendedBySerial(before.serial)) {
                *r2 = before;
                if (m_current->valid && m_current->row.serial == before.serial)
                    m_current->row.rowid = before.rowid;
            }
        });
    } else {
        // What the snapshot held as changed values for this row before the write, possibly
        // nothing; a rollback hands exactly that back.
        const auto before = m_snapshot->modifiedValues(rowid);
        m_snapshot->setRowValues(row, stored);
        registerUndo([this, rowid, before] {
            m_snapshot->restoreModified(rowid, before);
            emit currentEdited();
        });
    }
    // Comes after registerUndo on purpose: once the transaction is closed, registerUndo would drop
    // the step.
    if (!own.commit())
        return false;
    m_pending.clear();
    // The position is told only if it is known without counting; currentEdited goes out either
    // way.
    if (const auto pos = knownPosition())
        emit recordChanged(*pos);
    emit currentEdited();
    return true;
}

// Makes a key that outlives the cursor's move: the row number and the values now shown in the
// chosen columns. It is empty when there is no current record or the record is not yet in the
// file.
RecordKey DataSource::currentKey(const QList<int>& identity)
{
    if (!m_snapshot || !m_current->valid || m_cursor == Cursor::Before || m_cursor == Cursor::After)
        return {};
    if (m_current->row.rowid == 0)
        return {};
    RecordKey key;
    key.m_row = m_current->row.rowid;
    // Stored values and not the typed ones, because the key is compared with the file, which does
    // not have the edits yet.
    const QVariantList values = currentValuesOf(*m_snapshot, m_current->row);
    for (int c : identity)
        key.m_shown.insert(c, values.value(c));
    return key;
}

// Puts values already written to the file into the snapshot. An appended record is found by its
// serial, any other by its row number with serial 0. The undo step is kept only if a caller's
// transaction is still open.
void DataSource::showStored(qint64 rowid, qint64 serial, const QVariantList& stored)
{
    if (serial != 0) {
        Row* r = m_snapshot->appendedBySerial(serial);
        if (!r)
            return;
        const Row before = *r;
        r->values = stored;
        registerUndo([this, before] {
            if (Row* r2 = m_snapshot->appendedBySerial(before.serial))
                *r2 = before;
            emit currentEdited();
        });
    } else {
        Row row;
        row.rowid = rowid;
        const auto before = m_snapshot->modifiedValues(rowid);
        m_snapshot->setRowValues(row, stored);
        registerUndo([this, rowid, before] {
            m_snapshot->restoreModified(rowid, before);
            emit currentEdited();
        });
    }
}

bool DataSource::subtractFromField(int position, const QVariant& amount)
{
    if (!requireCurrent())
        return false;
    // Column 0 alone goes into the key, so a change elsewhere in the record does not stop the
    // subtraction, while another record in the same row does.
    const RecordKey key = currentKey({0});
    if (!key.isValid()) {
        reportFailure(QStringLiteral("Data di tabel %1 belum disimpan.").arg(m_source.table));
        return false;
    }
    return subtractFromField(key, position, amount);
}

bool DataSource::subtractFromField(const RecordKey& key, int position, const QVariant& amount)
{
    return changeField(key, position, amount, Change::Subtract);
}

bool DataSource::addToField(const RecordKey& key, int position, const QVariant& amount)
{
    return changeField(key, position, amount, Change::Add);
}

// Changes a number by an amount, relative to what the file holds and not to what the screen shows.
// The present value is read first to see that the result is exact, then the database does the sum
// itself. The record need not be the current one, and values typed but unsaved are left alone.
bool DataSource::changeField(const RecordKey& key, int position, const QVariant& amount, Change change)
{
    const bool adding = change == Change::Add;
    if (!ensureOpen())
        return false;
    if (!key.isValid()) {
        reportFailure(QStringLiteral("Tidak ada data yang dipilih di tabel %1. %2")
                          .arg(m_source.table, QLatin1String(schema::NotSaved)));
        return false;
    }
    if (position < 0 || position >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(position).arg(m_source.table));
        return false;
    }
    const QString what = QStringLiteral("Perubahan");
    OwnWrite own(*this, *m_db);
    if (!own.isActive())
        return false;
    sql::Connection* writer = m_db->writer();
    const QStringList& columns = m_snapshot->columns();
    const QString table = sql::quoteIdentifier(m_source.table);
    // The record as it was chosen: its row, still showing the values the user saw.
    const Identity identity(columns, key.m_row, key.m_shown, 1);
    // Used only in messages; it stays empty when the key was made without column 0.
    const QVariant code = key.m_shown.contains(0) ? key.m_shown.value(0) : QVariant();

    sql::Statement read(writer,
                        QStringLiteral("SELECT ") + sql::quoteIdentifier(columns[position]) + QStringLiteral(" FROM ")
                            + table + identity.where());
    if (!read.isValid())
        return writeFailed(read.prepareCode(), what);
    identity.bind(read);
    int rc = read.step();
    // No row fits the key: it was deleted, or one of the key's values has changed since.
    if (rc == SQLITE_DONE) {
        reportFailure(goneMessage(code, m_source.table, m_db->where(), what));
        return false;
    }
    if (rc != SQLITE_ROW)
        return writeFailed(rc, what);
    // Only an exact result is written: a stock that is empty or not a number, or one that
    // would lose digits, is refused rather than bent.
    const QVariant present = read.column(0);
    // An empty result means that the sum cannot be given exactly, and the file is then left
    // untouched.
    const auto result = adding ? ExactSum(present, amount) : ExactDifference(present, amount);
    if (!result) {
        reportFailure(QStringLiteral("Isian %1 dari data \"%2\" (\"%3\") tidak bisa %4 %5 dengan tepat. "
                                     "Perbaiki dulu datanya. %6")
                          .arg(schema::fieldCaption(m_source.table, position, columns[position]), valueText(code),
                               valueText(present), adding ? QStringLiteral("ditambah") : QStringLiteral("dikurangi"),
                               valueText(amount), QLatin1String(schema::NotSaved)));
        return false;
    }
    // Ends the read before the same row is written and the transaction is closed.
    read.reset();

    // In the file itself: another copy of the program may have sold the same goods since.
    const QString column = sql::quoteIdentifier(columns[position]);
    // With column 0 as the only one in the key this becomes SET c = c - ?3 WHERE rowid = ?1 AND
    // column 0 IS ?2; the amount takes the first number after the identity's own.
    sql::Statement st(writer,
                      QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = ")
                          + column + (adding ? QStringLiteral(" + ?") : QStringLiteral(" - ?"))
                          + QString::number(identity.next()) + identity.where());
    if (!st.isValid())
        return writeFailed(st.prepareCode(), what);
    identity.bind(st);
    // Read without a test because the exact result above already rests on the amount being a
    // usable number.
    st.bind(identity.next(), *ExactNumber(amount));
    rc = st.step();
    if (rc != SQLITE_DONE)
        return writeFailed(rc, what);
    if (writer->changes() != 1) {
        reportFailure(goneMessage(code, m_source.table, m_db->where(), what));
        return false;
    }
    // Read inside the transaction, so it shows this write and not a later one by someone else. If
    // it fails the change still stands, and only the display is not renewed.
    const auto stored = readRow(writer, m_source.table, key.m_row);
    if (!own.commit())
        return false;
    if (stored) {
        // Shown at once where the snapshot holds the record.
        if (m_current->valid && m_current->row.rowid == key.m_row) {
            showStored(m_current->row.rowid, m_current->row.serial, *stored);
            if (const auto pos = knownPosition())
                emit recordChanged(*pos);
            emit currentEdited();
        } else if (m_snapshot->modifiedValues(key.m_row)) {
            // The snapshot already keeps changed values for this row, and these would go on
            // showing the old number if they were not replaced.
            showStored(key.m_row, 0, *stored);
        }
    }
    return true;
}

// Removes the record from the file first and from the snapshot only when that has worked.
// Afterwards the cursor stands on the record that moved up into its place, or on the last one.
bool DataSource::deleteCurrent()
{
    if (!requireCurrent())
        return false;
    // Never written, so there is nothing to delete in the file.
    if (isNewRecord()) {
        dropPending();
        return true;
    }
    m_pending.clear();
    // The count and the position are fixed while the row still exists; afterwards its place could
    // no longer be worked out, and both the signals and knownCount() below need them.
    if (!m_snapshot->count() || !resolvePosition())
        return false;
    const qint64 pos = m_index;
    sql::Connection* writer = m_db->writer();
    // The record shown, as it was shown in every column: never another one that took its
    // place, nor the same one since changed by another copy of the program.
    const QVariantList shown = currentValuesOf(*m_snapshot, m_current->row);
    const QVariant shownCode = shown.value(0);
    const Identity identity(m_snapshot->columns(), m_current->row.rowid, everyColumn(shown), 1);
    sql::Statement st(writer, QStringLiteral("DELETE FROM ") + sql::quoteIdentifier(m_source.table) + identity.where());
    if (!st.isValid())
        return writeFailed(st.prepareCode(), QStringLiteral("Penghapusan"));
    identity.bind(st);
    const int rc = st.step();
    if (rc != SQLITE_DONE)
        return writeFailed(rc, QStringLiteral("Penghapusan"));
    // The statement also succeeds when it deletes nothing, which here means that the record has
    // changed or gone since it was shown.
    if (writer->changes() != 1) {
        reportFailure(goneMessage(shownCode, m_source.table, m_db->where(), QStringLiteral("Penghapusan")));
        return false;
    }
    emit recordAboutToBeRemoved(pos);
    // Cleared between the two signals, so that no listener is given the deleted record as the
    // current one.
    m_current->valid = false;
    m_snapshot->removeDeleted(pos);
    emit recordRemoved(pos);
    const qint64 count = m_snapshot->knownCount();
    if (count == 0)
        place(Cursor::After, 0);
    else
        place(Cursor::At, std::min(pos, count - 1));
    emit currentMoved();
    return true;
}

// Moves to the first record whose column holds the text, by index where that is allowed and by a
// walk otherwise. When nothing is found the cursor ends on After and false is returned without a
// message. Unsaved edits are dropped even when the search fails.
bool DataSource::findFirst(int column, const QString& text, Comparison how)
{
    if (!ensureOpen())
        return false;
    dropPending();
    if (column < 0 || column >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(column).arg(m_source.table));
        return false;
    }
    if (how == Comparison::Exact && m_snapshot->fastFindAllowed()) {
        bool trusted = false;
        if (auto row = m_snapshot->findExact(column, text, &trusted)) {
            // The index gives the row but not its place in the order. Working that out is left to
            // resolvePosition, in case somebody asks.
            m_cursor = Cursor::OnRow;
            m_current->valid = true;
            m_current->row = *row;
            emit currentMoved();
            return true;
        }
        // The index's "not there" can be relied on for the file's rows, so only the records
        // appended here remain to be looked at.
        if (trusted) {
            const auto& appended = m_snapshot->appended();
            for (size_t i = 0; i < appended.size(); ++i) {
                if (valueEquals(appended[i].values.value(column), text, how)) {
                    const auto count = m_snapshot->count();
                    if (!count)
                        return false;
                    // The appended records come last, so the place is the count without them plus
                    // i.
                    place(Cursor::At, *count - qint64(appended.size()) + qint64(i));
                    emit currentMoved();
                    return true;
                }
            }
            place(Cursor::After, 0);
            emit currentMoved();
            return false;
        }
    }
    const auto found = firstMatch(column, text, how);
    if (!found) {
        place(Cursor::After, 0);
        emit currentMoved();
        return false;
    }
    place(Cursor::At, *found);
    emit currentMoved();
    return true;
}

// Gives the position without moving the cursor. An empty result stands for no match and also for a
// scan or count that failed.
std::optional<qint64> DataSource::firstMatch(int column, const QString& text, Comparison how)
{
    // The walk from the first record, in the snapshot's order, in one pass over the column;
    // records this source changed are compared as they are now.
    std::optional<qint64> found;
    // Raised once for the whole walk, so that only the stored side has to be raised for each row.
    const QString wanted = how == Comparison::Capitals ? UpperText(text) : text;
    const QByteArray wantedBytes = wanted.toUtf8();
    const bool wantedAscii = isAscii(wantedBytes.constData(), int(wantedBytes.size()));
    // The function returns false to stop the scan and true to go on. A value in changed replaces
    // what the file holds for that row.
    const bool ok = m_snapshot->scanColumn(column, [&](qint64 pos, const sql::Statement& row, const QVariant* changed) {
        if (changed) {
            if (valueEquals(*changed, text, how)) {
                found = pos;
                return false;
            }
            return true;
        }
        const sql::ValueType type = row.columnType(0);
        // An empty field matches nothing, the same rule that valueEquals keeps.
        if (type == sql::ValueType::Null)
            return true;
        if (type == sql::ValueType::Text && wantedAscii) {
            // Plain letters and digits, as codes are: compared byte by byte.
            const QByteArrayView t = row.columnText(0);
            const char* bytes = t.data();
            const int n = int(t.size());
            if (isAscii(bytes, n)) {
                // The byte lengths must agree first, because asciiEquals reads n bytes from both
                // sides.
                if (n == wantedBytes.size() && asciiEquals(bytes, wantedBytes.constData(), n, how)) {
                    found = pos;
                    return false;
                }
                return true;
            }
        }
        // Numbers and any text beyond ASCII come here, where a capital may need more than a change
        // of one byte.
        const QString t = valueText(row.column(0));
        if ((how == Comparison::Capitals ? UpperText(t) : t) == wanted) {
            found = pos;
            return false;
        }
        return true;
    });
    // A scan that broke off has not seen all rows, so going on to the appended records could give
    // a match that is not the first.
    if (!ok)
        return std::nullopt;
    if (found)
        return found;
    const auto count = m_snapshot->count();
    if (!count)
        return std::nullopt;
    const auto& appended = m_snapshot->appended();
    for (size_t i = 0; i < appended.size(); ++i)
        if (valueEquals(appended[i].values.value(column), text, how))
            return *count - qint64(appended.size()) + qint64(i);
    return std::nullopt;
}

// The texts of a whole column, file rows first and appended records after them. Values typed but
// not saved are not included. A scan that fails gives an empty list and never a part of one.
QStringList DataSource::columnTexts(int column)
{
    QStringList texts;
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return texts;
    if (m_snapshot->countKnown())
        texts.reserve(m_snapshot->knownCount());
    // A pick list of a hundred thousand codes: text straight from the row.
    const bool ok = m_snapshot->scanColumn(column, [&](qint64, const sql::Statement& row, const QVariant* changed) {
        if (changed)
            texts << valueText(*changed);
        else if (row.columnType(0) == sql::ValueType::Text)
            texts << QString::fromUtf8(row.columnText(0));
        else
            texts << valueText(row.column(0));
        return true;
    });
    if (!ok)
        return {};
    for (const Row& r : m_snapshot->appended())
        texts << valueText(r.values.value(column));
    return texts;
}

// Gives 0 for an unknown column or a failure as well as for a column without text.
int DataSource::longestText(int column)
{
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return 0;
    return m_snapshot->longestText(column).value_or(0);
}

// Asks whether a value exists without moving the cursor or dropping edits, unlike findFirst.
// Records appended or changed here are compared by their present values before a "not there" from
// the index is believed; the walk comes last, when the index could not be relied on.
bool DataSource::contains(int column, const QString& text)
{
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return false;
    bool trusted = false;
    if (m_snapshot->findExact(column, text, &trusted))
        return true;
    for (const Row& r : m_snapshot->appended())
        if (valueEquals(r.values.value(column), text, Comparison::Exact))
            return true;
    for (auto it = m_snapshot->modified().begin(); it != m_snapshot->modified().end(); ++it)
        if (valueEquals(it.value().value(column), text, Comparison::Exact))
            return true;
    if (trusted)
        return false;
    return firstMatch(column, text, Comparison::Exact).has_value();
}

QStringList DataSource::textsStartingWith(int column, const QString& prefix, int limit)
{
    QStringList texts;
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount() || limit <= 0)
        return texts;
    // Text sorts byte by byte, so everything that begins with the prefix lies between the
    // prefix and the prefix followed by the highest character there is.
    const QString upper = prefix + QString(QChar(0xDBFF)) + QString(QChar(0xDFFF));
    if (!m_snapshot->textsInRange(column, prefix, upper, limit, texts))
        return {};
    // Appended records only fill the room left under the limit. They come behind the file's texts
    // in the order they were added, so the list as a whole need not be sorted.
    for (const Row& r : m_snapshot->appended()) {
        const QString t = valueText(r.values.value(column));
        if (texts.size() < limit && t.startsWith(prefix))
            texts << t;
    }
    return texts;
}

// Reads any record without moving the cursor, as a grid does. For the current one the typed values
// come first. That record is recognised only if its position is known without counting; otherwise
// the stored value is given.
QVariant DataSource::valueAt(qint64 position, int column)
{
    if (!ensureOpen())
        return {};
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

// --- Finding what is typed into a pick list --------------------------------------------------

namespace {

bool textMatches(const QString& value, const QString& wanted, TextMatch match, Qt::CaseSensitivity cs)
{
    // Unless the whole text is asked for, the value must begin with what is wanted; holding it
    // further in does not count.
    return match == TextMatch::Whole ? value.compare(wanted, cs) == 0 : value.startsWith(wanted, cs);
}

// Every way of writing an ASCII text in small and capital letters, for a search that ignores
// capitals through an index that compares byte by byte; empty when there would be too many.
QStringList capitalVariants(const QString& text)
{
    // Each letter doubles the list: "a-1" gives "A-1" and "a-1". An empty text gives one empty
    // variant, so an empty list always means that the search must be done another way.
    QStringList variants{QString()};
    int letters = 0;
    for (const QChar c : text) {
        const bool letter =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        // Beyond ASCII, small and capital forms are not always one to one, so the list could miss
        // some.
        if (c.unicode() >= 0x80)
            return {};
        if (!letter) {
            for (QString& v : variants)
                v += c;
            continue;
        }
        // Eight letters already give 256 variants, each of them a query of its own; the ninth
        // gives up.
        if (++letters > 8)
            return {};
        QStringList next;
        next.reserve(variants.size() * 2);
        for (const QString& v : variants) {
            next << v + c.toUpper();
            next << v + c.toLower();
        }
        variants = next;
    }
    return variants;
}

} // namespace

// The first position at or after from whose text matches, or -1. Typed but unsaved values force a
// look at each record; otherwise the column's index is tried, and a single pass over the column
// answers whatever the index cannot settle. The cursor does not move.
qint64 DataSource::positionOfText(int column, const QString& text, TextMatch match, Qt::CaseSensitivity cs, qint64 from)
{
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return -1;
    // A negative start counts as the first record.
    from = std::max<qint64>(0, from);

    // What is being typed into the current record is seen only record by record, as the grid
    // and the list show it; this source's own writes the one pass over the column shows too.
    if (!m_pending.isEmpty()) {
        const qint64 count = recordCount();
        for (qint64 pos = from; pos < count; ++pos)
            if (textMatches(valueText(valueAt(pos, column)), text, match, cs))
                return pos;
        return -1;
    }
    // The records appended here stand after the file's rows.
    auto inAppended = [&](qint64 baseCount) -> qint64 {
        const auto& appended = m_snapshot->appended();
        for (size_t i = 0; i < appended.size(); ++i) {
            const qint64 pos = baseCount + qint64(i);
            if (pos >= from && textMatches(valueText(appended[i].values.value(column)), text, match, cs))
                return pos;
        }
        return -1;
    };
    auto baseCount = [&]() -> std::optional<qint64> {
        // Without appended records no base is needed, which spares the count; inAppended then has
        // nothing to go through.
        if (m_snapshot->appended().empty())
            return 0; // nothing after the file's rows
        const auto count = m_snapshot->count();
        if (!count)
            return std::nullopt;
        return *count - qint64(m_snapshot->appended().size());
    };
    // Through the column's index: while the snapshot is the file's rows in their own order,
    // unchanged here, and the column holds only text (a number would compare otherwise).
    const QString table = sql::quoteIdentifier(m_source.table);
    const QString col = sql::quoteIdentifier(m_snapshot->columns()[column]);
    // The filter always takes ?1, so the other parameters in these statements begin at ?2 even
    // when there is no filter.
    const QString filter = m_source.filterColumn.isEmpty()
        ? QString()
        : QStringLiteral(" AND ") + sql::quoteIdentifier(m_source.filterColumn) + QStringLiteral(" = ?1");
    auto bindFilter = [&](sql::Statement& st) {
        if (!m_source.filterColumn.isEmpty())
            st.bind(1, m_source.filterValue);
    };
    auto hasIndex = [&] {
        // An index whose first column is this one, over every row.
        return m_conn->hasIndexLeadingWith(m_source.table, m_snapshot->columns()[column]);
    };
    // Tested from left to right, so the query that looks at the column's contents runs only when
    // all the cheaper conditions hold.
    const bool indexed =
        m_source.orderColumn.isEmpty() && !m_snapshot->hasOverlay() && !text.isEmpty() && hasIndex() && [&] {
            // A server's column holds values of its one type: text in a text column.
            if (m_conn->engine() == sql::Engine::Postgres)
                return true;
            // SQLite sorts numbers before all text and blobs after it, so anything below '' or
            // from x'' on is not text. One such row is enough to rule the index out, while empty
            // fields fall under neither test and do no harm.
            sql::Statement st(m_conn,
                              QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE (") + col
                                  + QStringLiteral(" < '' OR ") + col + QStringLiteral(" >= x'')") + filter
                                  + QStringLiteral(" LIMIT 1"));
            if (!st.isValid())
                return false;
            bindFilter(st);
            // No row found means nothing but text in the column; an error also counts as no, and
            // the walk takes over.
            return st.step() == SQLITE_DONE;
        }();
    const QStringList variants = cs == Qt::CaseInsensitive ? capitalVariants(text) : QStringList{text};
    // A -1 from the index search is an answer too: it passes the test against the count and ends
    // the search. Only nullopt leads on to the walk.
    if (indexed && !variants.isEmpty()) {
        // A row another copy added after the refresh lies past the snapshot: not one of its own.
        if (const auto pos = indexedPositionOfText(column, text, match, cs, from, variants);
            pos && *pos < recordCount())
            return *pos;
    }

    // The walk, from the first record, in one pass over the column.
    qint64 found = -1;
    const bool ok = m_snapshot->scanColumn(column, [&](qint64 pos, const sql::Statement& row, const QVariant* changed) {
        if (pos < from)
            return true;
        if (textMatches(valueText(changed ? *changed : row.column(0)), text, match, cs)) {
            found = pos;
            return false;
        }
        return true;
    });
    // A match ends the search, and so does a failed scan, since the rows it did not reach stand
    // before the appended records.
    if (!ok || found >= 0)
        return found;
    const auto base = baseCount();
    return base ? inAppended(*base) : -1;
}

// Tries the rows right after from, then asks the index for the smallest matching rowid, checks
// that row and turns its rowid into a position. It gives -1 when there is surely no match and
// nullopt when it cannot tell.
std::optional<qint64> DataSource::indexedPositionOfText(int column, const QString& text, TextMatch match,
                                                        Qt::CaseSensitivity cs, qint64 from,
                                                        const QStringList& variants)
{
    // While the snapshot is the file's rows in their own order, unchanged here: a row's
    // position follows from its rowid, and the rows from position from on are those from its
    // rowid on. Nothing found here (nullopt) leaves it to the walk.
    const QString table = sql::quoteIdentifier(m_source.table);
    const QString col = sql::quoteIdentifier(m_snapshot->columns()[column]);
    const bool filtered = !m_source.filterColumn.isEmpty();
    const QString filter = filtered
        ? QStringLiteral(" AND ") + sql::quoteIdentifier(m_source.filterColumn) + QStringLiteral(" = ?1")
        : QString();
    // Binds the filter at once, so that each statement below only sets its own parameters from ?2
    // on.
    auto prepare = [&](const QString& sqlText) {
        sql::Statement st(m_conn, sqlText);
        if (st.isValid() && filtered)
            st.bind(1, m_source.filterValue);
        return st;
    };
    const qint64 appended = qint64(m_snapshot->appended().size());
    auto inAppended = [&](qint64 base) -> std::optional<qint64> {
        const auto& rows = m_snapshot->appended();
        for (qint64 i = 0; i < appended; ++i)
            if (base + i >= from && textMatches(valueText(rows[size_t(i)].values.value(column)), text, match, cs))
                return base + i;
        return -1;
    };
    auto baseCount = [&]() -> std::optional<qint64> {
        const auto count = m_snapshot->count();
        if (!count)
            return std::nullopt;
        return *count - appended;
    };

    // The lowest possible number and not 1, because SQLite allows rowids of 0 and below.
    qint64 fromRowid = std::numeric_limits<qint64>::min();
    if (from > 0) {
        const auto row = m_snapshot->at(from);
        // No record stands at from, so none can follow it.
        if (!row)
            return -1;
        if (row->serial != 0) { // past the file's rows
            const auto base = baseCount();
            return base ? inAppended(*base) : std::nullopt;
        }
        fromRowid = row->rowid;
    }

    // The rows just after from, where what is typed stands most often: a short walk by key.
    constexpr int Near = 256;
    {
        sql::Statement st =
            prepare(QStringLiteral("SELECT rowid, ") + col + QStringLiteral(" FROM ") + table
                    + QStringLiteral(" WHERE rowid >= ?2") + filter + QStringLiteral(" ORDER BY rowid LIMIT ?3"));
        if (!st.isValid())
            return std::nullopt;
        st.bind(2, fromRowid);
        st.bind(3, Near);
        int k = 0;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            // The rows come in rowid order from position from on, so the k-th of them stands at
            // from + k.
            if (textMatches(valueText(st.column(1)), text, match, cs))
                return from + k;
            // Moves the start past each row seen, so the index search further down does not look
            // at these rows again.
            fromRowid = st.columnInt64(0) + 1;
            ++k;
        }
        if (rc != SQLITE_DONE)
            return std::nullopt;
        // Fewer rows than asked for means that the end of the table was reached, and only the
        // appended records are left.
        if (k < Near) { // the file's rows are all seen
            const auto base = baseCount();
            return base ? inAppended(*base) : std::nullopt;
        }
    }

    // Further on, through the index: the smallest rowid among the texts that match.
    std::optional<qint64> best;
    for (const QString& v : variants) {
        sql::Statement st;
        if (match == TextMatch::Whole) {
            // The plus sign before rowid keeps SQLite from using the row number to pick its way
            // through the table, so it goes by the index on the column.
            st = prepare(QStringLiteral("SELECT min(rowid) FROM ") + table + QStringLiteral(" WHERE ") + col
                         + QStringLiteral(" = ?2 AND +rowid >= ?3") + filter);
            st.bind(2, v);
        } else {
            // Text sorts byte by byte: what begins with v lies between v and v followed by
            // the highest character there is.
            st = prepare(QStringLiteral("SELECT min(rowid) FROM ") + table + QStringLiteral(" WHERE ") + col
                         + QStringLiteral(" >= ?2 AND ") + col + QStringLiteral(" < ?4 AND +rowid >= ?3") + filter);
            st.bind(2, v);
            st.bind(4, v + QChar(0xDBFF) + QChar(0xDFFF));
        }
        if (!st.isValid())
            return std::nullopt;
        st.bind(3, fromRowid);
        // min() gives one row even when nothing matches, so the absence of a row is an error and
        // not an empty result.
        if (st.step() != SQLITE_ROW)
            return std::nullopt;
        // NULL means that this variant does not occur; the others may still.
        if (st.columnType(0) != sql::ValueType::Null) {
            const qint64 rowid = st.columnInt64(0);
            // Rows stand in rowid order here, so the smallest number over all variants is the
            // first match.
            if (!best || rowid < *best)
                best = rowid;
        }
    }
    // Nothing in the file from here on, which leaves the appended records.
    if (!best) {
        const auto base = baseCount();
        return base ? inAppended(*base) : std::nullopt;
    }
    // The row found must hold what was looked for (another collation would match more).
    {
        sql::Statement st = prepare(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM ") + table
                                    + QStringLiteral(" WHERE rowid = ?2") + filter);
        if (!st.isValid())
            return std::nullopt;
        st.bind(2, *best);
        if (st.step() != SQLITE_ROW || !textMatches(valueText(st.column(0)), text, match, cs))
            return std::nullopt;
    }
    // Its position: where the rowids run without a gap, straight from them; else counted from
    // the nearer end of the table.
    if (!filtered && m_snapshot->countKnown()) {
        // Each on its own: together SQLite would read every row for them.
        sql::Statement st = prepare(QStringLiteral("SELECT (SELECT min(rowid) FROM ") + table
                                    + QStringLiteral("), (SELECT max(rowid) FROM ") + table + QStringLiteral(")"));
        if (st.isValid() && st.step() == SQLITE_ROW) {
            const qint64 low = st.columnInt64(0), high = st.columnInt64(1);
            const qint64 base = m_snapshot->knownCount() - appended;
            // As many numbers between lowest and highest as there are rows means no gaps: with
            // rowids 1 to 500 and 500 rows, rowid 300 stands at 300 - 1 = 299.
            if (high - low + 1 == base)
                return *best - low;
            // Nearer the high end, the rows from the match on are counted and taken from the
            // total: with 400 rows, if 40 lie from the match to the end, it stands at 400 - 40 =
            // 360.
            if (*best - low > high - *best) {
                sql::Statement after =
                    prepare(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE rowid >= ?2"));
                after.bind(2, *best);
                if (after.isValid() && after.step() == SQLITE_ROW)
                    return base - after.columnInt64(0);
                return std::nullopt;
            }
        }
    }
    // With a filter, without a known count, or with the match nearer the low end, the snapshot
    // works the position out itself.
    return m_snapshot->positionOfRowid(*best);
}

} // namespace dorva

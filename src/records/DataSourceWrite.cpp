/*
 * Writes records of one table to the database and keeps the snapshot behind the display in step
 * with them. Edits gather in m_pending until update() sends them as one INSERT or UPDATE; addNew()
 * only appends a row to the snapshot, and the methods that take a RecordKey change a single field
 * of a chosen record, current or not. Writes run on the writer connection inside a transaction
 * that OwnWrite opens or joins, and changes and deletes carry an Identity condition, so a record
 * altered meanwhile is refused instead of overwritten. addNew(), update() and showStored()
 * register an undo while a transaction is open, so that a rollback also puts back what is shown.
 */
#include "records/DataSourceParts.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Schema.h"
#include "engine/Failure.h"
#include "records/Access.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dorva {

namespace {

// A write that is not part of a caller's transaction gets one of its own, so that what it
// checks in the file still holds when it writes.
class OwnWrite final {
public:
    OwnWrite(DataSource& ds, const Database& db)
    {
        // With a transaction already open m_tx stays empty. isActive() and commit() then both
        // answer true without doing anything, and whether the write lasts is decided by the
        // caller's transaction.
        if (db.transactionDepth() == 0)
            m_tx.emplace(ds);
    }
    bool isActive() const { return !m_tx || m_tx->isActive(); }
    bool commit() { return !m_tx || m_tx->commit(); }

private:
    std::optional<WriteTransaction> m_tx;
};

// How a refused write ends: nothing of it reached the file.
QString outcomeOf(const QString& what)
{
    // Only the exact word "Penghapusan" selects the closing for deletes; the other words used
    // here, "Data" and "Perubahan", get the one for saves. A new kind of delete must pass that
    // same word.
    return QLatin1String(what == QStringLiteral("Penghapusan") ? schema::NotDeleted : schema::NotSaved);
}

QString duplicateMessage(const QString& field, const QString& value, const QString& table)
{
    // The texts go into one arg() call, which fills all the places at once. With chained calls, a
    // value that itself contains "%3" would be taken for a place to fill.
    return QStringLiteral("%1 \"%2\" sudah ada di tabel %3. %4")
        .arg(field, value, table, QLatin1String(schema::NotSaved));
}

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
    // With first = 2 and columns 0 and 3 kept, the row number is ?2, the two columns are ?3 and
    // ?4, and next() gives 5. The caller must leave this range free in its own numbering.
    Identity(const QStringList& columns, qint64 row, const QHash<int, QVariant>& shown, int first)
        : m_row(row)
        , m_shown(shown)
        , m_kept(shown.keys())
        , m_first(first)
    {
        // The keys of a hash come in no fixed order; sorted, the same columns give the same
        // condition text each time.
        std::sort(m_kept.begin(), m_kept.end());
        m_where = QStringLiteral(" WHERE rowid = ?") + QString::number(first);
        // IS, not =, because in SQL an empty (NULL) field is not equal to another empty one: with
        // = a record showing any empty field would match no row.
        for (int i = 0; i < m_kept.size(); ++i)
            m_where += QStringLiteral(" AND ") + sql::quoteIdentifier(columns.value(m_kept[i]))
                + QStringLiteral(" IS ?") + QString::number(first + 1 + i);
    }
    const QString& where() const { return m_where; }
    // The first parameter after the identity's own.
    int next() const { return m_first + 1 + int(m_kept.size()); }
    void bind(sql::Statement& st) const
    {
        // Walks m_kept in the same order as the constructor did, so each value meets the column it
        // was numbered for.
        st.bind(m_first, m_row);
        for (int i = 0; i < m_kept.size(); ++i)
            st.bind(m_first + 1 + i, m_shown.value(m_kept[i]));
    }

private:
    qint64 m_row;
    QHash<int, QVariant> m_shown;
    QList<int> m_kept;
    int m_first;
    QString m_where;
};

// Every column of a record as it is shown.
QHash<int, QVariant> everyColumn(const QVariantList& values)
{
    // Keyed by column position, which is how Identity looks up the column names.
    QHash<int, QVariant> shown;
    for (int i = 0; i < values.size(); ++i)
        shown.insert(i, values[i]);
    return shown;
}

} // namespace

void DataSource::registerUndo(std::function<void()> undo)
{
    // Without an open transaction nothing can be rolled back any more, so the undo is dropped.
    // Callers must therefore register it before they commit.
    if (!m_db || m_db->transactionDepth() == 0)
        return;
    // The undo functions hold a bare pointer to this object, and the transaction may outlive it.
    // The weak pointer lets a rollback skip an undo whose DataSource is already gone.
    std::weak_ptr<int> alive = m_alive;
    m_db->addUndo([alive, undo = std::move(undo)] {
        if (alive.lock())
            undo();
    });
}

// Adds the row to the snapshot only; nothing reaches the database until update() inserts it. Until
// then the row is told apart by its serial, since it has no row number yet.
bool DataSource::addNew()
{
    if (!ensureOpen())
        return false;
    dropPending();
    const qint64 serial = m_snapshot->appendNew();
    // A position from the start exists only when the count is known. Otherwise the cursor is set
    // relative to the end, and recordInserted is not sent, as there is no index to give.
    if (m_snapshot->countKnown()) {
        place(Cursor::At, m_snapshot->knownCount() - 1);
        emit recordInserted(m_index);
    } else {
        place(Cursor::FromEnd, 0);
    }
    // Rolled back: the record was never there.
    registerUndo([this, serial] {
        // Must be read before the row is removed: it decides afterwards whether the cursor has to
        // be moved off the record that vanished.
        const bool wasCurrent = m_current->valid && m_current->row.serial == serial;
        std::optional<qint64> pos;
        if (m_snapshot->countKnown()) {
            const auto& appended = m_snapshot->appended();
            // Appended rows stand at the end of the snapshot. With 10 records known, 2 of them
            // appended, the second one (i = 1) is at 10 - 2 + 1 = 9.
            for (size_t i = 0; i < appended.size(); ++i)
                if (appended[i].serial == serial)
                    pos = m_snapshot->knownCount() - qint64(appended.size()) + qint64(i);
        }
        // The row may have been removed since by another way, such as dropping the new record;
        // then there is nothing left to undo and no signal to send.
        if (!m_snapshot->appendedBySerial(serial))
            return;
        if (pos)
            emit recordAboutToBeRemoved(*pos);
        m_snapshot->removeAppended(serial);
        if (pos)
            emit recordRemoved(*pos);
        if (wasCurrent) {
            // The pending edits belonged to the record that is gone and must not pass to the one
            // the cursor lands on.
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

// Turns what was typed into number columns into numbers, in place, and leaves other columns
// untouched. On a refusal, values visited earlier have already been converted, so callers hand in
// a copy and not m_pending itself.
bool DataSource::numbersChecked(QHash<int, QVariant>& values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant& v = it.value();
        if (!schema::isNumberColumn(m_source.table, it.key()))
            continue;
        // update() relies on this: it adds an invalid value for each empty number field, to be
        // made 0 here.
        if (!v.isValid() || v.isNull()) {
            it.value() = QVariant(qlonglong(0));
            continue;
        }
        // A value that is not text, such as a number set by code, is taken as it is; only text is
        // parsed.
        if (v.typeId() != QMetaType::QString)
            continue;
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
        // Whole results are stored as integers: 12 becomes the integer 12. The limit stays below
        // 2^53, about 9.007e15, up to which a double holds every whole number exactly; larger ones
        // and fractions remain doubles.
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            it.value() = QVariant(qlonglong(number));
        else
            it.value() = QVariant(number);
    }
    return true;
}

// Reports a failed statement in the operator's words and returns false in every case, so that a
// write can end with "return writeFailed(...)".
bool DataSource::writeFailed(int code, const QString& what)
{
    sql::Connection* writer = m_db->writer();
    // The message and code are taken from the connection at once, since they describe its latest
    // call and a further one could replace them.
    const QString native = writer->errorMessage();
    QString message;
    const int extended = writer->errorCode();
    // The field named as the operator sees it; one closing for every refused write.
    const QString outcome = outcomeOf(what);
    // SQLite keeps the basic code in the low byte of an extended one: 2067, a broken UNIQUE rule,
    // gives 2067 & 0xff = 19, the general constraint error. The extended code then tells which
    // rule was broken.
    if ((code & 0xff) == sql::Constraint) {
        // "UNIQUE constraint failed: Barang.KodeBarang"
        QString column = native.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char('.'), 1);
        // A key over several columns is reported as "T.A, T.B", which the line above cuts to "A,
        // T.B". Only the first column, "A", is kept and named in the message.
        column = column.section(QLatin1Char(','), 0, 0).trimmed();
        const int pos = int(m_snapshot->columns().indexOf(column));
        const QString value = pos >= 0 && m_pending.contains(pos) ? valueText(m_pending.value(pos)) : QString();
        const QString field = schema::fieldCaption(m_source.table, column);
        if (extended == sql::ConstraintPrimaryKey || extended == sql::ConstraintUnique)
            message = duplicateMessage(column.isEmpty() ? QStringLiteral("Kode") : field, value, m_source.table);
        else if (extended == sql::ConstraintNotNull)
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

bool DataSource::codeAlreadyThere(const QHash<int, QVariant>& values, qint64 rowid, const QString& what)
{
    // Goods and sales are known by their codes: a second record with a code already there is
    // refused also on a file made without keys, inside the same transaction as the write.
    const int column = schema::uniqueCodeColumn(m_source.table);
    // A write that does not touch the code column cannot create a duplicate, so there is nothing
    // to look up.
    if (column < 0 || !values.contains(column))
        return false;
    const QVariant code = values.value(column);
    // Row number 0 stands for a record not yet in the file; it has no stored code to compare with,
    // so its code is looked up in any case.
    if (rowid != 0
        && valueEquals(currentValuesOf(*m_snapshot, m_current->row).value(column), valueText(code), Comparison::Exact))
        return false; // unchanged: a file that already holds the code twice still saves
    // Asked on the writer connection, which also sees rows written earlier in the same open
    // transaction. The second parameter keeps the record from being counted as its own duplicate.
    sql::Statement st(m_db->writer(),
                      QStringLiteral("SELECT 1 FROM ") + sql::quoteIdentifier(m_source.table)
                          + QStringLiteral(" WHERE ") + sql::quoteIdentifier(m_snapshot->columns().value(column))
                          + QStringLiteral(" = ?1 AND rowid <> ?2 LIMIT 1"));
    // True means "do not write", so a check that could not be made must also answer true.
    // writeFailed() reports the error and returns false, hence the negation.
    if (!st.isValid())
        return !writeFailed(st.prepareCode(), what);
    st.bind(1, code);
    st.bind(2, rowid);
    const int rc = st.step();
    if (rc == sql::Done)
        return false;
    if (rc != sql::Row)
        return !writeFailed(rc, what);
    reportFailure(duplicateMessage(schema::fieldCaption(m_source.table, column, m_snapshot->columns().value(column)),
                                   valueText(code), m_source.table));
    return true;
}

namespace {
// What a write returns of the row it wrote: its row number and every column as stored, so that
// the record is shown as the database keeps it without reading it again.
QString returningRow(const QStringList& columns)
{
    // The row number is asked for first, ahead of the columns in table order; writtenRow() depends
    // on that layout.
    QStringList names;
    for (const QString& c : columns)
        names << sql::quoteIdentifier(c);
    return QStringLiteral(" RETURNING rowid, ") + names.join(QStringLiteral(", "));
}

// Steps a write that returns its row to the end; the row (number, then values) when it wrote
// one. rc: the outcome of the last step.
std::optional<std::pair<qint64, QVariantList>> writtenRow(sql::Statement& st, int* rc)
{
    std::optional<std::pair<qint64, QVariantList>> row;
    while ((*rc = st.step()) == sql::Row) {
        // Later rows are stepped over, not kept. The loop has to go on until the statement is
        // done, because rc must hold its final outcome and not just that of the first row.
        if (row)
            continue;
        QVariantList values;
        // Column 0 is the row number, so the record's values begin at 1.
        for (int i = 1; i < st.columnCount(); ++i)
            values << st.column(i);
        row.emplace(st.columnInt64(0), values);
    }
    return row;
}

// Gives no value both when the row is absent and when the read fails; nothing is reported, and the
// caller has to make do without it.
std::optional<QVariantList> readRow(sql::Connection* db, const QString& table, qint64 rowid)
{
    sql::Statement st(
        db, QStringLiteral("SELECT * FROM ") + sql::quoteIdentifier(table) + QStringLiteral(" WHERE rowid = ?1"));
    if (!st.isValid())
        return std::nullopt;
    st.bind(1, rowid);
    if (st.step() != sql::Row)
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < st.columnCount(); ++i)
        values << st.column(i);
    return values;
}
} // namespace

// Saves the pending edits of the current record: an INSERT for a new one, an UPDATE for one
// already stored. The edits stay in m_pending until the commit has succeeded, so after a refusal
// they are still there to be corrected.
bool DataSource::update()
{
    if (!requireCurrent())
        return false;
    const bool isNew = isNewRecord();
    // An unedited stored record counts as saved. A new one goes on even without edits, as it still
    // has to be inserted.
    if (!isNew && m_pending.isEmpty())
        return true;
    const QVariantList shown = currentValuesOf(*m_snapshot, m_current->row);
    if (!mayWrite(isNew ? WriteKind::Add : ChangeKind(m_source.table, shown, m_pending)))
        return false;
    QHash<int, QVariant> values = m_pending;
    // An empty number field is stored as 0, never as an empty value: on a new record every
    // number field left empty, on a changed one every number field it shows empty.
    for (int c = 0; c < m_snapshot->columnCount(); ++c) {
        // Such columns are written though the user did not touch them: editing only the name of an
        // item whose stock is empty also sets that stock to 0.
        const QVariant& was = shown.value(c);
        if (schema::isNumberColumn(m_source.table, c) && !values.contains(c)
            && (isNew || !was.isValid() || was.isNull()))
            values.insert(c, QVariant());
    }
    if (!numbersChecked(values))
        return false;
    const QString what = isNew ? QStringLiteral("Data") : QStringLiteral("Perubahan");
    // Opened before the checks below, so that no other writer can add the same code between the
    // look and the write.
    OwnWrite own(*this, *m_db);
    if (!own.isActive())
        return false;
    if (codeAlreadyThere(values, isNew ? 0 : m_current->row.rowid, what))
        return false;
    // Passes column 0 as it will stand after the write: the edited value where there is one,
    // otherwise the value shown.
    if (!lineOfOpenSale(values.value(0, shown.value(0))))
        return false;
    sql::Connection* writer = m_db->writer();
    const QStringList& columns = m_snapshot->columns();
    QList<int> keys = values.keys();
    std::sort(keys.begin(), keys.end());
    const QString table = sql::quoteIdentifier(m_source.table);
    qint64 rowid = m_current->row.rowid;
    std::optional<std::pair<qint64, QVariantList>> written;
    if (isNew) {
        QString text;
        // SQL has no form with empty lists of columns and values, so a row without any given value
        // needs DEFAULT VALUES.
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
        sql::Statement st(writer, text + returningRow(columns));
        if (!st.isValid())
            return writeFailed(st.prepareCode(), what);
        // Statement parameters count from 1, while the list of keys counts from 0.
        for (int i = 0; i < keys.size(); ++i)
            st.bind(i + 1, values.value(keys[i]));
        int rc = sql::Ok;
        written = writtenRow(st, &rc);
        // An insert that ends normally but returns no row is treated as an error too, because
        // without its row number the record could not be found again.
        if (rc != sql::Done || !written)
            return writeFailed(rc == sql::Done ? sql::Error : rc, what);
        rowid = written->first;
    } else {
        QStringList sets;
        // The new values take ?1 up to the number of keys and the identity follows. With two
        // changed columns they are ?1 and ?2, the row number is ?3, and the shown columns start at
        // ?4.
        for (int i = 0; i < keys.size(); ++i)
            sets << sql::quoteIdentifier(columns[keys[i]]) + QStringLiteral(" = ?") + QString::number(i + 1);
        // The record shown, as it was shown in every column: never another one that took its
        // place (a row number freed by a delete comes back on a file), nor the same one since
        // changed by another copy of the program.
        const Identity identity(columns, rowid, everyColumn(shown), int(keys.size()) + 1);
        sql::Statement st(writer,
                          QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                              + identity.where() + returningRow(columns));
        if (!st.isValid())
            return writeFailed(st.prepareCode(), what);
        for (int i = 0; i < keys.size(); ++i)
            st.bind(i + 1, values.value(keys[i]));
        identity.bind(st);
        int rc = sql::Ok;
        written = writtenRow(st, &rc);
        if (rc != sql::Done)
            return writeFailed(rc, what);
        // The statement ran without an error but matched nothing: the row is gone or one of its
        // columns no longer holds what was shown.
        if (!written || writer->changes() != 1) {
            reportFailure(goneMessage(shown.value(0), m_source.table, m_db->where(), what));
            return false;
        }
    }
    // What was shown with the edits laid over it, used only if the returned row does not have the
    // same number of columns. The returned row is preferred because it holds the values as the
    // database keeps them.
    QVariantList stored = shown;
    for (int k : keys)
        stored[k] = values.value(k);
    if (written && written->second.size() == stored.size())
        stored = written->second;
    // Recorded in the same transaction: a change is never saved without its record.
    if (!recordWrite(isNew ? WriteKind::Add : WriteKind::Change, isNew ? QVariantList() : shown, stored))
        return false;

    const Row row = m_current->row;
    // A row added here lives in the snapshot's appended list and is found by its serial; any other
    // has its new values kept under its row number. Both branches run before the commit, as
    // registerUndo() ignores a call made when no transaction is open.
    if (row.serial != 0) {
        Row* r = m_snapshot->appendedBySerial(row.serial);
        // The copy keeps the old row number as well. After a rolled back insert the record is in
        // the snapshot without a row in the file, so the number must go back both there and in
        // m_current.
        const Row before = *r;
        r->rowid = rowid;
        r->values = stored;
        m_current->row.rowid = rowid;
        registerUndo([this, before] {
            if (Row* r2 = m_snapshot->appendedBySerial(before.serial)) {
                *r2 = before;
                if (m_current->valid && m_current->row.serial == before.serial)
                    m_current->row.rowid = before.rowid;
            }
        });
    } else {
        // What the snapshot held for this row before, possibly nothing, so that a second save
        // within one transaction is undone to the state after the first.
        const auto before = m_snapshot->modifiedValues(rowid);
        m_snapshot->setRowValues(row, stored);
        registerUndo([this, rowid, before] {
            m_snapshot->restoreModified(rowid, before);
            emit currentEdited();
        });
    }
    if (!own.commit())
        return false;
    m_pending.clear();
    if (const auto pos = knownPosition())
        emit recordChanged(*pos);
    emit currentEdited();
    return true;
}

// Answers yes or no, or gives no value when the question could not be asked, which is then not the
// same as "no". It opens no transaction: a caller that writes on the strength of the answer needs
// one of its own around both.
std::optional<bool> DataSource::databaseHolds(int column, const QVariant& value)
{
    if (!ensureOpen())
        return std::nullopt;
    if (column < 0 || column >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(column).arg(m_source.table));
        return std::nullopt;
    }
    // The writer connection is used so that rows written in a still open transaction count as
    // present.
    sql::Connection* writer = m_db->writer();
    sql::Statement st(
        writer,
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 LIMIT 1")
            .arg(sql::quoteIdentifier(m_source.table), sql::quoteIdentifier(m_snapshot->columns()[column])));
    if (!st.isValid()) {
        writeFailed(st.prepareCode(), QStringLiteral("Data"));
        return std::nullopt;
    }
    st.bind(1, value);
    const int rc = st.step();
    if (rc != sql::Row && rc != sql::Done) {
        writeFailed(rc, QStringLiteral("Data"));
        return std::nullopt;
    }
    return rc == sql::Row;
}

// Notes which record is meant, so that it can be changed later even after the cursor has moved.
// Besides the row number it keeps the values of the given columns, and a later write goes through
// only if these are still the same. Without a current record, or on one not yet saved, the key is
// empty.
RecordKey DataSource::currentKey(const QList<int>& identity)
{
    if (!m_snapshot || !m_current->valid || m_cursor == Cursor::Before || m_cursor == Cursor::After)
        return {};
    if (m_current->row.rowid == 0)
        return {};
    RecordKey key;
    key.m_row = m_current->row.rowid;
    const QVariantList values = currentValuesOf(*m_snapshot, m_current->row);
    for (int c : identity)
        key.m_shown.insert(c, values.value(c));
    return key;
}

// Puts values already written to the database into the snapshot, without touching the database.
// Like update(), it goes by serial for a row added here and by row number for any other.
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
    // Only the row number and column 0 have to match. Another user's change to a different field,
    // or to the stock itself, therefore does not block the subtraction.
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

// Adds to or subtracts from one number field of the record in the key. The present value is read
// first, only to refuse a result that would not be exact; the sum itself is then done by the
// database.
bool DataSource::changeField(const RecordKey& key, int position, const QVariant& amount, Change change)
{
    const bool adding = change == Change::Add;
    if (!ensureOpen())
        return false;
    if (!mayWrite(adding ? WriteKind::StockIn : WriteKind::StockOut))
        return false;
    if (!key.isValid()) {
        reportFailure(QStringLiteral("Tidak ada data yang dipilih di tabel %1. %2")
                          .arg(m_source.table, QLatin1String(schema::NotSaved)));
        return false;
    }
    // Checked before any use of columns[position], which requires an index within the list.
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
    const QVariant code = key.m_shown.contains(0) ? key.m_shown.value(0) : QVariant();

    sql::Statement read(writer,
                        QStringLiteral("SELECT ") + sql::quoteIdentifier(columns[position]) + QStringLiteral(" FROM ")
                            + table + identity.where());
    if (!read.isValid())
        return writeFailed(read.prepareCode(), what);
    identity.bind(read);
    int rc = read.step();
    if (rc == sql::Done) {
        reportFailure(goneMessage(code, m_source.table, m_db->where(), what));
        return false;
    }
    if (rc != sql::Row)
        return writeFailed(rc, what);
    // Only an exact result is written: a stock that is empty or not a number, or one that
    // would lose digits, is refused rather than bent.
    const QVariant present = read.column(0);
    const auto result = adding ? ExactSum(present, amount) : ExactDifference(present, amount);
    if (!result) {
        reportFailure(QStringLiteral("Isian %1 dari data \"%2\" (\"%3\") tidak bisa %4 %5 dengan tepat. "
                                     "Perbaiki dulu datanya. %6")
                          .arg(schema::fieldCaption(m_source.table, position, columns[position]), valueText(code),
                               valueText(present), adding ? QStringLiteral("ditambah") : QStringLiteral("dikurangi"),
                               valueText(amount), QLatin1String(schema::NotSaved)));
        return false;
    }
    // The read was stepped only once and is still open; it is ended before the same connection
    // changes the row.
    read.reset();

    // In the file itself: another copy of the program may have sold the same goods since.
    const QString column = sql::quoteIdentifier(columns[position]);
    sql::Statement st(writer,
                      QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = ")
                          + column + (adding ? QStringLiteral(" + ?") : QStringLiteral(" - ?"))
                          + QString::number(identity.next()) + identity.where() + returningRow(columns));
    if (!st.isValid())
        return writeFailed(st.prepareCode(), what);
    identity.bind(st);
    // Bound after the identity, at the number that was put into the SET part above.
    st.bind(identity.next(), *ExactNumber(amount));
    const auto written = writtenRow(st, &rc);
    if (rc != sql::Done)
        return writeFailed(rc, what);
    if (!written || writer->changes() != 1) {
        reportFailure(goneMessage(code, m_source.table, m_db->where(), what));
        return false;
    }
    const std::optional<QVariantList> stored = written->second;
    // The snapshot is changed only after this succeeds. Within a caller's transaction the call
    // does nothing and the transaction is still open, so showStored() can still register its undo;
    // after a commit of its own none is needed.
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
            showStored(key.m_row, 0, *stored);
        }
    }
    return true;
}

// Sets one field of the record in the key, which need not be the current one. With
// Distinct::AmongRecords, a value already held by another record is refused and its holders are
// named.
bool DataSource::setFieldByKey(const RecordKey& key, int position, const QVariant& value, Distinct distinct)
{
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
    if (!mayWrite(WriteKind::Change))
        return false;
    // Wrapped in a hash so that the number rules of update() apply here as well. From here on the
    // checked value is written, not the one passed in.
    QHash<int, QVariant> values{{position, value}};
    if (!numbersChecked(values))
        return false;
    const QString what = QStringLiteral("Perubahan");
    OwnWrite own(*this, *m_db);
    if (!own.isActive())
        return false;
    sql::Connection* writer = m_db->writer();
    const QStringList& columns = m_snapshot->columns();
    const QString table = sql::quoteIdentifier(m_source.table);
    const QString column = sql::quoteIdentifier(columns[position]);
    const QVariant code = key.m_shown.value(0);
    // An empty value is exempt: any number of records may leave the field empty.
    if (distinct == Distinct::AmongRecords && !valueText(value).isEmpty()) {
        // Inside the write, so that no other copy of the program gives the same value to other
        // records between the look and the write.
        sql::Statement others(writer,
                              QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?1 AND rowid <> ?2 LIMIT 6")
                                  .arg(sql::quoteIdentifier(columns.value(0)),
                                       sql::quoteIdentifier(columns.value(1, columns.value(0))), table, column));
        if (!others.isValid())
            return writeFailed(others.prepareCode(), what);
        others.bind(1, values.value(position));
        others.bind(2, key.m_row);
        QStringList holders;
        int rc;
        while ((rc = others.step()) == sql::Row)
            holders << QStringLiteral("%1 (%2)").arg(valueText(others.column(0)), valueText(others.column(1)));
        if (rc != sql::Done)
            return writeFailed(rc, what);
        if (!holders.isEmpty()) {
            if (holders.size() > 5)
                holders = holders.mid(0, 5) << QStringLiteral("lainnya");
            // Two holders read "A dan B". Six fetched become the first five and "lainnya", giving
            // "A, B, C, D, E dan lainnya".
            const QString named = holders.size() < 2 ? holders.join(QString())
                                                     : holders.mid(0, holders.size() - 1).join(QStringLiteral(", "))
                    + QStringLiteral(" dan ") + holders.last();
            reportFailure(QStringLiteral("%1 \"%2\" sudah dipakai di tabel %3 oleh %4. %5")
                              .arg(schema::fieldCaption(m_source.table, position, columns[position]), valueText(value),
                                   m_source.table, named, QLatin1String(schema::NotSaved)));
            return false;
        }
    }
    // The record as it was chosen: its row, still showing the values the user saw.
    const auto before = readRow(writer, m_source.table, key.m_row);
    // Numbered from 2, because ?1 is the new value.
    const Identity identity(columns, key.m_row, key.m_shown, 2);
    sql::Statement st(writer,
                      QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = ?1")
                          + identity.where());
    if (!st.isValid())
        return writeFailed(st.prepareCode(), what);
    st.bind(1, values.value(position));
    identity.bind(st);
    const int rc = st.step();
    if (rc != sql::Done)
        return writeFailed(rc, what);
    // SQLite counts the rows matched, even where the new value equals the old one. Saving an
    // unchanged value thus gives 1, and anything else means that the chosen record was not found
    // as it was.
    if (writer->changes() != 1) {
        reportFailure(goneMessage(code, m_source.table, m_db->where(), what));
        return false;
    }
    // This UPDATE returns no row, so the record is read again to get its values as stored.
    const auto stored = readRow(writer, m_source.table, key.m_row);
    // Recorded with its values before and after, in the same write.
    if (!recordWrite(WriteKind::Change, before.value_or(QVariantList()), stored.value_or(QVariantList()))
        || !own.commit())
        return false;
    if (stored) {
        // Shown at once where the snapshot holds the record.
        if (m_current->valid && m_current->row.rowid == key.m_row) {
            showStored(m_current->row.rowid, m_current->row.serial, *stored);
            if (const auto pos = knownPosition())
                emit recordChanged(*pos);
            emit currentEdited();
        } else if (m_snapshot->modifiedValues(key.m_row)) {
            showStored(key.m_row, 0, *stored);
        }
    }
    return true;
}

// Deletes the current record. A new one exists only in the snapshot, so it is dropped there, with
// neither the right to delete nor a statement needed.
bool DataSource::deleteCurrent()
{
    if (!requireCurrent())
        return false;
    if (isNewRecord()) {
        dropPending();
        return true;
    }
    if (!mayWrite(WriteKind::Delete))
        return false;
    // Unsaved edits are given up first, and they stay given up if the delete is refused further
    // on.
    m_pending.clear();
    // The signals and removeDeleted() need an actual position, so the cursor, which may be set
    // relative to the end, must be resolved before m_index is read.
    if (!m_snapshot->count() || !resolvePosition())
        return false;
    const qint64 pos = m_index;
    // The delete and its record together, where the database keeps one.
    OwnWrite own(*this, *m_db);
    if (!own.isActive())
        return false;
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
    if (rc != sql::Done)
        return writeFailed(rc, QStringLiteral("Penghapusan"));
    if (writer->changes() != 1) {
        reportFailure(goneMessage(shownCode, m_source.table, m_db->where(), QStringLiteral("Penghapusan")));
        return false;
    }
    // A deleted record has no values afterwards, hence the empty list. Up to this point the
    // snapshot is untouched, so a failure leaves the record on display.
    if (!recordWrite(WriteKind::Delete, shown, {}) || !own.commit())
        return false;
    // Listeners are told before the row leaves the snapshot and again after it. The current record
    // is marked invalid in between, so that it does not stand for a row no longer there.
    emit recordAboutToBeRemoved(pos);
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

} // namespace dorva

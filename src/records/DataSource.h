#pragma once

#include "database/ShopDatabase.h"
#include "records/RecordSource.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace dorva {

namespace sql {
class Connection;
}

class Database;
class Snapshot;
struct HistoryEntry;
enum class WriteKind;

enum class Comparison {
    Exact, // same characters, capitals and blanks included; null equals nothing
    Capitals, // both sides in capitals first; null still equals nothing
};

// How a text typed into a pick list is looked for: the whole value, or its beginning.
enum class TextMatch {
    Whole,
    Beginning,
};

bool valueEquals(const QVariant& value, const QString& text, Comparison how);
// Values read from a column as text: text as stored, numbers by NumberToText, null as "".
QString valueText(const QVariant& value);

// The record a user chose and saw: which row of the file it is, and the values it showed in
// some of its columns. A write by key acts on that row only while those values still stand
// there; it never acts on wherever a cursor stands later.
class RecordKey final {
public:
    bool isValid() const { return m_row != 0; }
    // The value the record showed in this column (null when it was not kept).
    QVariant shown(int column) const { return m_shown.value(column); }

private:
    friend class DataSource;
    qint64 m_row = 0;
    QHash<int, QVariant> m_shown;
};

// A named holder of one record source over DORVA.mdb with a cursor on its current record.
// Each one reads its own snapshot: a change written through one is seen by another only
// after that one refreshes. Every operation that fails is reported through reportFailure()
// and returns false; the caller may simply go on.
class DataSource final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSource)

public:
    // The shop's database is the one the program named at start-up (ShopDatabase::program())
    // unless another is given.
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    void setDatabase(const ShopDatabase& shop);
    // The same for the shop's database at this path, named here.
    void setDatabasePath(const QString& path);
    ShopDatabase database() const;
    QString databasePath() const { return database().path(); }

    // Takes effect at the next opening or refresh.
    void setRecordSource(const RecordSource& source);
    const RecordSource& recordSource() const { return m_source; }

    // A fresh snapshot of the record source; cursor on the first record, or at end.
    bool refresh();
    // Opens the snapshot on first use (every reading operation does this itself).
    bool ensureOpen();
    bool isOpen() const;

    bool isBOF();
    bool isEOF();
    bool isEmpty();
    // The exact number of records in the snapshot (with this source's own additions).
    qint64 recordCount();
    // The same when it is known without reading the file (nothing when it is not yet).
    std::optional<qint64> knownRecordCount() const;
    // The same when it is known or the file keeps the table's row numbers, so that it costs
    // no count (nothing otherwise: recordCount() would count).
    std::optional<qint64> recordCountWithoutCounting();
    // Whether the snapshot holds a record at this position (reads as far as that page).
    bool hasRecordAt(qint64 position);

    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    // Position 0 .. recordCount()-1; the grid moves the cursor this way.
    bool moveTo(qint64 position);
    // The current position, -1 before the first record, recordCount() at end.
    qint64 position();

    int columnCount();
    QString columnName(int position);

    // The current record's value (null at end, with a reported failure).
    QVariant field(int position);
    QString fieldText(int position);
    // Writes into the current record; nothing reaches the file before update().
    bool setField(int position, const QVariant& value);

    // Appends an empty record to the snapshot and makes it current.
    bool addNew();
    // Writes the current record's changed fields (all set fields of a new record). A text
    // in a number column must read wholly as a number; otherwise nothing is written. An empty
    // number field is written as 0: those a new record leaves empty, and those a changed
    // record shows empty. A change is written only while the record in the file is still, in
    // every column, as this data source shows it; otherwise nothing is written and the user is
    // told.
    bool update();
    // Drops what is pending on the current record (a new record disappears).
    void cancelPending();
    bool hasPending() const;
    bool isNewRecord() const;

    // Removes the current record from the file and the snapshot, only while it is still in
    // every column as shown; the cursor then stands on the record that followed it, or on the
    // new last record.
    bool deleteCurrent();

    // The current record's key, keeping what it shows in the given columns (invalid when
    // there is no current record, or it is not in the file yet).
    RecordKey currentKey(const QList<int>& identity);

    // Takes amount off a number column of the keyed record in the file itself (column =
    // column - amount, checked for exactly one row), while the record still shows the key's
    // values; the stock and the amount must both read as finite numbers and the result must
    // be exact, or nothing is written and the operator is told. The snapshot shows the
    // result when it holds the record.
    bool subtractFromField(const RecordKey& key, int position, const QVariant& amount);
    // The same on the current record, known by its code in column 0.
    bool subtractFromField(int position, const QVariant& amount);
    // Adds amount to the column in the same way (column = column + amount): stock coming in.
    bool addToField(const RecordKey& key, int position, const QVariant& amount);
    // Writes value into one column of the keyed record in the file, while the record still
    // shows the key's values; otherwise nothing is written and the operator is told. With
    // Distinct::AmongRecords a value that is not empty is refused while other records hold it
    // in that column, and they are named by their first two columns (a goods' code and name).
    enum class Distinct { No, AmongRecords };
    bool setFieldByKey(const RecordKey& key, int position, const QVariant& value, Distinct distinct = Distinct::No);

    // Moves to the first record, in snapshot order, whose column equals text; at end when
    // there is none. Returns whether one was found.
    bool findFirst(int column, const QString& text, Comparison how);
    // Whether any record of the snapshot holds exactly this text in the column.
    bool contains(int column, const QString& text);
    // Whether the table in the database holds a row with exactly this value in the column, as
    // the write under way sees it (through the writer, inside its transaction): what others
    // saved meanwhile included, one statement. Nothing after a reported failure.
    std::optional<bool> databaseHolds(int column, const QVariant& value);

    // The texts of one column for every record, in order: what a walk from the first
    // record to the end reads (for a pick list). The cursor does not move.
    QStringList columnTexts(int column);

    // The length of the column's longest text over the snapshot, as a text box counts it or
    // more (0 on an empty snapshot or after a reported failure). The cursor does not move.
    int longestText(int column);

    // Up to limit texts of the column that begin with prefix (capitals as typed), in the
    // column's order, for completing what the user types. The cursor does not move.
    QStringList textsStartingWith(int column, const QString& prefix, int limit);

    // Read access for a grid, without moving the cursor.
    QVariant valueAt(qint64 position, int column);

    // For a pick list that looks for what the user types: the position of the first record
    // at or after position from, in snapshot order, whose column read as text (valueText,
    // so null reads as empty) is the text (Whole) or begins with it (Beginning), as QString
    // compares with that case sensitivity. -1 when there is none from there on. The same
    // answer as a walk over the records (as a list shows them), found through the column's
    // index where the file has one. The cursor does not move.
    qint64 positionOfText(int column, const QString& text, TextMatch match, Qt::CaseSensitivity cs, qint64 from);

    // Adds a row to the record of what happened (Riwayat) inside the write transaction open
    // on this data source's database, so that it stands or falls with what it records; true
    // at once where the database keeps no record. What the data sources write themselves
    // (goods added, changed and deleted with their values before and after, a purchase
    // saved) is recorded without being asked.
    bool recordHistory(const HistoryEntry& entry);

signals:
    void snapshotReset(); // a fresh snapshot (refresh, first opening)
    void currentMoved(); // the cursor stands on another record
    void currentEdited(); // the current record's values changed
    void recordInserted(qint64 position); // addNew
    void recordAboutToBeRemoved(qint64 position); // before the snapshot lets it go
    void recordRemoved(qint64 position); // delete, or a dropped new record
    void recordChanged(qint64 position); // a record's values changed (update, subtract)

private:
    friend class WriteTransaction;
    enum class Cursor { Before, After, At, FromEnd, OnRow };
    enum class Change { Add, Subtract };

    // Whether whoever is logged in may make this write on the table; told when not.
    bool mayWrite(WriteKind kind);
    bool recordWrite(WriteKind kind, const QVariantList& before, const QVariantList& after);
    // A cashier's line goes only to a sale not saved yet; told when it would not.
    bool lineOfOpenSale(const QVariant& saleCode);
    bool requireCurrent();
    bool requireRecords();
    void dropPending();
    void place(Cursor mode, qint64 index);
    bool loadCurrent();
    bool resolvePosition();
    std::optional<qint64> knownPosition() const;
    std::optional<qint64> firstMatch(int column, const QString& text, Comparison how);
    bool findInAppended(int column, const QString& text, Comparison how);
    bool changeField(const RecordKey& key, int position, const QVariant& amount, Change change);
    std::optional<qint64> indexedPositionOfText(int column, const QString& text, TextMatch match,
                                                Qt::CaseSensitivity cs, qint64 from, const QStringList& variants);
    bool writeFailed(int code, const QString& what);
    bool codeAlreadyThere(const QHash<int, QVariant>& values, qint64 rowid, const QString& what);
    void showStored(qint64 rowid, qint64 serial, const QVariantList& stored);
    bool numbersChecked(QHash<int, QVariant>& values);
    void registerUndo(std::function<void()> undo);
    void closeSnapshot();
    void releaseConnection();

    ShopDatabase m_shop; // none named: the program's
    RecordSource m_source;
    std::shared_ptr<Database> m_db;
    sql::Connection* m_conn = nullptr;
    std::unique_ptr<Snapshot> m_snapshot;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    int m_refreshing = 0; // refreshes under way (one may begin inside another's signals)

    Cursor m_cursor = Cursor::After;
    qint64 m_index = 0; // position (At), steps back from the last (FromEnd)
    struct Current;
    std::unique_ptr<Current> m_current;
    QHash<int, QVariant> m_pending;
};

// One all-or-nothing write across data sources of the same file: BEGIN IMMEDIATE on the
// file's write connection. Whatever the data sources wrote is rolled back, in the file and
// in their snapshots, unless commit() succeeds.
class WriteTransaction final {
public:
    explicit WriteTransaction(DataSource& anyOfTheFile);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    std::shared_ptr<Database> m_db;
    bool m_active = false;
    quint64 m_failuresBefore = 0; // a failure told during the write undoes it
};

} // namespace dorva

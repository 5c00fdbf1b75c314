#pragma once

// The inside of a data source: the rows of its record source as they stood when it was
// refreshed, fetched page by page as the cursor and the grid ask for them, with this data
// source's own changes kept on top. Rows added to the file afterwards (by anyone) stay out
// of view: the snapshot ends at the highest row number there was. Each handler's reads come
// from one short read transaction that ends when the program waits for the user again, so
// an open window never holds the file; a page first read later is read as the file stands
// then (a row another copy changed or deleted meanwhile shows as it is now).

#include "engine/Sql.h"
#include "records/RecordSource.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace dorva {

class Database;

struct Row {
    qint64 rowid = 0; // 0: not yet written to the file
    QVariantList values;
    qint64 serial = 0; // identity of a record this data source appended
};

class Snapshot final {
public:
    static constexpr qint64 PageSize = 256;

    Snapshot(std::shared_ptr<Database> db, sql::Connection* conn, RecordSource source);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // Starts the read transaction and reads the first page; false after a reported failure.
    bool begin();

    const std::shared_ptr<Database>& database() const { return m_db; }
    const RecordSource& source() const { return m_source; }
    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }

    bool countKnown() const { return m_baseCount >= 0; }
    // Whether the file keeps this table's row numbers, so that counting costs nothing.
    bool numbersKept() const;
    // Makes the count known where it costs no count: known already, or from the row numbers
    // the file keeps. False otherwise (nothing is counted).
    bool countWithoutCounting();
    // Records visible: the file's rows up to the high mark, plus those added here.
    std::optional<qint64> count();
    qint64 knownCount() const;

    // Visible record by position from the start or from the end; nullopt past either end
    // (or after a reported failure).
    std::optional<Row> at(qint64 position);
    std::optional<Row> fromEnd(qint64 back);
    // The position of a file row found by its rowid (not for a sorted record source).
    std::optional<qint64> positionOfRowid(qint64 rowid);
    // The same only where it follows from the row numbers, without counting (nothing else).
    std::optional<qint64> positionByNumber(qint64 rowid);

    // First file row (in order) whose column is exactly this text, found through the index.
    // nullopt: none; the bool tells whether the answer can be trusted without a walk.
    std::optional<Row> findExact(int column, const QString& text, bool* trusted);
    bool fastFindAllowed() const;
    // The first record (in order, this source's changes included) whose column reads as the
    // text in capitals (Comparison::Capitals), found through the index over the goods' codes in
    // capitals and the one over the codes of other characters. nullopt with *trusted false:
    // the file has no such index for this column, or holds too many codes of other characters
    // to look at each; the walk answers then.
    std::optional<Row> findCapitals(int column, const QString& text, bool* trusted);

    // Reads one column of every visible file row in order, in one pass, until visit returns
    // false. The visitor reads the value as column 0 of the statement's current row, unless
    // changed is given: the value after this source's own write. False on failure.
    bool
    scanColumn(int column,
               const std::function<bool(qint64 position, const sql::Statement& row, const QVariant* changed)>& visit);

    // How long the longest text of the column is in the visible records, this source's own
    // changes included (0 for none): one pass over the column, or over its index.
    std::optional<int> longestText(int column);

    // File rows whose column text lies in [from, to), in the column's order.
    bool textsInRange(int column, const QString& from, const QString& to, int limit, QStringList& texts);

    // This data source's own changes.
    qint64 appendNew(); // returns the serial of the new record
    bool removeAppended(qint64 serial); // drops an appended record
    Row* appendedBySerial(qint64 serial);
    const std::vector<Row>& appended() const { return m_appended; }
    void setRowValues(const Row& row, const QVariantList& values); // after a write
    // The record at this position was deleted from the file by this data source, in a write
    // already committed.
    void removeDeleted(qint64 position);
    QVariantList valuesOf(const Row& row) const;
    bool hasOverlay() const { return !m_modified.isEmpty(); }
    const QHash<qint64, QVariantList>& modified() const { return m_modified; }
    std::optional<QVariantList> modifiedValues(qint64 rowid) const;
    void restoreModified(qint64 rowid, const std::optional<QVariantList>& values);

private:
    // The high mark is bound as this parameter in every statement on the record source.
    static constexpr int HighMarkParameter = 9;

    // The row number of a position while the rows are numbered with known gaps, and back
    // (nothing for a number no row of the snapshot has).
    qint64 denseRowid(qint64 position) const;
    std::optional<qint64> densePosition(qint64 rowid) const;
    // The count and the gaps from the row numbers the file keeps; false when it keeps none that
    // agree (or after a reported failure: *failed).
    bool countByNumbers(bool* failed);
    bool beginRead();
    void endRead();
    void bindSource(sql::Statement& st) const;
    std::optional<Row> baseAt(qint64 base);
    std::optional<Row> baseFromEnd(qint64 back);
    bool fetchForward(qint64 page);
    bool fetchReverse(qint64 page);
    bool ensureBaseCount();
    static void trimPages(std::map<qint64, std::vector<Row>>& pages, qint64 keep);
    bool runPage(sql::Statement& st, std::vector<Row>& out);
    QString fromClause() const;
    QString orderClause(bool reverse) const;
    QVariantList filterValues() const;
    void fail(int code);

    std::shared_ptr<Database> m_db;
    sql::Connection* m_conn;
    RecordSource m_source;
    QStringList m_columns;
    bool m_ordered = false;
    bool m_inTransaction = false;
    bool m_noted = false; // the read is on the file's list of this program's window reads
    qint64 m_high = 0; // highest row number in the snapshot
    qint64 m_lowRowid = 0;
    // Row numbers m_lowRowid .. m_high without a row only in these ranges (sorted, inclusive):
    // those the file keeps (Tallies.h) and those this source deleted. A position is then a
    // row number and back, as fast in the middle of a million rows as at the start.
    bool m_dense = false;
    std::vector<std::pair<qint64, qint64>> m_denseGaps;
    bool m_numbersLooked = false; // the file's row numbers were read (or found not to agree)
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    qint64 m_baseCount = -1;
    std::map<qint64, std::vector<Row>> m_forward; // page → rows from the start
    std::map<qint64, std::vector<Row>> m_reverse; // page → rows from the end, last first

    QHash<qint64, QVariantList> m_modified; // rowid → values after this source's writes
    std::vector<Row> m_appended;
    qint64 m_nextSerial = 1;
};

} // namespace dorva

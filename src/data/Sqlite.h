#pragma once

// Small helpers over the sqlite3 C API, for the data room only.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

namespace dorva::sql {

// A prepared statement that finalizes itself.
class Statement final {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& text);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_st != nullptr; }
    int prepareCode() const { return m_prepareCode; }
    sqlite3_stmt* get() const { return m_st; }

    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values, int first = 1);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();
    QVariant column(int index) const;
    qint64 columnInt64(int index) const { return sqlite3_column_int64(m_st, index); }
    int columnCount() const { return sqlite3_column_count(m_st); }
    QString columnName(int index) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    int m_prepareCode = SQLITE_OK;
};

// A column of the statement's current row as a variant (null, integer, real, text, blob).
QVariant columnValue(sqlite3_stmt* st, int index);

QString quoteIdentifier(const QString& name);
// Runs SQL text without results; returns the sqlite result code.
int exec(sqlite3* db, const QString& text);

// The operator's words for what went wrong with the file.
QString describeError(sqlite3* db, int code, const QString& path);

// Whether the failure is the disk running out of room: SQLite says so for a write that does
// not fit, but calls it an I/O error where it grows its index of the log; errno then tells.
bool isDiskFull(sqlite3* db, int code);

// The -wal and -shm beside the file, as SQLite names them.
QString walPath(const QString& path);
QString shmPath(const QString& path);

// Removes the -wal (only when empty) and the -shm of the file, the ones named, when no
// connection of any process holds the file: checked and done under an exclusive lock on the
// file itself, which every connection that reads through the log would hold a share of.
// Returns false, and leaves everything, when the file is in use or cannot be locked.
bool removeUnusedLog(const QString& path, bool wal, bool shm);

} // namespace dorva::sql

/*
 * Implements the engine's Connection and StatementImpl on SQLite's C interface. A connection
 * prepares statements that own their sqlite3_stmt, and it either owns its handle (wrapSqlite,
 * openFile) or borrows it (borrowSqlite). The free functions for files reach the concrete class
 * through fileConnection, so on a null or another engine's connection they do nothing or return a
 * fixed answer. SQLite holds raw pointers into the connection for the commit hook and the busy
 * handler, so their order of setting and restoring matters.
 */
#include "engine/sqlite/Sqlite.h"

#include "engine/Sql.h"

#include <QUrl>

#include <cerrno>
#include <functional>

namespace dorva::sql {

// The shop's result codes are the file's own numbers.
static_assert(Ok == SQLITE_OK && Error == SQLITE_ERROR && Perm == SQLITE_PERM && Abort == SQLITE_ABORT);
static_assert(Busy == SQLITE_BUSY && Locked == SQLITE_LOCKED && NoMem == SQLITE_NOMEM && ReadOnly == SQLITE_READONLY);
static_assert(IoErr == SQLITE_IOERR && Corrupt == SQLITE_CORRUPT && NotFound == SQLITE_NOTFOUND && Full == SQLITE_FULL);
static_assert(CantOpen == SQLITE_CANTOPEN && Constraint == SQLITE_CONSTRAINT && Misuse == SQLITE_MISUSE);
static_assert(Auth == SQLITE_AUTH && NotADb == SQLITE_NOTADB && Row == SQLITE_ROW && Done == SQLITE_DONE);
// Extended codes carry the plain code in their low byte, which isDiskFull below relies on.
static_assert(IoErrShortRead == SQLITE_IOERR_SHORT_READ && IoErrShmSize == SQLITE_IOERR_SHMSIZE);
static_assert(ConstraintCheck == SQLITE_CONSTRAINT_CHECK && ConstraintNotNull == SQLITE_CONSTRAINT_NOTNULL);
static_assert(ConstraintPrimaryKey == SQLITE_CONSTRAINT_PRIMARYKEY && ConstraintUnique == SQLITE_CONSTRAINT_UNIQUE);

namespace {

// Owns the prepared statement and finalizes it once, which is why it cannot be copied. Column
// values may be read only while step has just returned Row.
class SqliteStatement final : public StatementImpl {
public:
    explicit SqliteStatement(sqlite3_stmt* st)
        : m_st(st)
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_st); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1. Types without a case of their own are stored as their text.
    void bind(int index, const QVariant& value) override
    {
        if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(m_st, index);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: sqlite3_bind_int64(m_st, index, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: sqlite3_bind_double(m_st, index, value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone before the statement
            // is stepped.
            sqlite3_bind_blob(m_st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Text read in bytes that are not UTF-8 goes back as those bytes.
            const QByteArray t = storedTextBytes(value).value_or(value.toString().toUtf8());
            sqlite3_bind_text(m_st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    int step() override { return sqlite3_step(m_st); }
    void reset() override
    {
        sqlite3_reset(m_st);
        // sqlite3_reset keeps the old values, so without this a parameter not bound again would
        // carry over from the last run instead of being NULL.
        sqlite3_clear_bindings(m_st);
    }
    // Ask for the type before reading the value in another form: once SQLite has converted a
    // column, its reported type is undefined.
    ValueType type(int index) const override
    {
        switch (sqlite3_column_type(m_st, index)) {
        case SQLITE_NULL: return ValueType::Null;
        case SQLITE_INTEGER: return ValueType::Integer;
        case SQLITE_FLOAT: return ValueType::Float;
        case SQLITE_BLOB: return ValueType::Blob;
        default: return ValueType::Text;
        }
    }
    qint64 int64(int index) const override { return sqlite3_column_int64(m_st, index); }
    double real(int index) const override { return sqlite3_column_double(m_st, index); }
    // The view points into SQLite's own memory and ends with the next step, reset or finalize;
    // copy it to keep it. A NULL gives an empty view.
    QByteArrayView text(int index) const override
    {
        if (sqlite3_column_type(m_st, index) == SQLITE_BLOB)
            return {static_cast<const char*>(sqlite3_column_blob(m_st, index)), sqlite3_column_bytes(m_st, index)};
        // Braces evaluate from left to right: sqlite3_column_text converts the value first, and
        // sqlite3_column_bytes then counts the converted bytes. Parentheses would not promise that
        // order.
        return {reinterpret_cast<const char*>(sqlite3_column_text(m_st, index)), sqlite3_column_bytes(m_st, index)};
    }
    int columnCount() override { return sqlite3_column_count(m_st); }
    QString columnName(int index) override { return QString::fromUtf8(sqlite3_column_name(m_st, index)); }

private:
    sqlite3_stmt* m_st;
};

// Holds the handle, whether to close it, and the waiting rule to go back to after a checkpoint. It
// must stay at one address, because SQLite is given pointers to it and to m_busy.
class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, bool owned)
        : m_db(db)
        , m_owned(owned)
    {
    }
    ~SqliteConnection() override
    {
        // sqlite3_close_v2 puts off the real closing until the last open statement is finalized,
        // so a statement may outlive its connection. After close(), m_owned is false and nothing
        // happens here.
        if (m_owned)
            sqlite3_close_v2(m_db);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Engine engine() const override { return Engine::Sqlite; }
    std::unique_ptr<StatementImpl> prepare(const QString& text, int* code) override
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_stmt* st = nullptr;
        *code = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr);
        if (*code != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(st);
    }
    int exec(const QString& text) override
    {
        // Runs all the statements in the text, stopping at the first failure. No error text is
        // requested here; errorMessage reads it from the handle.
        return sqlite3_exec(m_db, text.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    qint64 changes() const override { return sqlite3_changes64(m_db); }
    qint64 lastInsertRowid() const override { return sqlite3_last_insert_rowid(m_db); }
    QString errorMessage() const override { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    // Gives the extended code even when the connection reports plain codes.
    int errorCode() const override { return sqlite3_extended_errcode(m_db); }
    // SQLite turns autocommit off at BEGIN and on again at COMMIT or ROLLBACK.
    bool inTransaction() const override { return sqlite3_get_autocommit(m_db) == 0; }
    QStringList tableColumns(const QString& table, int* code) override
    {
        QStringList names;
        sqlite3_stmt* st = nullptr;
        *code = sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &st, nullptr);
        if (*code == SQLITE_OK) {
            const QByteArray t = table.toUtf8();
            sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            int rc = 0;
            // The loop ends on Done or on an error. An error goes to *code, and the names read
            // before it are still returned.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            *code = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        sqlite3_finalize(st);
        return names;
    }
    // Only the first column of an index counts: one on (A, B) answers true for A and false for B.
    // Partial indexes are passed over because they do not cover all rows, and a failed query
    // counts as no index.
    bool hasIndexLeadingWith(const QString& table, const QString& column) override
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db,
                               "SELECT 1 FROM pragma_index_list(?1) AS l, pragma_index_info(l.name) AS i "
                               "WHERE i.seqno = 0 AND i.name = ?2 COLLATE NOCASE AND l.partial = 0 LIMIT 1",
                               -1, &st, nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        const QByteArray t = table.toUtf8();
        const QByteArray c = column.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return found;
    }
    void setBusyTimeout(int ms) override
    {
        // SQLite keeps one busy handler for a connection, and a timeout replaces it. Forgetting
        // m_busy keeps restoreBusyHandler from bringing the old one back.
        m_busy = nullptr;
        m_timeoutMs = ms;
        sqlite3_busy_timeout(m_db, ms);
    }
    sqlite3* handle() const { return m_db; }

    int close()
    {
        // As sqlite3_close does, a handle with a statement still open stays open.
        const int rc = m_owned ? sqlite3_close(m_db) : SQLITE_OK;
        // The handle is let go whatever the outcome, so the destructor cannot close it a second
        // time. The connection must not be used after this.
        m_db = nullptr;
        m_owned = false;
        return rc;
    }
    void setCommitHook(std::function<int(int)> hook)
    {
        // The hook is stored first because SQLite gets only a pointer to this, and afterCommit
        // calls whatever the member holds.
        m_commitHook = std::move(hook);
        if (m_commitHook)
            sqlite3_wal_hook(m_db, &SqliteConnection::afterCommit, this);
        else
            sqlite3_wal_hook(m_db, nullptr, nullptr);
    }
    // An empty function goes back to the last timeout set, or to no waiting at all if none was.
    void setBusyHandler(std::function<bool(int)> wait)
    {
        m_busy = std::move(wait);
        restoreBusyHandler();
    }
    int checkpointRestart(const std::function<bool(int)>& whileBusy)
    {
        // The C interface takes a plain void pointer, hence the cast; waitFor only calls the
        // function.
        sqlite3_busy_handler(m_db, &SqliteConnection::waitFor, const_cast<std::function<bool(int)>*>(&whileBusy));
        const int rc = sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        // Must come before returning: SQLite would otherwise keep a pointer to whileBusy, which
        // belongs to the caller and may be gone by the next wait.
        restoreBusyHandler();
        return rc;
    }

private:
    static int afterCommit(void* self, sqlite3*, const char*, int pages)
    {
        return static_cast<SqliteConnection*>(self)->m_commitHook(pages);
    }
    // The pointer must be to a std::function<bool(int)>, as both places that register this pass.
    // Anything but 0 tells SQLite to try again.
    static int waitFor(void* wait, int count) { return (*static_cast<std::function<bool(int)>*>(wait))(count) ? 1 : 0; }
    void restoreBusyHandler()
    {
        if (m_busy)
            sqlite3_busy_handler(m_db, &SqliteConnection::waitFor, &m_busy);
        else
            sqlite3_busy_timeout(m_db, m_timeoutMs);
    }

    sqlite3* m_db;
    bool m_owned;
    int m_timeoutMs = 0;
    std::function<bool(int)> m_busy;
    std::function<int(int)> m_commitHook;
};

// Null for a null connection as well as for one that is not SQLite's.
SqliteConnection* fileConnection(Connection* db)
{
    return dynamic_cast<SqliteConnection*>(db);
}

} // namespace

std::unique_ptr<Connection> wrapSqlite(sqlite3* db)
{
    return std::make_unique<SqliteConnection>(db, true);
}

// The handle must outlive the connection made here, and its owner still closes it.
std::unique_ptr<Connection> borrowSqlite(sqlite3* db)
{
    return std::make_unique<SqliteConnection>(db, false);
}

sqlite3* sqliteHandle(const Connection* db)
{
    const auto* file = dynamic_cast<const SqliteConnection*>(db);
    return file ? file->handle() : nullptr;
}

std::unique_ptr<Connection> openFile(const QString& path, const FileOpening& how, int* code)
{
    QByteArray name = path.toUtf8();
    int flags = how.write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (how.address) {
        // Encoding keeps a ? or # in the path from ending it early: "/data/toko #1.db" opened for
        // writing becomes "file:/data/toko%20%231.db?mode=rw". Slashes stay as they are.
        name = "file:" + QUrl::toPercentEncoding(path, "/") + (how.write ? "?mode=rw" : "?mode=ro");
        flags |= SQLITE_OPEN_URI;
    }
    if (how.oneThread)
        flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    *code = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (!db)
        return nullptr;
    if (*code == SQLITE_OK && how.extendedCodes)
        sqlite3_extended_result_codes(db, 1);
    return wrapSqlite(db);
}

int closeFile(std::unique_ptr<Connection> file)
{
    // close() uses sqlite3_close, which can answer Busy, where the destructor's sqlite3_close_v2
    // would not. The connection object is deleted on return either way.
    SqliteConnection* c = fileConnection(file.get());
    return c ? c->close() : SQLITE_OK;
}

bool isReadOnly(Connection* file)
{
    const SqliteConnection* c = fileConnection(file);
    // SQLite answers -1 for a database name it does not know, so only 1 counts as read-only.
    return c && sqlite3_db_readonly(c->handle(), "main") == 1;
}

void setCommitHook(Connection* file, std::function<int(int pages)> hook)
{
    if (SqliteConnection* c = fileConnection(file))
        c->setCommitHook(std::move(hook));
}

void setBusyHandler(Connection* file, std::function<bool(int count)> wait)
{
    if (SqliteConnection* c = fileConnection(file))
        c->setBusyHandler(std::move(wait));
}

int checkpointRestart(Connection* file, const std::function<bool(int count)>& whileBusy)
{
    SqliteConnection* c = fileConnection(file);
    // With no file there is no log to move, which is told as Misuse rather than as success.
    return c ? c->checkpointRestart(whileBusy) : SQLITE_MISUSE;
}

int exec(sqlite3* db, const QString& text)
{
    return sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, nullptr);
}

QString describeError(sqlite3* db, int code, const QString& path)
{
    // The borrowed connection lives until the whole expression ends, long enough for the call, and
    // leaves db open. Passing a Connection pointer selects the other overload, not this one again.
    return describeError(db ? borrowSqlite(db).get() : nullptr, code, path);
}

bool isDiskFull(sqlite3* db, int code)
{
    // The low byte is the plain code, so extended codes match too: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff is 10, SQLITE_IOERR.
    if ((code & 0xff) == SQLITE_FULL)
        return true;
    if ((code & 0xff) != SQLITE_IOERR || !db)
        return false;
    // A full disk or a used-up quota can also show up as an I/O error; the system's own error
    // number tells it from other failures. Without a handle only SQLITE_FULL is recognised.
    const int e = sqlite3_system_errno(db);
    return e == ENOSPC || e == EDQUOT;
}

} // namespace dorva::sql

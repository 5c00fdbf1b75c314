#include "engine/sqlite/Sqlite.h"

#include "engine/Sql.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

namespace dorva::sql {

namespace {

class SqliteStatement final : public StatementImpl {
public:
    explicit SqliteStatement(sqlite3_stmt* st)
        : m_st(st)
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_st); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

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
        sqlite3_clear_bindings(m_st);
    }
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
    QByteArrayView text(int index) const override
    {
        if (sqlite3_column_type(m_st, index) == SQLITE_BLOB)
            return {static_cast<const char*>(sqlite3_column_blob(m_st, index)), sqlite3_column_bytes(m_st, index)};
        return {reinterpret_cast<const char*>(sqlite3_column_text(m_st, index)), sqlite3_column_bytes(m_st, index)};
    }
    int columnCount() override { return sqlite3_column_count(m_st); }
    QString columnName(int index) override { return QString::fromUtf8(sqlite3_column_name(m_st, index)); }

private:
    sqlite3_stmt* m_st;
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, bool owned)
        : m_db(db)
        , m_owned(owned)
    {
    }
    ~SqliteConnection() override
    {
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
        return sqlite3_exec(m_db, text.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    qint64 changes() const override { return sqlite3_changes64(m_db); }
    qint64 lastInsertRowid() const override { return sqlite3_last_insert_rowid(m_db); }
    QString errorMessage() const override { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    int errorCode() const override { return sqlite3_extended_errcode(m_db); }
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
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            *code = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        sqlite3_finalize(st);
        return names;
    }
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
    void setBusyTimeout(int ms) override { sqlite3_busy_timeout(m_db, ms); }
    sqlite3* sqliteHandle() const override { return m_db; }

private:
    sqlite3* m_db;
    bool m_owned;
};

} // namespace

std::unique_ptr<Connection> wrapSqlite(sqlite3* db)
{
    return std::make_unique<SqliteConnection>(db, true);
}

std::unique_ptr<Connection> borrowSqlite(sqlite3* db)
{
    return std::make_unique<SqliteConnection>(db, false);
}

bool isDiskFull(sqlite3* db, int code)
{
    if ((code & 0xff) == SQLITE_FULL)
        return true;
    if ((code & 0xff) != SQLITE_IOERR || !db)
        return false;
    const int e = sqlite3_system_errno(db);
    return e == ENOSPC || e == EDQUOT;
}

QString walPath(const QString& path)
{
    return path + QStringLiteral("-wal");
}

QString shmPath(const QString& path)
{
    return path + QStringLiteral("-shm");
}

bool removeUnusedLog(const QString& path, bool wal, bool shm)
{
    if (!wal && !shm)
        return true;
    // Through SQLite's own file layer, so that the lock also counts this program's other
    // connections to the file and closing it drops none of their locks.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return false;
    const QByteArray native = QFile::encodeName(path);
    sqlite3_filename name = sqlite3_create_filename(native.constData(), "", "", 0, nullptr);
    if (!name)
        return false;
    std::vector<char> space(std::size_t(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    int flags = 0;
    bool removed = false;
    if (vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags) == SQLITE_OK) {
        // Every connection that reads through the log keeps a share of the file for as long
        // as it is open, so an exclusive lock means nobody uses the log now, and nobody can
        // start to before it is released.
        const sqlite3_io_methods* io = file->pMethods;
        if (io->xLock(file, SQLITE_LOCK_SHARED) == SQLITE_OK && io->xLock(file, SQLITE_LOCK_RESERVED) == SQLITE_OK
            && io->xLock(file, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK) {
            // A log with anything in it holds writes not yet in the file: never removed.
            const QFileInfo log(walPath(path));
            if (!wal || !log.exists() || log.size() == 0) {
                removed = true;
                if (wal && log.exists())
                    removed = QFile::remove(walPath(path));
                if (shm && QFileInfo::exists(shmPath(path)))
                    removed = QFile::remove(shmPath(path)) && removed;
            }
        }
        io->xUnlock(file, SQLITE_LOCK_NONE);
    }
    if (file->pMethods)
        file->pMethods->xClose(file);
    sqlite3_free_filename(name);
    return removed;
}

} // namespace dorva::sql

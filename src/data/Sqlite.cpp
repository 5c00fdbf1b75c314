/*
 * Wraps the sqlite3 C API: prepared statements with value conversion, plain execution, error texts
 * and removal of leftover log files. A Statement is prepared by its constructor, then bound,
 * stepped and read column by column, and reset() readies it for the next round; check isValid()
 * before using it. Results are raw SQLite codes, which describeError() turns into text with the
 * connection's latest message, so call it before anything else runs on that connection.
 */
#include "data/Sqlite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

namespace dorva::sql {

Statement::Statement(sqlite3* db, const QString& text)
    : m_db(db)
{
    const QByteArray utf8 = text.toUtf8();
    // Only the first statement in the text is compiled. Empty text gives SQLITE_OK with a null
    // m_st, so isValid() is the test for a usable statement, not prepareCode().
    m_prepareCode = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_st, nullptr);
    if (m_prepareCode != SQLITE_OK) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_st);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_st(other.m_st)
    , m_prepareCode(other.m_prepareCode)
{
    // Without this both destructors would finalize the same statement; finalizing null does
    // nothing.
    other.m_st = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // On self-assignment the finalize below would destroy the very statement that is then copied
    // back.
    if (this != &other) {
        sqlite3_finalize(m_st);
        m_db = other.m_db;
        m_st = other.m_st;
        m_prepareCode = other.m_prepareCode;
        other.m_st = nullptr;
    }
    return *this;
}

// index counts from 1, as SQLite numbers its parameters, while column() counts from 0. Types
// without a case of their own are stored as their toString() text.
void Statement::bind(int index, const QVariant& value)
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; b is gone before the
        // statement is stepped. The text case needs it for the same reason.
        sqlite3_bind_blob(m_st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(m_st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void Statement::bindAll(const QVariantList& values, int first)
{
    for (int i = 0; i < values.size(); ++i)
        bind(first + i, values[i]);
}

int Statement::step()
{
    return sqlite3_step(m_st);
}

void Statement::reset()
{
    sqlite3_reset(m_st);
    // sqlite3_reset() keeps the bindings, so a parameter left unbound in the next round would
    // otherwise reuse its old value.
    sqlite3_clear_bindings(m_st);
}

QVariant Statement::column(int index) const
{
    return columnValue(m_st, index);
}

QVariant columnValue(sqlite3_stmt* st, int index)
{
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, index));
    // Blob and text are copied with their byte count, which keeps embedded zero bytes; SQLite's
    // own pointers end with the next step or reset.
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, index)), sqlite3_column_bytes(st, index));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, index)),
                                 sqlite3_column_bytes(st, index));
    }
}

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_st, index));
}

// Doubling the inner quotes keeps the name a single identifier: a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Unlike Statement, this runs every statement in the text and stops at the first error. Those
// already run stay in effect unless a surrounding transaction is rolled back.
int exec(sqlite3* db, const QString& text)
{
    return sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, nullptr);
}

namespace {

QString diskFullText(const QString& file)
{
    return QStringLiteral("Disk penuh: file database %1 tidak bisa ditulis. Kosongkan sebagian isi "
                          "disk, lalu coba lagi.")
        .arg(file);
}

} // namespace

bool isDiskFull(sqlite3* db, int code)
{
    // The low byte is the primary code. connect() turns extended codes on, so a failed write can
    // arrive as 778 (SQLITE_IOERR_WRITE), and 778 & 0xff is 10, SQLITE_IOERR.
    if ((code & 0xff) == SQLITE_FULL)
        return true;
    if ((code & 0xff) != SQLITE_IOERR || !db)
        return false;
    const int e = sqlite3_system_errno(db);
    // A used-up disk quota counts as a full disk too.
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
    // xOpen expects a main database name in the special layout this call builds; a plain C string
    // lacks it.
    sqlite3_filename name = sqlite3_create_filename(native.constData(), "", "", 0, nullptr);
    if (!name)
        return false;
    // Each VFS sets the size of its own file object, so the space is sized at run time. It starts
    // zeroed, which leaves pMethods null until xOpen sets it.
    std::vector<char> space(std::size_t(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    int flags = 0;
    bool removed = false;
    if (vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags) == SQLITE_OK) {
        // Every connection that reads through the log keeps a share of the file for as long
        // as it is open, so an exclusive lock means nobody uses the log now, and nobody can
        // start to before it is released.
        const sqlite3_io_methods* io = file->pMethods;
        // The locks have to be taken in this rising order. A refusal at any step ends the chain
        // with removed still false.
        if (io->xLock(file, SQLITE_LOCK_SHARED) == SQLITE_OK && io->xLock(file, SQLITE_LOCK_RESERVED) == SQLITE_OK
            && io->xLock(file, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK) {
            // A log with anything in it holds writes not yet in the file: never removed.
            const QFileInfo log(walPath(path));
            if (!wal || !log.exists() || log.size() == 0) {
                removed = true;
                if (wal && log.exists())
                    removed = QFile::remove(walPath(path));
                // The remove() call stands first in the condition, so the -shm is tried even when
                // deleting the -wal failed. A file that is already absent counts as removed.
                if (shm && QFileInfo::exists(shmPath(path)))
                    removed = QFile::remove(shmPath(path)) && removed;
            }
        }
        // Also reached when the chain stopped halfway, so a shared or reserved lock is not left
        // behind.
        io->xUnlock(file, SQLITE_LOCK_NONE);
    }
    // pMethods decides, not the result of xOpen: a failed open may still have set it, and the file
    // then needs closing.
    if (file->pMethods)
        file->pMethods->xClose(file);
    sqlite3_free_filename(name);
    return removed;
}

// db may be null when no connection exists, as in the write access checks of Database.cpp; the
// native message is then empty.
QString describeError(sqlite3* db, int code, const QString& path)
{
    const QString& file = path;
    const QString native = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("File database %1 sedang dikunci oleh program lain. "
                              "Tunggu sebentar, lalu coba lagi.")
            .arg(file);
    case SQLITE_READONLY:
        return QStringLiteral("File database %1 tidak bisa ditulis (hanya-baca). "
                              "Periksa hak akses file dan foldernya.")
            .arg(file);
    case SQLITE_FULL: return diskFullText(file);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("File %1 rusak atau bukan database SQLite.").arg(file);
    case SQLITE_CANTOPEN: return QStringLiteral("File database %1 tidak bisa dibuka.").arg(file);
    case SQLITE_IOERR:
        // Tested before the general text, so that an I/O error caused by lack of space tells the
        // operator to free some.
        if (isDiskFull(db, code))
            return diskFullText(file);
        return QStringLiteral("Gagal membaca atau menulis file database %1 (%2).").arg(file, native);
    default: return QStringLiteral("Operasi pada file database %1 gagal: %2").arg(file, native);
    }
}

} // namespace dorva::sql

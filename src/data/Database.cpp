/*
 * Opens SQLite shop files and shares one Database among the users of the same absolute path. A
 * path passes existence, header, write access and table checks, the last over a plain probe
 * connection, before the writer connection with the shop settings is made. The registry holds weak
 * pointers under a mutex, so a Database lives only as long as its users. The helpers hand back an
 * error text, empty for success; open() and openConnection() send it to reportFailure(), while
 * checkFile() returns it.
 */
#include "data/Database.h"

#include "data/Failure.h"
#include "data/Schema.h"
#include "data/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <map>
#include <mutex>

namespace dorva {

namespace {

// How long a connection waits on a lock before it gives up with SQLITE_BUSY. connect() reads this
// once per connection, so a change reaches only connections opened later.
int g_busyTimeoutMs = 3000;

// A report written in the background opens the file from a thread of its own.
std::mutex g_openFilesMutex;

// Weak pointers let a file be found here without being kept open. Hold g_openFilesMutex while
// using the map.
std::map<QString, std::weak_ptr<Database>>& openFiles()
{
    static std::map<QString, std::weak_ptr<Database>> files;
    return files;
}

// Gives the registry one key per path: "data/../shop.db" and "shop.db" in the same folder come out
// equal. Symbolic links are not resolved.
QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// What the first bytes of the file say it is.
QString checkHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("File database %1 tidak bisa dibaca. Periksa hak akses file.").arg(path);
    const QByteArray head = f.read(32);
    // The explicit length 16 keeps the zero byte that ends SQLite's signature; without it
    // QByteArray would stop after 15 characters.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return {};
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("File %1 adalah database Microsoft Access. DORVA memakai database "
                              "SQLite: ubah dulu isinya ke file SQLite dengan empat tabel "
                              "Operator, Barang, Penjualan dan DetailPenjualan.")
            .arg(path);
    // SQLite itself accepts a zero-byte file as an empty database, so it is caught here, where the
    // operator gets better advice than a missing-table message.
    if (head.isEmpty())
        return QStringLiteral("File %1 kosong, bukan database DORVA. Buat database baru dengan "
                              "\"dorva-admin init\".")
            .arg(path);
    return QStringLiteral("File %1 bukan database SQLite.").arg(path);
}

sqlite3* connect(const QString& path, QString* error, bool shopSettings = true)
{
    sqlite3* db = nullptr;
    // mode=rw: an absent file is an error, never a new empty database.
    QString uri = QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
    // This must be the only bare question mark in the URI. The path is percent-encoded, so a file
    // called "a?b.db" arrives as "a%3Fb.db" and is not cut short.
    uri += QStringLiteral("?mode=rw");
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        *error = sql::describeError(db, rc, path);
        // A failed open usually still yields a handle that has to be closed, but only after
        // describeError() has read the message from it.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, g_busyTimeoutMs);
    // SQLite can fall back to a read-only handle when the system forbids writing, although
    // read-write was requested, so success alone proves nothing.
    if (sqlite3_db_readonly(db, "main") == 1) {
        *error = sql::describeError(db, SQLITE_READONLY, path);
        sqlite3_close(db);
        return nullptr;
    }
    if (!shopSettings)
        return db;
    // A written sale must survive a power cut; two copies of the program may share the file.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        sql::Statement st(db, QString::fromLatin1(pragma));
        // journal_mode answers with a row naming the mode in force, while setting synchronous ends
        // without one, so ROW and DONE both count as success.
        const int step = st.isValid() ? st.step() : st.prepareCode();
        if (step != SQLITE_ROW && step != SQLITE_DONE) {
            *error = sql::describeError(db, step, path);
            sqlite3_close(db);
            return nullptr;
        }
        // Each window reads its own snapshot while others write: without the write-ahead
        // log (a folder that cannot hold it, such as some network shares) every write would
        // wait for the readers, so such a file is refused with the reason.
        if (step == SQLITE_ROW && QByteArray(pragma).contains("journal_mode")
            && st.column(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("File database %1 tidak bisa dipakai: folder ini tidak mendukung "
                                    "catatan tulis (WAL) yang diperlukan. Simpan file di disk komputer "
                                    "ini.")
                         .arg(path);
            sqlite3_close(db);
            return nullptr;
        }
    }
    return db;
}

// Counts columns rather than comparing names, since columns are addressed by position: Barang
// passes with four or more and fails with three.
QString checkTables(sqlite3* db, const QString& path)
{
    for (const QString& table : schema::tableNames()) {
        sql::Statement st(db, QStringLiteral("SELECT count(*) FROM pragma_table_info(?1)"));
        if (!st.isValid())
            return sql::describeError(db, st.prepareCode(), path);
        st.bind(1, table);
        const int rc = st.step();
        if (rc != SQLITE_ROW)
            return sql::describeError(db, rc, path);
        const qint64 columns = st.columnInt64(0);
        if (columns == 0)
            return QStringLiteral("File %1 tidak memiliki tabel %2.").arg(path, table);
        const int needed = int(schema::columnsOf(table).size());
        if (columns < needed)
            return QStringLiteral("Tabel %1 di file %2 hanya punya %3 kolom; DORVA memerlukan %4 (%5).")
                .arg(table, path)
                .arg(columns)
                .arg(needed)
                .arg(schema::columnsOf(table).join(QStringLiteral(", ")));
    }
    return {};
}

QString checkExists(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("File database %1 tidak ditemukan.").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1 bukan file database.").arg(path);
    return {};
}

} // namespace

Database::Database(QString path, sqlite3* writer)
    : m_path(std::move(path))
    , m_writer(writer)
{
}

Database::~Database()
{
    // With close_v2 a writer that still has unfinalized statements lingers until the last is gone;
    // sqlite3_close() would refuse and leave it open.
    sqlite3_close_v2(m_writer);
}

void Database::setBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs = ms;
}

int Database::busyTimeoutMs()
{
    return g_busyTimeoutMs;
}

// Registers and reports nothing; an empty text means that no check failed. WAL support is not
// tried, so open() can still refuse a file that passes here.
QString Database::checkFile(const QString& path)
{
    const QString abs = absolute(path);
    QString error = checkExists(abs);
    if (error.isEmpty())
        error = checkHeader(abs);
    if (!error.isEmpty())
        return error;
    if (!QFileInfo(abs).isWritable())
        return sql::describeError(nullptr, SQLITE_READONLY, abs);
    // Only looks: a file turned away is left exactly as it was.
    sqlite3* db = connect(abs, &error, false);
    if (!db)
        return error;
    error = checkTables(db, abs);
    sqlite3_close(db);
    return error;
}

std::shared_ptr<Database> Database::open(const QString& path)
{
    const QString abs = absolute(path);
    // A file taken away while the program runs must not be written through an old handle.
    QString error = checkExists(abs);
    if (!error.isEmpty()) {
        reportFailure(error);
        return nullptr;
    }
    std::shared_ptr<Database> db;
    {
        // Held until the new entry is stored, so two threads opening one path cannot both miss the
        // map and create two writers.
        const std::lock_guard lock(g_openFilesMutex);
        auto& files = openFiles();
        if (auto it = files.find(abs); it != files.end()) {
            // lock() tests and takes ownership in one step, so the object cannot vanish in
            // between. On failure the last user is gone and the stale entry is dropped.
            if ((db = it->second.lock()))
                return db;
            files.erase(it);
        }
        error = checkHeader(abs);
        if (error.isEmpty() && !QFileInfo(abs).isWritable())
            error = sql::describeError(nullptr, SQLITE_READONLY, abs);
        sqlite3* writer = nullptr;
        if (error.isEmpty()) {
            sqlite3* probe = connect(abs, &error, false);
            if (probe) {
                error = checkTables(probe, abs);
                sqlite3_close(probe);
            }
        }
        if (error.isEmpty())
            writer = connect(abs, &error);
        // connect() either returns a handle or fills error, so writer is set here and null in the
        // other branch, where closing it does nothing.
        if (error.isEmpty()) {
            db.reset(new Database(abs, writer));
            files[abs] = db;
        } else {
            sqlite3_close(writer);
        }
    }
    // Told outside the lock: the box waits for the user.
    if (!db)
        reportFailure(error);
    return db;
}

// Outside a transaction the callback is dropped without being run.
void Database::addUndo(std::function<void()> undo)
{
    if (m_txDepth > 0)
        m_undo.push_back(std::move(undo));
}

// Makes a further connection with the shop settings. The caller owns the handle and must close it;
// null means that the failure has already been reported.
sqlite3* Database::openConnection() const
{
    QString error;
    sqlite3* db = connect(m_path, &error);
    if (!db)
        reportFailure(error);
    return db;
}

} // namespace dorva

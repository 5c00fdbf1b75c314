// What only the file has, behind the engine: its log beside it, a whole copy of it, its first
// bytes.
#include "engine/sqlite/SqliteFile.h"

#include "engine/sqlite/Sqlite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace dorva::sql {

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

int copyDatabase(Connection* to, Connection* from)
{
    sqlite3* target = sqliteHandle(to);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", sqliteHandle(from), "main");
    if (!backup)
        return sqlite3_errcode(target);
    QElapsedTimer waited;
    waited.start();
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited.elapsed() > busyTimeoutMs())
            break;
        QThread::msleep(20);
    }
    const int finish = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finish : rc;
}

// Through a handle of the engine's own. A descriptor of our own, closed again, would let go of
// every lock this program's connections hold on the file (the system's locks belong to the
// process and file, not to the descriptor): another copy of the program closing its last
// connection would then take the write-ahead log away from under this one's windows. The
// engine keeps such a descriptor open while its other connections hold locks.
std::optional<QByteArray> readFileHead(const QString& path, int bytes)
{
    sqlite3* db = nullptr;
    const QString uri =
        QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/")) + QStringLiteral("?mode=ro");
    int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_file* file = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    QByteArray head(bytes, '\0');
    if (rc == SQLITE_OK && file && file->pMethods) {
        rc = file->pMethods->xRead(file, head.data(), int(head.size()), 0);
        if (rc == SQLITE_IOERR_SHORT_READ)
            rc = SQLITE_OK;
    } else if (rc == SQLITE_OK) {
        rc = SQLITE_CANTOPEN;
    }
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return std::nullopt;
    return head.left(int(std::min<qint64>(head.size(), QFileInfo(path).size())));
}

void sleepMs(int ms)
{
    sqlite3_sleep(ms);
}

} // namespace dorva::sql

// Backups of the shop's one file, and putting one back.
#include "admin/store/AdminStore.h"

#include "database/Database.h"
#include "database/FileUse.h"
#include "database/Schema.h"
#include "database/ShopDatabase.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

namespace dorva {

namespace {

int step(sql::Statement& st)
{
    return st.isValid() ? st.step() : st.prepareCode();
}

void removeWithCompanions(const QString& path)
{
    for (const char* end : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(end));
    QFile::remove(path);
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Makes an empty file that nobody else made meanwhile, and opens it for the engine to fill.
sqlite3* createEmpty(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = exists(path) ? QStringLiteral("File %1 sudah ada; file yang ada tidak ditimpa.").arg(path)
                              : QStringLiteral("File %1 tidak dapat dibuat (%2).").arg(path, file.errorString());
        return nullptr;
    }
    file.close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        *error = sql::describeError(db, rc, path);
        sqlite3_close_v2(db);
        removeWithCompanions(path);
        return nullptr;
    }
    sqlite3_busy_timeout(db, Database::busyTimeoutMs());
    return db;
}

sqlite3* openExisting(const QString& path, bool write, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QFileInfo::exists(path) ? QStringLiteral("%1 bukan file.").arg(path)
                                         : QStringLiteral("File %1 tidak ditemukan.").arg(path);
        return nullptr;
    }
    sqlite3* db = nullptr;
    const QString uri = QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"))
        + (write ? QStringLiteral("?mode=rw") : QStringLiteral("?mode=ro"));
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db,
                                   (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        *error = sql::describeError(db, rc, path);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, Database::busyTimeoutMs());
    return db;
}

// The four tables with at least their known columns, and how many rows each holds.
bool countRows(sqlite3* db, const QString& path, AdminStore::Counts* counts, QString* error)
{
    counts->clear();
    for (const QString& table : schema::tableNames()) {
        sql::Statement columns(db, QStringLiteral("SELECT count(*) FROM pragma_table_info(?1)"));
        columns.bind(1, table);
        int rc = step(columns);
        if (rc != SQLITE_ROW) {
            *error = sql::describeError(db, rc, path);
            return false;
        }
        if (columns.columnInt64(0) < schema::columnsOf(table).size()) {
            *error = QStringLiteral("File %1 bukan database DORVA: tabel %2 tidak ada atau kolomnya kurang.")
                         .arg(path, table);
            return false;
        }
        sql::Statement rows(db, QStringLiteral("SELECT count(*) FROM %1").arg(sql::quoteIdentifier(table)));
        rc = step(rows);
        if (rc != SQLITE_ROW) {
            *error = sql::describeError(db, rc, path);
            return false;
        }
        counts->append({table, rows.columnInt64(0)});
    }
    return true;
}

bool integrityOk(sqlite3* db, const QString& path, QString* error)
{
    sql::Statement st(db, QStringLiteral("PRAGMA integrity_check"));
    const int rc = step(st);
    if (rc != SQLITE_ROW) {
        *error = sql::describeError(db, rc, path);
        return false;
    }
    const QString first = st.column(0).toString();
    if (first != QLatin1String("ok")) {
        *error = QStringLiteral("File %1 tidak lolos pemeriksaan integrity_check: %2").arg(path, first);
        return false;
    }
    return true;
}

// The whole of from's main database into to's, in one step. A writer on the destination
// (a till selling on the file being restored) is waited for as long as the program waits.
int copyDatabase(sqlite3* to, sqlite3* from)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    QElapsedTimer waited;
    waited.start();
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited.elapsed() > Database::busyTimeoutMs())
            break;
        QThread::msleep(20);
    }
    const int finish = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finish : rc;
}

sqlite3* openReadOnly(const QString& path, QString* error)
{
    return openExisting(path, false, error);
}

// Opens a finished copy afresh and checks it against the counts it must hold. Opened for
// writing, though nothing is written: the last connection to close a file in write-ahead
// mode tidies its log away, which a read-only one cannot.
bool checkCopy(const QString& path, const AdminStore::Counts& expected, QString* error)
{
    sqlite3* db = openExisting(path, true, error);
    if (!db)
        return false;
    AdminStore::Counts counts;
    bool ok = integrityOk(db, path, error) && countRows(db, path, &counts, error);
    sqlite3_close_v2(db);
    if (ok && counts != expected) {
        *error = QStringLiteral("Jumlah baris di %1 tidak sama dengan aslinya.").arg(path);
        ok = false;
    }
    return ok;
}

// A new file at path with the content of the open source database; checked, or removed.
bool copyIntoNewFile(sqlite3* source, const QString& sourcePath, const QString& path, const QString& journalMode,
                     const AdminStore::Counts& counts, QString* error)
{
    sqlite3* db = createEmpty(path, error);
    if (!db)
        return false;
    int rc = copyDatabase(db, source);
    if (rc != SQLITE_OK)
        *error = sql::describeError(rc == SQLITE_READONLY ? db : source, rc, rc == SQLITE_READONLY ? path : sourcePath);
    if (rc == SQLITE_OK) {
        rc = sql::exec(db, QStringLiteral("PRAGMA journal_mode=%1").arg(journalMode));
        if (rc != SQLITE_OK)
            *error = sql::describeError(db, rc, path);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_close(db);
        db = nullptr;
        if (rc != SQLITE_OK)
            *error = sql::describeError(nullptr, rc, path);
    }
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK || !checkCopy(path, counts, error)) {
        removeWithCompanions(path);
        return false;
    }
    return true;
}

} // namespace

AdminStore::Result AdminStore::backupTo(const QString& target, Counts* counts)
{
    m_error.clear();
    if (!fileOnly(QStringLiteral("backup")))
        return Result::Failed;
    if (exists(target)) {
        fail(QStringLiteral("File %1 sudah ada; cadangan tidak pernah menimpa file yang ada.").arg(target));
        return Result::Failed;
    }
    // One read transaction for the counts and the copy: both see the same moment, and sales
    // written meanwhile by the tills are simply not in it. The copy is one file of its own,
    // without a write-ahead log beside it, so it can be carried away as it is.
    if (!exec("BEGIN"))
        return Result::Failed;
    QString error;
    Counts atStart;
    sqlite3* db = m_db->sqliteHandle();
    bool ok = countRows(db, m_path, &atStart, &error)
        && copyIntoNewFile(db, m_path, target, QStringLiteral("DELETE"), atStart, &error);
    exec("COMMIT");
    if (!ok) {
        fail(QStringLiteral("Cadangan tidak dibuat. ") + error);
        return Result::Failed;
    }
    if (counts)
        *counts = atStart;
    return Result::Done;
}

bool AdminStore::inspectBackup(const QString& backup, Counts* counts, QString* error)
{
    sqlite3* db = openReadOnly(backup, error);
    if (!db)
        return false;
    const bool ok = integrityOk(db, backup, error) && countRows(db, backup, counts, error);
    sqlite3_close_v2(db);
    return ok;
}

bool AdminStore::restore(const QString& backup, const ShopDatabase& shop, const QString& keepAs, Counts* counts,
                         QString* error)
{
    const QString& file = shop.path();
    Counts wanted;
    if (!inspectBackup(backup, &wanted, error))
        return false;
    if (QFileInfo(backup).canonicalFilePath() == QFileInfo(file).canonicalFilePath()) {
        *error = QStringLiteral("Cadangan %1 adalah file itu sendiri.").arg(backup);
        return false;
    }
    // A program with the file open would go on showing, and writing, what it read before:
    // the restore waits until none has, and no program opens it while it runs.
    // (A shop on a server is refused below, with no lock file made for it.)
    std::unique_ptr<FileUse> alone;
    if (!shop.onServer() && !(alone = FileUse::takeAlone(QDir::cleanPath(QFileInfo(file).absoluteFilePath()), error)))
        return false;
    if (exists(file) && exists(keepAs)) {
        *error = QStringLiteral("File %1 sudah ada; file yang ada tidak ditimpa.").arg(keepAs);
        return false;
    }
    sqlite3* source = openReadOnly(backup, error);
    if (!source)
        return false;
    auto done = [&](bool ok) {
        sqlite3_close_v2(source);
        if (ok && counts)
            *counts = wanted;
        return ok;
    };

    if (exists(file)) {
        QString problem;
        if (auto store = open(shop, &problem)) {
            if (!store->fileOnly(QStringLiteral("restore"))) {
                *error = store->error();
                return done(false);
            }
            // The shop's own file, maybe open on a till: copied aside through the engine, then
            // overwritten through it, so nothing reads a half-restored file.
            if (store->backupTo(keepAs, nullptr) != Result::Done) {
                *error = store->error();
                return done(false);
            }
            const int rc = copyDatabase(store->m_db->sqliteHandle(), source);
            if (rc != SQLITE_OK) {
                *error = QStringLiteral("Cadangan tidak dapat dikembalikan; %1 tetap seperti semula. ").arg(file)
                    + sql::describeError(store->m_db, rc, file);
                return done(false);
            }
            store.reset();
            return done(checkCopy(file, wanted, error));
        }
        // No database the program can open (broken, an Access file, a table missing): it is
        // moved aside whole, with any log of its own, and the backup takes its place.
        for (const char* end : {"-wal", "-shm"}) {
            if (exists(file + QLatin1String(end)) && !exists(keepAs + QLatin1String(end)))
                QFile::rename(file + QLatin1String(end), keepAs + QLatin1String(end));
        }
        if (!QFile::rename(file, keepAs)) {
            *error = QStringLiteral("File %1 tidak dapat dipindahkan ke %2.").arg(file, keepAs);
            return done(false);
        }
    }
    return done(copyIntoNewFile(source, backup, file, QStringLiteral("WAL"), wanted, error));
}

} // namespace dorva

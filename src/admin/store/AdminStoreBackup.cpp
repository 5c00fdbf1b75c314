// Backups of the shop's one file, and putting one back.
#include "admin/store/AdminStore.h"

#include "database/Database.h"
#include "database/FileUse.h"
#include "database/Schema.h"
#include "database/ShopDatabase.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
std::unique_ptr<sql::Connection> createEmpty(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = exists(path) ? QStringLiteral("File %1 sudah ada; file yang ada tidak ditimpa.").arg(path)
                              : QStringLiteral("File %1 tidak dapat dibuat (%2).").arg(path, file.errorString());
        return nullptr;
    }
    file.close();
    int rc = sql::Ok;
    std::unique_ptr<sql::Connection> db = sql::openFile(path, {}, &rc);
    if (rc != sql::Ok) {
        *error = sql::describeError(db.get(), rc, path);
        db.reset();
        removeWithCompanions(path);
        return nullptr;
    }
    db->setBusyTimeout(Database::busyTimeoutMs());
    return db;
}

std::unique_ptr<sql::Connection> openExisting(const QString& path, bool write, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QFileInfo::exists(path) ? QStringLiteral("%1 bukan file.").arg(path)
                                         : QStringLiteral("File %1 tidak ditemukan.").arg(path);
        return nullptr;
    }
    int rc = sql::Ok;
    std::unique_ptr<sql::Connection> db = sql::openFile(path, {.write = write, .address = true}, &rc);
    if (rc != sql::Ok) {
        *error = sql::describeError(db.get(), rc, path);
        return nullptr;
    }
    db->setBusyTimeout(Database::busyTimeoutMs());
    return db;
}

// The four tables with at least their known columns, and how many rows each holds.
bool countRows(sql::Connection* db, const QString& path, AdminStore::Counts* counts, QString* error)
{
    counts->clear();
    for (const QString& table : schema::tableNames()) {
        sql::Statement columns(db, QStringLiteral("SELECT count(*) FROM pragma_table_info(?1)"));
        columns.bind(1, table);
        int rc = step(columns);
        if (rc != sql::Row) {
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
        if (rc != sql::Row) {
            *error = sql::describeError(db, rc, path);
            return false;
        }
        counts->append({table, rows.columnInt64(0)});
    }
    return true;
}

bool integrityOk(sql::Connection* db, const QString& path, QString* error)
{
    sql::Statement st(db, QStringLiteral("PRAGMA integrity_check"));
    const int rc = step(st);
    if (rc != sql::Row) {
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

std::unique_ptr<sql::Connection> openReadOnly(const QString& path, QString* error)
{
    return openExisting(path, false, error);
}

// Opens a finished copy afresh and checks it against the counts it must hold. Opened for
// writing, though nothing is written: the last connection to close a file in write-ahead
// mode tidies its log away, which a read-only one cannot.
bool checkCopy(const QString& path, const AdminStore::Counts& expected, QString* error)
{
    std::unique_ptr<sql::Connection> db = openExisting(path, true, error);
    if (!db)
        return false;
    AdminStore::Counts counts;
    bool ok = integrityOk(db.get(), path, error) && countRows(db.get(), path, &counts, error);
    db.reset();
    if (ok && counts != expected) {
        *error = QStringLiteral("Jumlah baris di %1 tidak sama dengan aslinya.").arg(path);
        ok = false;
    }
    return ok;
}

// A new file at path with the content of the open source database; checked, or removed.
bool copyIntoNewFile(sql::Connection* source, const QString& sourcePath, const QString& path,
                     const QString& journalMode, const AdminStore::Counts& counts, QString* error)
{
    std::unique_ptr<sql::Connection> db = createEmpty(path, error);
    if (!db)
        return false;
    // The whole file in one step, through the engine.
    int rc = sql::copyDatabase(db.get(), source);
    if (rc != sql::Ok)
        *error =
            sql::describeError(rc == sql::ReadOnly ? db.get() : source, rc, rc == sql::ReadOnly ? path : sourcePath);
    if (rc == sql::Ok) {
        rc = sql::exec(db.get(), QStringLiteral("PRAGMA journal_mode=%1").arg(journalMode));
        if (rc != sql::Ok)
            *error = sql::describeError(db.get(), rc, path);
    }
    if (rc == sql::Ok) {
        rc = sql::closeFile(std::move(db));
        if (rc != sql::Ok)
            *error = sql::describeError(nullptr, rc, path);
    }
    db.reset();
    if (rc != sql::Ok || !checkCopy(path, counts, error)) {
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
    sql::Connection* db = m_db;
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
    std::unique_ptr<sql::Connection> db = openReadOnly(backup, error);
    if (!db)
        return false;
    const bool ok = integrityOk(db.get(), backup, error) && countRows(db.get(), backup, counts, error);
    db.reset();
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
    std::unique_ptr<sql::Connection> source = openReadOnly(backup, error);
    if (!source)
        return false;
    auto done = [&](bool ok) {
        source.reset();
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
            const int rc = sql::copyDatabase(store->m_db, source.get());
            if (rc != sql::Ok) {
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
    return done(copyIntoNewFile(source.get(), backup, file, QStringLiteral("WAL"), wanted, error));
}

} // namespace dorva

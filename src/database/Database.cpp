#include "database/Database.h"
#include "database/DatabaseParts.h"

#include "database/FileUse.h"
#include "database/History.h"
#include "database/Schema.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace dorva {

namespace parts {

// A report written in the background opens the file from a thread of its own.
std::mutex g_openFilesMutex;

std::map<QString, std::weak_ptr<Database>>& openFiles()
{
    static std::map<QString, std::weak_ptr<Database>> files;
    return files;
}

// A database on a server stays open for the program's life once opened: connecting and
// checking the tables again for every window would cost more than the window itself.
std::map<QString, std::shared_ptr<Database>>& keptOnServer()
{
    static std::map<QString, std::shared_ptr<Database>> kept;
    return kept;
}

} // namespace parts

using namespace parts;

namespace {

QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// What the first bytes of the file say it is.
QString checkHeader(const QString& path)
{
    // Through the engine's own handle: a descriptor of ours, closed again, would let go of the
    // locks this program's connections hold on the file.
    const auto read = sql::readFileHead(path, 32);
    if (!read)
        return QStringLiteral("File database %1 tidak bisa dibaca. Periksa hak akses file.").arg(path);
    const QByteArray& head = *read;
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return {};
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("File %1 adalah database Microsoft Access. DORVA memakai database "
                              "SQLite: pindahkan isinya ke database baru dengan mdb-export (mdbtools) "
                              "dan \"dorva-admin import\"; langkahnya ada di README DORVA, bagian "
                              "\"Pindah dari file Access\".")
            .arg(path);
    if (head.isEmpty())
        return QStringLiteral("File %1 kosong, bukan database DORVA. Buat database baru dengan "
                              "\"dorva-admin init\".")
            .arg(path);
    return QStringLiteral("File %1 bukan database SQLite.").arg(path);
}

// One of the shop's settings on a new connection; *value is its first column when it gives
// a row. Taking a file made by hand into the write-ahead log is a write of its own: when
// another copy of the program makes the same change at that moment, or another program
// writes the file, SQLite turns the change away at once instead of waiting as it does for
// any other lock. It is tried again, a little later each time, for as long as a statement
// waits for a lock; several tills started together each open in their turn.
int runSetting(sql::Connection* db, const QString& pragma, QString* value)
{
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 1;; ++attempt) {
        int step = sql::Ok;
        {
            sql::Statement st(db, pragma);
            step = st.isValid() ? st.step() : st.prepareCode();
            if (step == sql::Row)
                *value = QString::fromUtf8(st.columnText(0));
        }
        if ((step & 0xff) != sql::Busy || waited.elapsed() >= sql::busyTimeoutMs())
            return step;
        sql::sleepMs(std::min(attempt, 10));
    }
}

// walStarted: set when the connection took the file into the write-ahead log.
sql::Connection* connect(const QString& path, QString* error, bool shopSettings = true, bool* walStarted = nullptr)
{
    // Named by its address with mode=rw: an absent file is an error, never a new empty database.
    int rc = sql::Ok;
    std::unique_ptr<sql::Connection> db =
        sql::openFile(path, {.write = true, .address = true, .oneThread = true, .extendedCodes = true}, &rc);
    if (rc != sql::Ok) {
        *error = sql::describeError(nullptr, rc, path);
        return nullptr;
    }
    db->setBusyTimeout(sql::busyTimeoutMs());
    if (sql::isReadOnly(db.get())) {
        *error = sql::describeError(nullptr, sql::ReadOnly, path);
        return nullptr;
    }
    if (!shopSettings)
        return db.release();
    // A written sale must survive a power cut; two copies of the program may share the file.
    for (const QString& pragma :
         {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL")}) {
        QString mode;
        const int step = runSetting(db.get(), pragma, &mode);
        if (step != sql::Row && step != sql::Done) {
            *error = sql::describeError(db.get(), step, path);
            return nullptr;
        }
        // Each window reads its own snapshot while others write: without the write-ahead
        // log (a folder that cannot hold it, such as some network shares) every write would
        // wait for the readers, so such a file is refused with the reason.
        const bool journal = pragma.contains(QLatin1String("journal_mode"));
        if (step == sql::Row && journal && mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("File database %1 tidak bisa dipakai: folder ini tidak mendukung "
                                    "catatan tulis (WAL) yang diperlukan. Simpan file di disk komputer "
                                    "ini.")
                         .arg(path);
            return nullptr;
        }
        if (step == sql::Row && journal && walStarted)
            *walStarted = true;
    }
    return db.release();
}

sql::Connection* connectServer(const ServerSetting& setting, QString* error)
{
    return connectToServer(setting, error).release();
}

// "Stok di posisi 3, HargaBarang di posisi 4" for known columns away from their places.
QString misplacedColumns(const QStringList& names, const QString& table)
{
    const QStringList known = schema::columnsOf(table);
    QStringList misplaced;
    for (int position = 0; position < names.size(); ++position) {
        const QString& name = names[position];
        for (int k = 0; k < known.size(); ++k) {
            if (k != position && name.compare(known[k], Qt::CaseInsensitive) == 0)
                misplaced << QStringLiteral("%1 di posisi %2").arg(name).arg(position + 1);
        }
    }
    return misplaced.join(QStringLiteral(", "));
}

// The -wal and -shm that SQLite makes as soon as it reads a file kept in the write-ahead
// log. When the file is then refused (a full disk leaves no room for the log's index), the
// ones this opening made are removed again, so a refused file is left as it was found; a
// log that was there before, or that another connection has come to use, is never touched.
class LogLeftBehind final {
public:
    explicit LogLeftBehind(QString path)
        : m_path(std::move(path))
        , m_walBefore(QFileInfo::exists(sql::walPath(m_path)))
        , m_shmBefore(QFileInfo::exists(sql::shmPath(m_path)))
    {
    }
    bool* walStarted() { return &m_walStarted; }
    // Only after every connection this opening made is closed.
    void removeAfterRefusal() const
    {
        if (m_walStarted)
            return;
        sql::removeUnusedLog(m_path, !m_walBefore && QFileInfo::exists(sql::walPath(m_path)),
                             !m_shmBefore && QFileInfo::exists(sql::shmPath(m_path)));
    }

private:
    QString m_path;
    bool m_walBefore;
    bool m_shmBefore;
    bool m_walStarted = false;
};

QString checkTables(sql::Connection* db, const QString& path)
{
    const bool server = db->engine() == sql::Engine::Postgres;
    const QString where = (server ? QStringLiteral("database ") : QStringLiteral("file ")) + path;
    for (const QString& table : schema::tableNames()) {
        int rc = sql::Ok;
        const QStringList names = db->tableColumns(table, &rc);
        if (rc != sql::Ok)
            return sql::describeError(db, rc, path);
        const qint64 columns = names.size();
        if (columns == 0)
            return server ? QStringLiteral("Database %1 tidak memiliki tabel %2. Siapkan database dengan "
                                           "\"dorva-admin init\" atau \"dorva-admin copy\".")
                                .arg(path, table)
                          : QStringLiteral("File %1 tidak memiliki tabel %2.").arg(path, table);
        // On a server every table carries the row number the program finds its rows by.
        if (server) {
            sql::Statement key(
                db,
                QStringLiteral("SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass(quote_ident(?1)) "
                               "AND attname = 'dorva_id' AND NOT attisdropped"));
            key.bind(1, table);
            const int found = key.step();
            if (found != sql::Row && found != sql::Done)
                return sql::describeError(db, found, path);
            if (found == sql::Done)
                return QStringLiteral("Tabel %1 di %2 tidak memiliki kolom dorva_id, nomor baris yang dipakai DORVA. "
                                      "Buat tabelnya dengan \"dorva-admin init\" atau \"dorva-admin copy\".")
                    .arg(table, where);
        }
        const int needed = int(schema::columnsOf(table).size());
        // The windows read columns by position: a known column standing at another place
        // would put the stock where the price belongs. Other names at the right places are
        // the shop's own naming and stay welcome.
        if (const QString misplaced = misplacedColumns(names, table); !misplaced.isEmpty())
            return QStringLiteral("Kolom tabel %1 di %2 tidak pada urutannya: %3. DORVA memerlukan urutan %4.")
                .arg(table, where, misplaced, schema::columnsOf(table).join(QStringLiteral(", ")));
        if (columns < needed)
            return QStringLiteral("Tabel %1 di %2 hanya punya %3 kolom; DORVA memerlukan %4 (%5).")
                .arg(table, where)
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

namespace {

// The log's length in pages (of 4 KB) past which a commit moves it into the file and makes it
// start over.
constexpr int CheckpointPages = 1000;
// When the readers could not all be waited for, how much longer the log grows before a
// commit waits for them again.
constexpr int CheckpointRetryPages = 500;
// How long such a checkpoint waits for the readers in the log to finish theirs: a till's
// read lasts one action, and every other till's write waits meanwhile.
constexpr int CheckpointWaitMs = 100;

struct Deadline {
    QElapsedTimer clock;
    int ms;
};

// Instead of the engine's waiting steps of up to 100 ms: another till's read is over within a
// millisecond or so, and looking again often lets the checkpoint go on as soon as it is.
bool waitBriefly(const Deadline& d)
{
    if (d.clock.elapsed() >= d.ms)
        return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

} // namespace

// After every commit on the program's writer, in place of SQLite's own checkpoint. Once the
// log is a thousand pages long it is moved into the file, and the next write starts it over
// from its beginning: the -wal keeps its length (about 4 MB) and is written over, which
// costs a till less than a file that grows. With several tills reading and writing back to back there is never a moment
// without a reader in the log, so the checkpoint holds off new writes and waits a little for the reads under way to
// finish: each read begun meanwhile reads the file itself, and none is left in the log. A read that lasts longer (a
// report written in the background) is not waited for beyond a tenth of a second; the log is moved as far as it can be
// and the next wait comes after 500 pages more.
int Database::afterCommit(int pages)
{
    if (pages < CheckpointPages) {
        m_waitedInVainAt = 0;
        return sql::Ok;
    }
    // This program's own reads would keep the log in use; they begin again when needed.
    endReads();
    const bool wait = m_waitedInVainAt == 0 || pages >= m_waitedInVainAt + CheckpointRetryPages;
    Deadline deadline{{}, wait ? CheckpointWaitMs : 0};
    deadline.clock.start();
    // The writer's own wait (writerBusy) holds again once the checkpoint is over.
    const int rc = sql::checkpointRestart(m_writer, [&deadline](int) { return waitBriefly(deadline); });
    if (rc == sql::Ok)
        m_waitedInVainAt = 0;
    else if (wait)
        m_waitedInVainAt = pages;
    return sql::Ok;
}

// While the writer waits for another copy's write (or for a checkpoint that holds writes
// off), as the engine's busy timeout waits, in the same steps. Before the first step this
// program's own reads are let go: a till waiting to write while its window still reads from
// the log would keep that checkpoint waiting for it, and both would wait in vain.
bool Database::writerBusy(int count)
{
    if (count == 0) {
        m_writerWaiting.start();
        endReads();
    }
    static constexpr int Steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int step = count >= 0 && count < int(std::size(Steps)) ? Steps[count] : 100;
    const qint64 left = m_writerWaitMs - m_writerWaiting.elapsed();
    if (left <= 0)
        return false;
    sql::sleepMs(int(std::min<qint64>(step, left)));
    return true;
}

Database::Database(QString path, QString name, QString conninfo, sql::Connection* writer)
    : m_path(std::move(path))
    , m_name(std::move(name))
    , m_conninfo(std::move(conninfo))
    , m_writer(writer)
{
    // Looked at once: a database upgraded under the open program is written as it was opened
    // (a file refuses every write then; a server gets its record from the next start on).
    m_keepsHistory = HasHistory(m_writer).value_or(false);
    int rc = sql::Ok;
    m_tallies = ReadTallies(m_writer, &rc).value_or(Tallies());
    if (m_writer->engine() == sql::Engine::Sqlite) {
        // A log that grew long once (a read that could not be waited for) is cut back to
        // twice its usual length when it starts over.
        m_writer->exec(QStringLiteral("PRAGMA journal_size_limit=8388608"));
        m_writerWaitMs = sql::busyTimeoutMs();
        sql::setBusyHandler(m_writer, [this](int count) { return writerBusy(count); });
        sql::setCommitHook(m_writer, [this](int pages) { return afterCommit(pages); });
    }
}

void Database::noteRead(const void* reader, std::function<void()> end)
{
    m_reads.emplace_back(reader, std::move(end));
}

void Database::forgetRead(const void* reader)
{
    std::erase_if(m_reads, [reader](const auto& r) { return r.first == reader; });
}

void Database::endReads()
{
    // Only the window thread's reads are noted, and only that thread ends them.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    // Ending a read forgets it: work on a copy.
    const auto reads = m_reads;
    for (const auto& r : reads)
        r.second();
}

Database::~Database()
{
    stopMakingAhead();
    for (sql::Connection* connection : m_pool)
        delete connection;
    delete m_writer;
}

void Database::setBusyTimeoutMs(int ms)
{
    sql::setBusyTimeoutMs(ms);
}

int Database::busyTimeoutMs()
{
    return sql::busyTimeoutMs();
}

namespace {

QString checkServer(const ServerSetting& setting)
{
    if (!setting.problem.isEmpty())
        return setting.problem;
    QString error;
    std::unique_ptr<sql::Connection> db(connectServer(setting, &error));
    if (db)
        error = checkTables(db.get(), setting.name);
    return error;
}

} // namespace

QString Database::checkFile(const QString& path)
{
    return checkFile(ShopDatabase::at(path));
}

QString Database::checkFile(const ShopDatabase& shop)
{
    const QString abs = shop.absolutePath();
    if (shop.onServer())
        return checkServer(shop.server());
    QString error = checkExists(abs);
    if (error.isEmpty())
        error = checkHeader(abs);
    if (!error.isEmpty())
        return error;
    if (!QFileInfo(abs).isWritable())
        return sql::describeError(nullptr, sql::ReadOnly, abs);
    // Only looks: a file turned away is left exactly as it was.
    const LogLeftBehind log(abs);
    if (sql::Connection* db = connect(abs, &error, false)) {
        error = checkTables(db, abs);
        delete db;
    }
    if (!error.isEmpty())
        log.removeAfterRefusal();
    return error;
}

std::shared_ptr<Database> Database::open(const QString& path)
{
    return open(ShopDatabase::at(path));
}

std::shared_ptr<Database> Database::open(const ShopDatabase& shop)
{
    const QString abs = shop.absolutePath();
    const auto server = shop.onServer() ? std::optional(shop.server()) : std::nullopt;
    // A file taken away while the program runs must not be written through an old handle.
    QString error = server ? QString() : checkExists(abs);
    if (!error.isEmpty()) {
        reportFailure(error);
        return nullptr;
    }
    std::shared_ptr<Database> db;
    {
        const std::lock_guard lock(g_openFilesMutex);
        auto& files = openFiles();
        if (auto it = files.find(abs); it != files.end()) {
            // A DORVA.conf written or changed meanwhile names another database.
            if ((db = it->second.lock()) && db->m_conninfo == (server ? server->conninfo : QString()))
                return db;
            db.reset();
            files.erase(it);
            keptOnServer().erase(abs);
        }
        sql::Connection* writer = nullptr;
        if (server) {
            error = server->problem;
            if (error.isEmpty())
                writer = takeMadeBefore(server->conninfo);
            if (error.isEmpty() && !writer)
                writer = connectServer(*server, &error);
            if (writer)
                error = checkTables(writer, server->name);
            if (error.isEmpty()) {
                db.reset(new Database(abs, server->name, server->conninfo, writer));
                files[abs] = db;
                keptOnServer()[abs] = db;
                // A connection to a server takes milliseconds (more with a password): the
                // windows' ones are made ahead, on a thread of their own, and wait in the pool.
                Database* raw = db.get();
                raw->m_keeper = std::thread([raw, setting = *server] { raw->keepConnections(setting); });
                stopKeepersBeforeExit();
            } else {
                delete writer;
            }
        } else {
            error = checkHeader(abs);
            if (error.isEmpty() && !QFileInfo(abs).isWritable())
                error = sql::describeError(nullptr, sql::ReadOnly, abs);
            LogLeftBehind log(abs);
            if (error.isEmpty()) {
                if (sql::Connection* probe = connect(abs, &error, false)) {
                    error = checkTables(probe, abs);
                    delete probe;
                }
            }
            if (error.isEmpty())
                writer = connect(abs, &error, true, log.walStarted());
            // Marked as open before the windows read anything: a restore or upgrade either
            // waits for this program to close the file, or has finished before its tables are
            // read (and what the file was then is what every write checks).
            std::unique_ptr<FileUse> use;
            if (error.isEmpty())
                use = FileUse::registerOpen(abs, &error);
            if (error.isEmpty()) {
                db.reset(new Database(abs, abs, QString(), writer));
                db->noteWhatWasOpened(std::move(use));
                files[abs] = db;
            } else {
                delete writer;
                log.removeAfterRefusal();
            }
        }
    }
    // Told outside the lock: the box waits for the user.
    if (!db)
        reportFailure(error);
    return db;
}

void Database::noteWhatWasOpened(std::unique_ptr<FileUse> use)
{
    m_use = std::move(use);
    struct stat file = {};
    if (::stat(QFile::encodeName(m_path).constData(), &file) == 0) {
        m_device = file.st_dev;
        m_inode = file.st_ino;
    }
    sql::Statement st(m_writer, QStringLiteral("PRAGMA schema_version"));
    if (st.isValid() && st.step() == sql::Row)
        m_schemaVersion = st.columnInt64(0);
}

QString Database::changedSinceOpened() const
{
    if (onServer() || m_schemaVersion < 0)
        return {};
    struct stat file = {};
    if (::stat(QFile::encodeName(m_path).constData(), &file) != 0)
        return QStringLiteral("File database %1 tidak ditemukan lagi. %2").arg(m_path, QLatin1String(schema::NotSaved));
    qint64 version = -1;
    if (file.st_dev == m_device && file.st_ino == m_inode) {
        sql::Statement st(m_writer, QStringLiteral("PRAGMA schema_version"));
        const int rc = st.isValid() ? st.step() : st.prepareCode();
        if (rc != sql::Row)
            return sql::describeError(m_writer, rc, m_path) + QLatin1Char(' ') + QLatin1String(schema::NotSaved);
        version = st.columnInt64(0);
    }
    if (version == m_schemaVersion)
        return {};
    return QStringLiteral("File database %1 sudah diganti atau diubah (dorva-admin restore atau upgrade) sejak "
                          "DORVA membukanya, jadi yang tampil di jendela bukan lagi isi file itu. %2 Tutup DORVA, "
                          "lalu jalankan lagi.")
        .arg(m_path, QLatin1String(schema::NotSaved));
}

std::shared_ptr<Database> Database::ifOpen(const QString& path)
{
    const std::lock_guard lock(g_openFilesMutex);
    const auto& files = openFiles();
    if (auto it = files.find(absolute(path)); it != files.end())
        return it->second.lock();
    return nullptr;
}

qint64 Database::writesFoundSavedLate() const
{
    return m_foundLateBefore + m_writer->writesFoundSavedLate();
}

void Database::addUndo(std::function<void()> undo)
{
    if (m_txDepth > 0)
        m_undo.push_back(std::move(undo));
}

void Database::giveBack(sql::Connection* connection) const
{
    if (!connection)
        return;
    constexpr size_t Kept = 16;
    if (connection->inTransaction())
        connection->exec(QStringLiteral("ROLLBACK"));
    {
        const std::lock_guard lock(m_poolMutex);
        if (m_pool.size() < Kept) {
            m_pool.push_back(connection);
            return;
        }
    }
    delete connection;
}

sql::Connection* Database::openConnection() const
{
    {
        std::vector<sql::Connection*> gone;
        sql::Connection* connection = nullptr;
        {
            const std::lock_guard lock(m_poolMutex);
            // One the server ended while it waited (a restart) is let go, never handed out.
            while (!m_pool.empty() && !connection) {
                sql::Connection* c = m_pool.back();
                m_pool.pop_back();
                if (c->stillThere())
                    connection = c;
                else
                    gone.push_back(c);
            }
        }
        m_poolChanged.notify_all();
        for (sql::Connection* c : gone)
            delete c;
        if (!connection && onServer())
            connection = takeMadeBefore(m_conninfo);
        if (connection)
            return connection;
    }
    QString error;
    sql::Connection* db = nullptr;
    if (onServer()) {
        ServerSetting setting;
        setting.conninfo = m_conninfo;
        setting.name = m_name;
        setting.file = serverSettingFile(m_path);
        db = connectServer(setting, &error);
    } else {
        db = connect(m_path, &error);
    }
    if (!db)
        reportFailure(error);
    return db;
}

} // namespace dorva

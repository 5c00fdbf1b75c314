#include "entry/CodeHold.h"

#include "database/Database.h"

#include "database/ShopDatabase.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorva {

namespace {

// Where in the lock file a code's byte lies: 2^46 places, so two codes meet only by a
// rare chance, and then the second is only passed over as if it were taken.
off_t placeOf(const QString& kind, const QString& code)
{
    const QByteArray digest = QCryptographicHash::hash((kind + QChar(0) + code).toUtf8(), QCryptographicHash::Sha1);
    quint64 n = 0;
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | quint8(digest[i]);
    return off_t(n & ((quint64(1) << 46) - 1));
}

// The same byte in the database file lies this far on: SQLite locks bytes from 1 GiB on and
// reads no further than the file is long, so nothing of its own ever meets these locks.
constexpr off_t kDatabasePlaces = off_t(1) << 50;

std::atomic<int> g_refusedLocks{0};

// 0 when the byte is locked (or let go), otherwise the system's error number.
int lockByte(int fd, off_t place, short type)
{
    if (const int refused = g_refusedLocks.load(); refused != 0 && type != F_UNLCK)
        return refused;
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = place;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool lockedByAnother(int error)
{
    return error == EAGAIN || error == EACCES;
}

// The operator's words for a system error on a file.
QString systemProblem(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("pengguna kasir ini tidak boleh menulisnya");
    case EISDIR: return QStringLiteral("di tempatnya ada sebuah folder");
    case ENOLCK:
    case EOPNOTSUPP: return QStringLiteral("sistem file di folder itu tidak mengizinkan kunci");
    case EROFS: return QStringLiteral("sistem file di folder itu hanya bisa dibaca");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("foldernya tidak ada");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("disk penuh");
    default: return QStringLiteral("%1 (galat %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error);
    }
}

Hold failed(const QString& problem)
{
    return {Hold::Failed, problem};
}

Hold lockFileProblem(const QString& lockPath, int error)
{
    return failed(QStringLiteral("File kunci %1 tidak bisa dipakai: %2.")
                      .arg(QDir::toNativeSeparators(lockPath), systemProblem(error)));
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the descriptor is the file the path names now.
bool isAtPath(int fd, const QByteArray& path)
{
    struct stat opened = {}, named = {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && sameFile(opened, named);
}

// The lock file may be written by whoever may read and write the database file.
mode_t lockFileModeFor(const QString& databasePath)
{
    struct stat database = {};
    if (::stat(QFile::encodeName(databasePath).constData(), &database) != 0)
        return 0666;
    return database.st_mode & 0666;
}

QString lockPathOf(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral("-kode");
}

// Takes the code's byte in the lock file now at its name: Held with *fd, Elsewhere, or
// Failed with why. A file replaced between the open and the lock is taken again; a file made
// here gets the mode given.
Hold lockInLockFile(const QString& lockPath, mode_t lockFileMode, off_t place, int* fd)
{
    const QByteArray native = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A descriptor of its own for every hold: locks of one open file belong to it alone,
        // so letting go of one code never lets go of another.
        int opened = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (opened >= 0) {
            // Made here: whoever may write the database may hold a code in it, whatever this
            // till's own mask for new files would leave the tills of other users.
            ::fchmod(opened, lockFileMode);
        } else if (errno == EEXIST) {
            opened = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        }
        if (opened < 0)
            return lockFileProblem(lockPath, errno);
        if (const int error = lockByte(opened, place, F_WRLCK)) {
            ::close(opened);
            return lockedByAnother(error) ? Hold{Hold::Elsewhere, {}} : lockFileProblem(lockPath, error);
        }
        if (isAtPath(opened, native)) {
            *fd = opened;
            return {Hold::Held, {}};
        }
        ::close(opened);
    }
    return failed(
        QStringLiteral("File kunci %1 terus-menerus dihapus atau diganti.").arg(QDir::toNativeSeparators(lockPath)));
}

// Descriptors of database files left by objects that are gone, unlocked, for the next object
// on the same file (they are never closed; see Anchor). Never destroyed either: the program's
// own object gives its descriptors back here as the program ends.
std::mutex g_spareMutex;
std::vector<std::pair<std::pair<dev_t, ino_t>, int>>& spareAnchors()
{
    static auto* spares = new std::vector<std::pair<std::pair<dev_t, ino_t>, int>>;
    return *spares;
}

} // namespace

void CodeHolds::refuseLocksForTesting(int error)
{
    g_refusedLocks.store(error);
}

CodeHolds::CodeHolds()
    : m_till(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

CodeHolds::~CodeHolds()
{
    if (!m_program)
        dropLeases();
    for (const Entry& e : std::as_const(m_held)) {
        if (e.lockFile >= 0)
            ::close(e.lockFile);
        if (e.anchor >= 0)
            lockByte(e.anchor, kDatabasePlaces + e.place, F_UNLCK);
    }
    const std::lock_guard guard(g_spareMutex);
    for (const auto& [path, anchors] : m_anchors)
        for (const Anchor& a : anchors)
            spareAnchors().push_back({{a.device, a.inode}, a.fd});
}

CodeHolds& CodeHolds::instance()
{
    static CodeHolds program;
    // A program that ends in order lets its sales go at once (one that ends otherwise leaves
    // its leases, which go stale or are seen to be of an ended program): while the application
    // is taken down, as the statements' own state is gone by the time statics are.
    static const bool ending = [] {
        program.m_program = true;
        qAddPostRoutine([] { program.dropLeases(); });
        return true;
    }();
    Q_UNUSED(ending);
    return program;
}

void CodeHolds::dropLeases()
{
    for (const Entry& e : std::as_const(m_held))
        if (e.onServer)
            dropLease(e);
}

QString CodeHolds::keyOf(const QString& databasePath, const QString& kind, const QString& code)
{
    return QFileInfo(databasePath).absoluteFilePath() + QChar(0) + kind + QChar(0) + code;
}

bool CodeHolds::holds(const QString& databasePath, const QString& kind, const QString& code) const
{
    return m_held.contains(keyOf(databasePath, kind, code));
}

QStringList CodeHolds::heldCodes(const QString& databasePath, const QString& kind) const
{
    const QString prefix = keyOf(databasePath, kind, QString());
    QStringList codes;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        if (it.key().startsWith(prefix))
            codes << it.key().mid(prefix.size());
    codes.sort();
    return codes;
}

Hold CodeHolds::hold(const QString& databasePath, const QString& kind, const QString& code)
{
    return hold(ShopDatabase::at(databasePath), kind, code);
}

Hold CodeHolds::hold(const ShopDatabase& shop, const QString& kind, const QString& code)
{
    const QString& databasePath = shop.absolutePath();
    const QString key = keyOf(databasePath, kind, code);
    if (m_held.contains(key))
        return {Hold::Held, {}};
    if (shop.onServer())
        return holdOnServer(key, Entry{shop.server().conninfo, true, placeOf(kind, code), -1, -1, kind, code});
    return holdOnFile(key, databasePath, placeOf(kind, code));
}

Hold CodeHolds::check(const QString& databasePath, const QString& kind, const QString& code)
{
    return check(ShopDatabase::at(databasePath), kind, code);
}

Hold CodeHolds::check(const ShopDatabase& shop, const QString& kind, const QString& code)
{
    const QString& databasePath = shop.absolutePath();
    const QString key = keyOf(databasePath, kind, code);
    const auto it = m_held.constFind(key);
    if (it == m_held.cend())
        return hold(shop, kind, code);
    return it->onServer ? checkOnServer(key) : checkOnFile(key, databasePath, kind, code);
}

void CodeHolds::release(const ShopDatabase& shop, const QString& kind, const QString& code)
{
    release(shop.absolutePath(), kind, code);
}

bool CodeHolds::holds(const ShopDatabase& shop, const QString& kind, const QString& code) const
{
    return holds(shop.absolutePath(), kind, code);
}

QStringList CodeHolds::heldCodes(const ShopDatabase& shop, const QString& kind) const
{
    return heldCodes(shop.absolutePath(), kind);
}

void CodeHolds::release(const QString& databasePath, const QString& kind, const QString& code)
{
    const QString key = keyOf(databasePath, kind, code);
    const auto it = m_held.constFind(key);
    if (it == m_held.cend())
        return;
    if (it->onServer) {
        // The lease goes first: while the lock stands, no other till takes the code up on it.
        dropLease(*it);
        unlockOnServer(*it);
    }
    forget(key);
}

void CodeHolds::forget(const QString& key)
{
    const auto it = m_held.find(key);
    if (it == m_held.end())
        return;
    if (it->lockFile >= 0)
        ::close(it->lockFile);
    if (it->anchor >= 0)
        lockByte(it->anchor, kDatabasePlaces + it->place, F_UNLCK);
    m_held.erase(it);
}

// ---- on a file ----

Hold CodeHolds::anchorFor(const QString& databasePath, Anchor* anchor)
{
    const QByteArray native = QFile::encodeName(databasePath);
    const QString shown = QDir::toNativeSeparators(databasePath);
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat named = {};
        if (::stat(native.constData(), &named) != 0)
            return failed(QStringLiteral("File database %1 tidak bisa dipakai untuk memegang kode: %2.")
                              .arg(shown, systemProblem(errno)));
        std::vector<Anchor>& mine = m_anchors[databasePath];
        for (const Anchor& a : mine)
            if (a.device == named.st_dev && a.inode == named.st_ino) {
                *anchor = a;
                return {Hold::Held, {}};
            }
        {
            const std::lock_guard guard(g_spareMutex);
            auto& spares = spareAnchors();
            for (auto s = spares.begin(); s != spares.end(); ++s)
                if (s->first == std::pair(named.st_dev, named.st_ino)) {
                    mine.push_back({s->second, named.st_dev, named.st_ino});
                    spares.erase(s);
                    *anchor = mine.back();
                    return {Hold::Held, {}};
                }
        }
        const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return failed(QStringLiteral("File database %1 tidak bisa dipakai untuk memegang kode: %2.")
                              .arg(shown, systemProblem(errno)));
        struct stat opened = {};
        ::fstat(fd, &opened);
        mine.push_back({fd, opened.st_dev, opened.st_ino});
        if (sameFile(opened, named)) {
            *anchor = mine.back();
            return {Hold::Held, {}};
        }
        // The file was replaced between the look and the open: the one opened is kept among
        // this database's files, and the look is made again.
    }
    return failed(QStringLiteral("File database %1 terus-menerus diganti.").arg(shown));
}

Hold CodeHolds::holdOnFile(const QString& key, const QString& databasePath, off_t place)
{
    // Two of this program's own codes on one byte would let go of each other: the second is
    // passed over as if another till held it.
    for (const Entry& e : std::as_const(m_held))
        if (!e.onServer && e.place == place && e.database == databasePath)
            return {Hold::Elsewhere, {}};
    Anchor anchor;
    if (Hold h = anchorFor(databasePath, &anchor); !h)
        return h;
    if (const int error = lockByte(anchor.fd, kDatabasePlaces + place, F_WRLCK)) {
        if (lockedByAnother(error))
            return {Hold::Elsewhere, {}};
        return failed(QStringLiteral("File database %1 tidak bisa dipakai untuk memegang kode: %2.")
                          .arg(QDir::toNativeSeparators(databasePath), systemProblem(error)));
    }
    // Copies of the program from before the database's own lock look at the lock file alone.
    int lockFile = -1;
    Hold h = lockInLockFile(lockPathOf(databasePath), lockFileModeFor(databasePath), place, &lockFile);
    if (!h) {
        lockByte(anchor.fd, kDatabasePlaces + place, F_UNLCK);
        return h;
    }
    m_held.insert(key, Entry{databasePath, false, place, lockFile, anchor.fd, {}, {}});
    return h;
}

Hold CodeHolds::checkOnFile(const QString& key, const QString& databasePath, const QString& kind, const QString& code)
{
    Entry& e = m_held[key];
    if (!isAtPath(e.anchor, QFile::encodeName(databasePath))) {
        // Another database file now stands at the name (put back from a backup, made anew):
        // the code is held in it from now on, as every till on it looks there, unless another
        // till took the code in it first.
        Anchor anchor;
        if (Hold h = anchorFor(databasePath, &anchor); !h)
            return h;
        if (const int error = lockByte(anchor.fd, kDatabasePlaces + e.place, F_WRLCK)) {
            if (!lockedByAnother(error))
                return failed(QStringLiteral("File database %1 tidak bisa dipakai untuk memegang kode: %2.")
                                  .arg(QDir::toNativeSeparators(databasePath), systemProblem(error)));
            forget(key);
            return {Hold::Elsewhere,
                    QStringLiteral("File database %1 diganti, lalu %2 %3 diambil program lain.")
                        .arg(QDir::toNativeSeparators(databasePath), kind.toLower(), code)};
        }
        lockByte(e.anchor, kDatabasePlaces + e.place, F_UNLCK);
        e.anchor = anchor.fd;
    }
    const QString lockPath = lockPathOf(databasePath);
    if (isAtPath(e.lockFile, QFile::encodeName(lockPath)))
        return {Hold::Held, {}};
    // The lock file was deleted or replaced under the hold. The database file's lock kept every
    // other till of this program off the code meanwhile; the lock file's is taken again, for
    // the copies that look at it alone.
    int lockFile = -1;
    Hold h = lockInLockFile(lockPath, lockFileModeFor(databasePath), e.place, &lockFile);
    if (h) {
        ::close(e.lockFile);
        e.lockFile = lockFile;
        return h;
    }
    if (h.state == Hold::Elsewhere) {
        forget(key);
        h.problem = QStringLiteral("File kunci %1 dihapus atau diganti, lalu %2 %3 diambil program lain.")
                        .arg(QDir::toNativeSeparators(lockPath), kind.toLower(), code);
    }
    return h;
}

// ---- on a server ----

namespace {

// A till's lease on a code it holds, in the shop's database: the server's lock goes with the
// session that took it, the lease stays, so a till whose session ended keeps its code while
// it is still at work. A lease renewed within this time, of a program that may still run,
// holds the code for its till even while the server's lock is free.
const QString LeaseFresh = QStringLiteral("10 minutes");

// Where this program runs, as far as another program on the same system can tell whether it
// still does: the system's boot, its process namespace and the process number.
QString thisProcess()
{
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    const QByteArray bootId = boot.open(QIODevice::ReadOnly) ? boot.readAll().trimmed() : QByteArray();
    struct stat ns = {};
    const qulonglong space = ::stat("/proc/self/ns/pid", &ns) == 0 ? qulonglong(ns.st_ino) : 0;
    return QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(bootId)).arg(space).arg(qlonglong(::getpid()));
}

// Whether the program that wrote this lease has ended: only a program on this very system
// (the same boot and process namespace) can be seen to have ended; of any other, nobody here
// knows, and its lease holds until it goes stale.
bool processEnded(const QString& process)
{
    static const QString mine = thisProcess();
    const QStringList theirs = process.split(QLatin1Char(' '));
    const QStringList ours = mine.split(QLatin1Char(' '));
    if (theirs.size() != 3 || ours.size() != 3 || theirs[0].isEmpty() || theirs[0] != ours[0] || theirs[1] != ours[1])
        return false;
    bool ok = false;
    const qlonglong pid = theirs[2].toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

sql::Connection* CodeHolds::serverConnection(const QString& conninfo, QString* problem)
{
    auto it = m_servers.find(conninfo);
    if (it != m_servers.end() && it->second)
        return it->second.get();
    int code = sql::Ok;
    // One the program made ahead, where its database on that server keeps some waiting.
    auto c = Database::takeMadeAhead(conninfo);
    if (!c)
        c = sql::connectServer(conninfo, &code, problem);
    // A lease is the tills' own note, not the shop's data: its commits never wait for a
    // standby server (one that is away would stop the till at every line).
    if (c)
        c->exec(QStringLiteral("SET synchronous_commit = local"));
    sql::Connection* raw = c.get();
    m_servers[conninfo] = std::move(c);
    m_leaseTable.erase(conninfo);
    return raw;
}

bool CodeHolds::askServer(const QString& conninfo, const QString& text, const QVariantList& values, QVariantList* row,
                          QString* problem)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        sql::Connection* c = serverConnection(conninfo, problem);
        if (!c)
            return false;
        sql::Statement st(c, text);
        int rc = st.isValid() ? sql::Ok : st.prepareCode();
        if (st.isValid()) {
            st.bindAll(values);
            rc = st.step();
            if (rc == sql::Row || rc == sql::Done) {
                if (row) {
                    row->clear();
                    for (int i = 0; rc == sql::Row && i < st.columnCount(); ++i)
                        *row << st.column(i);
                }
                return true;
            }
        }
        *problem = sql::describeError(c, rc, sql::serverName(conninfo));
        // A connection the server ended (or lost on the way) is made anew for the second try;
        // every lock it held is gone with it already.
        if ((rc & 0xff) != sql::IoErr && (rc & 0xff) != sql::CantOpen)
            return false;
        m_servers.erase(conninfo);
    }
    return false;
}

bool CodeHolds::askServer(const QString& conninfo, const QString& text, off_t place, qint64* answer, QString* problem)
{
    QVariantList row;
    if (!askServer(conninfo, text, {qlonglong(place)}, &row, problem))
        return false;
    *answer = row.value(0).toLongLong();
    return true;
}

bool CodeHolds::keepsLeases(const QString& conninfo, QString* problem)
{
    if (const auto t = m_leaseTable.find(conninfo); t != m_leaseTable.end())
        return t->second;
    // A shop put on its server by an older program has no table of leases: its holds are the
    // server's locks alone, as they were. Asked again at every hold and check until it is there
    // ("dorva-admin upgrade" adds it while the tills sell), then once per connection.
    QVariantList row;
    if (!askServer(conninfo, QStringLiteral("SELECT CASE WHEN to_regclass(?1) IS NULL THEN 0 ELSE 1 END"),
                   {QStringLiteral("\"KodeDipegang\"")}, &row, problem))
        return false;
    if (row.value(0).toInt() != 1)
        return false;
    m_leaseTable[conninfo] = true;
    return true;
}

std::optional<bool> CodeHolds::askLeases(const Entry& e, const QString& text, const QVariantList& values,
                                         QVariantList* row, QString* problem)
{
    problem->clear();
    if (!keepsLeases(e.database, problem))
        return problem->isEmpty() ? std::optional<bool>(false) : std::nullopt;
    if (askServer(e.database, text, values, row, problem))
        return true;
    // The table taken away under the running till: the locks alone hold from now on.
    const QString why = std::exchange(*problem, QString());
    m_leaseTable.erase(e.database);
    if (!keepsLeases(e.database, problem) && problem->isEmpty())
        return false;
    *problem = why;
    return std::nullopt;
}

std::optional<CodeHolds::Lease> CodeHolds::leaseOf(const Entry& e, QString* problem)
{
    QVariantList row;
    const std::optional<bool> asked =
        askLeases(e,
                  QStringLiteral("SELECT \"Kasir\", \"Proses\", CASE WHEN \"Diperbarui\" > now() - interval '%1' "
                                 "THEN 1 ELSE 0 END FROM \"KodeDipegang\" WHERE \"Jenis\" = ?1 AND \"Kode\" = ?2")
                      .arg(LeaseFresh),
                  {e.kind, e.code}, &row, problem);
    if (!asked)
        return std::nullopt;
    if (!*asked)
        return Lease::NoTable;
    if (row.isEmpty())
        return Lease::None;
    if (row.value(0).toString() == m_till)
        return Lease::Mine;
    return row.value(2).toInt() == 1 && !processEnded(row.value(1).toString()) ? Lease::Fresh : Lease::Left;
}

bool CodeHolds::claimLease(const Entry& e, QString* problem)
{
    static const QString process = thisProcess();
    // Written only while this program holds the server's lock on the code: no other till
    // writes the lease meanwhile.
    return askLeases(e,
                     QStringLiteral("INSERT INTO \"KodeDipegang\" (\"Jenis\", \"Kode\", \"Kasir\", \"Proses\", "
                                    "\"Diperbarui\") VALUES (?1, ?2, ?3, ?4, now()) ON CONFLICT (\"Jenis\", \"Kode\") "
                                    "DO UPDATE SET \"Kasir\" = EXCLUDED.\"Kasir\", \"Proses\" = EXCLUDED.\"Proses\", "
                                    "\"Diperbarui\" = now() RETURNING \"Kasir\""),
                     {e.kind, e.code, m_till, process}, nullptr, problem)
        .has_value();
}

void CodeHolds::dropLease(const Entry& e)
{
    const auto t = m_leaseTable.find(e.database);
    const auto s = m_servers.find(e.database);
    if (t == m_leaseTable.end() || !t->second || s == m_servers.end() || !s->second)
        return;
    sql::Statement st(s->second.get(),
                      QStringLiteral("DELETE FROM \"KodeDipegang\" WHERE \"Jenis\" = ?1 AND \"Kode\" = ?2 "
                                     "AND \"Kasir\" = ?3"));
    if (st.isValid()) {
        st.bindAll({e.kind, e.code, m_till});
        st.step();
    }
}

void CodeHolds::unlockOnServer(const Entry& e)
{
    if (auto s = m_servers.find(e.database); s != m_servers.end() && s->second) {
        sql::Statement st(s->second.get(), QStringLiteral("SELECT pg_advisory_unlock(?1)"));
        if (st.isValid()) {
            st.bind(1, qlonglong(e.place));
            st.step();
        }
    }
}

Hold CodeHolds::holdOnServer(const QString& key, Entry e)
{
    if (e.database.isEmpty())
        return failed(QStringLiteral("Pengaturan server di DORVA.conf tidak menyebut servernya."));
    qint64 taken = 0;
    QString problem;
    if (!askServer(e.database, QStringLiteral("SELECT pg_try_advisory_lock(?1)"), e.place, &taken, &problem))
        return failed(problem);
    if (taken == 0)
        return {Hold::Elsewhere, {}};
    // The lock is free; the code may still be a till's whose session ended while it sells on:
    // its lease says so.
    const std::optional<Lease> lease = leaseOf(e, &problem);
    if (!lease || *lease == Lease::Fresh || !claimLease(e, &problem)) {
        unlockOnServer(e);
        return lease && *lease == Lease::Fresh ? Hold{Hold::Elsewhere, {}} : failed(problem);
    }
    m_held.insert(key, e);
    return {Hold::Held, {}};
}

Hold CodeHolds::checkOnServer(const QString& key)
{
    const Entry e = m_held.value(key);
    // The server's own list of the locks of this session: a session that ended took its locks
    // with it, and a connection made anew since has none of them.
    qint64 count = 0;
    QString problem;
    if (!askServer(e.database,
                   QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                  "AND pid = pg_backend_pid() AND objsubid = 1 "
                                  "AND ((classid::bigint << 32) | objid::bigint) = ?1"),
                   e.place, &count, &problem))
        return failed(problem);
    if (count > 0) {
        // Renewed at every write: the lease of a till at work never goes stale.
        if (!claimLease(e, &problem))
            return failed(problem);
        return {Hold::Held, {}};
    }
    const std::optional<Lease> lease = leaseOf(e, &problem);
    if (!lease)
        return failed(problem);
    bool taken = false;
    if (*lease != Lease::Fresh && *lease != Lease::Left) {
        // This till's own lease (or none to be had): the code is still this till's, and the
        // lock is taken again. Another till that finds the lock free holds it a moment while
        // it reads the lease, and lets go again: asked a few times.
        const int attempts = *lease == Lease::Mine ? 40 : 1;
        for (int attempt = 0; attempt < attempts && !taken; ++attempt) {
            if (attempt > 0)
                ::usleep(25000);
            qint64 answer = 0;
            if (!askServer(e.database, QStringLiteral("SELECT pg_try_advisory_lock(?1)"), e.place, &answer, &problem))
                return failed(problem);
            taken = answer != 0;
        }
        if (taken && !claimLease(e, &problem)) {
            unlockOnServer(e);
            return failed(problem);
        }
    }
    if (taken)
        return {Hold::Held, {}};
    m_held.remove(key);
    return {Hold::Elsewhere,
            QStringLiteral("Sambungan kasir ini ke server terputus, lalu %1 %2 diambil kasir lain.")
                .arg(e.kind.toLower(), e.code)};
}

} // namespace dorva

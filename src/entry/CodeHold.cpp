#include "entry/CodeHold.h"

#include "database/ShopDatabase.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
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

CodeHolds::CodeHolds() = default;

CodeHolds::~CodeHolds()
{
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
    return program;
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
        return holdOnServer(key, shop.server().conninfo, placeOf(kind, code));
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
    return it->onServer ? checkOnServer(key, kind, code) : checkOnFile(key, databasePath, kind, code);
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
        if (auto s = m_servers.find(it->database); s != m_servers.end() && s->second) {
            sql::Statement st(s->second.get(), QStringLiteral("SELECT pg_advisory_unlock(?1)"));
            if (st.isValid()) {
                st.bind(1, qlonglong(it->place));
                st.step();
            }
        }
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
    m_held.insert(key, Entry{databasePath, false, place, lockFile, anchor.fd});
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

sql::Connection* CodeHolds::serverConnection(const QString& conninfo, QString* problem)
{
    auto it = m_servers.find(conninfo);
    if (it != m_servers.end() && it->second)
        return it->second.get();
    int code = SQLITE_OK;
    auto c = sql::connectServer(conninfo, &code, problem);
    sql::Connection* raw = c.get();
    m_servers[conninfo] = std::move(c);
    return raw;
}

bool CodeHolds::askServer(const QString& conninfo, const QString& text, off_t place, qint64* answer, QString* problem)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        sql::Connection* c = serverConnection(conninfo, problem);
        if (!c)
            return false;
        sql::Statement st(c, text);
        int rc = st.isValid() ? SQLITE_OK : st.prepareCode();
        if (st.isValid()) {
            st.bind(1, qlonglong(place));
            rc = st.step();
            if (rc == SQLITE_ROW) {
                *answer = st.columnInt64(0);
                return true;
            }
        }
        *problem = sql::describeError(c, rc, sql::serverName(conninfo));
        // A connection the server ended (or lost on the way) is made anew for the second try;
        // every lock it held is gone with it already.
        if ((rc & 0xff) != SQLITE_IOERR && (rc & 0xff) != SQLITE_CANTOPEN)
            return false;
        m_servers.erase(conninfo);
    }
    return false;
}

Hold CodeHolds::holdOnServer(const QString& key, const QString& conninfo, off_t place)
{
    if (conninfo.isEmpty())
        return failed(QStringLiteral("Pengaturan server di DORVA.conf tidak menyebut servernya."));
    qint64 taken = 0;
    QString problem;
    if (!askServer(conninfo, QStringLiteral("SELECT pg_try_advisory_lock(?1)"), place, &taken, &problem))
        return failed(problem);
    if (taken == 0)
        return {Hold::Elsewhere, {}};
    m_held.insert(key, Entry{conninfo, true, place, -1, -1});
    return {Hold::Held, {}};
}

Hold CodeHolds::checkOnServer(const QString& key, const QString& kind, const QString& code)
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
    if (count > 0)
        return {Hold::Held, {}};
    qint64 taken = 0;
    if (!askServer(e.database, QStringLiteral("SELECT pg_try_advisory_lock(?1)"), e.place, &taken, &problem))
        return failed(problem);
    if (taken != 0)
        return {Hold::Held, {}};
    m_held.remove(key);
    return {Hold::Elsewhere,
            QStringLiteral("Sambungan kasir ini ke server terputus, lalu %1 %2 diambil kasir lain.")
                .arg(kind.toLower(), code)};
}

} // namespace dorva

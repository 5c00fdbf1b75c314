#include "FullDisk.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace dorva::test {

QString Disk::path(const QString& name) const
{
    return QDir(dir()).filePath(name);
}

namespace {

// --- the shim: SQLite's default file layer, refusing to grow any file while "full" --------

std::atomic<bool> g_full{false};
sqlite3_vfs* g_real = nullptr;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

int shimClose(sqlite3_file* f)
{
    return real(f)->pMethods->xClose(real(f));
}
int shimRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off)
{
    return real(f)->pMethods->xRead(real(f), buf, amt, off);
}
// A write past the end of a file needs room the disk no longer has; the real layer then
// gives SQLITE_FULL with errno at ENOSPC.
int shimWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off)
{
    if (g_full) {
        sqlite3_int64 size = 0;
        if (real(f)->pMethods->xFileSize(real(f), &size) != SQLITE_OK || off + amt > size) {
            errno = ENOSPC;
            return SQLITE_FULL;
        }
    }
    return real(f)->pMethods->xWrite(real(f), buf, amt, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int shimCheckReserved(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// The log's index grows its file when it maps a new region; on a full disk that is where
// SQLite meets the disk first, and it reports it as an I/O error of the index. The file is
// made (and left behind) just as the real layer does, only its growing is refused.
int shimShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out)
{
    if (g_full && extend) {
        const int rc = real(f)->pMethods->xShmMap(real(f), page, pageSize, 0, out);
        if (rc == SQLITE_OK && !*out) {
            errno = ENOSPC;
            return SQLITE_IOERR_SHMSIZE;
        }
        return rc;
    }
    return real(f)->pMethods->xShmMap(real(f), page, pageSize, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** pp)
{
    return real(f)->pMethods->xFetch(real(f), off, amt, pp);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

const sqlite3_io_methods g_io = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReserved,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* p = reinterpret_cast<ShimFile*>(f);
    p->real = reinterpret_cast<sqlite3_file*>(p + 1);
    const int rc = g_real->xOpen(g_real, name, p->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    p->base.pMethods = p->real->pMethods ? &g_io : nullptr;
    return rc;
}
int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name)
{
    return g_real->xDlOpen(g_real, name);
}
void shimDlError(sqlite3_vfs*, int n, char* out)
{
    g_real->xDlError(g_real, n, out);
}
void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}
void shimDlClose(sqlite3_vfs*, void* handle)
{
    g_real->xDlClose(g_real, handle);
}
int shimRandomness(sqlite3_vfs*, int n, char* out)
{
    return g_real->xRandomness(g_real, n, out);
}
int shimSleep(sqlite3_vfs*, int us)
{
    return g_real->xSleep(g_real, us);
}
int shimCurrentTime(sqlite3_vfs*, double* out)
{
    return g_real->xCurrentTime(g_real, out);
}
int shimGetLastError(sqlite3_vfs*, int n, char* out)
{
    return g_real->xGetLastError(g_real, n, out);
}
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

sqlite3_vfs g_vfs;

// Installed as SQLite's default for as long as it lives: every connection the program opens
// meanwhile goes through it.
class ShimDisk final : public Disk {
public:
    ShimDisk()
    {
        if (!g_real) {
            g_real = sqlite3_vfs_find("unix");
            g_vfs = sqlite3_vfs{};
            g_vfs.iVersion = 2;
            g_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
            g_vfs.mxPathname = g_real->mxPathname;
            g_vfs.zName = "dorva-full-disk";
            g_vfs.xOpen = shimOpen;
            g_vfs.xDelete = shimDelete;
            g_vfs.xAccess = shimAccess;
            g_vfs.xFullPathname = shimFullPathname;
            g_vfs.xDlOpen = shimDlOpen;
            g_vfs.xDlError = shimDlError;
            g_vfs.xDlSym = shimDlSym;
            g_vfs.xDlClose = shimDlClose;
            g_vfs.xRandomness = shimRandomness;
            g_vfs.xSleep = shimSleep;
            g_vfs.xCurrentTime = shimCurrentTime;
            g_vfs.xGetLastError = shimGetLastError;
            g_vfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
        }
        g_full = false;
        sqlite3_vfs_register(&g_vfs, 1);
    }
    ~ShimDisk() override
    {
        g_full = false;
        sqlite3_vfs_unregister(&g_vfs);
        sqlite3_vfs_register(g_real, 1);
    }
    QString dir() const override { return m_dir.path(); }
    void fill() override { g_full = true; }
    void free() override { g_full = false; }

private:
    QTemporaryDir m_dir;
};

// --- a real file system of its own, filled to the last byte ---------------------------------

class TmpfsDisk final : public Disk {
public:
    bool mount(QString* whyNot)
    {
        if (::geteuid() != 0) {
            *whyNot = QStringLiteral("a tmpfs needs root");
            return false;
        }
        const QByteArray where = QFile::encodeName(m_dir.path());
        // Room for a shop made now (its file, log and shared memory) with a little to spare.
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1m") != 0) {
            *whyNot =
                QStringLiteral("tmpfs cannot be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_mounted = true;
        return true;
    }
    ~TmpfsDisk() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    QString dir() const override { return m_dir.path(); }
    // A filler file takes every free block, written in ever smaller pieces to the last one.
    void fill() override
    {
        QFile f(path(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            qFatal("disk: cannot make the filler");
        for (qint64 piece = 64 * 1024; piece >= 1; piece /= 2) {
            const QByteArray bytes(int(piece), 'x');
            while (f.write(bytes) == piece) { }
        }
    }
    void free() override { QFile::remove(path(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

std::unique_ptr<Disk> Disk::make(const QString& kind, QString* whyNot)
{
    if (kind == QLatin1String("shim"))
        return std::make_unique<ShimDisk>();
    auto disk = std::make_unique<TmpfsDisk>();
    if (!disk->mount(whyNot))
        return nullptr;
    return disk;
}

} // namespace dorva::test

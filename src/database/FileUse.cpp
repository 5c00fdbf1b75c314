/*
 * Tells through byte locks on a small lock file who has a database open, and keeps registered
 * programs and dorva-admin from working on it at the same time. A program passes the gate with a
 * shared lock, locks one place byte and then lets go of the gate; dorva-admin locks the gate
 * exclusively, keeps it and counts the places. Both take the gate first, so a registered program
 * is either counted or kept waiting. The descriptor in the returned object carries the locks, and
 * closing it ends them.
 */
#include "database/FileUse.h"

#include "database/Database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace dorva {

namespace {

constexpr off_t Gate = 0;
// Places for this many programs at once; one more finds none and goes on unregistered.
constexpr off_t Places = 1024;

bool lockByte(int fd, short type, off_t at, off_t length = 1)
{
    // The zeroed struct also leaves l_pid at 0, which the F_OFD commands require; with another
    // value fcntl fails with EINVAL.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool heldElsewhere(int error)
{
    return error == EAGAIN || error == EACCES;
}

// Takes the gate, waiting as long as the program waits for any lock. 1 taken, 0 still held
// by another when the wait ended, -1 locks do not work here (errno tells why).
int takeGate(int fd, short type)
{
    // A program asks for a shared lock, so several can pass the gate together; dorva-admin asks
    // for an exclusive one, which has to wait for them. F_OFD_SETLK does not block, hence the
    // retry every 20 ms.
    QElapsedTimer waited;
    waited.start();
    while (!lockByte(fd, type, Gate)) {
        if (!heldElsewhere(errno))
            return -1;
        if (waited.elapsed() >= Database::busyTimeoutMs())
            return 0;
        QThread::msleep(20);
    }
    return 1;
}

// The places held by programs, each a lock of its own; -1 when the system cannot tell.
int countHeld(int fd)
{
    int held = 0;
    off_t from = Gate + 1;
    while (from <= Places) {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = from;
        lock.l_len = Places + 1 - from;
        if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
            return -1;
        if (lock.l_type == F_UNLCK)
            break;
        ++held;
        // Moves past the lock just found: one on byte 5 with length 1 makes the next search start
        // at 6. A length of 0 means a lock up to the end of the file, and adding that 0 would not
        // move on.
        from = lock.l_start + (lock.l_len > 0 ? lock.l_len : Places);
    }
    return held;
}

} // namespace

FileUse::FileUse(int fd)
    : m_fd(fd)
{
}

FileUse::~FileUse()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FileUse::lockFileOf(const QString& path)
{
    return path + QStringLiteral("-pakai");
}

std::unique_ptr<FileUse> FileUse::registerOpen(const QString& path, QString* refusal)
{
    const QByteArray name = QFile::encodeName(lockFileOf(path));
    // A child process that inherited the descriptor would keep the locks alive after this program
    // closed it; O_CLOEXEC prevents that.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unique_ptr<FileUse>(new FileUse(-1));
    const int gate = takeGate(fd, F_RDLCK);
    if (gate == 0) {
        ::close(fd);
        *refusal = QStringLiteral("File database %1 sedang dipulihkan atau diperbarui dengan dorva-admin. Tunggu "
                                  "sampai selesai, lalu coba lagi.")
                       .arg(path);
        return nullptr;
    }
    if (gate < 0) {
        ::close(fd);
        return std::unique_ptr<FileUse>(new FileUse(-1));
    }
    // The place is taken before the gate is let go: dorva-admin, once it holds the gate,
    // sees every program that got in before it.
    bool placed = false;
    // With bytes 1 and 2 held by other programs this takes byte 3. An error other than a held lock
    // ends the search at once.
    for (off_t at = Gate + 1; at <= Places && !placed; ++at) {
        placed = lockByte(fd, F_WRLCK, at);
        if (!placed && !heldElsewhere(errno))
            break;
    }
    lockByte(fd, F_UNLCK, Gate);
    if (!placed) {
        ::close(fd);
        return std::unique_ptr<FileUse>(new FileUse(-1));
    }
    return std::unique_ptr<FileUse>(new FileUse(fd));
}

std::unique_ptr<FileUse> FileUse::takeAlone(const QString& path, QString* problem)
{
    const QString lockFile = lockFileOf(path);
    const auto unknown = [&](int error) {
        *problem = QStringLiteral("Tidak dapat diperiksa apakah DORVA sedang membuka file %1: file kunci %2 tidak "
                                  "dapat dipakai (%3). Tidak ada yang diubah.")
                       .arg(path, lockFile, QString::fromLocal8Bit(std::strerror(error)));
        return nullptr;
    };
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return unknown(errno);
    const int gate = takeGate(fd, F_WRLCK);
    if (gate <= 0) {
        // Saved before close(), which may change errno.
        const int error = errno;
        ::close(fd);
        if (gate < 0)
            return unknown(error);
        *problem = QStringLiteral("File %1 sedang dipakai perintah dorva-admin lain, atau DORVA sedang membukanya. "
                                  "Coba lagi sebentar lagi. Tidak ada yang diubah.")
                       .arg(path);
        return nullptr;
    }
    // The gate is held from before the count until the object goes, so no program can register
    // after it was counted.
    const int open = countHeld(fd);
    if (open != 0) {
        const int error = errno;
        ::close(fd);
        if (open < 0)
            return unknown(error);
        *problem = QStringLiteral("File %1 sedang dibuka oleh %2 program DORVA (di komputer ini atau di komputer "
                                  "lain yang memakai folder ini). Tutup DORVA di semua komputer itu, lalu ulangi "
                                  "perintah ini. Tidak ada yang diubah.")
                       .arg(path)
                       .arg(open);
        return nullptr;
    }
    return std::unique_ptr<FileUse>(new FileUse(fd));
}

} // namespace dorva

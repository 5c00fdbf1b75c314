#include "data/CodeHold.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace dorva {

namespace {

// Where in the lock file a code's byte lies: 2^46 places, so two codes meet only by a
// rare chance, and then the second is only passed over as if it were taken.
off_t offsetOf(const QString& kind, const QString& code)
{
    const QByteArray digest = QCryptographicHash::hash((kind + QChar(0) + code).toUtf8(), QCryptographicHash::Sha1);
    quint64 n = 0;
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | quint8(digest[i]);
    return off_t(n & ((quint64(1) << 46) - 1));
}

} // namespace

CodeHolds::~CodeHolds()
{
    for (int fd : std::as_const(m_held))
        ::close(fd);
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

bool CodeHolds::hold(const QString& databasePath, const QString& kind, const QString& code)
{
    const QString key = keyOf(databasePath, kind, code);
    if (m_held.contains(key))
        return true;
    const QByteArray lockFile = QFile::encodeName(QFileInfo(databasePath).absoluteFilePath() + QStringLiteral("-kode"));
    // A descriptor of its own for every hold: locks of one open file belong to it alone, so
    // letting go of one code never lets go of another.
    const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return true;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offsetOf(kind, code);
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const bool heldElsewhere = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return !heldElsewhere;
    }
    m_held.insert(key, fd);
    return true;
}

void CodeHolds::release(const QString& databasePath, const QString& kind, const QString& code)
{
    const auto it = m_held.find(keyOf(databasePath, kind, code));
    if (it == m_held.end())
        return;
    ::close(it.value());
    m_held.erase(it);
}

} // namespace dorva

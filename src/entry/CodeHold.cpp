#include "entry/CodeHold.h"

#include "database/ShopDatabase.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"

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

CodeHolds::CodeHolds() = default;

CodeHolds::~CodeHolds()
{
    for (int fd : std::as_const(m_held))
        if (fd >= 0)
            ::close(fd);
}

sql::Connection* CodeHolds::serverConnection(const QString& conninfo)
{
    auto it = m_servers.find(conninfo);
    if (it != m_servers.end() && it->second)
        return it->second.get();
    int code = SQLITE_OK;
    QString problem;
    auto c = sql::connectServer(conninfo, &code, &problem);
    sql::Connection* raw = c.get();
    m_servers[conninfo] = std::move(c);
    return raw;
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

bool CodeHolds::holds(const ShopDatabase& shop, const QString& kind, const QString& code) const
{
    return m_held.contains(keyOf(shop.absolutePath(), kind, code));
}

QStringList CodeHolds::heldCodes(const ShopDatabase& shop, const QString& kind) const
{
    const QString prefix = keyOf(shop.absolutePath(), kind, QString());
    QStringList codes;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        if (it.key().startsWith(prefix))
            codes << it.key().mid(prefix.size());
    codes.sort();
    return codes;
}

bool CodeHolds::hold(const QString& databasePath, const QString& kind, const QString& code)
{
    return hold(ShopDatabase::at(databasePath), kind, code);
}

void CodeHolds::release(const QString& databasePath, const QString& kind, const QString& code)
{
    release(ShopDatabase::at(databasePath), kind, code);
}

bool CodeHolds::hold(const ShopDatabase& shop, const QString& kind, const QString& code)
{
    const QString& databasePath = shop.absolutePath();
    const QString key = keyOf(databasePath, kind, code);
    if (m_held.contains(key))
        return true;
    if (shop.onServer()) {
        const ServerSetting* server = &shop.server();
        sql::Connection* c = server->conninfo.isEmpty() ? nullptr : serverConnection(server->conninfo);
        if (!c)
            return true;
        sql::Statement st(c, QStringLiteral("SELECT pg_try_advisory_lock(?1)"));
        st.bind(1, qlonglong(offsetOf(kind, code)));
        if (st.step() != SQLITE_ROW)
            return true;
        if (st.columnInt64(0) == 0)
            return false;
        m_held.insert(key, -1);
        m_heldOn.insert(key, server->conninfo);
        return true;
    }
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

void CodeHolds::release(const ShopDatabase& shop, const QString& kind, const QString& code)
{
    const auto it = m_held.find(keyOf(shop.absolutePath(), kind, code));
    if (it == m_held.end())
        return;
    if (it.value() >= 0) {
        ::close(it.value());
    } else if (auto s = m_servers.find(m_heldOn.value(it.key())); s != m_servers.end() && s->second) {
        sql::Statement st(s->second.get(), QStringLiteral("SELECT pg_advisory_unlock(?1)"));
        st.bind(1, qlonglong(offsetOf(kind, code)));
        st.step();
    }
    m_heldOn.remove(it.key());
    m_held.erase(it);
}

} // namespace dorva

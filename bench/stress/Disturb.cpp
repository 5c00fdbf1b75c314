/*
 * Disturbs a run's database server in two ways: by stopping and starting it with pg_ctl, and by
 * standing between a till and its socket. ServerControl::prepare() must succeed first, since
 * stop() and start() use the paths and the owner it works out. In Proxy one thread owns the
 * connection pairs and does all the forwarding; other threads only set atomics and write a byte to
 * a pipe that wakes its poll. A failure comes back as a text, an empty one meaning success.
 */
#include "Disturb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dorva::stress {

QString ServerControl::prepare(const QString& dataFolder, const QString& pgCtl)
{
    const QFileInfo data(dataFolder);
    if (!data.isDir() || !QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("PG_VERSION"))))
        return QStringLiteral("%1 is not a server's data folder").arg(dataFolder);
    m_data = data.absoluteFilePath();
    m_pgCtl = pgCtl;
    if (m_pgCtl.isEmpty()) {
        QStringList found;
        for (const QFileInfo& version :
             QDir(QStringLiteral("/usr/lib/postgresql")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(version.filePath() + QStringLiteral("/bin/pg_ctl")))
                found << version.filePath() + QStringLiteral("/bin/pg_ctl");
        // The newest version: the folders are named by their major version.
        auto version = [](const QString& pgCtl) {
            // From /usr/lib/postgresql/16/bin/pg_ctl the folder is .../16/bin, whose last section
            // but one is 16. Compared as numbers 9 comes before 10, which as text it would not; a
            // name that is no whole number, such as 9.6, counts as 0.
            return QFileInfo(pgCtl).dir().absolutePath().section('/', -2, -2).toInt();
        };
        std::sort(found.begin(), found.end(),
                  [&](const QString& a, const QString& b) { return version(a) < version(b); });
        m_pgCtl = found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("pg_ctl")) : found.last();
    }
    if (m_pgCtl.isEmpty())
        return QStringLiteral("no pg_ctl found (--pg-ctl PATH names one)");
    m_owner.clear();
    if (data.ownerId() != ::geteuid()) {
        // Only root can switch to another user without a password, so any other caller is turned
        // away here rather than at the first stop().
        if (::geteuid() != 0)
            return QStringLiteral("the data folder %1 belongs to %2: run as that user (or root)")
                .arg(m_data, data.owner());
        m_owner = data.owner();
    }
    // Beside the server's own log where scripts/pg-cluster keeps it, else in the data folder.
    const QFileInfo log(QFileInfo(m_data).dir().filePath(QStringLiteral("server.log")));
    // The log must belong to the data folder's owner, because pg_ctl runs as that user and has to
    // append to it. For /srv/pg/data the first choice is /srv/pg/server.log.
    m_log = log.exists() && log.ownerId() == data.ownerId()
        ? log.absoluteFilePath()
        : QDir(m_data).filePath(QStringLiteral("stress-server.log"));
    return {};
}

QString ServerControl::pgCtl(const QStringList& args, int timeoutMs)
{
    QProcess p;
    // The owner may not be able to enter the conductor's working folder.
    p.setWorkingDirectory(m_data);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    QStringList all{QStringLiteral("-D"), m_data};
    all << args;
    if (m_owner.isEmpty()) {
        p.start(m_pgCtl, all);
    } else {
        // Prepended back to front, this gives: runuser -u owner -- pg_ctl -D data, then args. The
        // -- keeps runuser from taking pg_ctl's options as its own.
        all.prepend(m_pgCtl);
        all.prepend(QStringLiteral("--"));
        all.prepend(m_owner);
        all.prepend(QStringLiteral("-u"));
        p.start(QStringLiteral("runuser"), all);
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("pg_ctl %1 did not end").arg(args.join(QLatin1Char(' ')));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("pg_ctl %1: %2")
            .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()).simplified());
    return {};
}

QString ServerControl::stop()
{
    // pg_ctl gives up after 60 s, well inside the 90 s allowed to the process, so its own message
    // is what normally gets reported.
    return pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"),
                  QStringLiteral("60"), QStringLiteral("stop")},
                 90000);
}

QString ServerControl::start()
{
    // Without -l the server would inherit the output pipe of pgCtl()'s QProcess, which is gone
    // once that call returns.
    return pgCtl({QStringLiteral("-l"), m_log, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                  QStringLiteral("start")},
                 90000);
}

namespace {

bool unixAddress(const QString& path, sockaddr_un* addr)
{
    const QByteArray p = QFile::encodeName(path);
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // Strictly shorter, so that a terminating zero remains after the copy: with Linux's 108 bytes,
    // a path of 107 still fits.
    if (std::size_t(p.size()) >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, p.constData(), std::size_t(p.size()));
    return true;
}

bool writeAll(int fd, const char* data, ssize_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; SIGPIPE would by default end
        // the whole process. One send may take only part of the data, hence the loop.
        const ssize_t w = ::send(fd, data, std::size_t(n), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

// The thread uses the pairs and descriptors without a lock, so it has to be joined before they are
// closed. After a failed start() there is no thread to join, and descriptors never opened are
// still -1.
Proxy::~Proxy()
{
    m_quit = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    for (const Pair& p : m_pairs) {
        ::close(p.client);
        ::close(p.server);
    }
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

QString Proxy::start(const QString& folder, int port, const QString& upstream)
{
    m_upstream = upstream;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral(".s.PGSQL.%1").arg(port));
    sockaddr_un addr;
    // Both paths are checked, but bind() needs the listening one, so that is filled in again last.
    if (!unixAddress(path, &addr) || !unixAddress(upstream, &addr) || !unixAddress(path, &addr))
        return QStringLiteral("a socket path is too long: %1 or %2").arg(path, upstream);
    // A socket file left by an earlier run would make bind() fail with the address in use.
    QFile::remove(path);
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(m_listen, 64) != 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return QStringLiteral("cannot listen at %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    m_thread = std::thread([this] { loop(); });
    return {};
}

void Proxy::wake()
{
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

// Does not wait for the thread. While paused, data stays in the socket buffers and new connections
// queue at the listening socket; both are taken up once the pause ends.
void Proxy::pause(bool paused)
{
    m_paused = paused;
    wake();
}

int Proxy::cut()
{
    // Requests are numbered: the thread copies the number it served into m_cutDone after storing
    // the count, so seeing it reach wanted means m_lastCut is already set. The wait lasts about 5
    // s at least before it gives up.
    const int wanted = ++m_cutRequests;
    wake();
    for (int i = 0; i < 5000 && m_cutDone.load() < wanted; ++i)
        QThread::msleep(1);
    return m_lastCut.load();
}

void Proxy::loop()
{
    std::vector<pollfd> fds;
    char buf[65536];
    while (!m_quit) {
        const bool paused = m_paused;
        fds.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        if (!paused) {
            fds.push_back({m_listen, POLLIN, 0});
            for (const Pair& p : m_pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        }
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
            break;
        // The pipe is non-blocking, so this ends once it is empty. It is drained before the flags
        // are looked at; a request made later leaves a new byte for the next poll.
        while (::read(m_wake[0], buf, sizeof buf) > 0) { }
        // Handled ahead of the pause check, so a paused proxy can be cut as well.
        if (const int wanted = m_cutRequests.load(); wanted != m_cutDone.load()) {
            for (const Pair& p : m_pairs) {
                ::shutdown(p.client, SHUT_RDWR);
                ::close(p.client);
                ::shutdown(p.server, SHUT_RDWR);
                ::close(p.server);
            }
            m_lastCut = int(m_pairs.size());
            m_pairs.clear();
            m_open = 0;
            m_cutDone = wanted;
            continue; // the descriptors polled are gone
        }
        // With paused set, fds holds nothing but the pipe and the indexes below would run past its
        // end. m_paused is read again for a pause that came during the poll.
        if (paused || m_paused)
            continue;
        std::vector<bool> closed(m_pairs.size(), false);
        for (std::size_t i = 0; i < m_pairs.size(); ++i) {
            for (int side = 0; side < 2 && !closed[i]; ++side) {
                // Entries 0 and 1 are the pipe and the listening socket, so pair 1 has its client
                // at 4 and its server at 5. This holds only while m_pairs is as it was when
                // polled, which is why pairs are removed and added after this loop.
                const pollfd& pf = fds[2 + 2 * i + std::size_t(side)];
                if (!(pf.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int from = side == 0 ? m_pairs[i].client : m_pairs[i].server;
                const int to = side == 0 ? m_pairs[i].server : m_pairs[i].client;
                const ssize_t n = ::read(from, buf, sizeof buf);
                if (n < 0 && errno == EINTR)
                    continue;
                // End of file on one side closes the pair as a whole; there is no half-closed
                // state.
                if (n <= 0 || !writeAll(to, buf, n))
                    closed[i] = true;
            }
        }
        // From the back, so that erasing a pair does not shift those still to be checked against
        // closed.
        for (std::size_t i = m_pairs.size(); i-- > 0;)
            if (closed[i]) {
                ::close(m_pairs[i].client);
                ::close(m_pairs[i].server);
                m_pairs.erase(m_pairs.begin() + std::ptrdiff_t(i));
            }
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                sockaddr_un addr;
                unixAddress(m_upstream, &addr);
                const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                    m_pairs.push_back({client, server});
                } else {
                    // The server's socket refused: so does this one.
                    if (server >= 0)
                        ::close(server);
                    ::close(client);
                }
            }
        }
        m_open = int(m_pairs.size());
    }
}

} // namespace dorva::stress

#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace dorva::stress {

// The server of a run, stopped and started from its data folder with pg_ctl, as the folder's
// owner (a root caller runs it as that user, as scripts/pg-cluster does).
class ServerControl final {
public:
    // pgCtl empty: the newest /usr/lib/postgresql/*/bin/pg_ctl, else pg_ctl on the PATH.
    // Empty text when the server can be stopped and started this way.
    QString prepare(const QString& dataFolder, const QString& pgCtl);
    // pg_ctl stop -m fast: every session ended with "terminating connection due to
    // administrator command", as when a shop's server is shut down.
    QString stop();
    QString start();
    QString dataFolder() const { return m_data; }

private:
    QString pgCtl(const QStringList& args, int timeoutMs);

    QString m_data;
    QString m_pgCtl;
    QString m_owner; // the user to run pg_ctl as; empty: this process's own
    QString m_log;
};

// A Unix socket standing between one till and the server's socket, forwarding both ways in
// a thread of its own, which the conductor can pause (nothing passes either way, as on a
// network that stopped carrying; the till's statement waits) and cut (every connection
// through it closed on both sides, as a network reset). Only sockets on this machine.
class Proxy final {
public:
    Proxy() = default;
    ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    // Listens at folder/.s.PGSQL.<port> (libpq's name for host=folder port=<port>) and
    // forwards to the socket at upstream. Empty text when it listens.
    QString start(const QString& folder, int port, const QString& upstream);
    void pause(bool paused);
    // Closes every connection through it; returns how many.
    int cut();
    int connections() const { return m_open.load(); }

private:
    void loop();
    void wake();

    struct Pair {
        int client = -1;
        int server = -1;
    };
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    QString m_upstream;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_cutRequests{0};
    std::atomic<int> m_cutDone{0};
    std::atomic<int> m_lastCut{0};
    std::atomic<int> m_open{0};
    std::vector<Pair> m_pairs; // the thread's own
    std::mutex m_cutMutex;
};

} // namespace dorva::stress

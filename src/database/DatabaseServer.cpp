#include "database/DatabaseParts.h"

#include "database/ShopDatabase.h"

#include "engine/ServerSetting.h"
#include "engine/Sql.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace dorva {

using namespace parts;

namespace {

sql::Connection* connectServer(const ServerSetting& setting, QString* error)
{
    return connectToServer(setting, error).release();
}

// Connections to a server made while the operator logs in, before its database is opened
// (Database::prepare): the database takes them when it opens, and its keeper those that come
// later. Made on a thread of their own, ended with the program.
struct MadeBeforeOpening {
    std::mutex mutex;
    std::map<QString, std::vector<sql::Connection*>> byServer;
    std::thread maker;
    bool stopping = false;
    ~MadeBeforeOpening()
    {
        if (maker.joinable())
            maker.join();
        for (auto& [server, connections] : byServer)
            for (sql::Connection* c : connections)
                delete c;
    }
};

MadeBeforeOpening& madeBeforeOpening()
{
    static MadeBeforeOpening made;
    return made;
}

// The threads that make connections ahead end before the program does: the libraries they
// connect through (OpenSSL for a password) clean up when the program ends, under them.
void stopKeepers()
{
    std::vector<std::shared_ptr<Database>> databases;
    {
        const std::lock_guard lock(g_openFilesMutex);
        for (const auto& [path, db] : keptOnServer())
            databases.push_back(db);
    }
    for (const auto& db : databases)
        db->stopMakingAhead();
    MadeBeforeOpening& made = madeBeforeOpening();
    std::thread maker;
    {
        const std::lock_guard lock(made.mutex);
        made.stopping = true;
        maker = std::move(made.maker);
    }
    if (maker.joinable())
        maker.join();
}

} // namespace

namespace parts {

// One connection made before the database opened, to this server (null: none waits).
sql::Connection* takeMadeBefore(const QString& conninfo)
{
    MadeBeforeOpening& made = madeBeforeOpening();
    const std::lock_guard lock(made.mutex);
    auto& waiting = made.byServer[conninfo];
    while (!waiting.empty()) {
        sql::Connection* c = waiting.back();
        waiting.pop_back();
        if (c->stillThere())
            return c;
        delete c;
    }
    return nullptr;
}

// When the program's QCoreApplication goes, or else at exit, once.
void stopKeepersBeforeExit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qAddPostRoutine(stopKeepers);
        std::atexit(stopKeepers);
    });
}

} // namespace parts

void Database::prepare(const ShopDatabase& shop)
{
    if (!shop.onServer() || !shop.server().problem.isEmpty())
        return;
    MadeBeforeOpening& made = madeBeforeOpening();
    const std::lock_guard lock(made.mutex);
    if (made.maker.joinable() || made.stopping)
        return;
    // The writer, the first windows' reads and the code holds.
    made.maker = std::thread([setting = shop.server(), &made] {
        constexpr int Ahead = 7;
        for (int i = 0; i < Ahead; ++i) {
            {
                const std::lock_guard held(made.mutex);
                if (made.stopping)
                    return;
            }
            QString ignored;
            sql::Connection* c = connectServer(setting, &ignored);
            if (!c)
                return;
            const std::lock_guard held(made.mutex);
            made.byServer[setting.conninfo].push_back(c);
        }
    });
    stopKeepersBeforeExit();
}

void Database::keepConnections(const ServerSetting& setting)
{
    // As many waiting as a window opens at once; a server that cannot be reached is asked
    // again a little later, and the windows connect themselves meanwhile.
    constexpr size_t Spare = 6;
    std::unique_lock lock(m_poolMutex);
    for (;;) {
        m_poolChanged.wait(lock, [this] { return m_closing || m_pool.size() < Spare; });
        if (m_closing)
            return;
        lock.unlock();
        // Those made while the operator logged in first.
        sql::Connection* made = takeMadeBefore(setting.conninfo);
        QString ignored;
        if (!made)
            made = connectServer(setting, &ignored);
        lock.lock();
        if (!made) {
            m_poolChanged.wait_for(lock, std::chrono::seconds(2), [this] { return m_closing; });
            continue;
        }
        if (m_closing) {
            delete made;
            return;
        }
        m_pool.push_back(made);
    }
}

std::unique_ptr<sql::Connection> Database::takeMadeAhead(const QString& conninfo)
{
    std::shared_ptr<Database> db;
    {
        const std::lock_guard lock(g_openFilesMutex);
        for (const auto& [path, open] : openFiles()) {
            auto d = open.lock();
            if (d && d->m_conninfo == conninfo) {
                db = d;
                break;
            }
        }
    }
    if (!db)
        return nullptr;
    std::unique_ptr<sql::Connection> taken;
    {
        const std::lock_guard lock(db->m_poolMutex);
        while (!db->m_pool.empty() && !taken) {
            std::unique_ptr<sql::Connection> c(db->m_pool.back());
            db->m_pool.pop_back();
            if (c->stillThere())
                taken = std::move(c);
        }
    }
    db->m_poolChanged.notify_all();
    return taken;
}

void Database::renewWriter()
{
    if (!onServer() || m_txDepth > 0 || !m_writer->outcomeKnown() || m_writer->stillThere())
        return;
    sql::Connection* fresh = nullptr;
    {
        const std::lock_guard lock(m_poolMutex);
        while (!m_pool.empty() && !fresh) {
            sql::Connection* c = m_pool.back();
            m_pool.pop_back();
            if (c->stillThere())
                fresh = c;
            else
                delete c;
        }
    }
    m_poolChanged.notify_all();
    // None waiting: the writer makes its session again itself, as it always did.
    if (!fresh)
        return;
    m_foundLateBefore += m_writer->writesFoundSavedLate();
    delete m_writer;
    m_writer = fresh;
}
void Database::stopMakingAhead()
{
    {
        const std::lock_guard lock(m_poolMutex);
        m_closing = true;
    }
    m_poolChanged.notify_all();
    if (m_keeper.joinable())
        m_keeper.join();
}

} // namespace dorva

/*
 * Puts a benchmark shop on a PostgreSQL server: creates a database, copies a data set into it, and
 * fills a local folder with the connection setting and the report templates. Each database created
 * is noted in one process-wide record, which the destructor, dropAll and the exit handler all use
 * for dropping. check and describe only connect to the server's postgres database, so they can run
 * before a shop exists.
 */
#include "Server.h"

#include "Bench.h"

#include "admin/store/ServerShop.h"
#include "admin/store/ShopCopy.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace dorva::bench {

namespace {

// Databases made and not yet dropped, with the server they are on; dropped at exit too, as a
// failed measurement ends the benchmark with std::exit.
struct Made {
    QString base;
    QStringList names;
};

Made& made()
{
    static Made m;
    return m;
}

std::unique_ptr<sql::Connection> connectTo(const QString& conninfo, QString* problem)
{
    int code = 0;
    return sql::connectServer(conninfo, &code, problem);
}

// A drop that fails is printed and the loop goes on to the next name. Clearing the list makes a
// second call return at once, as when the destructor has run before the exit handler.
void dropMade()
{
    Made& m = made();
    if (m.names.isEmpty())
        return;
    // The program's own connections to them are ended by the server.
    for (const QString& name : std::as_const(m.names))
        if (const QString problem = DropServerDatabase(m.base, name); !problem.isEmpty())
            std::fprintf(stderr, "cannot drop the benchmark's database %s: %s\n", name.toUtf8().constData(),
                         problem.toUtf8().constData());
    m.names.clear();
}

} // namespace

ServerShops::ServerShops(QString base)
    : m_base(std::move(base))
{
    // This first use of made() constructs the record before atexit registers dropMade. Exit work
    // runs in reverse order, so the handler still finds the record alive; registering first would
    // break that.
    made().base = m_base;
    static const bool registered = std::atexit(dropMade) == 0;
    Q_UNUSED(registered);
}

ServerShops::~ServerShops()
{
    dropAll();
}

void ServerShops::dropAll()
{
    dropMade();
}

QString ServerShops::check()
{
    QString problem;
    // The database name is appended as a keyword, so the base has to be a keyword=value string,
    // not a URI.
    auto admin = connectTo(m_base + QStringLiteral(" dbname=postgres"), &problem);
    return admin ? QString() : problem;
}

QString ServerShops::describe()
{
    QString problem;
    auto admin = connectTo(m_base + QStringLiteral(" dbname=postgres"), &problem);
    if (!admin)
        return problem;
    sql::Statement st(admin.get(),
                      QStringLiteral("SELECT current_setting('server_version'), current_setting('fsync'), "
                                     "current_setting('synchronous_commit'), current_setting('shared_buffers'), "
                                     "coalesce(inet_server_addr()::text, 'a Unix socket')"));
    if (st.step() != sql::Row)
        return admin->errorMessage();
    auto text = [&](int i) { return QString::fromUtf8(st.columnText(i)); };
    return QStringLiteral("PostgreSQL %1 on %2, fsync %3, synchronous_commit %4, shared_buffers %5")
        .arg(text(0), text(4), text(1), text(2), text(3));
}

QString ServerShops::shopFolder(const QString& dataSet, const QString& folder)
{
    // Process 4321 names its first database dorva_bench_4321_1 and its second dorva_bench_4321_2.
    const QString name =
        QStringLiteral("dorva_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(made().names.size() + 1);
    if (const QString problem = CreateServerDatabase(m_base, name); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return {};
    }
    // Recorded before the copy starts, so a database whose copy fails is still dropped later.
    made().names << name;
    const QString conninfo = ServerDatabase(m_base, name);
    QElapsedTimer t;
    t.start();
    const ShopCopyResult copied = CopyShop(dataSet, conninfo);
    if (!copied.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", copied.error.toUtf8().constData());
        return {};
    }
    std::fprintf(stderr, "copied %s to the server in %.1f s\n", dataSet.toUtf8().constData(), t.elapsed() / 1000.0);

    // Whatever the folder held before is deleted.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (const QString problem = WriteServerSetting(QDir(folder).filePath(QStringLiteral("DORVA.mdb")), conninfo,
                                                   "the benchmark's shop on the server");
        !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return {};
    }
    copyTemplates(folder);
    return folder;
}

} // namespace dorva::bench

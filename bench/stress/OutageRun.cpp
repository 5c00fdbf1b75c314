// The runs where the server or a till's way to it goes away while the tills sell: the server
// stopped and started, a till's sessions ended on the server, its way to the server paused
// and cut. Each till keeps a ledger of what its window told it; at the end every ledger is
// held against what the database holds.

#include "Disturb.h"
#include "Run.h"

#include "admin/store/ServerShop.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace dorva::stress {

namespace {

// The same name goes into a till's connection settings in outageRun and into the lookup of
// endSessions, so both must take it from here. It is appended to the settings without quotes and
// so must hold no spaces.
QString applicationName(int till)
{
    return QStringLiteral("dorva-stress-till-%1").arg(till);
}

} // namespace

// Gives the number of sessions ended: 0 when the name has none open at that moment, -1 when the
// connection or the query failed. It connects to the postgres database with a connection of its
// own, made for this one call.
qint64 Conductor::endSessions(const QString& applicationName)
{
    int code = sql::Ok;
    QString problem;
    const auto db = sql::connectServer(serverWith(m_o.conninfo, QStringLiteral("postgres")), &code, &problem);
    if (!db)
        return -1;
    // Ending and counting are one statement: the filter calls pg_terminate_backend for each
    // session of that name and counts those where it gave true. Three sessions found, one of which
    // has just gone by itself, count as 2.
    sql::Statement st(db.get(),
                      QStringLiteral("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid)) "
                                     "FROM pg_stat_activity WHERE application_name = ?1"));
    st.bind(1, applicationName);
    return st.step() == sql::Row ? st.columnInt64(0) : -1;
}

// False means that the run could not be set up or that the server did not come back. What the
// tills' ledgers show to be wrong is handed to find and still gives true, since the run itself was
// carried out.
bool Conductor::outageRun(Phase& ph, Outages& out)
{
    const bool restarts = out.mode == QLatin1String("restarts");
    out.events = restarts ? m_o.restarts : m_o.cuts;
    out.tills = m_o.outageTills;
    ServerControl control;
    if (restarts) {
        // Only the server this run works on is stopped: the data folder named must be the
        // one it runs on.
        const QString data = m_o.pgData.isEmpty() ? m_serverData : m_o.pgData;
        if (data.isEmpty()) {
            say(QStringLiteral("the server does not say where its data folder is (its user may not read "
                               "data_directory): name it with --pg-data"));
            return false;
        }
        // Canonical paths make a folder reached through a symbolic link equal to the folder
        // itself. A path that does not exist comes out empty and so does not match an existing
        // folder.
        if (!m_serverData.isEmpty()
            && QFileInfo(data).canonicalFilePath() != QFileInfo(m_serverData).canonicalFilePath()) {
            say(QStringLiteral("--pg-data %1 is not the folder of the server named (%2)").arg(data, m_serverData));
            return false;
        }
        if (const QString e = control.prepare(data, m_o.pgCtl); !e.isEmpty()) {
            say(QStringLiteral("cannot stop and start the server: %1").arg(e));
            return false;
        }
    } else if (m_serverSocket.isEmpty()) {
        say(QStringLiteral("the server has no Unix socket to stand in front of"));
        return false;
    }
    if (!newPhase(ph, restarts ? QStringLiteral("server restarts") : QStringLiteral("sessions cut")))
        return false;
    say(QStringLiteral("%1 %2 ...").arg(out.events).arg(ph.name));
    QElapsedTimer clock;
    clock.start();
    QList<Proc*> procs;
    if (m_o.goodsWindow)
        procs << spawn(ph, QStringLiteral("goods"), 0);
    // Each till in a shop folder of its own whose DORVA.conf names the run's database under the
    // till's own application name, so that its sessions can be told apart on the server; with
    // cuts, through a proxy of its own.
    std::vector<std::unique_ptr<Proxy>> proxies;
    QMap<int, QString> ledgers;
    for (int i = 1; i <= m_o.outageTills; ++i) {
        const QString folder = QDir(ph.folder).filePath(QStringLiteral("till-%1").arg(i));
        QDir().mkpath(folder);
        QString conninfo =
            serverWith(m_o.conninfo, ph.shop.database) + QStringLiteral(" application_name=%1").arg(applicationName(i));
        if (!restarts) {
            auto proxy = std::make_unique<Proxy>();
            // Phase 2, till 3 gives px2-3. A Unix socket's path has room for only about a hundred
            // bytes, so a much longer name here could keep the proxy from starting.
            const QString at = QDir(m_root).filePath(QStringLiteral("px%1-%2").arg(m_phaseNo).arg(i));
            if (const QString e = proxy->start(at, 5432, m_serverSocket); !e.isEmpty()) {
                say(QStringLiteral("cannot stand between till %1 and the server: %2").arg(i).arg(e));
                return false;
            }
            // A host that is a folder path makes the PostgreSQL client look for a Unix socket in
            // it, and the port is then part of the socket's file name. It has to be the port given
            // to the proxy's start above.
            conninfo += QStringLiteral(" host=%1 port=5432").arg(at);
            // Added in the order of the tills, so the proxy of till i is at index i - 1; the cuts
            // below count on that.
            proxies.push_back(std::move(proxy));
        }
        if (const QString e = WriteServerSetting(QDir(folder).filePath(QStringLiteral("DORVA.mdb")), conninfo,
                                                 "till " + QByteArray::number(i) + " of this stress run");
            !e.isEmpty()) {
            say(e);
            return false;
        }
        ledgers.insert(i, QDir(ph.folder).filePath(QStringLiteral("logs/till-%1.ledger").arg(i)));
        // With 0 lines the till has no line limit and sells on until it is stopped, its time is up
        // or it has been refused too often in a row.
        procs << spawn(ph, QStringLiteral("till"), i,
                       {QStringLiteral("--lines"), QStringLiteral("0"), QStringLiteral("--ledger"), ledgers.value(i)},
                       folder);
    }

    auto pick = [this](int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_rng); };
    auto wait = [&](int ms) {
        QElapsedTimer t;
        t.start();
        waitUntil(ph, [&] { return t.elapsed() >= ms; });
    };
    QList<Disturbance> disturbed;
    for (int k = 1; k <= out.events; ++k) {
        wait(pick(400, 1500)); // the tills at work in between
        // The start is noted before anything is disturbed and the end after it is all undone, so
        // the span covers the whole disturbance. Till 0 stays as it is for a restart; a cut puts
        // in the till it hits.
        Disturbance d{LedgerWriter::now(), 0, 0};
        int kind = 0; // cuts: 0 sessions ended, 1 paused, 2 paused then cut
        if (restarts) {
            // A failed stop is noted and the round goes on to the start. A failed start ends the
            // run, as the tills would have no server left: they are stopped and the ledgers are
            // not compared.
            if (const QString e = control.stop(); !e.isEmpty())
                find(ph.name, QStringLiteral("the server could not be stopped: %1").arg(e));
            wait(pick(300, 2000));
            if (const QString e = control.start(); !e.isEmpty()) {
                find(ph.name, QStringLiteral("the server could not be started again: %1").arg(e));
                stopAll(ph, procs);
                return false;
            }
        } else {
            d.till = pick(1, m_o.outageTills);
            // A kind listed more than once is drawn more often: with 0, 0, 1 in the list, two
            // rounds in three end sessions on average.
            kind = m_o.cutKinds.value(pick(0, int(m_o.cutKinds.size()) - 1));
            if (kind == 0) {
                const qint64 ended = endSessions(applicationName(d.till));
                if (ended < 0)
                    find(ph.name, QStringLiteral("the sessions of till %1 could not be ended").arg(d.till));
                else
                    out.sessionsEnded += ended;
                // Counts rounds, not sessions: a round that found two sessions adds 1 here and 2
                // to sessionsEnded.
                ++out.terminated;
            } else {
                Proxy& proxy = *proxies[std::size_t(d.till - 1)];
                proxy.pause(true);
                wait(pick(300, 3000));
                if (kind == 2) {
                    proxy.cut();
                    ++out.pausedThenCut;
                } else {
                    ++out.paused;
                }
                // Lifted after both kinds, and after the cut when there is one; otherwise the till
                // would stay shut off for the rest of the run.
                proxy.pause(false);
            }
        }
        d.to = LedgerWriter::now();
        disturbed << d;
        // Ended sessions have no length worth measuring and are left out. A shortest of 0 means
        // nothing measured yet, so the first value replaces it: 1.2, 0.8 and 2.0 s give a shortest
        // of 0.8 and a longest of 2.0.
        if (restarts || kind != 0) {
            const double s = (d.to - d.from) / 1000.0;
            out.longest = std::max(out.longest, s);
            out.shortest = out.shortest == 0 ? s : std::min(out.shortest, s);
        }
    }
    wait(1500); // the tills go on a while with the server back
    // The tills stop before the database is checked and the ledgers are read, so that neither
    // changes while one is held against the other.
    stopAll(ph, procs);
    ph.seconds = clock.elapsed() / 1000.0;
    check(ph, QStringLiteral("at the end"));
    out.ledger = checkLedgers(ph.shop, ledgers, disturbed, m_o.goods);
    for (const Violation& v : std::as_const(out.ledger.violations))
        find(ph.name, v.text, {}, v.kind, v.subject);
    m_outages = true;
    return true;
}

// Meant for a run that outageRun finished. The times of a restart include the stop and the start
// themselves, and they print as 0.0 when the cuts did nothing but end sessions.
void Conductor::printOutages(const Phase& ph, const Outages& out) const
{
    const LedgerFigures& l = out.ledger;
    if (out.mode == QLatin1String("restarts"))
        std::printf("server restarts: %d (pg_ctl stop -m fast, start; the server away %.1f to %.1f s)", out.events,
                    out.shortest, out.longest);
    else
        std::printf("sessions cut: %d (a till's sessions ended with pg_terminate_backend %d times, %lld sessions; "
                    "its way to the server paused %d times, paused then cut %d times, %.1f to %.1f s each)",
                    out.events, out.terminated, static_cast<long long>(out.sessionsEnded), out.paused,
                    out.pausedThenCut, out.shortest, out.longest);
    std::printf("; %d tills at work; lines %lld, sales %lld, unsaved %lld; %.1f s\n", out.tills,
                static_cast<long long>(ph.end.lines), static_cast<long long>(ph.end.sales),
                static_cast<long long>(ph.end.unsaved), ph.seconds);
    std::printf("  the tills were told: %lld windows opened (%lld with a message), %lld lines taken and %lld "
                "refused (%lld of them taken by the window after a message), %lld sales saved and %lld refused "
                "(%lld the same)\n",
                static_cast<long long>(l.opens), static_cast<long long>(l.opensTold), static_cast<long long>(l.addsOk),
                static_cast<long long>(l.addsFailed), static_cast<long long>(l.addsDoneWithBox),
                static_cast<long long>(l.savesOk), static_cast<long long>(l.savesFailed),
                static_cast<long long>(l.savesDoneWithBox));
    std::printf("  sales told as failed that were saved %lld, lines told as failed that were written %lld\n"
                "  sales saved twice %lld, lines written twice %lld\n"
                "  codes shared between tills %lld\n"
                "  empty goods lists %lld (a window or a pick without the goods: with no message, or with the "
                "server and the till's way to it there)\n"
                "  told taken but not in the database %lld, sales saved at another amount than the till showed "
                "%lld\n\n",
                static_cast<long long>(l.salesToldFailedSaved), static_cast<long long>(l.linesToldFailedWritten),
                static_cast<long long>(l.salesSavedTwice), static_cast<long long>(l.linesWrittenTwice),
                static_cast<long long>(l.codesShared), static_cast<long long>(l.emptyLists),
                static_cast<long long>(l.lost), static_cast<long long>(l.otherAmount));
}

} // namespace dorva::stress

#pragma once

// The conductor's own parts, shared by its files: the processes of a run, what a run gave,
// and the conductor that starts them, disturbs them and checks the shop afterwards.

#include "Conductor.h"
#include "KasirLedger.h"
#include "Ledger.h"
#include "Shop.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace dorva::stress {

// A line of the conductor's own on stderr.
void say(const QString& text);

// One process of a run, started from this program with a role.
struct Proc {
    QString role;
    int id = 0;
    QStringList extra; // arguments of its role
    QString folder; // where it works; empty: the run's shop folder
    int restarts = 0;
    std::unique_ptr<QProcess> p;
    QElapsedTimer age;
    bool killed = false;
    QJsonObject figures;
    QString log;
};

// What one run (one file) gave.
struct Phase {
    QString name;
    QString folder;
    Shop shop;
    qint64 largestWal = 0;
    QList<QJsonObject> tills; // figures of tills that ended on their own
    QList<QJsonObject> others; // goods window, viewer, raw
    QList<QJsonObject> kasir; // figures of counter tills that ended on their own
    QMap<int, QString> kasirLedgers; // counter till -> its ledger
    KasirFigures counter; // their ledgers held against the database
    Findings end;
    double seconds = 0;
};

// One number of tills at once: their run, and the raw writes of as many processes.
struct TillRow {
    int tills;
    Phase ph;
    Phase raw;
};

QString mb(qint64 bytes);
double sum(const QList<QJsonObject>& list, const char* key);
void rates(const QList<QJsonObject>& procs, double* each, double* all);

class Conductor final {
public:
    explicit Conductor(const Options& o)
        : m_o(o)
    {
    }

    int run();

private:
    int runParts();
    bool meetServer();
    void dropDatabases();
    bool newPhase(Phase& ph, const QString& name);
    Proc* spawn(Phase& ph, const QString& role, int id, const QStringList& extra = {}, const QString& folder = {});
    void start(Phase& ph, Proc* pr);
    void sample(Phase& ph);
    void waitUntil(Phase& ph, const std::function<bool()>& done, int timeoutMs = -1);
    void finish(Phase& ph, Proc* pr);
    void stopAll(Phase& ph, QList<Proc*> procs);
    void find(const QString& phase, const QString& what, const QString& when = {},
              Violation::Kind kind = Violation::Other, const QString& subject = {});
    void check(Phase& ph, const QString& when);
    // The counter tills of a run, started with their ledgers, working until stopped or done.
    QList<Proc*> spawnKasir(Phase& ph, const QStringList& work);
    // Their ledgers held against the database once they have ended.
    void checkCounter(Phase& ph, bool killed);

    bool tillsRun(int tills, bool goodsWindow, bool viewer, const QString& name, Phase& ph);
    bool rawRun(int procs, int lines, Phase& ph);
    bool killRun(Phase& ph, int* tillKills, int* goodsKills, int* kasirKills);
    // Tills at work while the server is stopped and started (out.mode "restarts"), or while
    // their sessions are ended and their way to the server paused and cut ("cuts"); then
    // what each till was told held against the database.
    bool outageRun(Phase& ph, Outages& out);
    // The sessions of one till ended on the server; how many.
    qint64 endSessions(const QString& applicationName);

    void printHeader() const;
    void printTillRuns(const std::vector<TillRow>& rows) const;
    void printLogComparison(const Phase& alone, const Phase& withWindows);
    void printKills(const Phase& kills, int tillKills, int goodsKills, int kasirKills) const;
    void printCounter(const QString& what, const Phase& ph) const;
    void printOutages(const Phase& ph, const Outages& out) const;
    void printViolations();
    // The largest -wal seen, or n/a on a server.
    QString wal(qint64 bytes) const { return m_o.server ? QStringLiteral("n/a") : mb(bytes); }

    quint64 seedFor(int phase, const QString& role, int id, int restart) const
    {
        return m_seed * 1000003ULL + quint64(phase) * 10007ULL + quint64(qHash(role) % 97) * 101ULL
            + quint64(id) * 31ULL + quint64(restart);
    }

    Options m_o;
    quint64 m_seed = 0;
    int m_phaseNo = 0;
    QString m_root;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::vector<std::unique_ptr<Proc>> m_procs;
    QStringList m_violations;
    QSet<QString> m_seen;
    QMap<int, int> m_kinds;
    int m_checks = 0; // checks of the file made
    int m_earningsHeld = 0; // of them, those that held the gross profit kept against its sales
    std::mt19937_64 m_rng;
    QString m_serverInfo; // the server's version and settings, for the header
    QStringList m_databases; // the runs' databases on the server
    QString m_serverData; // the data folder the server says it runs on (empty: not told)
    QString m_serverSocket; // its Unix socket (empty: none)
    bool m_outages = false; // a run held the tills' ledgers against the database
};

} // namespace dorva::stress

/*
 * Drives a stress run of the shop program. For each phase it makes a fresh shop folder, starts
 * copies of its own executable as tills, goods windows and other roles, waits for them, and then
 * checks what they left in the shop. A Phase carries the folder, the figures the processes printed
 * and the last check's result from the run to the tables printed at the end. Whatever goes wrong
 * passes through find(), whose list decides the exit code: 0 for nothing found, 1 for violations,
 * 2 when a part could not be run. On a server, run() must meet it before the parts start and drops
 * their databases after them.
 */
#include "Run.h"

#include "database/Database.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace dorva::stress {

// Progress and setup errors go to stderr, so stdout carries only the report.
void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Gives the phase a number, a folder and a shop of its own, and must succeed before anything is
// spawned into it. The number goes up even when making the shop fails, so no two phases of a run
// share a folder or a database name.
bool Conductor::newPhase(Phase& ph, const QString& name)
{
    ++m_phaseNo;
    ph.name = name;
    // The second phase, named "3 tills", gets the folder "2-3-tills" under the root.
    ph.folder = QDir(m_root).filePath(
        QStringLiteral("%1-%2").arg(m_phaseNo).arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('-'))));
    // With a folder chosen by the user, an earlier run may have left the same number and name
    // behind; its shop and logs must not mix with the new ones.
    QDir(ph.folder).removeRecursively();
    // The logs folder has to exist before start(), which sends the processes' stderr into it.
    QDir().mkpath(QDir(ph.folder).filePath(QStringLiteral("logs")));
    const QString error =
        makeShop(QDir(ph.folder).filePath(QStringLiteral("DORVA.mdb")), m_o.file, m_o.goods, m_o.kasir > 0, &ph.shop);
    if (!error.isEmpty()) {
        say(QStringLiteral("cannot make the shop's file: %1").arg(error));
        return false;
    }
    if (m_o.server) {
        // The process id keeps two stress runs on one server apart, and the phase number keeps the
        // phases of one run apart.
        const QString database =
            QStringLiteral("dorva_stress_%1_%2").arg(QCoreApplication::applicationPid()).arg(m_phaseNo);
        // Noted before the move, so that dropDatabases() also deals with a database whose copying
        // failed halfway.
        m_databases << database;
        const QString moved = moveShopToServer(&ph.shop, m_o.conninfo, database);
        if (!moved.isEmpty()) {
            say(QStringLiteral("cannot put the shop on the server: %1").arg(moved));
            return false;
        }
    }
    return true;
}

// The conductor owns the Proc through m_procs; the pointer handed back stays good while that list
// grows, because only the unique_ptr moves and not the Proc. Role, id, extra arguments and folder
// are filled in before start() because it reads them, and they stay there for a later restart.
Proc* Conductor::spawn(Phase& ph, const QString& role, int id, const QStringList& extra, const QString& folder)
{
    auto pr = std::make_unique<Proc>();
    pr->role = role;
    pr->id = id;
    pr->extra = extra;
    pr->folder = folder;
    Proc* raw = pr.get();
    m_procs.push_back(std::move(pr));
    start(ph, raw);
    return raw;
}

// Serves both the first start and a restart after a kill. The old QProcess is replaced here, so
// the process before must have ended by now: destroying a running QProcess would kill it.
void Conductor::start(Phase& ph, Proc* pr)
{
    pr->p = std::make_unique<QProcess>();
    pr->killed = false;
    // The restart count is part of the name, so a restarted process does not overwrite what its
    // predecessor wrote: till 2 writes till-2-0.err first and till-2-1.err after one restart.
    pr->log = QDir(ph.folder).filePath(QStringLiteral("logs/%1-%2-%3.err").arg(pr->role).arg(pr->id).arg(pr->restarts));
    // The seed comes from the phase, role, id and restart count, so a process can be given the
    // same seed again when the whole run is repeated with the same --seed.
    QStringList args{QStringLiteral("--role"), pr->role,
                     QStringLiteral("--id"),   QString::number(pr->id),
                     QStringLiteral("--seed"), QString::number(seedFor(m_phaseNo, pr->role, pr->id, pr->restarts))};
    args << pr->extra;
    // The arguments of a till name no shop, so the working directory is what ties it to this
    // phase.
    pr->p->setWorkingDirectory(pr->folder.isEmpty() ? ph.folder : pr->folder);
    pr->p->setStandardErrorFile(pr->log);
    // The child is this same executable; --role makes it a till, a goods window or another part
    // instead of a conductor.
    pr->p->start(QCoreApplication::applicationFilePath(), args);
    // A failed start is a finding, not an end to the run: the process then counts as not running,
    // so the waits do not hang on it.
    if (!pr->p->waitForStarted(30000))
        find(ph.name, QStringLiteral("%1 %2 could not be started").arg(pr->role).arg(pr->id));
    // Restarted with the process, since killRun() measures from here how long a victim has been at
    // work.
    pr->age.start();
}

// Keeps the largest size the -wal reached. It has to be polled while the processes run, because
// SQLite normally removes that file when the last connection closes.
void Conductor::sample(Phase& ph)
{
    // The server's log is its own: nothing to measure beside the shop.
    if (m_o.server)
        return;
    // A new QFileInfo on every call, as one object would keep the size it read first.
    const QFileInfo wal(QDir(ph.folder).filePath(QStringLiteral("DORVA.mdb-wal")));
    if (wal.exists())
        ph.largestWal = std::max(ph.largestWal, wal.size());
}

// Polls done() until it holds or the time is up; a negative timeout means no limit. It does not
// tell the caller which of the two happened, so stopAll() looks at the process states again
// afterwards.
void Conductor::waitUntil(Phase& ph, const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && (timeoutMs < 0 || t.elapsed() < timeoutMs)) {
        sample(ph);
        // QProcess learns of its child's end through the event loop; without this the state would
        // stay Running and the wait would not end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    // Once more after the loop, for what the log grew by during the last sleep.
    sample(ph);
}

// The figures of a process that has ended, and a finding when it ended in a way it should
// not: a crash, an exit code, no figures.
void Conductor::finish(Phase& ph, Proc* pr)
{
    // A process killed on purpose left no figures, and its end is no finding.
    if (pr->killed)
        return;
    const QByteArray out = pr->p->readAllStandardOutput().trimmed();
    // The figures are the last line of the output, so earlier lines do no harm. Without a line
    // break lastIndexOf() gives -1, and the whole output is taken from position 0.
    const QByteArray last = out.mid(out.lastIndexOf('\n') + 1);
    const QJsonObject figures = QJsonDocument::fromJson(last).object();
    // Output that is no JSON object parses to an empty one, so a normal exit with code 0 but no
    // figures counts as a crash too.
    const bool crashed = pr->p->exitStatus() != QProcess::NormalExit || pr->p->exitCode() != 0 || figures.isEmpty();
    if (crashed) {
        QFile log(pr->log);
        QString tail;
        if (log.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
            // The last three lines of the log at most: of 10 lines those from index 7 on, of 2
            // lines both.
            for (qsizetype i = std::max<qsizetype>(0, lines.size() - 3); i < lines.size(); ++i)
                tail += QStringLiteral(" | ") + QString::fromUtf8(lines[i]);
        }
        find(ph.name,
             QStringLiteral("%1 %2 ended on its own (%3 %4)%5")
                 .arg(pr->role)
                 .arg(pr->id)
                 .arg(pr->p->exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code")
                                                                  : QStringLiteral("crashed, signal"))
                 .arg(pr->p->exitCode())
                 .arg(tail));
        // Its figures are left out of the phase's lists; tillsRun() notices the shorter list and
        // then does not compare line counts.
        return;
    }
    // Giving up is a finding, but the process ended properly, so its figures are still kept below.
    if (figures.value(QStringLiteral("gaveUp")).toBool())
        find(ph.name,
             QStringLiteral("%1 %2 gave up: every line it tried was turned down (\"%3\")")
                 .arg(pr->role)
                 .arg(pr->id)
                 .arg(figures.value(QStringLiteral("firstBoxes")).toArray().first().toString()));
    // Tills and counter tills have lists of their own because they report under different keys
    // ("lines" and "rows"). The rest share one list and are told apart later by the "role" in
    // their figures.
    if (pr->role == QLatin1String("till"))
        ph.tills << figures;
    else if (pr->role == QLatin1String("kasir"))
        ph.kasir << figures;
    else
        ph.others << figures;
}

// Asks the processes to stop by closing their stdin, waits for them, then finishes each one,
// including any that had ended before it was asked.
void Conductor::stopAll(Phase& ph, QList<Proc*> procs)
{
    for (Proc* pr : procs)
        if (pr->p->state() != QProcess::NotRunning)
            pr->p->closeWriteChannel(); // see stopped() in Roles.cpp
    // One wait for all of them together: the two minutes are shared, not given to each in turn.
    waitUntil(
        ph,
        [&] {
            for (Proc* pr : procs)
                if (pr->p->state() != QProcess::NotRunning)
                    return false;
            return true;
        },
        120000);
    for (Proc* pr : procs) {
        if (pr->p->state() != QProcess::NotRunning) {
            find(ph.name, QStringLiteral("%1 %2 did not stop within two minutes when asked").arg(pr->role).arg(pr->id));
            pr->p->kill();
            pr->p->waitForFinished(10000);
            // Set before finish(), which then returns at once; otherwise the same process would be
            // reported a second time as crashed.
            pr->killed = true;
        }
        finish(ph, pr);
    }
}

// A finding once, however many checks see it again (a sale whose lines grow is one sale);
// when tells the first check that saw it.
void Conductor::find(const QString& phase, const QString& what, const QString& when, Violation::Kind kind,
                     const QString& subject)
{
    // The key is phase, kind and subject, or the text when there is no subject. A sale reported
    // with 3 lines and later with 4 has two texts but one subject, so only the first is kept. The
    // separator character keeps neighbouring parts from running together.
    const QString key = phase + QLatin1Char('\x1f') + QString::number(kind) + QLatin1Char('\x1f')
        + (subject.isEmpty() ? what : subject);
    if (m_seen.contains(key))
        return;
    m_seen.insert(key);
    // Counted after the duplicate test, so the counts by kind add up to the number of violations
    // listed.
    ++m_kinds[kind];
    m_violations << (when.isEmpty() ? QStringLiteral("[%1] %2").arg(phase, what)
                                    : QStringLiteral("[%1, %2] %3").arg(phase, when, what));
}

// May run while other processes are still selling, as it does after a kill.
void Conductor::check(Phase& ph, const QString& when)
{
    // The program's own opening rules first: a file it would turn away is lost to the shop.
    const QString refused = Database::checkFile(ph.shop.path);
    if (!refused.isEmpty())
        find(ph.name, QStringLiteral("the program refuses the file: %1").arg(refused), when, Violation::Integrity);
    const Findings f = checkShop(ph.shop);
    ++m_checks;
    // Not every check can hold the gross profit against the sales, so the report says in how many
    // it was done.
    if (f.earningsHeld)
        ++m_earningsHeld;
    for (const Violation& v : f.violations)
        find(ph.name, v.text, when, v.kind, v.subject);
    // Overwritten by each check: the figures printed for a phase are those of its last one, so
    // that check has to come after the processes have stopped.
    ph.end = f;
}

// Starts the counter tills with ids from 1 up, each with a ledger file of its own. The ledger's
// path is among the arguments kept in the Proc, so a till restarted after a kill is given the same
// ledger again.
QList<Proc*> Conductor::spawnKasir(Phase& ph, const QStringList& work)
{
    QList<Proc*> procs;
    for (int i = 1; i <= m_o.kasir; ++i) {
        const QString ledger = QDir(ph.folder).filePath(QStringLiteral("logs/kasir-%1.ledger").arg(i));
        // Entered by id for checkCounter(), which takes an empty map to mean that the phase had no
        // counter tills.
        ph.kasirLedgers.insert(i, ledger);
        QStringList args = work + QStringList{QStringLiteral("--ledger"), ledger};
        if (m_o.kasirPace > 0)
            args << QStringLiteral("--pace") << QString::number(m_o.kasirPace);
        procs << spawn(ph, QStringLiteral("kasir"), i, args);
    }
    return procs;
}

// Holds the ledgers against the shop once the tills have stopped. killRun() passes true for killed
// and tillsRun() false, so the checker knows whether a ledger may belong to a till cut off in the
// middle of its work.
void Conductor::checkCounter(Phase& ph, bool killed)
{
    if (ph.kasirLedgers.isEmpty())
        return;
    ph.counter = checkKasirLedgers(ph.shop, ph.kasirLedgers, killed);
    for (const Violation& v : std::as_const(ph.counter.violations))
        find(ph.name, v.text, {}, v.kind, v.subject);
}

// Runs one phase of tills side by side until they have done their work. It returns false only when
// the shop could not be made; whatever goes wrong later becomes a finding, and the run goes on.
bool Conductor::tillsRun(int tills, bool goodsWindow, bool viewer, const QString& name, Phase& ph)
{
    if (!newPhase(ph, name))
        return false;
    say(QStringLiteral("%1 ...").arg(name));
    QElapsedTimer clock;
    clock.start();
    QList<Proc*> helpers;
    // The helpers start before the tills and are stopped after them, so they are at work during
    // all of the selling. They get no line count or duration and run until stopAll() asks them to
    // end.
    if (goodsWindow)
        helpers << spawn(ph, QStringLiteral("goods"), 0);
    if (viewer)
        helpers << spawn(ph, QStringLiteral("viewer"), 0);
    QList<Proc*> tillProcs;
    const QStringList work{QStringLiteral("--lines"), QString::number(m_o.lines), QStringLiteral("--duration"),
                           QString::number(m_o.seconds)};
    for (int i = 1; i <= tills; ++i)
        tillProcs << spawn(ph, QStringLiteral("till"), i, work);
    // The log comparison runs tills alone, without counter tills, buyers or stock counters, so
    // that its two phases differ in nothing but the viewer's windows.
    if (!m_o.walCompare)
        tillProcs << spawnKasir(ph, work);
    // Goods coming in while the same goods are sold.
    if (!m_o.walCompare)
        for (int i = 1; i <= m_o.buyers; ++i)
            tillProcs << spawn(ph, QStringLiteral("buyer"), i, work);
    // Shelves counted while the same goods are sold and bought.
    if (!m_o.walCompare)
        for (int i = 1; i <= m_o.counters; ++i)
            tillProcs << spawn(ph, QStringLiteral("counter"), i, work);
    waitUntil(ph, [&] {
        for (Proc* pr : tillProcs)
            if (pr->p->state() != QProcess::NotRunning)
                return false;
        return true;
    });
    for (Proc* pr : tillProcs)
        finish(ph, pr);
    stopAll(ph, helpers);
    ph.seconds = clock.elapsed() / 1000.0;
    // Fills ph.end, which the line count below needs.
    check(ph, {});
    checkCounter(ph, false);
    // Every line a till saw accepted is in the file, and no other; a counter till's lines
    // are one a goods, taken back or not.
    qint64 accepted = 0;
    // Tills of 100, 98 and 102 lines and a counter till of 40 rows make 340, and the file must
    // hold exactly 340. What buyers and stock counters did is in ph.others and does not count as
    // sold lines.
    for (const QJsonObject& t : ph.tills)
        accepted += t.value(QStringLiteral("lines")).toInt();
    for (const QJsonObject& t : ph.kasir)
        accepted += t.value(QStringLiteral("rows")).toInt();
    // Compared only when every till and counter till gave figures; a missing one would make the
    // sum fall short and raise a second finding for the same crash.
    if (ph.tills.size() == tills && ph.kasir.size() == ph.kasirLedgers.size() && accepted != ph.end.lines)
        find(ph.name,
             QStringLiteral("the tills saw %1 lines accepted, the file holds %2").arg(accepted).arg(ph.end.lines));
    return true;
}

// The measure the tills are set beside: writers without windows, in a fresh shop, each told the
// path and the number of lines. Their figures end up in ph.others, where printTillRuns() looks for
// them.
bool Conductor::rawRun(int procs, int lines, Phase& ph)
{
    if (!newPhase(ph, QStringLiteral("raw %1").arg(procs)))
        return false;
    const QString path = QDir(ph.folder).filePath(QStringLiteral("DORVA.mdb"));
    QList<Proc*> raws;
    for (int i = 1; i <= procs; ++i)
        raws << spawn(ph, QStringLiteral("raw"), i,
                      {QStringLiteral("--lines"), QString::number(lines), QStringLiteral("--path"), path});
    waitUntil(ph, [&] {
        for (Proc* pr : raws)
            if (pr->p->state() != QProcess::NotRunning)
                return false;
        return true;
    });
    for (Proc* pr : raws)
        finish(ph, pr);
    check(ph, {});
    return true;
}

// Kills one process after another at random moments, checks the shop after each and starts the
// victim again, while the others go on working. At least one till or counter till must take part,
// as the victims are drawn from them.
bool Conductor::killRun(Phase& ph, int* tillKills, int* goodsKills, int* kasirKills)
{
    if (!newPhase(ph, QStringLiteral("kills")))
        return false;
    say(QStringLiteral("%1 kills ...").arg(m_o.kills));
    QElapsedTimer clock;
    clock.start();
    QList<Proc*> procs;
    // Zero lines stands for no limit here: these processes work until they are killed or stopAll()
    // asks them to end.
    const QStringList untilStopped{QStringLiteral("--lines"), QStringLiteral("0")};
    // The order of the list matters to the choice of victims: tills, then counter tills, and the
    // goods window last.
    for (int i = 1; i <= m_o.killTills; ++i)
        procs << spawn(ph, QStringLiteral("till"), i, untilStopped);
    procs << spawnKasir(ph, untilStopped);
    procs << spawn(ph, QStringLiteral("goods"), 0);
    // The victims among the tills: every till and counter till alike.
    const int tillsAtWork = m_o.killTills + m_o.kasir;
    // Drawn from the run's own seeded generator, so the same seed gives the same victims and
    // delays, though not the same point in their work.
    auto pick = [this](int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_rng); };
    // Seven times in ten the victim is a till or counter till, otherwise the goods window. With 3
    // tills and 2 counter tills, indexes 0 to 4 are the tills and procs.last() is index 5.
    for (int k = 1; k <= m_o.kills; ++k) {
        // A random moment, once the victim has been at work for a while.
        Proc* victim = pick(1, 10) <= 7 ? procs[pick(0, tillsAtWork - 1)] : procs.last();
        const int after = pick(250, 1500);
        // Measured from the victim's own start: one just restarted is given up to 1.5 seconds to
        // get going, one long at work is killed at once.
        waitUntil(ph, [&] { return victim->age.elapsed() >= after; });
        // It ended by itself before its turn. That is reported as a crash or taken as figures, and
        // not counted as a kill, so the kills printed can be fewer than those asked for. The check
        // and the restart follow all the same.
        if (victim->p->state() == QProcess::NotRunning) {
            finish(ph, victim);
        } else {
            victim->killed = true;
            victim->p->kill(); // SIGKILL
            // The check below must find the process gone, not still writing.
            victim->p->waitForFinished(30000);
            ++(victim->role == QLatin1String("till")        ? *tillKills
                   : victim->role == QLatin1String("kasir") ? *kasirKills
                                                            : *goodsKills);
        }
        // The file as the next opening finds it.
        check(ph,
              QStringLiteral("after kill %1, of the %2")
                  .arg(k)
                  .arg(victim->role == QLatin1String("till")        ? QStringLiteral("till")
                           : victim->role == QLatin1String("kasir") ? QStringLiteral("counter till %1").arg(victim->id)
                                                                    : QStringLiteral("goods window")));
        // Raised before start(), which builds the new log name and seed from it.
        ++victim->restarts;
        start(ph, victim);
    }
    stopAll(ph, procs);
    ph.seconds = clock.elapsed() / 1000.0;
    // The first check with nobody at work any more; its figures are the ones printKills() shows.
    check(ph, QStringLiteral("at the end"));
    checkCounter(ph, true);
    return true;
}

QString mb(qint64 bytes)
{
    // 1048576 is 1024 times 1024, so 3145728 bytes print as "3.00 MB".
    return QStringLiteral("%1 MB").arg(bytes / 1048576.0, 0, 'f', 2);
}

// A process without the key adds 0, so lists of mixed roles can be summed.
double sum(const QList<QJsonObject>& list, const char* key)
{
    double s = 0;
    for (const QJsonObject& o : list)
        s += o.value(QLatin1String(key)).toDouble();
    return s;
}

// Lines per second of each process, averaged; and all lines over the longest process.
void rates(const QList<QJsonObject>& procs, double* each, double* all)
{
    // 100 lines in 10 s and 60 lines in 5 s give 10 and 12 a second: each is 11, while all is 160
    // lines over the longest 10 s, so 16. A process with no time measured adds nothing to the sum
    // but still counts in the average.
    double perProc = 0, longest = 0, lines = 0;
    for (const QJsonObject& o : procs) {
        const double s = o.value(QStringLiteral("seconds")).toDouble();
        const double l = o.value(QStringLiteral("lines")).toDouble();
        if (s > 0)
            perProc += l / s;
        longest = std::max(longest, s);
        lines += l;
    }
    *each = procs.isEmpty() ? 0 : perProc / procs.size();
    *all = longest > 0 ? lines / longest : 0;
}

// The server answers, and what it runs with (its syncing most of all) goes in the header.
bool Conductor::meetServer()
{
    int code = sql::Ok;
    QString problem;
    // Connects to the postgres database, since the run's own databases are made later, one for
    // each phase.
    const auto db = sql::connectServer(serverWith(m_o.conninfo, QStringLiteral("postgres")), &code, &problem);
    if (!db) {
        say(QStringLiteral("cannot reach the server %1: %2").arg(m_o.conninfo, problem));
        return false;
    }
    sql::Statement st(db.get(),
                      QStringLiteral("SELECT current_setting('server_version'), current_setting('fsync'), "
                                     "current_setting('synchronous_commit'), "
                                     "current_setting('full_page_writes')"));
    if (st.step() != sql::Row) {
        say(QStringLiteral("the server %1 does not answer: %2").arg(m_o.conninfo, db->errorMessage()));
        return false;
    }
    auto text = [&](int i) {
        const QByteArrayView t = st.columnText(i);
        return QString::fromUtf8(t.data(), t.size());
    };
    m_serverInfo = QStringLiteral("PostgreSQL %1 at %2 (fsync %3, synchronous_commit %4, full_page_writes %5)")
                       .arg(text(0), sql::serverName(m_o.conninfo).section(QStringLiteral(" di server "), 1), text(1),
                            text(2), text(3));
    // Where it keeps its data and its socket, for the runs that stop it or stand between it
    // and a till; a server that will not say (a user without the right) is not stopped.
    sql::Statement where(db.get(),
                         QStringLiteral("SELECT current_setting('data_directory'), "
                                        "current_setting('unix_socket_directories'), "
                                        "current_setting('port')"));
    auto said = [&](int i) {
        const QByteArrayView t = where.columnText(i);
        return QString::fromUtf8(t.data(), t.size());
    };
    // A failure here does not fail the meeting: the run goes on without knowing the data folder or
    // the socket.
    if (where.step() == sql::Row) {
        m_serverData = said(0);
        // The setting can list several folders, and the first is taken: "/run/pg, /tmp" with port
        // 5432 gives /run/pg/.s.PGSQL.5432. A name starting with @ is an abstract socket with no
        // file behind it, so no path is kept for it.
        const QString dir = said(1).section(QLatin1Char(','), 0, 0).trimmed();
        if (!dir.isEmpty() && !dir.startsWith(QLatin1Char('@')))
            m_serverSocket = QStringLiteral("%1/.s.PGSQL.%2").arg(dir, said(2));
    }
    return true;
}

void Conductor::dropDatabases()
{
    if (m_databases.isEmpty())
        return;
    // After a violation the databases are evidence, so they stay, just as the files do.
    if (m_o.keep || !m_violations.isEmpty()) {
        std::printf("the databases are kept on the server: %s\n",
                    m_databases.join(QStringLiteral(", ")).toUtf8().constData());
        return;
    }
    // One that cannot be dropped is only reported; the others still get their turn and the exit
    // code does not change.
    for (const QString& database : std::as_const(m_databases))
        if (const QString e = dropServerDatabase(m_o.conninfo, database); !e.isEmpty())
            say(QStringLiteral("cannot drop database %1: %2").arg(database, e));
    m_databases.clear();
}

int Conductor::run()
{
    if (m_o.server && !meetServer())
        return 2;
    // The result is held back so that the databases are dealt with even when a part broke off with
    // 2.
    const int rc = runParts();
    // Processes still at work on a database are ended by the server when it goes.
    dropDatabases();
    std::fflush(stdout);
    return rc;
}

// Runs the parts asked for one after another and prints only when all are done. A part that cannot
// be run ends it with 2 and no report.
int Conductor::runParts()
{
    // A seed of 0 means none was given: one below 1000000 is taken from the clock, and the header
    // prints it so that the run can be repeated.
    m_seed = m_o.seed ? m_o.seed : quint64(QDateTime::currentMSecsSinceEpoch() % 1000000);
    m_rng.seed(m_seed);
    if (m_o.dir.isEmpty()) {
        m_tmp = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("dorva-stress-XXXXXX")));
        // Removed when the conductor goes, unless the files are to be kept; printViolations()
        // turns the removal off when something was found. A folder named by the user is not
        // removed.
        m_tmp->setAutoRemove(!m_o.keep);
        m_root = m_tmp->path();
    } else {
        m_root = QDir(m_o.dir).absolutePath();
        QDir().mkpath(m_root);
    }
    // The children inherit this, so their windows need no display; a platform already set by the
    // user is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer total;
    total.start();

    std::vector<TillRow> rows;
    // The log comparison is a mode of its own: its two runs are the figures.
    for (int n : m_o.walCompare ? QList<int>{} : m_o.tills) {
        TillRow r{n, {}, {}};
        const QString name = m_o.kasir > 0 ? QStringLiteral("%1 tills and %2 at the counter").arg(n).arg(m_o.kasir)
                                           : QStringLiteral("%1 tills").arg(n);
        if (!tillsRun(n, m_o.goodsWindow, false, name, r.ph))
            return 2;
        if (m_o.raw) {
            // As many raw writers as windows selling.
            const int writers = n > 0 ? n : m_o.kasir;
            // Without a fixed line count each raw writer gets the average of what the tills
            // managed: 600 lines by 3 tills make 200. With no tills the sum is 0, and the call
            // below raises it to 1.
            const int lines = m_o.lines > 0 ? m_o.lines : int(sum(r.ph.tills, "lines") / std::max(1, n));
            if (!rawRun(writers, std::max(1, lines), r.raw))
                return 2;
        }
        rows.push_back(std::move(r));
    }
    Phase alone, withWindows;
    if (m_o.walCompare) {
        // The first till count asked for, or 3 when there is none; printLogComparison() reads it
        // the same way.
        const int n = m_o.tills.value(0, 3);
        if (!tillsRun(n, false, false, QStringLiteral("%1 tills, no other window").arg(n), alone)
            || !tillsRun(n, false, true, QStringLiteral("%1 tills, other windows open").arg(n), withWindows))
            return 2;
    }
    Phase kills;
    int tillKills = 0, goodsKills = 0, kasirKills = 0;
    if (m_o.kills > 0 && !killRun(kills, &tillKills, &goodsKills, &kasirKills))
        return 2;

    Phase restartRun, cutRun;
    Outages restarts, cuts;
    restarts.mode = QStringLiteral("restarts");
    cuts.mode = QStringLiteral("cuts");
    if (m_o.restarts > 0 && !outageRun(restartRun, restarts))
        return 2;
    if (m_o.cuts > 0 && !outageRun(cutRun, cuts))
        return 2;

    printHeader();
    printTillRuns(rows);
    // Has to come before printViolations(), as it can add a finding of its own.
    if (m_o.walCompare)
        printLogComparison(alone, withWindows);
    if (m_o.kills > 0)
        printKills(kills, tillKills, goodsKills, kasirKills);
    if (m_o.restarts > 0)
        printOutages(restartRun, restarts);
    if (m_o.cuts > 0)
        printOutages(cutRun, cuts);
    printViolations();
    std::printf("whole run %.1f s\n", total.elapsed() / 1000.0);
    return m_violations.isEmpty() ? 0 : 1;
}

void Conductor::printHeader() const
{
    std::printf(
        "dorva-stress  seed %llu  file %s  %d goods  goods window beside the tills: %s  (again: --seed %llu)\n\n",
        static_cast<unsigned long long>(m_seed), m_o.file.toUtf8().constData(), m_o.goods,
        m_o.walCompare        ? "none (log comparison)"
            : m_o.goodsWindow ? "changing names and prices"
                              : "none",
        static_cast<unsigned long long>(m_seed));
    if (m_o.server)
        std::printf("database: %s; each run's shop made as a file, then copied into a database of its own there\n\n",
                    m_serverInfo.toUtf8().constData());
}

void Conductor::printTillRuns(const std::vector<TillRow>& rows) const
{
    // Empty in a log comparison, which makes no till rows.
    if (rows.empty())
        return;
    std::printf("%-6s %-10s %8s %7s %8s %9s %7s %8s %12s %11s %10s %9s %12s %10s\n", "tills", "lines/till", "lines",
                "sales", "unsaved", "refused", "boxes", "seconds", "lines/s/till", "lines/s all", "raw l/s/pr",
                "raw l/s", "largest -wal", "raw -wal");
    for (const TillRow& r : rows) {
        double each = 0, all = 0, rawEach = 0, rawAll = 0;
        rates(r.ph.tills, &each, &all);
        rates(r.raw.others, &rawEach, &rawAll);
        // Tills and counter tills name their refusals differently, so four sums make up the one
        // column.
        const int refused = int(sum(r.ph.tills, "refusedLines") + sum(r.ph.tills, "refusedSaves")
                                + sum(r.ph.kasir, "refusedScans") + sum(r.ph.kasir, "refusedPays"));
        const int boxes = int(sum(r.ph.tills, "boxes") + sum(r.ph.kasir, "boxes") + sum(r.ph.others, "boxes"));
        // With counter tills alone, their rates are on their own line below.
        const QByteArray tillEach = r.tills > 0 ? QByteArray::number(each, 'f', 1) : QByteArray("-");
        const QByteArray tillAll = r.tills > 0 ? QByteArray::number(all, 'f', 1) : QByteArray("-");
        std::printf("%-6d %-10d %8lld %7lld %8lld %9d %7d %8.1f %12s %11s %10s %9s %12s %10s\n", r.tills, m_o.lines,
                    static_cast<long long>(r.ph.end.lines), static_cast<long long>(r.ph.end.sales),
                    static_cast<long long>(r.ph.end.unsaved), refused, boxes, r.ph.seconds, tillEach.constData(),
                    tillAll.constData(), m_o.raw ? QByteArray::number(rawEach, 'f', 1).constData() : "-",
                    m_o.raw ? QByteArray::number(rawAll, 'f', 1).constData() : "-",
                    wal(r.ph.largestWal).toUtf8().constData(),
                    m_o.raw ? wal(r.raw.largestWal).toUtf8().constData() : "-");
    }
    std::printf("  refused: lines and saves the windows turned down with a message; unsaved: sales left open;\n"
                "  raw: the same line and stock statements in one BEGIN IMMEDIATE transaction each, as many\n"
                "  processes, no windows; lines/s/till: each till's lines over its own time, averaged\n");
    if (!m_o.server)
        for (const TillRow& r : rows)
            std::printf("  largest -wal with %d tills: %s (bound: 16 MB)\n", r.tills,
                        mb(r.ph.largestWal).toUtf8().constData());
    if (m_o.server)
        std::printf("  on the server: raw through the program's own server connection (libpq), BEGIN IMMEDIATE\n"
                    "  taking the one writer's lock; -wal n/a: the server keeps its log to itself\n");
    for (const TillRow& r : rows)
        for (const QJsonObject& o : r.ph.others)
            if (o.value(QStringLiteral("role")) == QLatin1String("goods"))
                std::printf("  goods window beside %d tills: %d changes of a name or price saved, %d refused\n",
                            r.tills, o.value(QStringLiteral("edits")).toInt(),
                            o.value(QStringLiteral("refused")).toInt());
    for (const TillRow& r : rows)
        for (const QJsonObject& o : r.ph.others)
            if (o.value(QStringLiteral("role")) == QLatin1String("counter"))
                std::printf("  stock count %d beside %d tills: %d counts saved (%d goods counted), %d refused\n",
                            o.value(QStringLiteral("id")).toInt(), r.tills, o.value(QStringLiteral("counts")).toInt(),
                            o.value(QStringLiteral("counted")).toInt(),
                            o.value(QStringLiteral("refusedCounts")).toInt());
    for (const TillRow& r : rows)
        printCounter(QStringLiteral("beside %1 tills").arg(r.tills), r.ph);
    // Up to three different messages, in the order found, as a sample of what the windows said.
    QStringList boxes;
    for (const TillRow& r : rows)
        for (const QList<QJsonObject>* list : {&r.ph.tills, &r.ph.kasir, &r.ph.others})
            for (const QJsonObject& o : *list)
                for (const QVariant& b : o.value(QStringLiteral("firstBoxes")).toArray().toVariantList())
                    if (boxes.size() < 3 && !boxes.contains(b.toString()))
                        boxes << b.toString();
    for (const QString& b : boxes)
        std::printf("  a message seen: \"%s\"\n", b.toUtf8().constData());
    std::printf("\n");
}

void Conductor::printLogComparison(const Phase& alone, const Phase& withWindows)
{
    // 12 MB with windows against 5 MB without gives 2.40 and a finding. With no log measured, as
    // on a server, the ratio is 0 and nothing is found.
    const double ratio = alone.largestWal > 0 ? double(withWindows.largestWal) / double(alone.largestWal) : 0;
    std::printf("-wal, %d tills x %d lines (%lld lines): no other window open %s; goods, sales and sale-report "
                "windows open in another process %s; ratio %.2f (at most 2)\n\n",
                m_o.tills.value(0, 3), m_o.lines, static_cast<long long>(withWindows.end.lines),
                mb(alone.largestWal).toUtf8().constData(), mb(withWindows.largestWal).toUtf8().constData(), ratio);
    if (ratio > 2)
        find(withWindows.name,
             QStringLiteral("the largest -wal with other windows open is %1 times that with none (%2 against %3)")
                 .arg(ratio, 0, 'f', 2)
                 .arg(mb(withWindows.largestWal), mb(alone.largestWal)));
}

void Conductor::printKills(const Phase& kills, int tillKills, int goodsKills, int kasirKills) const
{
    std::printf("kills: %d (till %d, %sgoods window %d), each followed by a check of the %s; %d tills at work%s; "
                "lines %lld, sales %lld, unsaved %lld; %.1f s; largest -wal %s\n",
                tillKills + goodsKills + kasirKills, tillKills,
                m_o.kasir > 0 ? QStringLiteral("counter till %1, ").arg(kasirKills).toUtf8().constData() : "",
                goodsKills, m_o.server ? "database" : "file", m_o.killTills,
                m_o.kasir > 0 ? QStringLiteral(" and %1 at the counter").arg(m_o.kasir).toUtf8().constData() : "",
                static_cast<long long>(kills.end.lines), static_cast<long long>(kills.end.sales),
                static_cast<long long>(kills.end.unsaved), kills.seconds, wal(kills.largestWal).toUtf8().constData());
    printCounter(QStringLiteral("through the kills"), kills);
    std::printf("\n");
}

// What the counter tills of a run did and what their ledgers held against the database gave.
void Conductor::printCounter(const QString& what, const Phase& ph) const
{
    if (ph.kasirLedgers.isEmpty())
        return;
    const KasirFigures& k = ph.counter;
    double each = 0, all = 0;
    QList<QJsonObject> scans;
    // A copy of each object, because rates() reads "lines" and a counter till's work is counted in
    // "scans"; the figures kept in the phase stay as they were.
    for (QJsonObject o : ph.kasir) {
        o.insert(QStringLiteral("lines"), o.value(QStringLiteral("scans")));
        scans << o;
    }
    rates(scans, &each, &all);
    std::printf("  counter tills %s: %lld scans taken, %lld refused, %d unknown codes told, %lld lines taken back, "
                "%lld sales cancelled, %lld paid (%d times too little refused first), %lld payments refused",
                what.toUtf8().constData(), static_cast<long long>(k.scansOk), static_cast<long long>(k.scansFailed),
                int(sum(ph.kasir, "unknown")), static_cast<long long>(k.removedOk),
                static_cast<long long>(k.cancelledOk), static_cast<long long>(k.paidOk),
                int(sum(ph.kasir, "shortRefused")), static_cast<long long>(k.paidFailed));
    if (!ph.kasir.isEmpty())
        std::printf("; %.1f scans/s a till, %.1f all", each, all);
    // How long the cashiers waited, every till at work at once.
    auto spread = [](QList<qint64> ms) {
        if (ms.isEmpty())
            return QByteArray("-");
        // The list was passed by value, so sorting leaves the ledger figures in their order. Of
        // 200 sorted times the median is index 100 and the 95% mark index 190; a single time
        // serves as all three.
        std::sort(ms.begin(), ms.end());
        return QStringLiteral("median %1 ms, 95% %2 ms, longest %3 ms")
            .arg(ms[ms.size() / 2])
            .arg(ms[std::min<qsizetype>(ms.size() - 1, ms.size() * 95 / 100)])
            .arg(ms.last())
            .toUtf8();
    };
    std::printf("\n    scan to line shown: %s; F12 to the next sale: %s", spread(k.scanMs).constData(),
                spread(k.payMs).constData());
    std::printf("\n    in the database: %lld records of lines taken back (%lld units of stock given back), %lld sales "
                "with the amount handed over\n"
                "    held against the ledgers: told paid but saved otherwise %lld, paid though told failed %lld, "
                "taken back without a record %lld, records untold %lld, a goods twice on a sale %lld, codes at two "
                "counter tills at once %lld, amount payable shown not the sum of the lines %lld\n",
                static_cast<long long>(ph.end.removedLines), static_cast<long long>(ph.end.removedQty),
                static_cast<long long>(ph.end.paidSales), static_cast<long long>(k.toldPaidWrong),
                static_cast<long long>(k.paidToldFailed), static_cast<long long>(k.removalsMissing),
                static_cast<long long>(k.removalsUntold), static_cast<long long>(k.goodsTwice),
                static_cast<long long>(k.codesShared), static_cast<long long>(k.totalsShownWrong));
}

void Conductor::printViolations()
{
    std::printf("violations: %lld (integrity_check or opening %d, stock not accounted for by its lines %d, "
                "sales whose TotalBayar is not the sum of their lines %d, sale codes saved twice %d, other %d)\n",
                static_cast<long long>(m_violations.size()), m_kinds.value(Violation::Integrity),
                m_kinds.value(Violation::Stock), m_kinds.value(Violation::Total), m_kinds.value(Violation::Duplicate),
                m_kinds.value(Violation::Other));
    if (m_earningsHeld > 0)
        std::printf("  the gross profit kept was held against its sales in %d of the %d checks (in the others the "
                    "tills sold meanwhile)\n",
                    m_earningsHeld, m_checks);
    if (m_outages || m_o.kasir > 0)
        std::printf("  of them held against the tills' ledgers: told wrongly (failed but written, taken but lost, "
                    "another amount) %d, codes shared %d, empty goods lists %d\n",
                    m_kinds.value(Violation::Told), m_kinds.value(Violation::Shared),
                    m_kinds.value(Violation::EmptyList));
    // The list is cut at the number to be shown, but the counts above cover all of them.
    for (int i = 0; i < m_violations.size() && i < m_o.shown; ++i)
        std::printf("  %s\n", m_violations[i].toUtf8().constData());
    if (m_violations.size() > m_o.shown)
        std::printf("  ... and %lld more\n", static_cast<long long>(m_violations.size() - m_o.shown));
    if (!m_violations.isEmpty()) {
        // There is no temporary folder when the user named one. Otherwise its removal must be
        // called off here, before the conductor is destroyed and takes the folder with it.
        if (m_tmp)
            m_tmp->setAutoRemove(false);
        std::printf("the files are kept in %s\n", m_root.toUtf8().constData());
        if (m_o.server)
            std::printf("  (the shop folders hold DORVA.conf naming the databases kept on the server)\n");
    }
}

// The conductor lives only for this call: its processes and its temporary folder, unless kept, are
// gone when the exit code is returned.
int conduct(const Options& options)
{
    Conductor c(options);
    return c.run();
}

} // namespace dorva::stress

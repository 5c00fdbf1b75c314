#pragma once

#include <QList>
#include <QString>

namespace dorva::stress {

struct Options {
    QList<int> tills{3}; // one run for each number of tills at once
    int buyers = 0; // purchase windows at work beside the tills in those runs
    int counters = 0; // stock count windows at work beside the tills in those runs
    int kasir = 0; // till windows (Kasir) scanning beside the tills in those runs and the kill run
    int kasirPace = 0; // ms a counter till waits before each action, about (0: none)
    int lines = 50; // lines each till writes (0: only --duration counts)
    double seconds = 0; // a till stops after this long as well (0: no limit)
    int kills = 0; // SIGKILLs in the kill run (0: no kill run)
    int killTills = 2; // tills at work during the kill run
    quint64 seed = 0; // 0: from the clock
    bool goodsWindow = true; // a goods window changing names and prices beside the tills
    bool walCompare = false; // the log with other windows open against none
    bool raw = true; // the same writes straight through SQLite
    QString file = QStringLiteral("keyed");
    int goods = 20;
    QString dir; // where the runs' files go (default: a temporary folder)
    bool keep = false; // also the server databases
    bool server = false; // each run's shop on a database server instead of the file
    QString conninfo; // that server, in libpq's key=value words, without dbname
    int shown = 10; // violations listed
    int restarts = 0; // times the server is stopped and started during the restart run (0: none)
    int cuts = 0; // a till's sessions ended or its way to the server paused (0: no such run)
    int outageTills = 3; // tills at work in those two runs
    QList<int> cutKinds{0, 1, 2}; // what a cut may be: 0 sessions ended, 1 paused, 2 paused then cut
    QString pgData; // the server's data folder (default: the one it says it runs on)
    QString pgCtl; // pg_ctl (default: the newest one installed)
};

// Runs every part the options ask for and prints the figures; 1 when any invariant was
// broken, 2 when the run itself could not be made.
int conduct(const Options& options);

} // namespace dorva::stress

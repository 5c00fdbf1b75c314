#pragma once

#include "Shop.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace dorva::stress {

// What a till's windows told it, one JSON line for each action, written as it happens so that
// the conductor can hold it against the database afterwards. Every entry has "e" (what was
// done), "code" (the sale code the window showed), "boxes" (how many boxes it showed meanwhile,
// besides the save question), "box" (the first of them), "t0" and "t1" (when the action began
// and ended, in ms of the clock):
//   open  a sales window opened: "goods" codes in its list, "lines" in its grid, "total" shown
//   pick  a goods code picked in the list: "goods", "found" (its name and price came up)
//   add   "Tambah": "goods", "qty", "done" (the window took the line: its entry was cleared)
//   save  "Simpan": "total" shown before it, "done" (the window moved on to the next sale)
// and "ok" beside "done": done, and no box said otherwise (for a save, no box of its own
// window). A box during an action tells the cashier it failed, whatever the window did after.
class LedgerWriter final {
public:
    explicit LedgerWriter(const QString& path); // empty: writes nothing
    ~LedgerWriter();
    LedgerWriter(const LedgerWriter&) = delete;
    LedgerWriter& operator=(const LedgerWriter&) = delete;

    void write(const QJsonObject& entry);
    static qint64 now();

private:
    std::FILE* m_file = nullptr;
};

// A time the conductor disturbed the server or a till's way to it, in ms of the clock; till 0
// stands for every till (the server stopped).
struct Disturbance {
    qint64 from = 0;
    qint64 to = 0;
    int till = 0;
};

// The tills' ledgers held against the database at the end of a run.
struct LedgerFigures {
    qint64 opens = 0, opensTold = 0; // sales windows opened; of them, with a box
    qint64 addsOk = 0, addsFailed = 0; // "Tambah" taken, and told as failed
    qint64 savesOk = 0, savesFailed = 0; // "Simpan" the same
    qint64 addsDoneWithBox = 0, savesDoneWithBox = 0; // of those told failed: the window did it
    qint64 salesToldFailedSaved = 0; // a sale no till was told was saved, saved
    qint64 linesToldFailedWritten = 0; // a line told as failed, written
    qint64 salesSavedTwice = 0; // a sale code saved more than once, or told saved twice
    qint64 linesWrittenTwice = 0; // a line written more often than "Tambah" was pressed for it
    qint64 codesShared = 0; // a sale code two tills wrote lines under, saved or opened with lines
    qint64 emptyLists = 0; // a window or a pick without goods, untold or with nothing disturbed
    qint64 lost = 0; // a line or sale told as taken that the database does not hold
    qint64 otherAmount = 0; // a sale saved at another amount than its till showed
    QList<Violation> violations;
};

// ledgers: till id → its ledger file; goods: the goods the shop holds all through the run.
LedgerFigures checkLedgers(const Shop& shop, const QMap<int, QString>& ledgers, const QList<Disturbance>& disturbed,
                           int goods);

// What an outage run gave: the run, its disturbances and the ledgers' findings.
struct Outages {
    QString mode; // "restarts" or "cuts"
    int events = 0;
    int terminated = 0, paused = 0, pausedThenCut = 0; // cuts: of each kind
    qint64 sessionsEnded = 0; // cuts: server sessions ended with pg_terminate_backend
    double longest = 0, shortest = 0; // seconds the server was away or a till's way paused
    int tills = 0;
    LedgerFigures ledger;
};

} // namespace dorva::stress

// dorva-bench: makes a small and a large shop's data (and on request a huge one), drives the
// real windows offscreen with the mouse and keys, times each user action until the program
// has nothing left to do, and prints it beside its budget and the raw floor of the same work.
// Exits 1 when a budget is missed.
//
// Usage: dorva-bench [--runs N] [--dir FOLDER] [--set small|large|huge ...]
//                    [--engine sqlite|postgresql] [--server CONNINFO] [--quick]
//
// With --engine postgresql every set is measured twice in the one run: on its file, then
// copied into a fresh database on the server (CONNINFO without dbname, by default
// $DORVA_TEST_PG) with a DORVA.conf naming it, and the two figures are printed side by side.

#include "Bench.h"
#include "Drive.h"
#include "Server.h"
#include "Takings.h"

#include "admin/store/AdminStore.h"
#include "admin/store/DataSet.h"
#include "database/Password.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>
#include <optional>
#include <tuple>

using namespace dorva;
using namespace dorva::bench;

namespace {

// Filled by main from the command line. A run started as a probe leaves the loop at its probe
// word, so these defaults stay as they are there.
struct Options {
    // main raises this to at least 1: "--runs 0" and "--runs abc" both read as 0 and become one
    // run, so a median has something to work on.
    int runs = 7;
    QString dir = QDir::temp().filePath(QStringLiteral("dorva-bench"));
    // As typed, in the order given and with repeats; main makes its own ordered list of sets from
    // it before anything is measured.
    QStringList sets;
    bool server = false; // --engine postgresql
    QString conninfo; // --server, else $DORVA_TEST_PG
};

// A name that is neither huge nor large gets the small size; main lets no other names through.
// Large and huge differ in goods alone (100,000 against 1,000,000), so a slower huge figure comes
// from the goods and not from more sales.
DataSetSize sizeOf(const QString& set)
{
    if (set == QLatin1String("huge"))
        return {1000000, 1000000, 3};
    if (set == QLatin1String("large"))
        return {100000, 1000000, 3};
    return {1000, 10000, 3};
}

QString describe(const QString& set)
{
    const DataSetSize s = sizeOf(set);
    // The lines are worked out, not counted in the file: small gives 10,000 sales of 3 lines, so
    // 30,000 lines.
    return QStringLiteral("%1: %2 goods, %3 sales, %4 lines")
        .arg(set)
        .arg(s.goods)
        .arg(s.sales)
        .arg(s.sales * s.linesPerSale);
}

// The data set stays between runs; it is made again only when it is missing.
QString prepareSet(const QString& dir, const QString& set)
{
    // Each set has a folder of its own, since the file has the same name, DORVA.mdb, in all of
    // them. The path of the file is returned, or an empty string when it could not be made.
    const QString folder = QDir(dir).filePath(set);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("DORVA.mdb"));
    // Made again when it comes from before goods had barcodes or the file kept its counts, gaps
    // and takings, or when it lacks a table of the file now.
    const QString ready = path + QStringLiteral(".ready-tallied-barcodes");
    // All three must hold. The marker's name carries what the file was made with, so a new kind of
    // content needs a new name here: old files then lack their marker and are made afresh.
    if (QFile::exists(path) && QFile::exists(ready) && hasEveryTable(path))
        return path;
    // The -wal and -shm files go with the database they belong to; a log left from the old file
    // must not lie beside a new one of the same name.
    for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        QFile::remove(f);
    QElapsedTimer t;
    t.start();
    // The steps share one error text: each runs only while it is empty, so the first failure is
    // the one printed and later steps do not work on a half-made file.
    QString error = AdminStore::create(path);
    if (error.isEmpty())
        error = FillDataSet(path, sizeOf(set));
    if (error.isEmpty()) {
        // The operator is added after the filling, through a store opened for this alone and
        // closed at the end of the block, before the path is handed on. A refusal is turned into
        // the store's own error text, so the one test below catches it.
        auto store = AdminStore::open(path, &error);
        if (store && store->addOperator(Operator, HashPassword(Secret)) != AdminStore::Result::Done)
            error = store->error();
    }
    // The empty path tells main to stop with exit code 2; the marker below is not written on this
    // way out.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return {};
    }
    // Written last, once the file is created, filled and has its operator. Nothing is put in it:
    // only its being there is looked at.
    QFile f(ready);
    f.open(QIODevice::WriteOnly);
    std::fprintf(stderr, "made the %s data set in %.1f s\n", set.toUtf8().constData(), t.elapsed() / 1000.0);
    return path;
}

// An offscreen screen of a shop's usual 1366 by 768, for this process and its children.
void useShopScreen(const QString& dir)
{
    // A platform the caller chose is left alone, for instance to watch the windows on a real
    // screen. An unset one, or plain "offscreen", gets the shop's screen below.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    QDir().mkpath(dir);
    const QString config = QDir(dir).filePath(QStringLiteral("screen-1366x768.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(R"({"screens": [{"name": "shop", "x": 0, "y": 0, "width": 1366, "height": 768,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Qt reads this variable when the QApplication is made, so it must be set before that; the
    // processes started later for the probes inherit it with the rest of the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

// Takes the place of Qt's own message output: the two known prefixes and all debug messages are
// dropped, the rest goes to stderr, which keeps stdout for the tables.
void quietMessages()
{
    // The offscreen platform says so whenever a window is raised; that is no finding.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (message.startsWith(QLatin1String("This plugin does not support"))
            || message.startsWith(QLatin1String("QStandardPaths")))
            return;
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
}

// --- the table ---------------------------------------------------------------------------

class Table {
public:
    // notApplicable: figures this engine does not have, by name, with the reason; notes: a
    // word for a figure this engine measures in a way of its own.
    Table(QStringList sets, QMap<QString, Figures> figures, QMap<QString, QString> notApplicable = {},
          QMap<QString, QString> notes = {})
        : m_sets(std::move(sets))
        , m_figures(std::move(figures))
        , m_notApplicable(std::move(notApplicable))
        , m_notes(std::move(notes))
    {
    }

    // The methods that add a row return a reference into this list. Adding the next row may move
    // the list's storage, so finish with one row's reference before another row is added.
    QList<Row> rows;

    // -1 stands for a figure that was not measured, whether the set or the name is lacking. The
    // tests ask for v >= 0, so a lacking figure misses its budget and does not pass as a very fast
    // one.
    double value(const QString& set, const QString& name) const { return m_figures.value(set).value(name, -1); }

    // Within an absolute budget on every set; a different budget on the huge set when given.
    Row& within(const QString& action, const QString& name, double budget, double hugeBudget = -1)
    {
        // The row starts as met, and each set can only take that away. The last field keeps the
        // figure's name, which addGapsAndTrips needs to find the figures that go with it.
        Row r{action, {}, QStringLiteral("<= %1 ms").arg(budget), true, {}, {}, name};
        if (hugeBudget > 0)
            r.budget = QStringLiteral("<= %1 ms (%2 at 1M)").arg(budget).arg(hugeBudget);
        for (const QString& s : m_sets) {
            const double v = value(s, name);
            r.figures[s] = v;
            // With a budget of 50 and a hugeBudget of 100, a figure of 80 is met on the huge set
            // and missed on the large one. Without a hugeBudget the huge set is held to 50 too.
            const double b = s == QLatin1String("huge") && hugeBudget > 0 ? hugeBudget : budget;
            r.met = r.met && v >= 0 && v <= b;
        }
        // Must come before the row is put in the list, which takes a copy; mark may also overrule
        // the verdict just reached.
        mark(r, name);
        rows << r;
        return rows.last();
    }

    // Flat in the size of the shop: each larger set at most 1.5 times the one below it. What
    // stays under 2 ms is flat for the user, whatever the ratio of two such small figures.
    Row& flat(Row& r)
    {
        // A row this engine does not have counts as met and shows its reason; comparing its
        // figures would only add notes to it.
        if (!r.notApplicable.isEmpty())
            return r;
        // The verdict of the row's own budget stays in force: a row passed through here must be
        // within its milliseconds and flat as well.
        QStringList notes;
        const QStringList order = {QStringLiteral("small"), QStringLiteral("large"), QStringLiteral("huge")};
        // Only neighbours are compared, huge with large and large with small. A pair with a set
        // that was not run, or with a lower figure of 0, is passed over, so there is no division
        // by zero and a run of one set gets no ratio at all.
        for (int i = 1; i < order.size(); ++i) {
            const double lower = r.figures.value(order[i - 1], -1), upper = r.figures.value(order[i], -1);
            if (lower > 0 && upper >= 0) {
                notes << QStringLiteral("%1/%2 %3").arg(order[i], order[i - 1]).arg(upper / lower, 0, 'f', 2);
                // From 20 to 31 ms is 1.55 times and missed; from 1.2 to 1.9 ms is 1.58 times but
                // met, since 1.9 is under 2.
                r.met = r.met && (upper <= 1.5 * lower || upper < 2);
            }
        }
        if (!notes.isEmpty())
            addNote(r, notes.join(QStringLiteral(", ")) + QStringLiteral(" (<= 1.5, or under 2 ms)"));
        return r;
    }

    // At most ratio times its floor on every set, and within an absolute budget when given
    // (on the huge set too unless told otherwise: a walk over a million goods takes longer).
    Row& againstFloor(const QString& action, const QString& name, const QString& floor, double ratio,
                      const QString& floorName, double budget = -1, bool budgetAtHuge = true)
    {
        Row r{action, {}, QStringLiteral("<= %1x %2").arg(ratio).arg(floorName), true, {}, {}, name};
        // The star set when the huge set is exempt is the one explained in the line main prints
        // under the tables.
        if (budget > 0)
            r.budget += QStringLiteral(", %1 ms%2").arg(budget).arg(budgetAtHuge ? QString() : QStringLiteral("*"));
        QStringList notes;
        for (const QString& s : m_sets) {
            const double v = value(s, name), low = value(s, floor);
            r.figures[s] = v;
            // True when no budget was given, when this is the huge set and it is exempt, or when
            // the figure is within the budget. The ratio is still asked of the huge set in each
            // case.
            const bool absolute = budget < 0 || (!budgetAtHuge && s == QLatin1String("huge")) || v <= budget;
            // With a ratio of 3 and a floor of 0.4 ms, 1.1 ms is met and 1.3 ms is missed. A floor
            // that was not measured misses the row, as there is then nothing to hold the figure
            // against.
            r.met = r.met && v >= 0 && low > 0 && v <= ratio * low && absolute;
            if (low > 0)
                notes << QStringLiteral("%1 %2 ms, %3x").arg(floorName).arg(figure(low)).arg(v / low, 0, 'f', 2);
        }
        // Set before mark is called, which may add the engine's word after it or clear it for a
        // row that does not apply.
        r.note = notes.join(QStringLiteral("; "));
        mark(r, name);
        rows << r;
        return rows.last();
    }

    // For reading beside the figure only: nothing here changes whether the row is met.
    void floorNote(Row& r, const QString& floor, const QString& floorName)
    {
        if (!r.notApplicable.isEmpty())
            return;
        QStringList notes;
        // The values follow the order of the sets, but a set without this floor is left out, so
        // there may be fewer values than sets.
        for (const QString& s : m_sets)
            if (value(s, floor) >= 0)
                notes << figure(value(s, floor));
        if (!notes.isEmpty())
            addNote(r, floorName + QStringLiteral(" ") + notes.join(QStringLiteral(" / ")) + QStringLiteral(" ms"));
    }

    // Joins with "; " so that floors, ratios, gaps and round trips can all be added to one row in
    // turn without wiping each other out.
    static void addNote(Row& r, const QString& note)
    {
        r.note = r.note.isEmpty() ? note : r.note + QStringLiteral("; ") + note;
    }

    // Beside every action that has them: the longest the window went without taking an event
    // while it ran, and on a server the round trips it made.
    void addGapsAndTrips()
    {
        // Goes over the rows already there, so it must be called after the last one is added. It
        // looks for companions by name: the row of "hapus" gets "hapusGap", "hapusTrips" and
        // "hapusConnections" where they were measured.
        for (Row& r : rows) {
            if (!r.notApplicable.isEmpty() || r.figure.isEmpty())
                continue;
            for (const auto& [suffix, words] :
                 {std::pair{QStringLiteral("Gap"), QStringLiteral("longest gap")},
                  std::pair{QStringLiteral("Trips"), QStringLiteral("round trips")},
                  std::pair{QStringLiteral("Connections"), QStringLiteral("connections made")}}) {
                QStringList seen;
                bool any = false;
                for (const QString& s : m_sets) {
                    // A lacking companion is -1 and is not shown. A measured 0 is shown, but does
                    // not set any, which is what counts for the connections below.
                    const double v = value(s, r.figure + suffix);
                    if (v >= 0)
                        seen << (suffix == QLatin1String("Gap") ? figure(v) : QString::number(v, 'f', 0));
                    any = any || v > 0;
                }
                // Connections are told only where an action made one: none should.
                if (suffix == QLatin1String("Connections")) {
                    if (any) {
                        // This can turn a row that was within its time into a missed one. With 0
                        // on the small set and 2 on the large, the note reads "connections made 0
                        // / 2" and the row is missed.
                        addNote(r, words + QStringLiteral(" ") + seen.join(QStringLiteral(" / ")));
                        r.met = false;
                    }
                    continue;
                }
                if (!seen.isEmpty())
                    addNote(r,
                            words + QStringLiteral(" ") + seen.join(QStringLiteral(" / "))
                                + (suffix == QLatin1String("Gap") ? QStringLiteral(" ms") : QString()));
            }
        }
    }

    static QString figure(double v)
    {
        // Three decimals under 1, two up to 100, none from there on: 0.4321 gives 0.432, 12.3
        // gives 12.30 and 150.2 gives 150. Small floors stay readable without long tails on the
        // large figures.
        return v >= 100 ? QString::number(v, 'f', 0) : QString::number(v, 'f', v < 1 ? 3 : 2);
    }

private:
    void mark(Row& r, const QString& name) const
    {
        // Not applicable goes before a note of the same name. The row is made met whatever was
        // worked out, since the lacking figure would otherwise count as a miss and make the whole
        // benchmark exit with 1.
        if (m_notApplicable.contains(name)) {
            r.notApplicable = m_notApplicable.value(name);
            r.met = true;
            r.note.clear();
        } else if (m_notes.contains(name)) {
            addNote(r, m_notes.value(name));
        }
    }

    // From small to large, as main orders them; notes with values parted by " / " rely on this
    // order to be read.
    QStringList m_sets;
    // By set, then by the figure's name. Most are milliseconds, but megabytes and counts of pages
    // lie here under names of their own, and it is the row that gives the unit.
    QMap<QString, Figures> m_figures;
    QMap<QString, QString> m_notApplicable;
    QMap<QString, QString> m_notes;
};

// Every set measured on one engine: the files in work, or their copies on the server.
QMap<QString, Figures> measureAll(const Options& opt, const QStringList& sets, const QMap<QString, QString>& work,
                                  ServerShops* server)
{
    // Set at the start of each round, as main calls this once for the files and then, when asked,
    // for the server; without a server the counting is switched off.
    countServerTraffic(server != nullptr);
    // Start-up, from outside: the program's login window against a bare window.
    const double bare = startupMs(QStringLiteral("bare"), opt.runs, work.first());
    // Start-up is measured once for all sets. The map is sorted by name, so first() is large when
    // small and large are run, not the smallest set; both start-ups use the same one, which keeps
    // their ratio fair.
    const double program = startupMs(QStringLiteral("program"), opt.runs, work.first());
    QMap<QString, Figures> figures;
    for (const QString& set : sets) {
        std::fprintf(stderr, "measuring %s%s\n", describe(set).toUtf8().constData(), server ? " on the server" : "");
        Figures f;
        // For the files this is the set as prepareSet made it, while work[set] is the copy to work
        // in. On the server both name the same folder.
        const QString dataSet = server ? QDir(work[set]).filePath(QStringLiteral("DORVA.mdb"))
                                       : QDir(opt.dir).filePath(set + QStringLiteral("/DORVA.mdb"));
        measureSet(dataSet, work[set], set, opt.runs, f);
        // The same two figures are stored in every set, so addRows can read them from whichever
        // set comes first.
        f[QStringLiteral("startup")] = program;
        f[QStringLiteral("bare")] = bare;
        const TakingsFigures takings = measureTakings(opt.dir, work[set], set, opt.runs, server);
        record(f, QStringLiteral("takingsDay"), takings.oneDay);
        record(f, QStringLiteral("takingsYear"), takings.wholeYear);
        // Stored by value, so it must follow the last figure recorded in f.
        figures[set] = f;
    }
    return figures;
}

// Called for the files and again for the server. Every row is added whatever was measured, so both
// tables have the same rows in the same order and can be printed side by side; a row added under a
// condition would break that.
void addRows(Table& t, const QStringList& sets)
{
    {
        const double program = t.value(sets.first(), QStringLiteral("startup"));
        const double bare = t.value(sets.first(), QStringLiteral("bare"));
        // The budget of 1e9 is only there to have within build the row with its figures. The real
        // test is the ratio, so budget text and verdict are replaced: a bare window at 40 ms
        // allows the program 80.
        Row& r = t.within(QStringLiteral("start-up to the login window"), QStringLiteral("startup"), 1e9);
        r.budget = QStringLiteral("<= 2x bare");
        r.met = program >= 0 && bare > 0 && program <= 2 * bare;
        r.note = QStringLiteral("bare window (a label, a button) %1 ms, ratio %2")
                     .arg(Table::figure(bare))
                     .arg(program / bare, 0, 'f', 2);
    }
    t.within(QStringLiteral("login with an argon2id row"), QStringLiteral("login"), 150);
    t.within(QStringLiteral("open FPenjualan"), QStringLiteral("openSales"), 50);
    t.within(QStringLiteral("  first time (fresh process, file just copied)"), QStringLiteral("firstFPenjualan"), 50);
    // Held to two limits at once: 50 ms on each set, and no more than 1.5 times the next smaller
    // set.
    t.flat(t.within(QStringLiteral("choose a goods code: open list, find, click"), QStringLiteral("choose"), 50));
    {
        Row& r = t.flat(t.within(QStringLiteral("type the table's last goods code into the closed list (a key)"),
                                 QStringLiteral("typeCodeKey"), 16));
        t.floorNote(r, QStringLiteral("typeCodeFloor"), QStringLiteral("slowest key; index lookup"));
        t.flat(t.within(QStringLiteral("  then Tab, leaving the list"), QStringLiteral("leaveCodeList"), 16));
    }
    t.within(QStringLiteral("type a quantity (one key)"), QStringLiteral("typeQty"), 16);
    t.flat(t.within(QStringLiteral("\"Tambah\" (a sale line)"), QStringLiteral("tambah"), 50));
    t.againstFloor(QStringLiteral("  its database work vs raw SQLite"), QStringLiteral("tambahDb"),
                   QStringLiteral("tambahRaw"), 3, QStringLiteral("raw"));
    {
        // Only the thousandth line is judged. The time of the first stands beside it, to show
        // whether a line gets slower as the sale grows.
        Row& r = t.within(QStringLiteral("\"Tambah\" at line 1,000 of one sale"), QStringLiteral("tambahLine1000"), 50);
        t.floorNote(r, QStringLiteral("tambahLine1"), QStringLiteral("at line 1:"));
    }
    t.within(QStringLiteral("\"Simpan\" of the 1,000-line sale, answered Yes"), QStringLiteral("simpan1000"), 50);
    {
        // The figure is in megabytes, though within writes its budget in ms: the number 8 is
        // compared as it is and only the text is put right afterwards. The memory rows further
        // down do the same.
        Row& r = t.within(QStringLiteral("  -wal file after its 1,000 lines (MB)"), QStringLiteral("wal1000"), 8);
        r.budget = QStringLiteral("<= 8 MB");
        Table::addNote(r, QStringLiteral("the log restarts once nothing reads the old data"));
    }
    t.flat(t.within(QStringLiteral("\"Simpan\" answered Yes, with the reopen"), QStringLiteral("simpan"), 50));
    t.flat(t.within(QStringLiteral("sale code proposal"), QStringLiteral("proposal"), 50));
    {
        Row& r = t.within(QStringLiteral("open FBarang"), QStringLiteral("openGoods"), 50);
        // At a million goods no more than half again the hundred thousand.
        const double l = t.value(QStringLiteral("large"), QStringLiteral("openGoods"));
        // Used in place of flat, which would also hold large against small and let anything under
        // 2 ms pass. With large at 20 ms, 29 on the huge set is met (1.45) and 31 is missed
        // (1.55), though both are under 50.
        const double h = t.value(QStringLiteral("huge"), QStringLiteral("openGoods"));
        if (l > 0 && h >= 0) {
            Table::addNote(r, QStringLiteral("huge/large %1 (<= 1.5)").arg(h / l, 0, 'f', 2));
            r.met = r.met && h <= 1.5 * l;
        }
        t.floorNote(r, QStringLiteral("gridFloor"), QStringLiteral("plain Qt grid first paint"));
    }
    t.within(QStringLiteral("  first time (fresh process, file just copied)"), QStringLiteral("firstFBarang"), 50);
    // The search finds a code by capitals through the index over the codes in capitals: beside
    // a probe of that index and a case-blind scan done raw. After an edit it keeps its pace.
    {
        Row& r = t.within(QStringLiteral("search a code not there"), QStringLiteral("search"), 5);
        t.floorNote(r, QStringLiteral("searchFloor"), QStringLiteral("index probe"));
        t.floorNote(r, QStringLiteral("scanFloor"), QStringLiteral("case-blind scan"));
    }
    t.within(QStringLiteral("  the same after one \"Ubah\""), QStringLiteral("searchAfterUbah"), 5);
    t.within(QStringLiteral("  the same after one \"Hapus\""), QStringLiteral("searchAfterHapus"), 5);
    t.flat(t.within(QStringLiteral("\"Hapus\" of a goods record, answered Yes"), QStringLiteral("hapus"), 50));
    t.within(QStringLiteral("a navigation button"), QStringLiteral("navigation"), 50);
    {
        Row& r =
            t.flat(t.within(QStringLiteral("drag the grid's scroll bar to the middle"), QStringLiteral("drag"), 50));
        t.floorNote(r, QStringLiteral("keysetFloor"), QStringLiteral("keyset page"));
    }
    t.within(QStringLiteral("\"Tambah\" -> \"Simpan\" of a new goods record"), QStringLiteral("goodsAdd"), 50);
    t.within(QStringLiteral("open FLPenjualan"), QStringLiteral("openSaleReport"), 50);
    t.within(QStringLiteral("  first time (fresh process, file just copied)"), QStringLiteral("firstFLPenjualan"), 50);
    t.within(QStringLiteral("first \"Cetak\" after opening it, a middle sale typed"), QStringLiteral("cetakAfterOpen"),
             20);
    t.within(QStringLiteral("  first time (fresh process, file out of the OS cache)"), QStringLiteral("firstCetak"),
             50);
    t.within(QStringLiteral("the sale report (\"Cetak\", code picked)"), QStringLiteral("saleReport"), 20);
    t.within(QStringLiteral("open FLBarang"), QStringLiteral("openGoodsReport"), 50);
    t.within(QStringLiteral("  first time (fresh process, file just copied)"), QStringLiteral("firstFLBarang"), 50);
    t.within(QStringLiteral("goods report, first page shown"), QStringLiteral("goodsReport"), 50);
    {
        Row& r = t.againstFloor(QStringLiteral("every page of it with \"next\" (total)"), QStringLiteral("pagingTotal"),
                                QStringLiteral("pagingFloor"), 1.5, QStringLiteral("raw draw"));
        QStringList pages;
        // The number of pages is told because the figure is a total: two sets can only be compared
        // when one knows how many pages each total covers.
        for (const QString& s : sets)
            pages << QString::number(t.value(s, QStringLiteral("pagingPages")), 'f', 0);
        Table::addNote(r, QStringLiteral("pages paged ") + pages.join(QStringLiteral(" / ")));
    }
    t.within(QStringLiteral("  the slowest of those pages"), QStringLiteral("pagingSlowest"), 50);
    t.within(QStringLiteral("day's takings, one day, first page shown"), QStringLiteral("takingsDay"), 100);
    t.within(QStringLiteral("  the longest the window waited meanwhile"), QStringLiteral("takingsDayGap"), 50);
    t.within(QStringLiteral("day's takings, a whole year, first page shown"), QStringLiteral("takingsYear"), 100);
    t.within(QStringLiteral("  the longest the window waited meanwhile"), QStringLiteral("takingsYearGap"), 50);
    {
        Row& r = t.againstFloor(QStringLiteral("\"Simpan PDF\" of the goods report (whole)"), QStringLiteral("pdf"),
                                QStringLiteral("pdfFloor"), 1.5, QStringLiteral("raw PDF"));
        QStringList pages;
        for (const QString& s : sets)
            pages << QString::number(t.value(s, QStringLiteral("pages")), 'f', 0);
        Table::addNote(r, QStringLiteral("pages ") + pages.join(QStringLiteral(" / ")));
    }
    t.within(QStringLiteral("  the longest the window waited meanwhile"), QStringLiteral("pdfGap"), 50);
    // Has no floor of its own: it is held against the raw PDF of the row above.
    t.againstFloor(QStringLiteral("printing the whole goods report"), QStringLiteral("print"),
                   QStringLiteral("pdfFloor"), 1.5, QStringLiteral("raw PDF"));
    t.within(QStringLiteral("  the longest the window waited meanwhile"), QStringLiteral("printGap"), 50);
    t.within(QStringLiteral("open FKasir (the till)"), QStringLiteral("openTill"), 50);
    t.within(QStringLiteral("  first time (fresh process, after the login)"), QStringLiteral("firstFKasir"), 50);
    // A scan: the keys as a scanner sends them and Enter, through the window system to the
    // field that has the focus, until the line and the amount payable are painted.
    for (const auto& [action, name, budget] :
         {std::tuple{QStringLiteral("scan a goods code + Enter -> its line shown"), QStringLiteral("scanCode"), 30},
          std::tuple{QStringLiteral("  first scan in a fresh process (after the login)"), QStringLiteral("firstScan"),
                     30},
          std::tuple{QStringLiteral("scan a barcode + Enter -> its line shown"), QStringLiteral("scanBarcode"), 30},
          std::tuple{QStringLiteral("scan goods already on the sale (the line grows)"), QStringLiteral("scanAgain"),
                     30},
          std::tuple{QStringLiteral("the start of a name + Enter -> list of names"), QStringLiteral("scanName"), 50}}) {
        // The name serves twice, as the judged figure and, with "Freeze" behind it, as the one
        // told beside it. The budgets in the list must all stay whole numbers, or the tuples no
        // longer share one type and the loop does not compile.
        Row& r = t.within(action, name, budget);
        t.floorNote(r, name + QStringLiteral("Freeze"), QStringLiteral("longest freeze"));
    }
    {
        Row& r =
            t.within(QStringLiteral("F12, cash typed, Enter -> saved, receipt printed"), QStringLiteral("pay"), 100);
        // The three parts show where the time of a payment goes; the 100 ms are asked of the whole
        // alone.
        t.floorNote(r, QStringLiteral("payBox"), QStringLiteral("to the payment box"));
        t.floorNote(r, QStringLiteral("paySaved"), QStringLiteral("cash and Enter to the next sale"));
        t.floorNote(r, QStringLiteral("payPrinted"), QStringLiteral("then the receipt at the printer"));
        t.within(QStringLiteral("  the longest freeze meanwhile"), QStringLiteral("payFreeze"), 100);
        t.within(QStringLiteral("the paid sale's receipt saved as a PDF"), QStringLiteral("receiptPdf"), 100);
    }
    {
        Row& r = t.within(QStringLiteral("memory with every window open (MB)"), QStringLiteral("memory"), 200);
        r.budget = QStringLiteral("<= 200 MB");
        Row& p = t.within(QStringLiteral("peak during the password check (MB)"), QStringLiteral("loginPeak"), 200);
        p.budget = QStringLiteral("<= 200 MB");
    }
    // Kept last, so that all rows above get their gaps and round trips.
    t.addGapsAndTrips();
}

} // namespace

// Exit codes: 0 when every row is met, 1 when one is missed, 2 when the run could not be done or
// boxes came up that nobody expected. The same program also runs as a probe, when its first word
// is one of the two --probe- ones.
int main(int argc, char** argv)
{
    quietMessages();
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // What follows a probe's word belongs to the probe and is read further down; parsed here
        // it would end in the usage text.
        if (a == "--probe-startup" || a == "--probe-first")
            break;
        if (a == "--runs" && i + 1 < argc)
            opt.runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (a == "--dir" && i + 1 < argc)
            opt.dir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--set" && i + 1 < argc && QByteArrayList{"small", "large", "huge"}.contains(argv[i + 1]))
            opt.sets << QString::fromLatin1(argv[++i]);
        else if (a == "--engine" && i + 1 < argc && QByteArrayList{"sqlite", "postgresql"}.contains(argv[i + 1]))
            opt.server = QByteArray(argv[++i]) == "postgresql";
        else if (a == "--quick")
            QuickRun = true;
        else if (a == "--server" && i + 1 < argc)
            opt.conninfo = QString::fromLocal8Bit(argv[++i]);
        else {
            // Also reached by a known option without its value and by a set or engine not in its
            // list, as the conditions above then do not hold.
            std::fprintf(stderr,
                         "usage: dorva-bench [--runs N] [--dir FOLDER] [--set small|large|huge ...]\n"
                         "                   [--engine sqlite|postgresql] [--server CONNINFO] [--quick]\n"
                         "  without --set: small and large; huge (1M goods) is judged against large,\n"
                         "  so --set huge runs large too\n"
                         "  --engine postgresql: every set also on a server database, side by side;\n"
                         "  CONNINFO names the server without dbname (default $DORVA_TEST_PG)\n"
                         "  --quick: without the whole goods report (every page, the PDF, printing)\n");
            return 2;
        }
    }
    std::unique_ptr<ServerShops> server;
    const bool probe =
        argc >= 2 && (QByteArray(argv[1]) == "--probe-startup" || QByteArray(argv[1]) == "--probe-first");
    if (opt.server && !probe) {
        if (opt.conninfo.isEmpty())
            opt.conninfo = qEnvironmentVariable("DORVA_TEST_PG");
        if (opt.conninfo.isEmpty()) {
            std::fprintf(stderr,
                         "--engine postgresql needs a server: give --server CONNINFO (libpq's words, without\n"
                         "dbname, e.g. \"host=/tmp/dorva-pg.x port=5432 user=dorva\") or set DORVA_TEST_PG\n");
            return 2;
        }
        // Checked before any set is made or measured, so that a wrong CONNINFO shows at once and
        // not after the whole round on the files.
        server = std::make_unique<ServerShops>(opt.conninfo);
        if (const QString problem = server->check(); !problem.isEmpty()) {
            std::fprintf(stderr, "the server cannot be reached (%s): %s\n", opt.conninfo.toUtf8().constData(),
                         problem.toUtf8().constData());
            return 2;
        }
    } else if (!opt.conninfo.isEmpty() && !probe) {
        // Refused, not ignored: otherwise somebody who forgot --engine would take the figures of
        // the files for those of the server.
        std::fprintf(stderr, "--server is for --engine postgresql\n");
        return 2;
    }
    // Must stay ahead of the QApplication. A probe skips it, as it has the screen from the
    // environment of the process that started it.
    if (argc < 2 || (QByteArray(argv[1]) != "--probe-startup" && QByteArray(argv[1]) != "--probe-first"))
        useShopScreen(opt.dir);
    // Qt is shown the program's name alone, so it does not take any of the options for its own;
    // argv stays whole for the probes below. QApplication keeps a reference to this count, which
    // must therefore live as long as it does.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ui::Windows::setEndProgram([] {});
    if (argc >= 3 && QByteArray(argv[1]) == "--probe-startup")
        return probeStartup(QString::fromLatin1(argv[2]));
    // The counts of arguments guard the reads of argv. A probe's result is the exit code of its
    // process, and none of the preparing and measuring below is run.
    if (argc >= 5 && QByteArray(argv[1]) == "--probe-first")
        return probeFirstTime(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]));

    if (opt.sets.isEmpty())
        opt.sets = {QStringLiteral("small"), QStringLiteral("large")};
    // The huge set is judged by its ratio to large; without large those tests would be passed over
    // in silence. Where it is added does not matter, as the order is set next.
    if (opt.sets.contains(QStringLiteral("huge")) && !opt.sets.contains(QStringLiteral("large")))
        opt.sets << QStringLiteral("large");
    QStringList sets;
    // Puts the sets in a fixed order and drops repeats: "--set huge --set small --set small"
    // becomes small, large, huge. Later code relies on this order, and on the list not being
    // empty.
    for (const char* s : {"small", "large", "huge"})
        if (opt.sets.contains(QLatin1String(s)))
            sets << QLatin1String(s);

    installWatcher();
    ui::installFailureBoxes();
    QElapsedTimer total;
    total.start();

    QMap<QString, QString> work;
    for (const QString& set : sets) {
        // All sets are made before the first is measured, so a failure costs no finished
        // measurements.
        const QString dataSet = prepareSet(opt.dir, set);
        if (dataSet.isEmpty())
            return 2;
        // The measuring adds, changes and deletes records, so it is done on a copy; the set itself
        // stays as made, for later runs and for the copy to the server.
        work[set] = workingCopy(dataSet, QDir(opt.dir).filePath(set + QStringLiteral("-work")));
    }
    const QMap<QString, Figures> figures = measureAll(opt, sets, work, nullptr);
    Table t(sets, figures);
    addRows(t, sets);

    // The same sets on the server, each a copy of the data set as it was made.
    std::optional<Table> onServer;
    QString serverText;
    if (server) {
        // Taken now because it is printed at the end, after the databases have been dropped.
        serverText = server->describe();
        QMap<QString, QString> serverWork;
        for (const QString& set : sets) {
            serverWork[set] = server->shopFolder(QDir(opt.dir).filePath(set + QStringLiteral("/DORVA.mdb")),
                                                 QDir(opt.dir).filePath(set + QStringLiteral("-pg-work")));
            if (serverWork[set].isEmpty())
                return 2;
        }
        const QString firstTime = QStringLiteral("a fresh process, the server's cache as it was (no file to copy)");
        // The whole round on the server runs inside this call, as its figures are an argument of
        // the table. The first map takes wal1000 out of the judging, which would otherwise be a
        // miss for lack of a figure; the second only adds a word to the first-time rows.
        onServer.emplace(sets, measureAll(opt, sets, serverWork, server.get()),
                         QMap<QString, QString>{
                             {QStringLiteral("wal1000"), QStringLiteral("no -wal file: the server keeps its own log")}},
                         QMap<QString, QString>{{QStringLiteral("firstFPenjualan"), firstTime},
                                                {QStringLiteral("firstFBarang"), firstTime},
                                                {QStringLiteral("firstFLPenjualan"), firstTime},
                                                {QStringLiteral("firstCetak"), firstTime},
                                                {QStringLiteral("firstFLBarang"), firstTime},
                                                {QStringLiteral("firstFKasir"), firstTime},
                                                {QStringLiteral("firstScan"), firstTime}});
        addRows(*onServer, sets);
        // Only after the last measurement; the table holds the figures themselves and no longer
        // needs the databases.
        server->dropAll();
    }

    for (const QString& s : sets)
        std::printf("%s\n", describe(s).toUtf8().constData());
    if (onServer) {
        std::printf("lite: the SQLite file; pg: the same set copied into a database of %s; "
                    "raw floors on pg: the same statements sent plainly through one server connection\n",
                    serverText.toUtf8().constData());
        printTables(sets, t.rows, onServer->rows);
    } else {
        printTable(sets, t.rows);
    }
    // The total time runs from before the sets are prepared, so a run that had to make them shows
    // a longer one.
    std::printf("median of %d runs (first times, and whole reports of more than 200 pages: one each); "
                "* not on the huge set; whole benchmark %.0f s\n",
                opt.runs, total.elapsed() / 1000.0);
    // Tested after the tables are printed, so the figures can still be seen, but before the
    // budgets: an unexpected box may have held up an action, and so 2 goes before 1.
    if (unexpectedBoxes()) {
        std::fprintf(stderr, "%d unexpected message boxes\n", unexpectedBoxes());
        return 2;
    }
    // The second pointer is null when no server was measured, and is then passed over. One missed
    // row on either engine is enough for 1.
    for (const Table* table : {&t, onServer ? &*onServer : nullptr})
        if (table)
            for (const Row& r : table->rows)
                if (!r.met)
                    return 1;
    return 0;
}

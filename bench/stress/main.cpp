// dorva-stress: several copies of the real sales, counter and goods windows, offscreen, at work on one
// DORVA.mdb at once (and killed at random moments), then the file checked: every unit of
// stock accounted for by a line, every saved sale paying exactly for its lines, no sale code
// twice. Prints its figures; exits 1 when anything was found. With --engine postgresql each
// run's shop is put on a database of its own on a PostgreSQL server and the same windows and
// checks work there, also while the server is stopped and started or a till's sessions are
// cut, each till then telling what its windows said so that it can be held against the data.

#include "Conductor.h"
#include "Roles.h"
#include "database/ShopDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace dorva::stress;

namespace {

// Printed to stdout by --help and to stderr by usage(). The defaults and ranges written here are
// plain text, not read from Options or the parser, so a change in either has to be made here by
// hand as well.
const char* const kUsage =
    "usage: dorva-stress [--tills N[,N...]] [--kasir N] [--kasir-pace MS] [--buyers N] [--counters N]\n"
    "                    [--lines L] [--duration S] [--kills K] [--kill-tills N]\n"
    "                    [--seed N] [--no-goods-window] [--wal-compare] [--no-raw] [--file keyed|handmade]\n"
    "                    [--goods N] [--dir FOLDER] [--keep] [--show N] [--engine sqlite|postgresql]\n"
    "                    [--server CONNINFO] [--server-restarts N] [--cut-sessions N] [--outage-tills N]\n"
    "                    [--cut-kinds end,pause,cut] [--pg-data FOLDER] [--pg-ctl PATH] [--help]\n"
    "  --tills       tills at once, one run for each number given (default 3)\n"
    "  --kasir       till windows at the counter (Kasir) scanning codes and barcodes, taking lines back,\n"
    "                cancelling and paying beside the tills in each run and in the kill run (default 0);\n"
    "                the shop's file then carries the till's additions and barcodes on every other goods,\n"
    "                and --tills may be 0\n"
    "  --kasir-pace  about this many ms a counter till waits before each scan, payment or other\n"
    "                action, as a cashier at work (half to one and a half times it; default 0: none)\n"
    "  --buyers      purchase windows at work beside the tills in each run, bringing the same goods\n"
    "                in (default 0)\n"
    "  --counters    stock counts at work beside the tills in each run, counting the same goods\n"
    "                (default 0); their adjustments are held against the stock too\n"
    "  --lines       lines each till or buyer writes, scans each counter till makes (default 50)\n"
    "  --duration    a till also stops after this many seconds (default: no limit)\n"
    "  --kills       SIGKILLs of a till or the goods window, each followed by a check (default 0)\n"
    "  --kill-tills  tills at work during the kills (default 2)\n"
    "  --wal-compare instead of the runs above: the same lines (the first number of tills) once\n"
    "                with no other window open, once with the goods, sales and sale-report windows\n"
    "                open in another process; compares the largest -wal\n"
    "  --file        keyed: as dorva-admin init makes it; handmade: without keys (default keyed)\n"
    "  --goods       goods records in the file (default 20)\n"
    "  --dir, --keep where the files go, and keep them (they are kept when anything was found)\n"
    "  --show        violations listed (default 10)\n"
    "  --engine      sqlite: the shop's DORVA.mdb (default); postgresql: each run's shop made as a file,\n"
    "                copied into a new database of its own on the server and named in DORVA.conf, so\n"
    "                every window works on the server; the database is dropped at the end (--keep keeps it)\n"
    "  --server      that server in libpq's key=value words, without dbname (default: $DORVA_TEST_PG)\n"
    "  --server-restarts  a run of its own on the server: tills at work while the server is stopped\n"
    "                (pg_ctl stop -m fast) and started N times; every till's ledger of what its window\n"
    "                told it then held against the database. Stops the server: use one of its own\n"
    "  --cut-sessions a run of its own on the server: N times one till's sessions ended\n"
    "                (pg_terminate_backend), or its way to the server (a proxy socket of its own)\n"
    "                paused for up to 3 s, or paused and then cut; the same ledgers checked\n"
    "  --cut-kinds   which of those the cuts may be: end,pause,cut (default all three)\n"
    "  --outage-tills tills at work in those two runs (default 3)\n"
    "  --pg-data     the server's data folder for --server-restarts (default: the one it runs on)\n"
    "  --pg-ctl      pg_ctl for --server-restarts (default: the newest installed), run as the data\n"
    "                folder's owner\n";

// Takes text only when all of it is one decimal integer: "12" and "-3" pass, "12x" and "" do not.
// *out is written in either case, so it counts only when the answer is true. The range is left to
// the caller.
bool number(const char* text, long long* out)
{
    char* end = nullptr;
    *out = std::strtoll(text, &end, 10);
    // For "" strtoll converts nothing and leaves end at the start, which already is the closing
    // zero, so the test on *end alone would let it pass as 0; end != text catches that.
    return end && *end == '\0' && end != text;
}

// Returns the exit code so a caller can leave main with it in one statement. The 2 keeps a wrong
// command line apart from the 1 of a run that found something.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

// One program plays two parts. With --role as its first argument it is a single process of a run
// and ends in that role's function; otherwise it reads the options, refuses combinations that
// cannot work, and hands them to conduct().
int main(int argc, char** argv)
{
    // A process of a run, started by the run itself.
    if (argc >= 3 && std::strcmp(argv[1], "--role") == 0) {
        // Keys that are not given leave the defaults of RoleOptions as they are.
        RoleOptions r;
        r.role = QString::fromLatin1(argv[2]);
        // Arguments after the role come in pairs of key and value. A last key without its value is
        // not read, and an unknown key is passed over together with its value.
        for (int i = 3; i + 1 < argc; i += 2) {
            // As a QByteArray the comparisons below are of the text; two char pointers would be
            // compared by address.
            const QByteArray key(argv[i]);
            const char* value = argv[i + 1];
            if (key == "--id")
                r.id = std::atoi(value);
            else if (key == "--seed")
                r.seed = std::strtoull(value, nullptr, 10);
            else if (key == "--lines")
                r.lines = std::atoi(value);
            else if (key == "--duration")
                r.seconds = std::atof(value);
            else if (key == "--path")
                r.path = QString::fromLocal8Bit(value);
            else if (key == "--ledger")
                r.ledger = QString::fromLocal8Bit(value);
            else if (key == "--pace")
                r.pace = std::atoi(value);
        }
        // The role functions get a count of 1, so only the program's name counts as an argument
        // for them; the role's own keys have all been read into r by now.
        int qtArgc = 1;
        // Each process is started in the run's shop folder, and names its shop as the program
        // does at start-up.
        dorva::ShopDatabase::nameProgram(dorva::ShopDatabase::at(QStringLiteral("DORVA.mdb")));
        if (r.role == QLatin1String("till"))
            return runTill(r, qtArgc, argv);
        if (r.role == QLatin1String("kasir"))
            return runKasir(r, qtArgc, argv);
        if (r.role == QLatin1String("buyer"))
            return runBuyer(r, qtArgc, argv);
        if (r.role == QLatin1String("counter"))
            return runCounter(r, qtArgc, argv);
        if (r.role == QLatin1String("goods"))
            return runGoodsWindow(r, qtArgc, argv);
        if (r.role == QLatin1String("viewer"))
            return runViewer(r, qtArgc, argv);
        if (r.role == QLatin1String("raw"))
            return runRaw(r, qtArgc, argv);
        // Only a role that none of the tests above knows comes this far.
        return usage();
    }

    Options o;
    // A numeric option checks its value inside the condition and steps over it only when it is
    // good. A bad value therefore matches no branch and ends in the last else: with --kasir 65 the
    // test n <= 64 fails, and usage() is the answer.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // Tested before argv[i + 1] is looked at in each branch that takes a value, so an option
        // standing last without one falls through to usage().
        const bool hasValue = i + 1 < argc;
        long long n = 0;
        if (a == "--tills" && hasValue) {
            // The list given replaces the default instead of adding to it, and a second --tills
            // replaces the first. "1,4" asks for a run with 1 till and then one with 4; "1,,4" is
            // refused, because number() takes no empty part.
            o.tills.clear();
            for (const QByteArray& part : QByteArray(argv[++i]).split(',')) {
                // 0 passes here, since whether a run without tills makes sense depends on --kasir,
                // which may come later on the command line. That is settled after the loop.
                if (!number(part.constData(), &n) || n < 0 || n > 64)
                    return usage();
                o.tills << int(n);
            }
        } else if (a == "--kasir" && hasValue && number(argv[i + 1], &n) && n >= 0 && n <= 64) {
            o.kasir = int(n);
            ++i;
        } else if (a == "--kasir-pace" && hasValue && number(argv[i + 1], &n) && n >= 0 && n <= 60000) {
            o.kasirPace = int(n);
            ++i;
        } else if (a == "--lines" && hasValue && number(argv[i + 1], &n) && n >= 0) {
            o.lines = int(n);
            ++i;
        } else if (a == "--duration" && hasValue) {
            // A value of 0 or less sets no end by time; the check after the loop counts it that
            // way.
            o.seconds = std::atof(argv[++i]);
        } else if (a == "--buyers" && hasValue && number(argv[i + 1], &n) && n >= 0 && n <= 64) {
            o.buyers = int(n);
            ++i;
        } else if (a == "--counters" && hasValue && number(argv[i + 1], &n) && n >= 0 && n <= 64) {
            o.counters = int(n);
            ++i;
        } else if (a == "--kills" && hasValue && number(argv[i + 1], &n) && n >= 0) {
            o.kills = int(n);
            ++i;
        } else if (a == "--kill-tills" && hasValue && number(argv[i + 1], &n) && n >= 0 && n <= 64) {
            o.killTills = int(n);
            ++i;
        } else if (a == "--seed" && hasValue && number(argv[i + 1], &n) && n > 0) {
            o.seed = quint64(n);
            ++i;
        } else if (a == "--goods" && hasValue && number(argv[i + 1], &n) && n >= 1 && n <= 999) {
            // The upper bound fits goods codes of three digits, BRG-001 to BRG-999.
            o.goods = int(n);
            ++i;
        } else if (a == "--show" && hasValue && number(argv[i + 1], &n) && n >= 0) {
            o.shown = int(n);
            ++i;
        } else if (a == "--file" && hasValue
                   && (QByteArray(argv[i + 1]) == "keyed" || QByteArray(argv[i + 1]) == "handmade")) {
            // The two words accepted are the kinds makeShop knows.
            o.file = QString::fromLatin1(argv[++i]);
        } else if (a == "--dir" && hasValue) {
            o.dir = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--no-goods-window") {
            o.goodsWindow = false;
        } else if (a == "--wal-compare") {
            o.walCompare = true;
        } else if (a == "--no-raw") {
            o.raw = false;
        } else if (a == "--engine" && hasValue
                   && (QByteArray(argv[i + 1]) == "sqlite" || QByteArray(argv[i + 1]) == "postgresql")) {
            // Each --engine sets the choice anew, so the last one given holds.
            o.server = QByteArray(argv[++i]) == "postgresql";
        } else if (a == "--server" && hasValue) {
            o.conninfo = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--server-restarts" && hasValue && number(argv[i + 1], &n) && n >= 0) {
            o.restarts = int(n);
            ++i;
        } else if (a == "--cut-sessions" && hasValue && number(argv[i + 1], &n) && n >= 0) {
            o.cuts = int(n);
            ++i;
        } else if (a == "--cut-kinds" && hasValue) {
            o.cutKinds.clear();
            for (const QByteArray& part : QByteArray(argv[++i]).split(',')) {
                // The kinds are kept as numbers: end 0, pause 1, cut 2. Any other word gives -1
                // and is refused, an empty part between two commas included.
                const int kind = part == "end" ? 0 : part == "pause" ? 1 : part == "cut" ? 2 : -1;
                if (kind < 0)
                    return usage();
                // Each kind is kept once, in the order first named: "cut,end,cut" gives 2, 0.
                if (!o.cutKinds.contains(kind))
                    o.cutKinds << kind;
            }
        } else if (a == "--outage-tills" && hasValue && number(argv[i + 1], &n) && n >= 1 && n <= 64) {
            // At least 1, where the other till counts also take 0.
            o.outageTills = int(n);
            ++i;
        } else if (a == "--pg-data" && hasValue) {
            o.pgData = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--pg-ctl" && hasValue) {
            o.pgCtl = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--keep") {
            o.keep = true;
        } else if (a == "--help") {
            // Answers as soon as it is reached, so what follows is not looked at, while a mistake
            // standing before it has already ended in usage().
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return usage();
        }
    }
    if (o.lines == 0 && o.seconds <= 0)
        return usage(); // a till would never stop
    // Without counter tills, a run of no tills and a kill run of none would sell nothing.
    if (o.kasir == 0 && (o.tills.contains(0) || o.killTills == 0))
        return usage();
    // Judged after the loop because --engine may stand behind the options that need it.
    if ((o.restarts > 0 || o.cuts > 0) && !o.server) {
        std::fputs("dorva-stress: --server-restarts and --cut-sessions work on a server: add --engine postgresql\n",
                   stderr);
        return 2;
    }
    if (o.server) {
        // The environment is asked only when --server gave nothing, so the option wins over the
        // variable.
        if (o.conninfo.isEmpty())
            o.conninfo = qEnvironmentVariable("DORVA_TEST_PG");
        // Trimmed, so that a value of blanks alone counts as no server.
        if (o.conninfo.trimmed().isEmpty()) {
            std::fputs("dorva-stress: --engine postgresql needs a server: --server CONNINFO, or DORVA_TEST_PG in the "
                       "environment (scripts/pg-cluster starts a private one)\n",
                       stderr);
            return 2;
        }
        if (o.walCompare) {
            std::fputs("dorva-stress: --wal-compare measures the file's -wal; a server keeps its log to itself\n",
                       stderr);
            return 2;
        }
    }
    // QCoreApplication keeps a reference to this count, so it must live as long as app does. With
    // 1 Qt sees the program's name only and none of the options read above.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    return conduct(o);
}

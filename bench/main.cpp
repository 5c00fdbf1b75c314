// dorva-bench: makes a small and a large shop's data, drives the real windows offscreen
// through their controls, and prints the median time of each user action beside its budget.
// Exits 1 when a budget is missed. Usage: dorva-bench [--runs N] [--dir FOLDER] [--set small|large]

#include "Stats.h"
#include "Takings.h"

#include "app/FLogin.h"
#include "app/FUtama.h"
#include "common/RecordCode.h"
#include "data/AdminStore.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Database.h"
#include "data/Password.h"
#include "data/Sqlite.h"
#include "goods/FBarang.h"
#include "reports/FLBarang.h"
#include "reports/FLPenjualan.h"
#include "reports/ProgramFolder.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace dorva;
using namespace dorva::bench;

namespace {

struct Options {
    int runs = 7;
    QString dir = QDir::temp().filePath(QStringLiteral("dorva-bench"));
    QStringList sets = {QStringLiteral("small"), QStringLiteral("large")};
};

// --- start-up, measured from outside: a child process prints "shown" once its window is up --

int probeStartup(const QString& what, int argc, char** argv)
{
    QElapsedTimer t;
    t.start();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Q_UNUSED(argc);
    QWidget* shown = nullptr;
    std::unique_ptr<QWidget> bare;
    if (what == QLatin1String("program")) {
        ui::installFailureBoxes();
        shown = ui::Windows::show<FLogin>();
    } else {
        bare = std::make_unique<QWidget>();
        bare->resize(214, 130);
        bare->show();
        shown = bare.get();
    }
    // Once the event loop has run, the window has been laid out and painted.
    QTimer::singleShot(0, [shown] {
        shown->repaint();
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}

double startupMs(const QString& what, int runs)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe-startup"), what});
        if (!p.waitForStarted(10000))
            return -1;
        QByteArray out;
        while (!out.contains("shown") && p.waitForReadyRead(10000))
            out += p.readAllStandardOutput();
        times << t.nsecsElapsed() / 1e6;
        p.waitForFinished(10000);
    }
    return median(times);
}

// --- the shop's data ------------------------------------------------------------------------

const QString Operator = QStringLiteral("kasir");
const QString Secret = QStringLiteral("rahasia-bench");

DataSetSize sizeOf(const QString& set)
{
    if (set == QLatin1String("large"))
        return {100000, 1000000, 3};
    return {1000, 10000, 3};
}

// The data set stays between runs; it is made again only when it is missing.
bool prepareSet(const QString& folder, const QString& set)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("DORVA.mdb"));
    // Made again when it comes from before sales were dated.
    const QString ready = path + QStringLiteral(".ready-dated");
    if (QFile::exists(path) && QFile::exists(ready))
        return true;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QElapsedTimer t;
    t.start();
    QString error = AdminStore::create(path);
    if (error.isEmpty())
        error = FillDataSet(path, sizeOf(set));
    if (error.isEmpty()) {
        auto store = AdminStore::open(path, &error);
        if (store && store->addOperator(Operator, HashPassword(Secret)) != AdminStore::Result::Done)
            error = store->error();
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return false;
    }
    QFile f(ready);
    f.open(QIODevice::WriteOnly);
    std::fprintf(stderr, "made the %s data set in %.1f s\n", set.toUtf8().constData(), t.elapsed() / 1000.0);
    return true;
}

// A copy of the data set to work on, so that every run starts from the same file.
QString workingCopy(const QString& folder, const QString& set)
{
    const QString work = QDir(folder).filePath(set + QStringLiteral("-work"));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString from = QDir(folder).filePath(set + QStringLiteral("/DORVA.mdb"));
    // Checkpointed data only: the made set has no WAL left once it was closed.
    QFile::copy(from, QDir(work).filePath(QStringLiteral("DORVA.mdb")));
    const QString templates = QStringLiteral(DORVA_TEMPLATE_DIR);
    for (const QString& t : {QStringLiteral("Barang.rpt"), QStringLiteral("Penjualan.rpt")})
        QFile::copy(QDir(templates).filePath(t), QDir(work).filePath(t));
    return work;
}

template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c) {
        std::fprintf(stderr, "control %s not found\n", name);
        std::exit(2);
    }
    return c;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void click(QWidget* w, const char* name)
{
    child<QAbstractButton>(w, name)->click();
}

void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// --- the measured actions ------------------------------------------------------------------

struct Figures {
    double login = -1, openSales = -1, choose = -1, typeQty = -1, tambah = -1, tambahDb = -1,
           tambahRaw = -1, simpan = -1, proposal = -1, openGoods = -1, search = -1, navigation = -1,
           goodsAdd = -1, openSaleReport = -1, goodsReport = -1, memory = -1;
};

// The database work of one sale line through the data sources, and the same statements raw.
void measureLineWrites(const QString& path, int runs, Figures& f)
{
    DataSource goods, lines;
    goods.setDatabasePath(path);
    lines.setDatabasePath(path);
    goods.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
    lines.setRecordSource(RecordSource::where(QStringLiteral("DetailPenjualan"), QStringLiteral("KodeJual"),
                                              QStringLiteral("J-BENCH")));
    goods.findFirst(0, QStringLiteral("BRG-500"), Comparison::Exact);
    lines.refresh();
    f.tambahDb = medianMs(runs, nullptr, [&] {
        WriteTransaction tx(lines);
        lines.addNew();
        lines.setField(0, QStringLiteral("J-BENCH"));
        lines.setField(1, QStringLiteral("BRG-500"));
        lines.setField(2, 1);
        lines.setField(3, 100);
        if (!(lines.update() && goods.subtractFromField(3, 1) && tx.commit()))
            std::fprintf(stderr, "line write failed\n");
    });

    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    sql::exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    sql::Statement insert(db, QStringLiteral("INSERT INTO DetailPenjualan VALUES (?1, ?2, ?3, ?4)"));
    sql::Statement stock(db, QStringLiteral("UPDATE Barang SET Stok = Stok - ?1 WHERE rowid = ?2"));
    f.tambahRaw = medianMs(runs, nullptr, [&] {
        sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        insert.reset();
        insert.bindAll({QStringLiteral("J-RAW"), QStringLiteral("BRG-500"), 1, 100});
        insert.step();
        stock.reset();
        stock.bindAll({1, 500});
        stock.step();
        sql::exec(db, QStringLiteral("COMMIT"));
    });
    insert = {};
    stock = {};
    sqlite3_close(db);
}

void measureSet(const QString& folder, const QString& set, int runs, Figures& f)
{
    const QString work = workingCopy(folder, set);
    QDir::setCurrent(work);
    reports::setProgramFolderForTesting(work);
    const QString path = QDir(work).filePath(QStringLiteral("DORVA.mdb"));

    // Login with an argon2id row.
    f.login = medianMs(runs, [] {
        ui::Windows::unloadAll();
        settle();
        auto* login = ui::Windows::show<FLogin>();
        child<QLineEdit>(login, "Text1")->setText(Operator);
        child<QLineEdit>(login, "Text2")->setText(Secret);
    }, [] {
        click(ui::Windows::instance<FLogin>(), "Command1");
        settle();
    });
    if (!ui::Windows::instance<FUtama>()) {
        std::fprintf(stderr, "login failed\n");
        std::exit(2);
    }

    // The sales window.
    f.openSales = medianMs(runs, [] {
        ui::Windows::unload<FPenjualan>();
        settle();
    }, [] {
        ui::Windows::show<FPenjualan>();
        settle();
    });
    auto* sales = ui::Windows::instance<FPenjualan>();
    auto* goodsList = child<QComboBox>(sales, "CmbKodeBarang");
    const int middle = goodsList->count() / 2;
    f.choose = medianMs(runs, nullptr, [&] {
        choose(goodsList, middle);
        settle();
    });
    auto* qty = child<QLineEdit>(sales, "txtQty");
    {
        QList<double> keys;
        for (int i = 0; i < runs; ++i) {
            qty->clear();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(qty, Qt::Key_2);
            settle();
            keys << t.nsecsElapsed() / 1e6;
        }
        f.typeQty = median(keys);
    }
    f.tambah = medianMs(runs, [&] {
        choose(goodsList, middle);
        qty->setText(QStringLiteral("1"));
        settle();
    }, [&] {
        click(sales, "CmdTambah");
        settle();
    });
    ui::MessageBoxService::setAnswerer([](const ui::ShownBox&) { return ui::BoxYes; });
    f.simpan = medianMs(runs, nullptr, [] {
        click(ui::Windows::instance<FPenjualan>(), "CmdSimpan");
        settle();
    });
    // The sale code proposal alone, as the sales window makes it.
    {
        DataSource sales;
        sales.setDatabasePath(path);
        sales.setRecordSource(RecordSource::wholeTable(QStringLiteral("Penjualan")));
        f.proposal = medianMs(runs, nullptr, [&] {
            sales.refresh();
            QString last;
            const bool empty = sales.isEmpty();
            if (!empty) {
                sales.moveLast();
                last = sales.fieldText(0);
            }
            ProposeRecordCode(saleCodeScheme(), empty ? nullptr : &last,
                              [&](const QString& c) { return sales.contains(0, c); });
        });
    }
    measureLineWrites(path, runs, f);

    // The goods window.
    f.openGoods = medianMs(runs, [] {
        ui::Windows::unload<FBarang>();
        settle();
    }, [] {
        ui::Windows::show<FBarang>();
        settle();
    });
    auto* goods = ui::Windows::instance<FBarang>();
    // The search field takes seven characters, so the last of a hundred thousand codes cannot
    // be typed; a code that is not there walks the whole table, the slowest search there is.
    f.search = medianMs(runs, [&] {
        child<QLineEdit>(goods, "TxtCari")->setText(QStringLiteral("brg-xyz"));
    }, [&] {
        click(goods, "CmdCari");
        settle();
    });
    {
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            for (const char* button : {"CmdFirst", "CmdNext", "CmdLast", "CmdPrior"}) {
                QElapsedTimer t;
                t.start();
                click(goods, button);
                settle();
                times << t.nsecsElapsed() / 1e6;
            }
        }
        f.navigation = median(times);
    }
    f.goodsAdd = medianMs(runs, nullptr, [&] {
        click(goods, "CmdTambah");
        settle();
        child<QLineEdit>(goods, "TxtNama")->setText(QStringLiteral("Barang baru"));
        child<QLineEdit>(goods, "TxtHarga")->setText(QStringLiteral("1500"));
        child<QLineEdit>(goods, "txtStok")->setText(QStringLiteral("10"));
        click(goods, "CmdTambah");
        settle();
    });

    // The reports.
    f.openSaleReport = medianMs(runs, [] {
        ui::Windows::unload<FLPenjualan>();
        settle();
    }, [] {
        ui::Windows::show<FLPenjualan>();
        settle();
    });
    auto* goodsReport = ui::Windows::show<FLBarang>();
    f.goodsReport = medianMs(std::max(3, runs / 2), [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("Laporan Master Barang") && !qobject_cast<ui::Form*>(w))
                w->close();
        settle();
    }, [&] {
        click(goodsReport, "cmdCetak");
        settle();
    });

    // Every window open at once.
    ui::Windows::show<FPenjualan>();
    ui::Windows::show<FBarang>();
    settle();
    f.memory = peakResidentMb();
    ui::Windows::unloadAll();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    settle();
    ui::MessageBoxService::clearAnswerer();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--probe-startup")
        return probeStartup(QString::fromLatin1(argv[2]), argc, argv);

    Options opt;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--runs" && i + 1 < argc)
            opt.runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (a == "--dir" && i + 1 < argc)
            opt.dir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--set" && i + 1 < argc)
            opt.sets = {QString::fromLatin1(argv[++i])};
        else {
            std::fprintf(stderr, "usage: dorva-bench [--runs N] [--dir FOLDER] [--set small|large]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says so whenever a window is raised; that is no finding.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ui::installFailureBoxes();
    ui::Windows::setEndProgram([] {});
    // A box nobody expects stops the benchmark rather than waiting for a click.
    ui::MessageBoxService::setAnswerer([](const ui::ShownBox& box) {
        std::fprintf(stderr, "unexpected box: %s\n", box.text.toUtf8().constData());
        return ui::BoxOk;
    });

    QElapsedTimer total;
    total.start();
    const double bare = startupMs(QStringLiteral("bare"), opt.runs);
    const double program = startupMs(QStringLiteral("program"), opt.runs);

    QMap<QString, Figures> figures;
    QMap<QString, TakingsFigures> takings;
    for (const QString& set : opt.sets) {
        const QString folder = QDir(opt.dir).filePath(set);
        if (!prepareSet(folder, set))
            return 2;
        Figures f;
        measureSet(opt.dir, set, opt.runs, f);
        figures[set] = f;
        takings[set] = measureTakings(opt.dir, set, opt.runs);
    }

    const Figures s = figures.value(QStringLiteral("small"));
    const Figures l = figures.value(QStringLiteral("large"));
    QList<Row> rows;
    auto add = [&](const QString& action, double Figures::*field, double budget, bool flat) {
        Row r{action, s.*field, l.*field, QStringLiteral("<= %1 ms").arg(budget), true, {}};
        const double judged = r.large >= 0 ? r.large : r.small;
        r.met = judged >= 0 && judged <= budget;
        if (flat && r.small > 0 && r.large > 0) {
            const double ratio = r.large / r.small;
            r.note = QStringLiteral("large/small %1 (<= 1.5)").arg(ratio, 0, 'f', 2);
            r.met = r.met && ratio <= 1.5;
        }
        rows << r;
    };
    rows << Row{QStringLiteral("start-up to the login window"), program, program,
                QStringLiteral("<= 2x bare"), program >= 0 && bare > 0 && program <= 2 * bare,
                QStringLiteral("bare Qt window %1 ms, ratio %2").arg(bare, 0, 'f', 1).arg(program / bare, 0, 'f', 2)};
    add(QStringLiteral("login with an argon2id row"), &Figures::login, 150, false);
    add(QStringLiteral("open FPenjualan"), &Figures::openSales, 50, false);
    add(QStringLiteral("choose a goods code"), &Figures::choose, 50, true);
    add(QStringLiteral("type a quantity (one key)"), &Figures::typeQty, 16, false);
    add(QStringLiteral("\"Tambah\" (a sale line)"), &Figures::tambah, 50, true);
    {
        const Figures& j = l.tambahDb >= 0 ? l : s;
        Row r{QStringLiteral("  its database work vs raw SQLite"), s.tambahDb, l.tambahDb, QStringLiteral("<= 3x raw"),
              j.tambahDb >= 0 && j.tambahRaw > 0 && j.tambahDb <= 3 * j.tambahRaw,
              QStringLiteral("raw %1 ms, ratio %2").arg(j.tambahRaw, 0, 'f', 2).arg(j.tambahDb / j.tambahRaw, 0, 'f', 2)};
        rows << r;
    }
    add(QStringLiteral("\"Simpan\" answered Yes, with the reopen"), &Figures::simpan, 50, true);
    add(QStringLiteral("sale code proposal"), &Figures::proposal, 50, true);
    add(QStringLiteral("open FBarang"), &Figures::openGoods, 50, false);
    add(QStringLiteral("search a code not there (walks all goods)"), &Figures::search, 50, false);
    add(QStringLiteral("a navigation button"), &Figures::navigation, 50, false);
    add(QStringLiteral("\"Tambah\" -> \"Simpan\" of a new goods record"), &Figures::goodsAdd, 50, false);
    add(QStringLiteral("open FLPenjualan"), &Figures::openSaleReport, 50, false);
    add(QStringLiteral("goods report, first page shown"), &Figures::goodsReport, 1000, false);
    rows << takingsRows(takings.value(QStringLiteral("small")), takings.value(QStringLiteral("large")));
    {
        Row r{QStringLiteral("peak resident memory, all windows open (MB)"), s.memory, l.memory, QStringLiteral("<= 200 MB"),
              (l.memory >= 0 ? l.memory : s.memory) <= 200, {}};
        rows << r;
    }
    printTable(rows);
    std::printf("median of %d runs; whole benchmark %.0f s\n", opt.runs, total.elapsed() / 1000.0);
    for (const Row& r : rows)
        if (!r.met)
            return 1;
    return 0;
}

// dorva-bench-earnings: Laporan > Laba Kotor on a copy of a shop's file, and with --server on
// a copy of it on a PostgreSQL server: one day, a month and the whole range of its sales.
//
// The copy is upgraded first; where its sales have no recorded cost each line is given one
// (seven tenths of its amount), as in a shop that kept them from the start, and the figures
// each day earned are then worked out as "dorva-admin upgrade" works them out (its time is
// printed). For each range it prints, as medians of the runs in fresh windows:
//   - the window: "Tampilkan" clicked until the days and the total are painted (the first
//     page), and until the goods are painted too, each with the longest the window's thread
//     went without taking an event;
//   - the readings the window makes, apart: the days first, the whole from the kept figures,
//     and the whole read from the sales themselves (what the kept figures are held against).
// Usage: dorva-bench-earnings --shop DORVA.mdb [--runs N] [--server "host=... user=..."] [--keep COPY] [--prepared]
// (--keep: the prepared copy of the file is kept there; --prepared: the file given is such a
// copy, used as it is)

#include "Bench.h"
#include "Drive.h"
#include "Server.h"

#include "common/Session.h"
#include "database/Database.h"
#include "database/EarningsTallies.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"
#include "entry/Earnings.h"
#include "reports/FLLaba.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace dorva;
using namespace dorva::bench;

// The server's shop folder needs no report templates here: Laba Kotor is read on the screen.
void dorva::bench::copyTemplates(const QString&)
{
}

namespace {

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(2);
}

double median(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? -1 : ms[ms.size() / 2];
}

double readingMs(int runs, const ShopDatabase& shop, const QDate& from, const QDate& to, EarningsPart part,
                 qsizetype* goods)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QString error;
        QElapsedTimer t;
        t.start();
        // The goods' names for the first thousand, as the window reads them.
        const auto earnings = ReadEarnings(shop, from, to, &error, part, 1000);
        ms << double(t.nsecsElapsed()) / 1e6;
        if (!earnings)
            fail(QStringLiteral("the report failed: %1").arg(error));
        if (!earnings->goodsLeft)
            *goods = earnings->goods.size();
    }
    return median(ms);
}

// The copy made ready: upgraded, its lines given a cost, its days' figures worked out.
void prepare(const QString& path)
{
    QStringList added;
    if (const QString error = UpgradeFile(path, &added); !error.isEmpty())
        fail(error);
    int rc = sql::Ok;
    auto file = sql::openFile(path, {}, &rc);
    if (rc != sql::Ok)
        fail(QStringLiteral("cannot open the copy"));
    QElapsedTimer t;
    t.start();
    rc = sql::exec(file.get(), schema::dropEarningsTriggersSql(false));
    if (rc == sql::Ok)
        rc = sql::exec(file.get(),
                       QStringLiteral("INSERT INTO PokokJual (KodeJual, KodeBarang, Qty, Pokok) SELECT KodeJual, "
                                      "KodeBarang, Qty, CAST(Total * 7 / 10 AS INTEGER) FROM DetailPenjualan WHERE NOT "
                                      "EXISTS (SELECT 1 FROM PokokJual)"));
    if (rc != sql::Ok)
        fail(QStringLiteral("cannot give the lines their cost"));
    std::fprintf(stderr, "costs given in %.1f s\n", double(t.elapsed()) / 1000.0);
    t.restart();
    if (sql::exec(file.get(), schema::earningsTalliesSql(false)) != sql::Ok)
        fail(QStringLiteral("cannot work out the days' figures: %1").arg(file->errorMessage()));
    std::printf("the days' figures worked out, as upgrade does: %.1f s\n", double(t.elapsed()) / 1000.0);
    sql::closeFile(std::move(file));
}

struct WindowTimes {
    Timed days; // the first page: the days and the total painted
    Timed goods; // the goods painted too
};

// Runs the event loop until cond holds, then until every paint is done.
void waitFor(const std::function<bool()>& cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (t.elapsed() > 600000)
            fail(QStringLiteral("the report did not come in ten minutes"));
    }
    settle();
}

WindowTimes window(int runs, const QDate& from, const QDate& to)
{
    Series days, goods;
    for (int i = 0; i < runs; ++i) {
        auto* f = ui::Windows::show<FLLaba>();
        settle();
        f->TxtDari->setText(from.toString(QStringLiteral("yyyy-MM-dd")));
        f->TxtSampai->setText(to.toString(QStringLiteral("yyyy-MM-dd")));
        settle();
        QElapsedTimer t;
        t.start();
        Timed first, whole;
        {
            GapWatch gaps;
            click(f->CmdTampil);
            waitFor([f] { return f->GrdHarian->rowCount() > 0 || f->CmdTampil->isEnabled(); });
            first.ms = sinceMs(t);
            first.gapMs = gaps.longestMs();
        }
        {
            GapWatch gaps;
            waitFor([f] { return f->CmdTampil->isEnabled(); });
            whole.ms = sinceMs(t);
            whole.gapMs = gaps.longestMs();
        }
        days.add(first);
        goods.add(whole);
        ui::Windows::unloadAll();
        settle();
    }
    return {days.result(), goods.result()};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString source, server, keep;
    bool prepared = false;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--shop" && i + 1 < argc)
            source = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (a == "--server" && i + 1 < argc)
            server = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--prepared")
            prepared = true;
        else if (a == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            fail(QStringLiteral("usage: dorva-bench-earnings --shop DORVA.mdb [--runs N] [--server CONNINFO] [--keep "
                                "COPY] [--prepared]"));
    }
    if (source.isEmpty())
        fail(QStringLiteral(
            "usage: dorva-bench-earnings --shop DORVA.mdb [--runs N] [--server CONNINFO] [--keep COPY] [--prepared]"));
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("DORVA.mdb"));
    if (!QFile::copy(source, path))
        fail(QStringLiteral("cannot copy %1").arg(source));
    if (!prepared)
        prepare(path);
    // The prepared copy kept for a look at it afterwards.
    if (!keep.isEmpty() && (QFile::exists(keep) || !QFile::copy(path, keep)))
        fail(QStringLiteral("cannot keep the prepared copy as %1").arg(keep));
    QDate first, last;
    {
        int rc = sql::Ok;
        auto file = sql::openFile(path, {}, &rc);
        sql::Statement st(file.get(), QStringLiteral("SELECT min(TanggalJual), max(TanggalJual) FROM Penjualan"));
        if (!st.isValid() || st.step() != sql::Row)
            fail(QStringLiteral("cannot read the sales' dates"));
        first = QDate::fromString(st.column(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        last = QDate::fromString(st.column(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }
    if (!first.isValid() || !last.isValid())
        fail(QStringLiteral("the sales have no dates"));

    std::unique_ptr<ServerShops> shops;
    QString folder = work.path();
    if (!server.isEmpty()) {
        shops = std::make_unique<ServerShops>(server);
        if (const QString problem = shops->check(); !problem.isEmpty())
            fail(problem);
        QElapsedTimer t;
        t.start();
        folder = shops->shopFolder(path, QDir(work.path()).filePath(QStringLiteral("server")));
        if (folder.isEmpty())
            fail(QStringLiteral("cannot copy the shop to the server"));
        std::printf("on the server (%s); copied with its figures in %.1f s\n", qPrintable(shops->describe()),
                    double(t.elapsed()) / 1000.0);
    }
    QDir::setCurrent(folder);
    ShopDatabase::nameProgram(ShopDatabase::at(QStringLiteral("DORVA.mdb")));
    setLoggedInOperator(QStringLiteral("bos"), Role::Owner);
    const ShopDatabase shop = ShopDatabase::program();
    // Open as a logged-in program has it, its connections to a server made ahead.
    const auto open = Database::open(shop);
    QThread::msleep(500);
    installWatcher();
    QMdiArea area;
    area.resize(1300, 800);
    ui::Windows::setMdiArea(&area);
    area.show();
    settle();

    const QDate month(first.year(), first.month(), 1);
    const struct {
        const char* what;
        QDate from, to;
    } ranges[] = {{"one day", first.addDays(60), first.addDays(60)},
                  {"a month", month.addMonths(2), month.addMonths(3).addDays(-1)},
                  {"the whole range", first, last}};
    std::printf("%-16s %-24s %22s %22s %11s %11s %11s %9s\n", "range", "days", "window: first page", "all goods",
                "days first", "kept whole", "from sales", "goods");
    for (const auto& r : ranges) {
        qsizetype goods = 0;
        const WindowTimes w = window(runs, r.from, r.to);
        const double daysFirst = readingMs(runs, shop, r.from, r.to, EarningsPart::DaysFirst, &goods);
        const double whole = readingMs(runs, shop, r.from, r.to, EarningsPart::Whole, &goods);
        const double fromSales = readingMs(runs, shop, r.from, r.to, EarningsPart::FromSales, &goods);
        std::printf("%-16s %s .. %s %9.1f ms (gap %5.1f) %9.1f ms (gap %5.1f) %8.1f ms %8.1f ms %8.1f ms %9lld\n",
                    r.what, qPrintable(r.from.toString(Qt::ISODate)), qPrintable(r.to.toString(Qt::ISODate)), w.days.ms,
                    w.days.gapMs, w.goods.ms, w.goods.gapMs, daysFirst, whole, fromSales, qlonglong(goods));
        std::fflush(stdout);
    }
    ui::Windows::setMdiArea(nullptr);
    if (unexpectedBoxes() > 0)
        fail(QStringLiteral("%1 boxes nobody expected were shown").arg(unexpectedBoxes()));
    return 0;
}

#include "Takings.h"

#include "Bench.h"
#include "Drive.h"

#include "Server.h"

#include "admin/store/AdminStore.h"
#include "admin/store/DataSet.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "entry/Takings.h"
#include "reports/FLPenjualanHarian.h"
#include "reports/ProgramFolder.h"
#include "ui/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QThread>

#include <cstdio>

namespace dorva::bench {

namespace {

void closeReportWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Laporan Penjualan Harian")
            && !qobject_cast<ui::Form*>(w))
            w->close();
    settle();
}

// "Cetak" on the takings window for these days, until the report window has shown its first
// page and nothing is left to do; with the longest the window went without taking an event.
Timed firstPage(const QString& shop, const QDate& from, const QDate& to, int runs)
{
    QDir::setCurrent(shop);
    // The shop the program serves, named once, as the program names it at start-up.
    ShopDatabase::nameProgram(ShopDatabase::at(QStringLiteral("DORVA.mdb")));
    reports::setProgramFolderForTesting(shop);
    QFile::remove(QDir(shop).filePath(QStringLiteral("PenjualanHarian.rpt")));
    QFile::copy(QStringLiteral(DORVA_TEMPLATE_DIR "/PenjualanHarian.rpt"),
                QDir(shop).filePath(QStringLiteral("PenjualanHarian.rpt")));
    // Open as a logged-in program has it, with its connections to a server made ahead (an
    // operator takes a moment from the login to the report).
    const auto open = Database::open(ShopDatabase::program());
    QThread::msleep(500);
    QMdiArea area;
    area.resize(1000, 700);
    ui::Windows::setMdiArea(&area);
    area.show();
    auto* form = ui::Windows::show<FLPenjualanHarian>();
    form->dtpDari->setDate(from);
    form->dtpSampai->setDate(to);
    const Timed measured = medianTimed(runs, closeReportWindows, [&] { click(form->cmdCetak); });
    const Timed result = form->CR.window() ? measured : Timed{};
    if (result.ms < 0)
        std::fprintf(stderr, "the takings report did not open in %s\n", shop.toUtf8().constData());
    closeReportWindows();
    ui::Windows::unloadAll();
    settle();
    ui::Windows::setMdiArea(nullptr);
    return result;
}

// How many sales the report covered, read apart from it.
qint64 salesBetween(const QString& shop, const QDate& from, const QDate& to)
{
    QString error;
    const auto takings = ReadTakings(QDir(shop).filePath(QStringLiteral("DORVA.mdb")), from, to, &error);
    return takings ? takings->total.sales : -1;
}

// The shop of one very busy day, made once and kept like the other data sets; a working
// copy of it as a file, or on the server when one is given.
QString oneDayShop(const QString& benchFolder, const DataSetSize& size, ServerShops* server)
{
    const QString folder = QDir(benchFolder).filePath(QStringLiteral("day"));
    const QString path = QDir(folder).filePath(QStringLiteral("DORVA.mdb"));
    const QString ready = path + QStringLiteral(".ready-tallied");
    if (!(QFile::exists(path) && QFile::exists(ready) && hasEveryTable(path))) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QElapsedTimer t;
        t.start();
        QString error = AdminStore::create(path);
        if (error.isEmpty())
            error = FillDataSet(path, size);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return {};
        }
        QFile(ready).open(QIODevice::WriteOnly);
        std::fprintf(stderr, "made the one-day data set in %.1f s\n", t.elapsed() / 1000.0);
    }
    if (server)
        return server->shopFolder(path, QDir(benchFolder).filePath(QStringLiteral("day-pg-work")));
    const QString work = QDir(benchFolder).filePath(QStringLiteral("day-work"));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QFile::copy(path, QDir(work).filePath(QStringLiteral("DORVA.mdb")));
    return work;
}

} // namespace

TakingsFigures measureTakings(const QString& benchFolder, const QString& work, const QString& set, int runs,
                              ServerShops* server)
{
    TakingsFigures f;
    const DataSetSize spread; // the sets' sales lie over a year from its first day
    const QDate first = spread.firstDay;
    const QDate last = first.addDays(spread.days - 1);
    f.wholeYear = firstPage(work, first, last, runs);
    f.wholeYearSales = salesBetween(work, first, last);
    if (set == QLatin1String("large")) {
        const QString day = oneDayShop(benchFolder, DataSetSize{1000, 1000000, 0, 1, first}, server);
        if (!day.isEmpty()) {
            f.oneDay = firstPage(day, first, first, runs);
            f.oneDaySales = salesBetween(day, first, first);
        }
    } else {
        const QDate day = first.addDays(100);
        f.oneDay = firstPage(work, day, day, runs);
        f.oneDaySales = salesBetween(work, day, day);
    }
    return f;
}

} // namespace dorva::bench

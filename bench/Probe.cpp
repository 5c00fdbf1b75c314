// The parts of the benchmark that run in a process of their own: start-up, measured from
// outside, and the first time a window opens on a file just copied.

#include "Bench.h"
#include "Drive.h"

#include "app/FLogin.h"
#include "app/FUtama.h"
#include "database/ShopDatabase.h"
#include "engine/ServerSetting.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"
#include "engine/sqlite/SqliteFile.h"
#include "reports/FLPenjualan.h"
#include "reports/ProgramFolder.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace dorva::bench {

namespace {

// Takes a file out of the OS cache: what is read of it next comes from the disk. A file not
// there (a shop on a server) has nothing to drop.
bool dropFromCache(const QString& path)
{
    if (!QFile::exists(path))
        return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return true;
}

// Copies a file and takes it out of the OS cache, as a file just brought from elsewhere.
bool copyCold(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    return dropFromCache(to);
}

// Runs this program again with these arguments and reads what it prints, until it ends.
QByteArray runChild(const QStringList& arguments, const QString& folder, QElapsedTimer* clock = nullptr,
                    const QByteArray& until = {})
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (clock)
        clock->start();
    p.start(QCoreApplication::applicationFilePath(), arguments);
    if (!p.waitForStarted(10000))
        return {};
    QByteArray out;
    while (p.state() != QProcess::NotRunning && (until.isEmpty() || !out.contains(until))) {
        p.waitForReadyRead(60000);
        out += p.readAllStandardOutput();
    }
    p.waitForFinished(60000);
    out += p.readAllStandardOutput();
    return out;
}

} // namespace

void copyTemplates(const QString& folder)
{
    const QString templates = QStringLiteral(DORVA_TEMPLATE_DIR);
    for (const QString& t :
         {QStringLiteral("Barang.rpt"), QStringLiteral("Penjualan.rpt"), QStringLiteral("Nota.rpt")}) {
        QFile::remove(QDir(folder).filePath(t));
        QFile::copy(QDir(templates).filePath(t), QDir(folder).filePath(t));
    }
}

bool hasEveryTable(const QString& path)
{
    int code = sql::Ok;
    sql::FileOpening reading;
    reading.write = false;
    std::unique_ptr<sql::Connection> file = sql::openFile(path, reading, &code);
    bool every = code == sql::Ok;
    for (const QStringList& tables :
         {schema::tableNames(), schema::purchaseTableNames(), schema::tillTableNames(), schema::roleTableNames()})
        for (const QString& table : tables)
            every = every && !file->tableColumns(table, &code).isEmpty() && code == sql::Ok;
    sql::closeFile(std::move(file));
    return every;
}

QString workingCopy(const QString& dataSet, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Checkpointed data only: the made set has no WAL left once it was closed.
    QFile::copy(dataSet, QDir(folder).filePath(QStringLiteral("DORVA.mdb")));
    copyTemplates(folder);
    return folder;
}

int probeStartup(const QString& what)
{
    installWatcher();
    std::unique_ptr<QWidget> bare;
    if (what == QLatin1String("program")) {
        ui::installFailureBoxes();
        ui::Windows::show<FLogin>();
    } else {
        // The least a Qt program shows: one window with a label and a button.
        bare = std::make_unique<QWidget>();
        bare->setWindowTitle(QStringLiteral("Login"));
        auto* label = new QLabel(QStringLiteral("Username"), bare.get());
        label->move(16, 16);
        auto* button = new QPushButton(QStringLiteral("Login"), bare.get());
        button->move(16, 48);
        bare->resize(214, 130);
        bare->show();
    }
    settle();
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

double startupMs(const QString& what, int runs, const QString& folder)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const QByteArray out = runChild({QStringLiteral("--probe-startup"), what}, folder, &t, "shown");
        if (!out.contains("shown"))
            return -1;
        times << sinceMs(t);
    }
    return median(times);
}

int probeFirstTime(const QString& what, const QString& folder, const QString& code)
{
    installWatcher();
    ui::installFailureBoxes();
    ui::Windows::setEndProgram([] {});
    QDir::setCurrent(folder);
    // The shop the program serves, named once, as the program names it at start-up.
    ShopDatabase::nameProgram(ShopDatabase::at(QStringLiteral("DORVA.mdb")));
    reports::setProgramFolderForTesting(folder);
    const bool till = what == QLatin1String("FKasir") || what == QLatin1String("Scan");
    FUtama* main = nullptr;
    if (till) {
        // The till as a cashier starts it: the login first, then, a moment later, the menu.
        auto* login = ui::Windows::show<FLogin>();
        settle();
        login->Text1->setText(Operator);
        login->Text2->setText(Secret);
        click(login->Command1);
        settle();
        main = ui::Windows::instance<FUtama>();
        if (!main)
            return 3;
        QTest::qWait(500);
    } else {
        main = ui::Windows::show<FUtama>();
        settle();
    }
    QElapsedTimer t;
    double ms = -1;
    double gap = -1;
    sql::ServerTraffic before;
    if (till) {
        before = sql::serverTraffic();
        ms = firstTillMs(main, what == QLatin1String("Scan"), code);
    } else if (what == QLatin1String("Cetak")) {
        main->MenuLTJual->trigger();
        settle();
        auto* form = ui::Windows::instance<FLPenjualan>();
        typeIntoField(form->cmbKode->lineEdit(), code);
        // What the window read so far came from the disk; what "Cetak" reads must too.
        if (!dropFromCache(QDir(folder).filePath(QStringLiteral("DORVA.mdb"))))
            return 3;
        GapWatch gaps;
        before = sql::serverTraffic();
        t.start();
        click(form->cmdCetak);
        settle();
        ms = sinceMs(t);
        gap = gaps.longestMs();
        if (!form->CR.window() || !form->CR.selectionFormula().contains(code)) {
            std::fprintf(stderr, "the sale report of %s did not open\n", code.toUtf8().constData());
            return 3;
        }
    } else {
        QAction* entry = what == QLatin1String("FPenjualan") ? main->MenuTPenjualan
            : what == QLatin1String("FBarang")               ? main->MenuBarang
            : what == QLatin1String("FLBarang")              ? main->MenuLBarang
                                                             : main->MenuLTJual;
        before = sql::serverTraffic();
        t.start();
        entry->trigger();
        settle();
        ms = sinceMs(t);
        if (!QApplication::activeWindow() && !main->isVisible())
            return 3;
    }
    // The round trips of a fresh process: its connections are its first, and not told.
    const sql::ServerTraffic after = sql::serverTraffic();
    std::printf("%.3f\n%.3f\n%.0f\n", ms, gap,
                after.roundTrips > 0 ? double(after.roundTrips - before.roundTrips) : -1.0);
    std::fflush(stdout);
    return unexpectedBoxes() ? 3 : 0;
}

Timed firstTime(const QString& what, const QString& dataSet, const QString& folder, const QString& code)
{
    const QString first = QDir(folder).filePath(QStringLiteral("first"));
    QDir(first).removeRecursively();
    QDir().mkpath(first);
    copyTemplates(first);
    if (ShopDatabase::at(dataSet).onServer()) {
        if (!QFile::copy(serverSettingFile(dataSet),
                         serverSettingFile(QDir(first).filePath(QStringLiteral("DORVA.mdb")))))
            return {};
    } else if (!copyCold(dataSet, QDir(first).filePath(QStringLiteral("DORVA.mdb"))))
        return {};
    const QByteArray out = runChild({QStringLiteral("--probe-first"), what, first, code}, first);
    bool ok = false;
    const QList<QByteArray> lines = out.trimmed().split('\n');
    const double ms = lines.value(0).toDouble(&ok);
    QDir(first).removeRecursively();
    if (!ok)
        return {};
    bool measured = false;
    const double gap = lines.value(1).toDouble(&measured);
    bool counted = false;
    const double trips = lines.value(2).toDouble(&counted);
    return {ms, measured && gap >= 0 ? gap : -1, counted && trips >= 0 ? trips : -1, -1};
}

} // namespace dorva::bench

// dorva-bench-earnings: the gross profit report (ReadEarnings, as Laporan > Laba Kotor reads it)
// on a copy of a shop's file: one day, a month and the whole range of its sales. A file without
// the costs is upgraded first, and where its sales have no recorded cost each line is given one
// (seven tenths of its amount), so that every line's cost is looked up as in a shop that kept
// them from the start. Prints the median of the runs in milliseconds.
// Usage: dorva-bench-earnings --shop DORVA.mdb [--runs N]

#include "entry/Earnings.h"
#include "common/Session.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace dorva;

namespace {

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(2);
}

double medianMs(int runs, const ShopDatabase& shop, const QDate& from, const QDate& to, qsizetype* goods)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QString error;
        QElapsedTimer t;
        t.start();
        const auto earnings = ReadEarnings(shop, from, to, &error);
        ms << double(t.nsecsElapsed()) / 1e6;
        if (!earnings)
            fail(QStringLiteral("the report failed: %1").arg(error));
        *goods = earnings->goods.size();
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString source;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--shop" && i + 1 < argc)
            source = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, QByteArray(argv[++i]).toInt());
        else
            fail(QStringLiteral("usage: dorva-bench-earnings --shop DORVA.mdb [--runs N]"));
    }
    if (source.isEmpty())
        fail(QStringLiteral("usage: dorva-bench-earnings --shop DORVA.mdb [--runs N]"));
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("DORVA.mdb"));
    if (!QFile::copy(source, path))
        fail(QStringLiteral("cannot copy %1").arg(source));
    if (!ReadFileExtensions(path).earnings) {
        QStringList added;
        if (const QString error = UpgradeFile(path, &added); !error.isEmpty())
            fail(error);
    }
    int rc = sql::Ok;
    auto file = sql::openFile(path, {}, &rc);
    if (rc != sql::Ok)
        fail(QStringLiteral("cannot open the copy"));
    QElapsedTimer t;
    t.start();
    rc = sql::exec(
        file.get(),
        QStringLiteral("INSERT INTO PokokJual (KodeJual, KodeBarang, Qty, Pokok) SELECT KodeJual, KodeBarang, "
                       "Qty, CAST(Total * 7 / 10 AS INTEGER) FROM DetailPenjualan WHERE NOT EXISTS (SELECT 1 "
                       "FROM PokokJual)"));
    if (rc != sql::Ok)
        fail(QStringLiteral("cannot give the lines their cost"));
    std::fprintf(stderr, "costs given in %.1f s\n", double(t.elapsed()) / 1000.0);
    QDate first, last;
    {
        sql::Statement st(file.get(), QStringLiteral("SELECT min(TanggalJual), max(TanggalJual) FROM Penjualan"));
        if (!st.isValid() || st.step() != sql::Row)
            fail(QStringLiteral("cannot read the sales' dates"));
        first = QDate::fromString(st.column(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        last = QDate::fromString(st.column(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }
    sql::closeFile(std::move(file));
    if (!first.isValid() || !last.isValid())
        fail(QStringLiteral("the sales have no dates"));
    setLoggedInOperator(QStringLiteral("bos"), Role::Owner);
    const ShopDatabase shop = ShopDatabase::at(path);
    const QDate month(first.year(), first.month(), 1);
    const struct {
        const char* what;
        QDate from, to;
    } ranges[] = {{"one day", first.addDays(60), first.addDays(60)},
                  {"a month", month.addMonths(2), month.addMonths(3).addDays(-1)},
                  {"the whole range", first, last}};
    for (const auto& r : ranges) {
        qsizetype goods = 0;
        const double ms = medianMs(runs, shop, r.from, r.to, &goods);
        std::printf("%-16s %s .. %s  %9.1f ms  (%lld goods sold)\n", r.what, qPrintable(r.from.toString(Qt::ISODate)),
                    qPrintable(r.to.toString(Qt::ISODate)), ms, qlonglong(goods));
    }
    return 0;
}

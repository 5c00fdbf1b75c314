/*
 * Reduces repeated timings to single figures, prints figures as fixed-width text tables on stdout,
 * and reads the process's memory use from /proc. The value -1 ties these together: the statistics
 * and the memory reader return it when they have nothing to report, the tables fall back to it for
 * a data set without a figure, and the printers show a negative number as "-". Nothing is kept
 * between calls.
 */
#include "Stats.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace dorva::bench {

// The list is taken by value so that sorting leaves the caller's order alone. An even count
// averages the two middle values: 3, 1, 2, 10 sorts to 1, 2, 3, 10 and gives 2.5.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double maximum(const QList<double>& values)
{
    if (values.isEmpty())
        return -1;
    return *std::max_element(values.begin(), values.end());
}

double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& action)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        // Runs before the timer starts, so its cost stays out of the figure; an empty function
        // means no preparation.
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        action();
        // Dividing nanoseconds keeps the fraction: 1234567 ns is stored as 1.234567 ms.
        times << t.nsecsElapsed() / 1e6;
    }
    return median(times);
}

void printTable(const QStringList& sets, const QList<Row>& rows)
{
    auto figure = [](double v) {
        if (v < 0)
            return QStringLiteral("-");
        // The format is chosen before rounding, so 99.996 prints as "100.00" but 100 as "100".
        return v >= 100 ? QString::number(v, 'f', 0) : QString::number(v, 'f', 2);
    };
    // A negative width pads on the right, a positive one on the left; longer text is not cut and
    // shifts the columns after it.
    QString head = QStringLiteral("%1").arg(QStringLiteral("action"), -52);
    for (const QString& s : sets)
        head += QStringLiteral(" %1").arg(s, 10);
    head += QStringLiteral(" %1 %2 %3")
                .arg(QStringLiteral("budget"), -22)
                .arg(QStringLiteral("ok"), -3)
                .arg(QStringLiteral("note"));
    std::printf("%s\n%s\n", head.toUtf8().constData(), QString(150, QLatin1Char('-')).toUtf8().constData());
    for (const Row& r : rows) {
        QString line = QStringLiteral("%1").arg(r.action, -52);
        for (const QString& s : sets)
            line += QStringLiteral(" %1").arg(figure(r.figures.value(s, -1)), 10);
        line += QStringLiteral(" %1 %2 %3")
                    .arg(r.budget, -22)
                    .arg(r.met ? QStringLiteral("yes") : QStringLiteral("NO"), -3)
                    .arg(r.note);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        std::printf("%s\n", line.toUtf8().constData());
    }
    std::fflush(stdout);
}

void printTables(const QStringList& sets, const QList<Row>& file, const QList<Row>& server)
{
    // A reason for not applying wins over any figure the row holds.
    auto figure = [](const Row& r, const QString& set) {
        if (!r.notApplicable.isEmpty())
            return QStringLiteral("n/a");
        const double v = r.figures.value(set, -1);
        if (v < 0)
            return QStringLiteral("-");
        return v >= 100 ? QString::number(v, 'f', 0) : QString::number(v, 'f', 2);
    };
    auto met = [](const Row& r) {
        if (!r.notApplicable.isEmpty())
            return QStringLiteral("n/a");
        return r.met ? QStringLiteral("yes") : QStringLiteral("NO");
    };
    QString head = QStringLiteral("%1").arg(QStringLiteral("action"), -52);
    for (const QString& s : sets)
        head += QStringLiteral(" %1 %2").arg(s + QStringLiteral(" lite"), 10).arg(s + QStringLiteral(" pg"), 10);
    head += QStringLiteral(" %1 %2 %3 %4")
                .arg(QStringLiteral("budget"), -22)
                .arg(QStringLiteral("lite"), -4)
                .arg(QStringLiteral("pg"), -3)
                .arg(QStringLiteral("note (SQLite | PostgreSQL)"));
    std::printf("%s\n%s\n", head.toUtf8().constData(), QString(170, QLatin1Char('-')).toUtf8().constData());
    // Rows are paired by position, so both lists must be in the same order; the longer list's
    // extra rows are not printed.
    for (qsizetype i = 0; i < file.size() && i < server.size(); ++i) {
        const Row& a = file[i];
        const Row& b = server[i];
        QString line = QStringLiteral("%1").arg(a.action, -52);
        for (const QString& s : sets)
            line += QStringLiteral(" %1 %2").arg(figure(a, s), 10).arg(figure(b, s), 10);
        line += QStringLiteral(" %1 %2 %3").arg(a.budget, -22).arg(met(a), -4).arg(met(b), -3);
        const QString other = b.notApplicable.isEmpty() ? b.note : b.notApplicable;
        if (!a.note.isEmpty() || !other.isEmpty())
            line += QStringLiteral(" %1 | %2").arg(a.note, other);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        std::printf("%s\n", line.toUtf8().constData());
    }
    std::fflush(stdout);
}

namespace {
// The key must include the colon, because the number is parsed from what follows it: "VmRSS:
// 20480 kB" leaves "20480 kB", whose first word divided by 1024 gives 20.
double statusMb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}
} // namespace

double residentMb()
{
    return statusMb("VmRSS:");
}

double peakResidentMb()
{
    return statusMb("VmHWM:");
}

} // namespace dorva::bench

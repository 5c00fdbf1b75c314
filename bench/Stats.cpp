#include "Stats.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace dorva::bench {

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& action)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        action();
        times << t.nsecsElapsed() / 1e6;
    }
    return median(times);
}

void printTable(const QList<Row>& rows)
{
    auto figure = [](double ms) {
        if (ms < 0)
            return QStringLiteral("-");
        return ms >= 100 ? QString::number(ms, 'f', 0) : QString::number(ms, 'f', 2);
    };
    std::printf("%-46s %11s %11s %-16s %-4s %s\n", "action", "small (ms)", "large (ms)", "budget", "ok",
                "note");
    std::printf("%s\n", QString(110, QLatin1Char('-')).toUtf8().constData());
    for (const Row& r : rows) {
        std::printf("%-46s %11s %11s %-16s %-4s %s\n", r.action.toUtf8().constData(),
                    figure(r.small).toUtf8().constData(), figure(r.large).toUtf8().constData(),
                    r.budget.toUtf8().constData(), r.met ? "yes" : "NO", r.note.toUtf8().constData());
    }
    std::fflush(stdout);
}

double peakResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace dorva::bench

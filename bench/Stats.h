#pragma once

#include <QString>
#include <QList>

#include <functional>

namespace dorva::bench {

// Runs an action several times and keeps the median, in milliseconds.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& action);
double median(QList<double> values);

struct Row {
    QString action;
    double small = -1;  // median on the small data set, ms (-1: not measured)
    double large = -1;  // median on the large data set, ms
    QString budget;     // as printed
    bool met = true;
    QString note;       // ratio, raw figure
};

void printTable(const QList<Row>& rows);

// Peak resident memory of this process so far, in MB.
double peakResidentMb();

} // namespace dorva::bench

#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace dorva::bench {

// Runs an action several times and keeps the median, in milliseconds.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& action);
double median(QList<double> values);
double maximum(const QList<double>& values);

// The figures of one data set, by name (milliseconds unless the row says otherwise).
using Figures = QMap<QString, double>;

struct Row {
    QString action;
    QMap<QString, double> figures; // data set -> figure; a set missing was not measured
    QString budget; // as printed
    bool met = true;
    QString note; // ratio, floor
    QString notApplicable; // why this engine has no such figure (then not judged)
    QString figure; // the figure's name in Figures
};

// The table: one column per data set measured, then the budget, whether it was met, a note.
void printTable(const QStringList& sets, const QList<Row>& rows);
// The same rows measured on two engines, each set's two figures side by side, the goal once,
// then whether each engine met it.
void printTables(const QStringList& sets, const QList<Row>& file, const QList<Row>& server);

// Resident memory of this process now, and its peak so far, in MB.
double residentMb();
double peakResidentMb();

} // namespace dorva::bench

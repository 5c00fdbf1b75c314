#pragma once

#include "Drive.h"
#include "Stats.h"

#include <QString>

namespace dorva {
class FUtama;
}

namespace dorva::bench {

extern const QString Operator;
extern const QString Secret;
// --quick: the whole goods report (every page, the PDF, the print) is left out.
extern bool QuickRun;

// Child processes of the benchmark, measured from outside or in a fresh process.
// Start-up: "program" (the login window) or "bare" (a window with one label and one button);
// prints "shown" once the window is painted and nothing is left to do.
int probeStartup(const QString& what);
// A first time in a fresh process on a file just copied: what is "FPenjualan", "FBarang",
// "FLBarang", "FLPenjualan" (opening it from the menu), "Cetak" (the first sale report of
// code after FLPenjualan opened), "FKasir" (the till opened from the menu half a second after
// the login, as a cashier starts it) or "Scan" (then the first scan of the goods code code).
// Prints the milliseconds.
int probeFirstTime(const QString& what, const QString& folder, const QString& code);

// Started from the benchmark: the start-up of what, the median of runs, from outside.
double startupMs(const QString& what, int runs, const QString& folder);
// A fresh copy of the data set in folder/first, not in the OS cache, and one child process
// doing what on it for the first time. A data set on a server (a DORVA.conf beside it) has no
// file to copy: the child gets the settings file, and the server's cache stays as it is.
// "Cetak" drops the file from the OS cache again just before the click, and tells the
// longest gap too.
Timed firstTime(const QString& what, const QString& dataSet, const QString& folder, const QString& code);

// The report templates beside the shop's database, as the program expects them.
void copyTemplates(const QString& folder);

// Whether a data set made earlier holds every table a file made now has: a set made by an
// older program is made again.
bool hasEveryTable(const QString& path);

// A working copy of the data set with the report templates beside it; returns its folder.
QString workingCopy(const QString& dataSet, const QString& folder);

// The till window on the program's shop (path, its DORVA.mdb; receipts written into work):
// scans of codes, barcodes and names, payments with the receipt, each with its longest freeze.
void measureTill(const QString& path, const QString& work, int runs, Figures& f);
// A goods code of the shop's for the first scan in a fresh process.
QString goodsCodeToScan(const QString& path);
// The till opened from the main window's menu, and with scan the first scan of code after
// it; the milliseconds of the one or the other.
double firstTillMs(FUtama* main, bool scan, const QString& code);

// Drives the windows on a working copy of one data set and fills in its figures.
void measureSet(const QString& dataSet, const QString& work, const QString& set, int runs, Figures& f);

} // namespace dorva::bench

#pragma once

#include <QDate>
#include <QString>

namespace dorva {

// A shop's worth of made-up data, for the benchmark: goods BRG-001.., sales J-001.. (codes
// past 999 continue as the code proposal continues them), each sale with its lines (or, with
// no lines, an amount of its own) and, where the file keeps them, its date and operator, and
// each goods an EAN-13 barcode of the shop's own prefix 200 (goods n: 200, n in nine digits,
// the check digit).
struct DataSetSize {
    int goods = 1000;
    int sales = 10000;
    int linesPerSale = 3;
    // On a file that keeps the dates and operators of sales, the sales are spread evenly over
    // this many days from the first one, saved in turn by three operators.
    int days = 365;
    QDate firstDay = QDate(2024, 1, 1);
};

// Fills the empty tables of an existing database in one transaction. Empty text on success.
QString FillDataSet(const QString& path, const DataSetSize& size);

} // namespace dorva

#pragma once

#include <QString>

namespace dorva {

// A shop's worth of made-up data, for the benchmark: goods BRG-001.., sales J-001.. (codes
// past 999 continue as the code proposal continues them), each sale with its lines.
struct DataSetSize {
    int goods = 1000;
    int sales = 10000;
    int linesPerSale = 3;
};

// Fills the empty tables of an existing database in one transaction. Empty text on success.
QString FillDataSet(const QString& path, const DataSetSize& size);

} // namespace dorva

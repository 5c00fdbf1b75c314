#pragma once

#include "Drive.h"
#include "Stats.h"

#include <QString>

namespace dorva::bench {

// The day's takings report: the first page shown for one day's sales and for a whole year's.
struct TakingsFigures {
    Timed oneDay;
    Timed wholeYear;
    qint64 oneDaySales = 0;
    qint64 wholeYearSales = 0;
};

class ServerShops;

// On the working copy of a data set in work (its sales spread over a year), and for the large
// set on a shop that sold a million times in one day (the folder "day", made once like the
// others, and copied to the server when one is given).
TakingsFigures measureTakings(const QString& benchFolder, const QString& work, const QString& set, int runs,
                              ServerShops* server = nullptr);

} // namespace dorva::bench

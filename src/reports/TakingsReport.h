#pragma once

#include "reports/Layout.h"

#include <memory>

namespace dorva::reports {

struct ReportRequest;
struct ReportTemplate;

// The takings of each day from "Dari" to "Sampai" (the request's parameters, yyyy-MM-dd):
// one record per day with sales, and for the report as a whole the range, the total, each
// operator's takings and the sales without a date, numbers written as the template says. Null
// on failure, with *error as produceReport gives it.
std::shared_ptr<ReportRows> takingsRows(const ReportRequest& request, const ReportTemplate& t, ReportValues* values,
                                        QString* error);

} // namespace dorva::reports

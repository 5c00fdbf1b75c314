#pragma once

#include "reports/Layout.h"

#include <memory>

namespace dorva::reports {

struct ReportRequest;
struct ReportTemplate;

// The record of what happened on one day (the request's parameter "Tanggal", yyyy-MM-dd),
// only one operator's where "Operator" names one, only one kind where "Jenis" does: one
// record per row of Riwayat in the order written, and for the report as a whole the day and
// the filters. The owner's only. Null on failure, with *error as produceReport gives it.
std::shared_ptr<ReportRows> historyRows(const ReportRequest& request, ReportValues* values, QString* error);

} // namespace dorva::reports

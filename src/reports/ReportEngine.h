#pragma once

#include "database/ShopDatabase.h"
#include "reports/Layout.h"

#include <QString>

#include <memory>

namespace dorva {
class DataSource;
}

namespace dorva::reports {

struct ReportRequest {
    QString databaseFile; // DORVA.mdb, with its folder
    QString templateFile; // Barang.rpt or Penjualan.rpt, with its folder
    QString selection; // {Penjualan.KodeJual} = '...', or empty for no record selection
    QStringList parameters = {}; // "name;value" each, for reports that ask for values
    QString printed = {}; // the time the report says it was printed; empty: now
    // The shop's database the records are read from: the one the program named when
    // databaseFile is its file (CR sees to that); otherwise named from databaseFile once, when
    // the report is produced, for all its data sources.
    ShopDatabase database = {};
};

// A produced report: its layout and the data sources it reads its records through, open
// for as long as the report is shown, so each page is read when it is drawn. A report is
// read on the thread that produced it; long work over the whole of it produces its own copy
// from request() on the thread that does the work.
class Report final {
public:
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const ReportLayout& layout() const { return *m_layout; }
    int pageCount() const { return m_layout->pageCount(); }
    QString pageText(int page) const { return m_layout->pageText(page); }
    // Every page's text, pages parted by a form feed.
    QString text() const;
    // What it was produced from, with the time it says it was printed.
    const ReportRequest& request() const { return m_request; }

private:
    friend std::shared_ptr<Report> produceReport(const struct ReportRequest&, QString*, bool*);
    Report() = default;
    ReportRequest m_request;
    std::vector<std::unique_ptr<DataSource>> m_sources;
    std::unique_ptr<ReportLayout> m_layout;
};

// Reads the template, the selection and the records and lays them out. Null on failure:
// error then holds the message for the shop, or is empty when a data source has already
// reported its failure itself. A sale report whose selection keeps no sale is not laid out
// either, so no empty page goes to the printer: error then names the code, and
// nothingSelected is set.
std::shared_ptr<Report> produceReport(const ReportRequest& request, QString* error, bool* nothingSelected = nullptr);

} // namespace dorva::reports

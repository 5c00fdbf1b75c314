#pragma once

// What the same work costs done raw, on SQLite and plain Qt, measured in the same run: the
// floor each of the program's figures is set beside.

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QSize>
#include <QString>

namespace dorva::bench {

// How the goods report stands on paper, taken from the program's own layout, so the raw
// drawing puts the same rows on the same pages.
struct PagePlan {
    QPageLayout paper;
    QList<qint64> rowsOnPage;
    QFont font; // pixel size in 1/1200 inch
    double top = 0; // first row, in 1/1200 inch
    double rowHeight = 0;
    QList<double> columnX;
};

// Every goods record drawn raw into a PDF writer, page by page, as the report has them.
double rawPdfMs(const QString& database, const PagePlan& plan, const QString& pdf);
// The same rows drawn raw into an image of the page view's size at its scale, page by page
// (the first pages pages, or every page when 0).
double rawPagesMs(const QString& database, const PagePlan& plan, QSize pixels, double scale, int pages);

// One goods record found by its code through the index.
double rawIndexLookupMs(const QString& database, const QString& code, int runs);
// A walk over every goods code comparing capitals, for a code that is not there.
double rawCaseBlindScanMs(const QString& database, int runs);
// The same code looked up through an index over the codes in capitals.
double rawCapitalsProbeMs(const QString& database, int runs);
// A page of 256 goods records from the middle, read by key.
double rawKeysetPageMs(const QString& database, int runs);
// A sale line and its stock reduction, in one transaction.
double rawLineWriteMs(const QString& database, int runs);
// A plain QTableView's first paint, over a model of that many rows of four columns.
double gridFirstPaintMs(qint64 rows, int runs);

} // namespace dorva::bench

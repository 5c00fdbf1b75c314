#pragma once

#include "reports/NumberFormat.h"
#include <QList>
#include <QMarginsF>

#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QString>
#include <QStringList>

namespace dorva::reports {

// One column of the report's table: its caption, its width on paper, how its text stands in
// it, and what it shows for each record (a Mustache text, normally one field: {{KodeBarang}}).
struct ReportColumn {
    QString caption;
    double widthMm = 0;
    Qt::Alignment align = Qt::AlignLeft;
    QString content;
};

// A report template as the shop keeps it beside the program (Barang.rpt, Penjualan.rpt):
// the data it lays out, the paper, the shop's own lines and the table's columns. The text
// parts are Mustache; the format is described in docs/report-templates.md.
struct ReportTemplate {
    QString fileName;
    QString data; // what the report lists: one of reportDataKinds()
    NumberFormat money; // prices and amounts
    NumberFormat numbers; // stock, quantities, the record count

    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{15, 15, 15, 15};
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;

    QList<QPair<QString, QString>> shop; // [shop] name = value, in the file's order

    QString reportHeader; // once, at the top of the first page
    QString pageHeader; // at the top of every page
    QString reportFooter; // once, after the last record
    QString pageFooter; // at the foot of every page
    QList<ReportColumn> columns;
    QString lines; // data = Nota: what each line of the sale prints, in place of the columns
};

// What a template may list: "Barang" (every goods record), "Penjualan" and "Pembelian" (one
// sale or purchase with its lines), "PenjualanHarian" (the takings of each day of a range),
// "Nota" (the till's receipt, laid out in characters by reports/Receipt.h).
QStringList reportDataKinds();

// Reads a template text. Returns false with an Indonesian message naming the line and the
// problem when the text is not a template of this format.
bool parseTemplate(const QString& text, ReportTemplate* out, QString* error);

// Reads the template file; a missing or unreadable file is refused with its name.
bool loadTemplate(const QString& path, ReportTemplate* out, QString* error);

// A shop's template is a few kilobytes with sections one or two deep. Far past that it is
// not a template but a mistake (a wrong file saved under the name), and laying it out would
// hold the program for seconds and take memory by the gigabyte: such a file is refused.
inline constexpr qint64 MaxTemplateBytes = qint64{1024} * 1024;
inline constexpr int MaxSectionNesting = 32;

// Checks that a Mustache text is whole: every tag closed, every section closed by its own
// name, sections nested at most MaxSectionNesting deep, no partials or delimiter changes (a
// report has none to offer). The names it uses (variables and sections, dots included) are
// added to names. On a refusal, errorLine (when given) is the line of the text, from 1,
// where the fault stands.
bool checkMustache(const QString& text, QStringList* names, QString* error, int* errorLine = nullptr);

} // namespace dorva::reports

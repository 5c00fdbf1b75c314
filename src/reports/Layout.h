#pragma once

#include "reports/Template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace dorva::reports {

// The records a report lists, read by position in their own order. Reading goes page by
// page, so a report of any size never holds more than one page of records.
class ReportRows {
public:
    virtual ~ReportRows() = default;
    virtual QStringList fieldNames() const = 0;
    virtual qint64 count() = 0;
    // Hands the records first .. first+count-1 to visit in order, each one's values in the
    // order of fieldNames(). false when reading failed (the failure is already reported).
    virtual bool read(qint64 first, qint64 count,
                      const std::function<void(qint64 row, const QStringList& values)>& visit) = 0;
};

// Records held whole, for a report of few of them (a year of days, a day of the record).
class ListRows final : public ReportRows {
public:
    ListRows(QStringList names, QList<QStringList> records)
        : m_names(std::move(names))
        , m_records(std::move(records))
    {
    }
    QStringList fieldNames() const override { return m_names; }
    qint64 count() override { return m_records.size(); }
    bool read(qint64 first, qint64 count, const std::function<void(qint64, const QStringList&)>& visit) override
    {
        for (qint64 i = first; i < first + count && i < m_records.size(); ++i)
            visit(i, m_records[i]);
        return true;
    }

private:
    QStringList m_names;
    QList<QStringList> m_records;
};

// A named group of texts of the report as a whole, such as the chosen sale: {{sale.KodeJual}},
// or {{#sale}}...{{/sale}}. A group that is not present (no sale chosen) is false to Mustache.
struct ValueGroup {
    QStringList names;
    QStringList values;
    bool present = true;
};

// A named list of entries with the same texts, such as the takings of each operator:
// {{#operators}}{{Username}} {{TotalPenjualan}}{{/operators}} prints one line per entry.
struct ValueList {
    QStringList names;
    QList<QStringList> entries;
};

// What the report as a whole shows besides its records; the layout adds shop, count, empty,
// page and pages itself.
struct ReportValues {
    QList<QPair<QString, QVariant>> values; // texts, numbers and true/false by name
    QMap<QString, ValueGroup> groups;
    QMap<QString, ValueList> lists = {};
};

// Checks that a text of a template is whole Mustache and names only what the report has: the
// known names, a group's name or a group's field ({{sale.KodeJual}}). where names the part in
// the message ("bagian [report footer]").
bool checkTemplateNames(const QString& text, const QString& where, const QStringList& known,
                        const QMap<QString, QStringList>& groups, QString* error);

// One thing drawn on a page: a line of text in a box, or a rule across the box.
struct PageItem {
    enum Style { Normal, Bold, Heading, Rule };
    Style style = Normal;
    QRectF rect; // in layout units from the paper's top left corner
    Qt::Alignment align = Qt::AlignLeft;
    QString text;
    QPointF baseline; // where the text begins, placed in its box by its alignment
};

// Lays a template over its records, one page at a time. The number of pages and the records
// of each page follow from the record count and the heights of the template's parts, so any
// page can be drawn at once without laying out the pages before it.
class ReportLayout final {
public:
    // Layout units: 1/1200 inch, the resolution the PDF is written at.
    static constexpr double UnitsPerInch = 1200;

    // Null with an Indonesian message when the template names a field the report does not
    // have, or leaves no room for a record on a page.
    static std::unique_ptr<ReportLayout> create(const ReportTemplate& t, std::shared_ptr<ReportRows> rows,
                                                const ReportValues& values, QString* error);
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    int pageCount() const { return m_pages; }
    qint64 rowCount() const { return m_rowCount; }
    // The records on a page: first and how many.
    qint64 firstRowOn(int page) const;
    qint64 rowsOn(int page) const;

    const ReportTemplate& reportTemplate() const { return m_template; }
    // The paper, without margins: the layout keeps the template's margins itself.
    QPageLayout pageLayout() const;
    QSizeF paperSize() const { return m_paper; }

    // One thread may lay out pages while another draws pages laid out before; neither may be
    // called from two threads at once.
    QList<PageItem> layoutPage(int page) const;
    // Draws a page onto a painter whose coordinates are layout units.
    void paintPage(QPainter* painter, int page) const;
    // Draws a page laid out before (a window keeps the page it shows).
    void paintItems(QPainter* painter, const QList<PageItem>& items) const;
    // The page's texts, one line per line of the page, the cells of a row joined by tabs.
    QString pageText(int page) const;

    QFont font(PageItem::Style style) const;

private:
    struct Line {
        PageItem::Style style;
        Qt::Alignment align;
        QString text;
    };
    struct Cell {
        int field = -1; // a cell that shows one field as it is (or the record number), without Mustache
        std::string content;
    };

    ReportLayout() = default;
    QList<Line> renderText(const QString& text, int page) const;
    double heightOf(const QList<Line>& lines) const;
    double lineHeight(PageItem::Style style) const;
    void placeLines(const QList<Line>& lines, double* y, QList<PageItem>* items) const;
    void placeRow(const QStringList& cells, PageItem::Style style, double y, QList<PageItem>* items) const;
    void fit(PageItem* item, const QString& text) const;

    ReportTemplate m_template;
    std::shared_ptr<ReportRows> m_rows;
    ReportValues m_values;
    QStringList m_fields;
    QList<Cell> m_cells;
    QFont m_fonts[3];
    std::vector<QFontMetricsF> m_metrics;
    double m_ascii[3][128] = {}; // advance of each plain character, to measure most texts cheaply
    double m_lineH[4] = {};
    double m_rowH = 0;
    QSizeF m_paper;
    QRectF m_body;
    double m_padding = 0;
    QList<Line> m_reportHeader;
    QList<Line> m_reportFooter;
    double m_pageHeaderH = 0, m_pageFooterH = 0, m_reportHeaderH = 0, m_footerH = 0;
    qint64 m_rowCount = 0;
    qint64 m_firstPageRows = 0, m_pageRows = 0;
    int m_pages = 1;
    int m_footerPage = 0;
};

} // namespace dorva::reports

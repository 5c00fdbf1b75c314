/*
 * Turns a template, its records and the report's values into pages of placed text and rules, and
 * draws them or returns them as plain text. Creation does the work that does not depend on a page:
 * it checks the names, measures the fonts and the fixed parts, and from these and the record count
 * fixes the paging. A page asked for later is worked out from its number, reads its own records
 * through the shared row source, and becomes a list of items that painting and text output both
 * start from. The sums used for paging and the steps that place a page must agree in height, or
 * records and footers would overlap.
 */
#include "reports/Layout.h"

#include "common/Conversions.h"
#include "reports/MustacheText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <mstch/mstch.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dorva::reports {

namespace {

using Style = PageItem::Style;
constexpr Style Normal = PageItem::Normal, Bold = PageItem::Bold, Heading = PageItem::Heading, Rule = PageItem::Rule;

// Template sizes come in millimetres and points, and are turned into layout units once: 1200 /
// 25.4 is about 47.24 units a millimetre, 1200 / 72 about 16.67 a point.
constexpr double kUnitsPerMm = ReportLayout::UnitsPerInch / 25.4;
constexpr double kUnitsPerPoint = ReportLayout::UnitsPerInch / 72.0;

std::string std8(const QString& s)
{
    return s.toStdString();
}

// The type decides how a section such as {{#count}} tests the value: a bool and a number that fits
// an int keep their type, so false and 0 leave the section out. Longer whole numbers and doubles
// become text and are tested as text.
mstch::node toNode(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (v.toLongLong() >= std::numeric_limits<int>::min() && v.toLongLong() <= std::numeric_limits<int>::max())
            return int(v.toLongLong());
        return std8(QString::number(v.toLongLong()));
    case QMetaType::Double: return std8(NumberToText(v.toDouble()));
    default: return std8(v.toString());
    }
}

// A cell that shows exactly one field, {{Name}}, {{{Name}}} or {{&Name}}, or the record's
// number, {{no}}, is filled without Mustache: a report of many records renders one such cell
// per field and record.
constexpr int kRowNumber = -2;

// Gives the field's index, kRowNumber for {{no}}, or -1 when Mustache has to fill the cell. "{{
// Nama }}" matches; "{{sale.KodeJual}}" does not, because of the dot, nor does "Rp {{Harga}}",
// because of the text around the field. A name that matches but is no record field, such as a
// value of the whole report, also gives -1 through indexOf.
int plainField(const QString& content, const QStringList& fields)
{
    // Made afresh each time: a report may be laid out on another thread at once.
    const QRegularExpression re(
        QStringLiteral("^\\{\\{(?:\\{\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\}|&?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*)\\}\\}$"));
    const auto m = re.match(content.trimmed());
    if (!m.hasMatch())
        return -1;
    const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    if (name == QLatin1String("no"))
        return kRowNumber; // the number wins over a field of that name, as in Mustache below
    return int(fields.indexOf(name));
}

// What the text parts see: the report's values and groups, the page and the page count.
mstch::map context(const ReportValues& values, int page, int pages)
{
    // emplace keeps the first entry of a name, so the order below is the order of precedence:
    // values, groups, lists, then page, pages and terbilang.
    mstch::map ctx;
    for (const auto& [name, value] : values.values)
        ctx.emplace(std8(name), toNode(value));
    for (auto it = values.groups.cbegin(); it != values.groups.cend(); ++it) {
        if (!it.value().present) {
            ctx.emplace(std8(it.key()), false);
            continue;
        }
        mstch::map group;
        // The names set the length: value(i) gives an empty text where the values are fewer, so
        // the field still exists and prints as nothing.
        for (int i = 0; i < it.value().names.size(); ++i)
            group.emplace(std8(it.value().names[i]), std8(it.value().values.value(i)));
        ctx.emplace(std8(it.key()), group);
    }
    for (auto it = values.lists.cbegin(); it != values.lists.cend(); ++it) {
        mstch::array entries;
        for (const QStringList& entry : it.value().entries) {
            mstch::map e;
            for (int i = 0; i < it.value().names.size(); ++i)
                e.emplace(std8(it.value().names[i]), std8(entry.value(i)));
            entries.push_back(e);
        }
        ctx.emplace(std8(it.key()), entries);
    }
    ctx.emplace("page", page);
    ctx.emplace("pages", pages);
    ctx.emplace(TerbilangName, terbilangSection());
    return ctx;
}

} // namespace

// The text must first parse as Mustache, since the names come from that pass. A name without a dot
// may be a known name or a group; with one dot it must be a field of that group; with more dots it
// is refused. error is written without a test, so it must not be null.
bool checkTemplateNames(const QString& text, const QString& where, const QStringList& known,
                        const QMap<QString, QStringList>& groups, QString* error)
{
    QStringList names;
    QString why;
    if (!checkMustache(text, &names, &why)) {
        *error = QStringLiteral("%1: %2").arg(where, why);
        return false;
    }
    for (const QString& n : names) {
        const QStringList parts = n.split(QLatin1Char('.'));
        bool ok = false;
        if (parts.size() == 1)
            ok = known.contains(n) || groups.contains(n);
        else if (parts.size() == 2)
            ok = groups.value(parts[0]).contains(parts[1]);
        if (!ok) {
            *error = QStringLiteral("%1: isian {{%2}} tidak ada dalam laporan ini").arg(where, n);
            return false;
        }
    }
    return true;
}

ReportLayout::~ReportLayout() = default;

std::unique_ptr<ReportLayout> ReportLayout::create(const ReportTemplate& t, std::shared_ptr<ReportRows> rows,
                                                   const ReportValues& values, QString* error)
{
    // Has to come before the first render below, or the header and footer texts kept from here on
    // would be rendered with Mustache's HTML escaping.
    plainTextMustache();
    std::unique_ptr<ReportLayout> l(new ReportLayout());
    l->m_template = t;
    l->m_rows = std::move(rows);
    l->m_values = values;
    l->m_fields = l->m_rows->fieldNames();
    // A negative count is taken as no records, so the paging sums below start from zero or more.
    l->m_rowCount = std::max<qint64>(0, l->m_rows->count());

    ValueGroup shop;
    for (const auto& [name, value] : t.shop) {
        shop.names << name;
        shop.values << value;
    }
    // insert replaces a group called shop that the caller may have given, so {{shop.…}} shows the
    // template's own shop texts.
    l->m_values.groups.insert(QStringLiteral("shop"), shop);
    // The count written as the template writes numbers; none stays 0, so {{#count}} is false.
    const QVariant count = l->m_rowCount == 0 ? QVariant(qint64(0)) : QVariant(t.numbers.format(double(l->m_rowCount)));
    l->m_values.values << qMakePair(QStringLiteral("count"), count)
                       << qMakePair(QStringLiteral("empty"), QVariant(l->m_rowCount == 0));

    // Every name the template uses must be one the report has: a misspelt field would
    // otherwise print as nothing.
    QStringList known = {QStringLiteral("page"), QStringLiteral("pages"), QLatin1String(TerbilangName)};
    QMap<QString, QStringList> groups;
    for (const auto& v : l->m_values.values)
        known << v.first;
    for (auto it = l->m_values.groups.cbegin(); it != l->m_values.groups.cend(); ++it) {
        // The names are taken whether or not the group is present, so a template that shows the
        // chosen sale passes the check with no sale chosen too.
        groups.insert(it.key(), it.value().names);
        known << it.value().names; // inside {{#sale}} ... {{/sale}}
    }
    for (auto it = l->m_values.lists.cbegin(); it != l->m_values.lists.cend(); ++it)
        known << it.key() << it.value().names; // inside {{#operators}} ... {{/operators}}
    // Record fields and {{no}} are allowed in the cells' contents alone: captions and the four
    // text parts belong to no single record.
    const QStringList rowKnown = known + l->m_fields + QStringList{QStringLiteral("no")};
    const QList<QPair<QString, QString>> texts = {{QStringLiteral("[report header]"), t.reportHeader},
                                                  {QStringLiteral("[page header]"), t.pageHeader},
                                                  {QStringLiteral("[report footer]"), t.reportFooter},
                                                  {QStringLiteral("[page footer]"), t.pageFooter}};
    for (const auto& [where, text] : texts) {
        if (!checkTemplateNames(text, QStringLiteral("bagian ") + where, known, groups, error))
            return nullptr;
    }
    for (const ReportColumn& c : t.columns) {
        const QString where = QStringLiteral("kolom \"%1\"").arg(c.caption);
        if (!checkTemplateNames(c.caption, where, known, groups, error)
            || !checkTemplateNames(c.content, where, rowKnown, groups, error))
            return nullptr;
        // One cell per column, in the columns' order; placeRow matches text and column by this
        // index.
        l->m_cells << Cell{plainField(c.content, l->m_fields), std8(c.content)};
    }

    // The style's number is the index into m_fonts, m_ascii, m_lineH and m_metrics, and m_metrics
    // is filled by appending, so the loop must run through the styles in enum order from 0.
    for (int s = PageItem::Normal; s <= PageItem::Heading; ++s) {
        auto make = [&] {
            QFont f(t.fontFamily);
            const double size = t.fontSize * (s == PageItem::Heading ? 1.4 : 1.0);
            // In pixels, because one pixel here is one layout unit, whatever the device's own
            // resolution. A 10 point font gives 166.67, so 167 units; its heading is 14 points,
            // 233 units. The lower bound of 1 is there because Qt refuses a pixel size of 0.
            f.setPixelSize(std::max(1, int(std::lround(size * kUnitsPerPoint))));
            f.setBold(s != PageItem::Normal);
            f.setHintingPreference(QFont::PreferNoHinting);
            return f;
        };
        // The fonts drawn with and the ones measured with are made apart: pages may be laid out
        // on one thread while others are drawn on another, and Qt's fonts are not to be shared
        // between threads at once.
        l->m_fonts[s] = make();
        l->m_metrics.emplace_back(make());
        for (int c = 32; c < 127; ++c)
            l->m_ascii[s][c] = l->m_metrics.back().horizontalAdvance(QChar(c));
        l->m_lineH[s] = l->m_metrics.back().height() * 1.15;
    }
    // A rule has no font of its own: it takes half a normal line. The heights must be set before
    // the parts are measured below, as heightOf adds them up.
    l->m_lineH[Rule] = l->m_lineH[Normal] * 0.5;
    l->m_rowH = l->m_lineH[Normal] * 1.1;
    l->m_padding = 1.5 * kUnitsPerMm;

    const QRectF paper = l->pageLayout().fullRect(QPageLayout::Millimeter);
    l->m_paper = paper.size() * kUnitsPerMm;
    const QMarginsF& m = t.marginsMm;
    l->m_body =
        QRectF(m.left() * kUnitsPerMm, m.top() * kUnitsPerMm, (paper.width() - m.left() - m.right()) * kUnitsPerMm,
               (paper.height() - m.top() - m.bottom()) * kUnitsPerMm);

    l->m_reportHeader = l->renderText(t.reportHeader, 0);
    l->m_reportFooter = l->renderText(t.reportFooter, 0);
    l->m_reportHeaderH = l->heightOf(l->m_reportHeader);
    // The report footer counts with the rule drawn above it, even when its text is empty, just as
    // layoutPage places it.
    l->m_footerH = l->m_lineH[Rule] + l->heightOf(l->m_reportFooter);
    // The page header and footer are measured once, and the same room is kept for them on every
    // page, so the number of lines they render to must not change with the page number.
    l->m_pageHeaderH = l->heightOf(l->renderText(t.pageHeader, 0));
    l->m_pageFooterH = l->heightOf(l->renderText(t.pageFooter, 0));

    // What a page with records spends besides the records: page header, page footer, the row of
    // captions and the rule under it. The first page loses the report header as well.
    const double fixed = l->m_pageHeaderH + l->m_pageFooterH + l->m_rowH + l->m_lineH[Rule];
    const double firstRoom = l->m_body.height() - l->m_reportHeaderH - fixed;
    const double room = l->m_body.height() - fixed;
    // The small addition keeps a row that fits exactly from being lost to rounding, when the
    // division gives 9.9999999999 instead of 10.
    l->m_firstPageRows = qint64(std::floor(firstRoom / l->m_rowH + 1e-9));
    l->m_pageRows = qint64(std::floor(room / l->m_rowH + 1e-9));
    // The other pages have at least the room of the first, so this test also keeps m_pageRows from
    // being 0 in the division below.
    if (l->m_firstPageRows < 1) {
        *error = QStringLiteral("bagian kepala laporan dan halaman tidak menyisakan tempat untuk satu baris "
                                "pun di halaman pertama");
        return nullptr;
    }
    // A page with the footer alone has no captions, so it is measured against the body less the
    // page header and footer, not against room.
    if (l->m_footerH > l->m_body.height() - l->m_pageHeaderH - l->m_pageFooterH) {
        *error = QStringLiteral("bagian [report footer] lebih tinggi dari satu halaman");
        return nullptr;
    }

    // Finds the last page with records (from 0) and the height left on it. With 10 rows on the
    // first page, 16 on the others and 36 records, rest is 26 and more is (26 + 15) / 16 = 2, so
    // page 2 is the last. It holds 26 - 16 = 10 records, and left is room less 10 rows.
    const qint64 n = l->m_rowCount;
    qint64 last = 0;
    double left = 0;
    if (n <= l->m_firstPageRows) {
        left = firstRoom - double(n) * l->m_rowH;
    } else {
        const qint64 rest = n - l->m_firstPageRows;
        const qint64 more = (rest + l->m_pageRows - 1) / l->m_pageRows;
        last = more;
        left = room - double(rest - (more - 1) * l->m_pageRows) * l->m_rowH;
    }
    // last is still 64 bits wide here; the limit makes the narrowing to int below lossless.
    if (last > 1'000'000) {
        *error = QStringLiteral("laporan ini lebih dari sejuta halaman");
        return nullptr;
    }
    // The report footer follows the last record, or opens a page of its own when the last
    // page has no room left for it.
    l->m_footerPage = int(l->m_footerH <= left + 1e-6 ? last : last + 1);
    l->m_pages = l->m_footerPage + 1;
    return l;
}

QPageLayout ReportLayout::pageLayout() const
{
    return QPageLayout(m_template.pageSize, m_template.orientation, QMarginsF());
}

// There are three fonts for four styles: a rule has none, and its number would index past the end
// of m_fonts.
QFont ReportLayout::font(PageItem::Style style) const
{
    return m_fonts[style == PageItem::Rule ? PageItem::Normal : style];
}

// With 10 rows on the first page and 16 on the others, page 2 starts at record 10 + 16 = 26. The
// result stops at the record count, which is what a page holding just the footer gets.
qint64 ReportLayout::firstRowOn(int page) const
{
    if (page <= 0)
        return 0;
    return std::min(m_rowCount, m_firstPageRows + qint64(page - 1) * m_pageRows);
}

qint64 ReportLayout::rowsOn(int page) const
{
    if (page < 0 || page >= m_pages)
        return 0;
    const qint64 first = firstRowOn(page);
    const qint64 room = page == 0 ? m_firstPageRows : m_pageRows;
    return std::max<qint64>(0, std::min(room, m_rowCount - first));
}

double ReportLayout::lineHeight(PageItem::Style style) const
{
    return m_lineH[style];
}

// Adds the same heights by which placeLines moves down, blank lines included, so the room reserved
// for a part is the room it takes.
double ReportLayout::heightOf(const QList<Line>& lines) const
{
    double h = 0;
    for (const Line& l : lines)
        h += m_lineH[l.style];
    return h;
}

// Fills in the fields first, then reads the marks at the start of each line: an alignment (^, > or
// <), then a rule or a size (## bold, # heading). ">## Total" becomes a bold "Total" at the right.
QList<ReportLayout::Line> ReportLayout::renderText(const QString& text, int page) const
{
    QList<Line> lines;
    if (text.isEmpty())
        return lines;
    const mstch::map ctx = context(m_values, page + 1, m_pages);
    // The terbilang section leaves marks in the rendered text, so the words must be put in before
    // the text is split into lines and measured.
    const QString rendered = sayMarkedAmounts(QString::fromStdString(mstch::render(std8(text), ctx)), m_template);

    QStringList raw = rendered.split(QLatin1Char('\n'));
    // A part that ends in a line break would otherwise get a blank line at its end, and that line
    // would take height.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (QString s : raw) {
        Line l{Normal, Qt::AlignLeft, {}};
        bool marked = false;
        if (s.startsWith(QLatin1Char('^')) || s.startsWith(QLatin1Char('>')) || s.startsWith(QLatin1Char('<'))) {
            l.align = s[0] == QLatin1Char('^') ? Qt::AlignHCenter
                : s[0] == QLatin1Char('>')     ? Qt::AlignRight
                                               : Qt::AlignLeft;
            s.remove(0, 1);
            marked = true;
        }
        if (s.trimmed() == QStringLiteral("---")) {
            l.style = Rule;
            lines << l;
            continue;
        }
        // Tested before the single #, which would match these lines too and leave a # in a
        // heading.
        if (s.startsWith(QStringLiteral("##"))) {
            l.style = Bold;
            s.remove(0, 2);
            marked = true;
        } else if (s.startsWith(QLatin1Char('#'))) {
            l.style = Heading;
            s.remove(0, 1);
            marked = true;
        }
        // A marked line loses the spaces around its text; an unmarked one keeps them, so a
        // template can indent. A line of spaces becomes empty but stays in the list for its
        // height.
        l.text = marked ? s.trimmed() : s.trimmed().isEmpty() ? QString() : s;
        lines << l;
    }
    return lines;
}

void ReportLayout::placeLines(const QList<Line>& lines, double* y, QList<PageItem>* items) const
{
    for (const Line& l : lines) {
        const double h = m_lineH[l.style];
        PageItem item;
        item.style = l.style;
        item.align = l.align;
        item.rect = QRectF(m_body.left(), *y, m_body.width(), h);
        if (l.style != Rule)
            fit(&item, l.text);
        // An empty line adds no item, yet y still moves past it.
        if (l.style == Rule || !item.text.isEmpty())
            items->append(item);
        *y += h;
    }
}

// Columns follow one another from the body's left edge, with the padding taken from both sides: a
// column of 30 mm leaves 27 mm for its text. An empty cell still gets an item, so that in pageText
// the cells after it keep their tab position.
void ReportLayout::placeRow(const QStringList& cells, PageItem::Style style, double y, QList<PageItem>* items) const
{
    double x = m_body.left();
    for (int i = 0; i < m_template.columns.size(); ++i) {
        const ReportColumn& c = m_template.columns[i];
        const double w = c.widthMm * kUnitsPerMm;
        PageItem item;
        item.style = style;
        item.align = c.align;
        item.rect = QRectF(x + m_padding, y, w - 2 * m_padding, m_rowH);
        fit(&item, cells.value(i));
        items->append(item);
        x += w;
    }
}

// Sets the item's text, cut if need be, and its baseline. The item's style, alignment and box must
// be set before, as all three are read here.
void ReportLayout::fit(PageItem* item, const QString& text) const
{
    const QFontMetricsF& fm = m_metrics[size_t(item->style == Rule ? Normal : item->style)];
    const int style = item->style == Rule ? Normal : item->style;
    item->text = text;
    // Plain characters are measured from a table; a text that does not fit, or that holds
    // anything else, is measured properly.
    double width = 0;
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() >= 127) {
            width = -1;
            break;
        }
        width += m_ascii[style][c.unicode()];
    }
    // Summed advances leave out kerning, so the sum is trusted up to 98% of the box; closer to the
    // edge, or with width at -1 for other characters, the font measures the whole text.
    if (width < 0 || width > item->rect.width() * 0.98)
        width = fm.horizontalAdvance(text);
    if (width > item->rect.width()) {
        // A text wider than its box ends in "…" so that the cut is seen on paper.
        item->text = fm.elidedText(text, Qt::ElideRight, item->rect.width());
        // The cut text is narrower than the box by some amount, and right or centre alignment
        // needs its real width.
        width = fm.horizontalAdvance(item->text);
    }
    double x = item->rect.left();
    if (item->align & Qt::AlignRight)
        x = item->rect.right() - width;
    else if (item->align & Qt::AlignHCenter)
        x = item->rect.left() + (item->rect.width() - width) / 2;
    item->baseline = QPointF(x, item->rect.top() + (item->rect.height() - fm.height()) / 2 + fm.ascent());
}

// Places the parts from the top down with one running y, in the order create added up their
// heights. A page outside the report gives an empty list.
QList<PageItem> ReportLayout::layoutPage(int page) const
{
    QList<PageItem> items;
    if (page < 0 || page >= m_pages)
        return items;
    double y = m_body.top();
    if (page == 0)
        placeLines(m_reportHeader, &y, &items);
    placeLines(renderText(m_template.pageHeader, page), &y, &items);

    const qint64 first = firstRowOn(page);
    const qint64 count = rowsOn(page);
    // The captions stand on the first page even without records, but not on a later page that
    // holds just the report footer; create counts on this when it tests the footer's height.
    if (count > 0 || page == 0) {
        QStringList captions;
        for (const ReportColumn& c : m_template.columns)
            captions << QString::fromStdString(mstch::render(std8(c.caption), mstch::map{}));
        placeRow(captions, Bold, y, &items);
        y += m_rowH;
        items.append(PageItem{Rule, QRectF(m_body.left(), y, m_body.width(), m_lineH[Rule]), {}, {}, {}});
        y += m_lineH[Rule];
    }
    if (count > 0) {
        mstch::map base;
        bool baseMade = false; // made only when a cell needs more than one field
        m_rows->read(first, count, [&](qint64 row, const QStringList& values) {
            QStringList cells;
            for (const Cell& c : m_cells) {
                if (c.field >= 0) {
                    cells << values.value(c.field);
                    continue;
                }
                if (c.field == kRowNumber) {
                    cells << QString::number(row + 1);
                    continue;
                }
                if (!baseMade) {
                    base = context(m_values, page + 1, m_pages);
                    baseMade = true;
                }
                // A fresh copy for each such cell. Assignment replaces what the report's values
                // put there, so a record's field wins over a value of the same name, and "no", set
                // last, wins over both, as in plainField.
                mstch::map ctx = base;
                for (int i = 0; i < m_fields.size(); ++i)
                    ctx[std8(m_fields[i])] = std8(values.value(i));
                ctx["no"] = std8(QString::number(row + 1));
                cells << sayMarkedAmounts(QString::fromStdString(mstch::render(c.content, ctx)), m_template);
            }
            placeRow(cells, Normal, y, &items);
            y += m_rowH;
        });
    }
    if (page == m_footerPage) {
        items.append(PageItem{Rule, QRectF(m_body.left(), y, m_body.width(), m_lineH[Rule]), {}, {}, {}});
        y += m_lineH[Rule];
        placeLines(renderText(m_template.reportFooter, page), &y, &items);
    }
    // The page footer stands at the bottom of the body whatever y has reached, so a short last
    // page has it at the same height as a full one.
    double footY = m_body.bottom() - m_pageFooterH;
    placeLines(renderText(m_template.pageFooter, page), &footY, &items);
    return items;
}

void ReportLayout::paintPage(QPainter* painter, int page) const
{
    paintItems(painter, layoutPage(page));
}

void ReportLayout::paintItems(QPainter* painter, const QList<PageItem>& items) const
{
    painter->save();
    // 0.6 points is 10 layout units, the thickness of the rules.
    painter->setPen(QPen(Qt::black, 0.6 * kUnitsPerPoint));
    // A change of font costs the PDF writer a state change: set it only when it changes.
    int current = -1;
    for (const PageItem& item : items) {
        if (item.style == Rule) {
            const double cy = item.rect.center().y();
            painter->drawLine(QPointF(item.rect.left(), cy), QPointF(item.rect.right(), cy));
            continue;
        }
        if (item.style != current) {
            painter->setFont(font(item.style));
            current = item.style;
        }
        painter->drawText(item.baseline, item.text);
    }
    painter->restore();
}

QString ReportLayout::pageText(int page) const
{
    QList<PageItem> items = layoutPage(page);
    // Items within half a unit in height count as one line and go from left to right, so the cells
    // of a row come out in column order; the stable sort keeps placing order for equal positions.
    std::stable_sort(items.begin(), items.end(), [](const PageItem& a, const PageItem& b) {
        return a.rect.top() < b.rect.top() - 0.5
            || (std::abs(a.rect.top() - b.rect.top()) <= 0.5 && a.rect.left() < b.rect.left());
    });
    QStringList lines;
    double lastTop = -1;
    for (const PageItem& item : items) {
        if (item.style == Rule)
            continue;
        // The same half unit decides whether a text joins the line before it or starts a new one,
        // so it must match the sort's.
        if (!lines.isEmpty() && std::abs(item.rect.top() - lastTop) <= 0.5)
            lines.last() += QLatin1Char('\t') + item.text;
        else
            lines << item.text;
        lastTop = item.rect.top();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace dorva::reports

/*
 * Turns a sale and a template into lines of fixed-width text. Values are guarded, gathered in a
 * map and rendered into the template by mstch; makeLines then reads the layout marks of each
 * rendered line, wraps it and aligns it. The order matters: values must be guarded before
 * rendering, and unguarded only once the marks and the bar have been read. Names are checked
 * before anything is rendered, and out is assigned last, so a refused template leaves it
 * unchanged.
 */
#include "reports/Receipt.h"

#include "reports/Layout.h"
#include "reports/MustacheText.h"
#include "reports/ProgramFolder.h"

#include <mstch/mstch.hpp>

#include <cmath>

namespace dorva::reports {

namespace {

// A value's own characters are kept apart from the template's marks until the lines are
// made: a goods name "#2 Pensil" at the start of a line is no heading, "A|B" no split and a
// footer's line breaks stay lines of the same alignment. Empty values stay empty, so that
// {{#shop.footer}} is still false without a footer.
constexpr char16_t kValue = 0xE002; // before every value
constexpr char16_t kBar = 0xE003; // a "|" of a value
constexpr char16_t kBreak = 0xE004; // a line break of a value

QString guard(QString value)
{
    // Widths are counted in QChars, so a letter and its separate accent are joined where a single
    // character exists: "e" with U+0301 then takes one column, not two.
    value = value.normalized(QString::NormalizationForm_C);
    value.remove(QLatin1Char('\r'));
    QString out;
    out.reserve(value.size() + 1);
    if (!value.isEmpty())
        out += QChar(kValue);
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Characters from U+E000 to U+E00F become "?", so a value cannot bring in a mark of its
        // own that makeLines would obey.
        const QChar c = value.at(i);
        if (c == QLatin1Char('\n'))
            out += QChar(kBreak);
        else if (c == QLatin1Char('|'))
            out += QChar(kBar);
        else if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += QLatin1Char('?'); // one character on paper: no thermal printer has it anyway
            ++i;
        } else if (c.unicode() < 0x20 || c.isSurrogate() || (c.unicode() >= 0xE000 && c.unicode() <= 0xE00F))
            out += c == QLatin1Char('\t') ? QLatin1Char(' ') : QLatin1Char('?');
        else
            out += c;
    }
    return out;
}

// kBreak is left in place: makeLines has to split the left text at it, and turns it into a blank
// in the right text.
QString unguard(QString text)
{
    text.remove(QChar(kValue));
    text.replace(QChar(kBar), QLatin1Char('|'));
    return text;
}

std::string std8(const QString& s)
{
    return s.toStdString();
}

// Cuts a text into pieces of at most width characters, at a blank where there is one.
QStringList wrap(const QString& text, int width)
{
    QStringList pieces;
    QString rest = text;
    while (rest.size() > width) {
        // The search starts at index width itself, so a blank just after a full piece counts:
        // "abcde fgh" at width 5 gives "abcde" and "fgh".
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
        // Blanks alone before the cut would give an empty piece, so that case is cut at the width
        // too. The cut is then at least 1 and the loop ends.
        if (cut <= 0 || rest.left(cut).trimmed().isEmpty())
            cut = width; // one word longer than the line: cut where the line ends
        pieces << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    // An empty text still gives one empty piece, which is how a blank line of the template reaches
    // the paper.
    pieces << rest;
    return pieces;
}

QString padded(const QString& text, int width, Qt::Alignment align)
{
    // Centring rounds down: 5 characters in 32 leave 27, so 13 blanks go in front. Nothing is
    // added behind the text.
    const qsizetype room = width - text.size();
    if (room <= 0 || align == Qt::AlignLeft)
        return text;
    return QString(align == Qt::AlignRight ? room : room / 2, QLatin1Char(' ')) + text;
}

// The lines one rendered line of a template makes: the marks of the report templates (^ > <,
// # and ##, --- a rule), and "left | right" for a text at the left and one at the right.
void makeLines(QString s, int width, QList<ReceiptText::Line>* out)
{
    Qt::Alignment align = Qt::AlignLeft;
    ReceiptText::Style style = ReceiptText::Normal;
    bool marked = false;
    // The alignment mark must come before the heading mark: "^##Toko" is centred and bold, while
    // "##^Toko" is bold and prints its "^".
    if (s.startsWith(QLatin1Char('^')) || s.startsWith(QLatin1Char('>')) || s.startsWith(QLatin1Char('<'))) {
        align = s[0] == QLatin1Char('^') ? Qt::AlignHCenter : s[0] == QLatin1Char('>') ? Qt::AlignRight : Qt::AlignLeft;
        s.remove(0, 1);
        marked = true;
    }
    // A value of "---" does not become a rule, because its kValue is still in front of it here.
    if (s.trimmed() == QStringLiteral("---")) {
        out->append({ReceiptText::Normal, QString(width, QLatin1Char('-'))});
        return;
    }
    // "##" has to be tested before "#", or a bold line would be taken for a large one.
    if (s.startsWith(QStringLiteral("##"))) {
        style = ReceiptText::Bold;
        s.remove(0, 2);
        marked = true;
    } else if (s.startsWith(QLatin1Char('#'))) {
        style = ReceiptText::Large;
        s.remove(0, 1);
        marked = true;
    }
    if (marked || s.trimmed().isEmpty())
        s = s.trimmed();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);

    // Only the template's own bars are still "|" at this point. The first one splits the line;
    // later ones are printed as part of the right text.
    const qsizetype bar = s.indexOf(QLatin1Char('|'));
    const QString right =
        bar < 0 ? QString() : unguard(s.mid(bar + 1)).replace(QChar(kBreak), QLatin1Char(' ')).trimmed();
    const QString left = bar < 0 ? s : s.left(bar);
    const QStringList parts = left.split(QChar(kBreak));
    for (qsizetype p = 0; p < parts.size(); ++p) {
        // Blanks at the start of a line written in the template are kept: an indent.
        QString part = unguard(parts[p]);
        while (part.endsWith(QLatin1Char(' ')))
            part.chop(1);
        // A left side of blanks only becomes empty, so that no blank line is put out when the
        // right text needs a line of its own.
        if (bar >= 0)
            part = part.trimmed().isEmpty() ? QString() : part;
        const QStringList pieces = wrap(p == 0 ? part : part.trimmed(), width);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // The right text belongs to the very last piece of the left one: a goods name wrapped
            // over two lines has its amount beside the second.
            const bool last = p == parts.size() - 1 && i == pieces.size() - 1;
            if (bar < 0 || !last) {
                out->append({style, padded(pieces[i], width, bar < 0 ? align : Qt::AlignLeft)});
                continue;
            }
            // The right text ends the line where it fits after the left, else on a line of its own.
            if (right.isEmpty()) {
                out->append({style, pieces[i]});
            } else if (pieces[i].size() + 1 + right.size() <= width) {
                // With width 32, "2 x 5.000" (9) and "10.000" (6) need 16 with one blank between
                // them, so they share a line with 17 blanks in the middle.
                out->append(
                    {style, pieces[i] + QString(width - pieces[i].size() - right.size(), QLatin1Char(' ')) + right});
            } else {
                if (!pieces[i].isEmpty())
                    out->append({style, pieces[i]});
                for (const QString& r : wrap(right, width))
                    out->append({style, padded(r, width, Qt::AlignRight)});
            }
        }
    }
}

QList<ReceiptText::Line> render(const QString& text, const mstch::map& ctx, const ReportTemplate& t, int width)
{
    QList<ReceiptText::Line> lines;
    if (text.isEmpty())
        return lines;
    // sayMarkedAmounts runs before the text is split, so what it puts in is wrapped and aligned
    // like the rest.
    const QString rendered = sayMarkedAmounts(QString::fromStdString(mstch::render(std8(text), ctx)), t);
    QStringList raw = rendered.split(QLatin1Char('\n'));
    // The line break that ends a part leaves one empty entry, which is dropped; blank lines before
    // it are kept.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (const QString& s : raw)
        makeLines(s, width, &lines);
    return lines;
}

} // namespace

int receiptWidthForPaper(int paperMm)
{
    return paperMm == 58 ? 32 : paperMm == 80 ? 48 : 0;
}

double receiptPaperMm(int widthChars)
{
    if (widthChars == 32)
        return 58;
    if (widthChars == 48)
        return 80;
    // 40 characters give 70 mm. The case for 48 above is needed, as this sum would give 82 instead
    // of 80.
    return std::ceil(widthChars * 1.5 + 10);
}

QStringList ReceiptText::texts() const
{
    QStringList out;
    for (const Line& l : lines)
        out << l.text;
    return out;
}

QString receiptTemplateFile()
{
    return templateFile(programFolder() + QStringLiteral("/Nota.rpt"));
}

bool layoutReceipt(const Receipt& receipt, const QString& templatePath, ReceiptText* out, QString* error)
{
    ReportTemplate t;
    if (!loadTemplate(templatePath, &t, error))
        return false;
    // The message is caught here first so that the template's path can be put around it; a failure
    // to load keeps the message of loadTemplate.
    QString why;
    if (!layoutReceipt(receipt, t, out, &why)) {
        if (error)
            *error = QStringLiteral("Templat nota %1 tidak dapat dipakai: %2.").arg(templatePath, why);
        return false;
    }
    return true;
}

bool layoutReceipt(const Receipt& receipt, const ReportTemplate& t, ReceiptText* out, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    plainTextMustache();
    if (t.data != QLatin1String("Nota"))
        return refuse(QStringLiteral("templat ini untuk laporan data = %1, bukan nota (data = Nota)").arg(t.data));
    const int width = receipt.widthChars;
    if (width < MinReceiptWidth || width > MaxReceiptWidth)
        return refuse(QStringLiteral("lebar nota %1 huruf tidak dapat dicetak: antara %2 dan %3 huruf sebaris")
                          .arg(width)
                          .arg(MinReceiptWidth)
                          .arg(MaxReceiptWidth));

    // The shop's lines: the settings' name, address and footer, else the template's own.
    QList<QPair<QString, QString>> shop = t.shop;
    // A blank setting leaves the template's value alone. A key the template lacks is added even
    // when blank, so {{shop.footer}} passes the name check and prints nothing. The changes go to a
    // copy, never to the template.
    const auto setShop = [&](const QString& key, const QString& value) {
        for (auto& [k, v] : shop) {
            if (k == key) {
                if (!value.trimmed().isEmpty())
                    v = value;
                return;
            }
        }
        shop << qMakePair(key, value);
    };
    setShop(QStringLiteral("name"), receipt.shopName);
    setShop(QStringLiteral("address"), receipt.address);
    setShop(QStringLiteral("footer"), receipt.footer);

    mstch::map ctx;
    // Names that are put in the map without the value helper have to be listed by hand, here and
    // after the map is filled; otherwise checkTemplateNames does not get them as known.
    QStringList known = {QStringLiteral("page"), QStringLiteral("pages"), QLatin1String(TerbilangName)};
    const auto value = [&](const char* name, const QString& text) {
        ctx.emplace(name, std8(guard(text)));
        known << QLatin1String(name);
    };
    value("code", receipt.saleCode);
    value("operator", receipt.operatorName);
    value("date", receipt.when.isValid() ? receipt.when.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    value("time", receipt.when.isValid() ? receipt.when.toString(QStringLiteral("HH:mm")) : QString());
    value("printed", QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    value("total", t.money.formatValue(receipt.total));
    value("tendered", t.money.formatValue(receipt.tendered));
    value("change", t.money.formatValue(receipt.change));
    if (receipt.lines.isEmpty())
        ctx.emplace("count", 0); // none is 0, so {{#count}} is false
    else
        ctx.emplace("count", std8(t.numbers.format(double(receipt.lines.size()))));
    ctx.emplace("empty", receipt.lines.isEmpty());
    // The receipt is laid out as one long page, so a template that prints page numbers gets 1 of
    // 1.
    ctx.emplace("page", 1);
    ctx.emplace("pages", 1);
    ctx.emplace(TerbilangName, terbilangSection());
    known << QStringLiteral("count") << QStringLiteral("empty");
    mstch::map shopGroup;
    QStringList shopNames;
    for (const auto& [k, v] : shop) {
        shopGroup.emplace(std8(k), std8(guard(v)));
        shopNames << k;
    }
    ctx.emplace("shop", shopGroup);
    const QMap<QString, QStringList> groups = {{QStringLiteral("shop"), shopNames}};
    // These are known in [lines] only. Outside it the shop's name has to be asked for as
    // shop.name.
    const QStringList lineNames = {QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("price"),
                                   QStringLiteral("amount"), QStringLiteral("no")};

    const QList<QPair<QString, QString>> parts = {{QStringLiteral("[report header]"), t.reportHeader},
                                                  {QStringLiteral("[page header]"), t.pageHeader},
                                                  {QStringLiteral("[report footer]"), t.reportFooter},
                                                  {QStringLiteral("[page footer]"), t.pageFooter}};
    // Mustache renders an unknown name as nothing, so a misspelt field would otherwise vanish from
    // the paper without a word.
    for (const auto& [where, text] : parts)
        if (!checkTemplateNames(text, QStringLiteral("bagian ") + where, known, groups, error))
            return false;
    if (!checkTemplateNames(t.lines, QStringLiteral("bagian [lines]"), known + lineNames, groups, error))
        return false;

    ReceiptText text;
    text.width = width;
    text.fontFamily = t.fontFamily;
    text.lines << render(t.reportHeader, ctx, t, width) << render(t.pageHeader, ctx, t, width);
    for (qsizetype i = 0; i < receipt.lines.size(); ++i) {
        const ReceiptLine& line = receipt.lines[i];
        // Each line starts from a fresh copy: the sale's own fields can be used in [lines], and
        // the fields of one line do not reach the next or the footers.
        mstch::map lineCtx = ctx;
        lineCtx["name"] = std8(guard(line.name));
        lineCtx["qty"] = std8(guard(t.numbers.formatValue(line.qty)));
        lineCtx["price"] = std8(guard(t.money.formatValue(line.price)));
        lineCtx["amount"] = std8(guard(t.money.formatValue(line.amount)));
        lineCtx["no"] = std8(QString::number(i + 1));
        text.lines << render(t.lines, lineCtx, t, width);
    }
    text.lines << render(t.reportFooter, ctx, t, width) << render(t.pageFooter, ctx, t, width);
    *out = text;
    return true;
}

} // namespace dorva::reports

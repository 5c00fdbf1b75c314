/*
 * Checks how a report template is read and how its records are laid out on pages, with no window
 * or database. Template texts go through parseTemplate or loadTemplate, and the resulting
 * ReportTemplate goes with a row source into ReportLayout::create, whose pages are then read back
 * as text. The rows come from memory and follow from their number alone, so a test can work out
 * each expected line, and the source counts how many rows were asked for. Most layout tests use
 * the template shipped as Barang.rpt, so a change to its wording or column order shows up here
 * too. Refusals are checked by a piece of the Indonesian message, often with its line number.
 */
#include "reports/Layout.h"
#include "reports/Template.h"

#include <QtTest>

using namespace dorva::reports;

namespace {

// Goods in memory, counting what the layout reads.
class MemoryRows final : public ReportRows {
public:
    // Holds only the number of records; each row is made up when it is read, so a source of 100000
    // records costs no memory.
    explicit MemoryRows(qint64 n)
        : m_n(n)
    {
    }
    // These names are what {{...}} tags in a template can refer to, and read() must give its cells
    // in this same order.
    QStringList fieldNames() const override { return {"KodeBarang", "NamaBarang", "HargaBarang", "Stok"}; }
    qint64 count() override { return m_n; }
    // Hands rows first to first + count - 1 to visit in ascending order, numbered from 0. The code
    // counts from 1 and is padded to three digits: row 0 gives BRG-001 and row 1233 gives
    // BRG-1234.
    bool read(qint64 first, qint64 count, const std::function<void(qint64, const QStringList&)>& visit) override
    {
        // Counts the rows asked for, not the calls, so a test can compare it with the number of
        // rows on a page.
        reads += count;
        for (qint64 r = first; r < first + count; ++r)
            visit(r, {QStringLiteral("BRG-%1").arg(r + 1, 3, 10, QLatin1Char('0')), name(r), "1500", "7"});
        return true;
    }
    // The long name is 60 wide letters, meant to overflow its column; the usual one ends in the
    // same number as the code.
    QString name(qint64 r) const
    {
        return longName ? QString(60, QLatin1Char('W')) : QStringLiteral("Barang %1").arg(r + 1);
    }
    qint64 m_n;
    // Sum over all read() calls since construction; nothing resets it.
    qint64 reads = 0;
    bool longName = false;
};

// Loads a shipped template by its file name, looked up relative to the test's source. A failure is
// only logged here and the template comes back as loading left it, so the caller's own checks have
// to notice.
ReportTemplate shipped(const QString& name)
{
    ReportTemplate t;
    QString error;
    const QString path = QFINDTESTDATA("../src/reports/templates/" + name);
    if (!loadTemplate(path, &t, &error))
        qWarning("%s", qPrintable(error));
    return t;
}

} // namespace

// The slots ending in _data fill a table of rows, and Qt Test runs the slot of the same name once
// for each of them. Tests share no fields, so they can run alone or in any order.
class ReportLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    void shippedTemplatesRead();
    void numberFormats_data();
    void numberFormats();
    void refusedTemplates_data();
    void refusedTemplates();
    void nestingUpToTheLimitPrints();
    void fileOverTheSizeLimitRefused();
    void everyRecordOnceInOrder_data();
    void everyRecordOnceInOrder();
    void headerOnFirstPageFooterAfterLast();
    void footerOpensPageWhenLastIsFull();
    void onlyThePageShownIsRead();
    void wideTextEndsInEllipsis();
    void misspeltFieldRefused();
};

// Guards the templates that are handed out with the program: both must parse, have columns and
// carry settings for the shop.
void ReportLayoutTest::shippedTemplatesRead()
{
    for (const char* name : {"Barang.rpt", "Penjualan.rpt"}) {
        ReportTemplate t;
        QString error;
        QVERIFY2(loadTemplate(QFINDTESTDATA(QStringLiteral("../src/reports/templates/") + name), &t, &error),
                 qPrintable(error));
        QVERIFY(!t.columns.isEmpty());
        QVERIFY(!t.shop.isEmpty());
    }
    // The data setting picks the kind of records a report is about, so the two files must not be
    // mixed up.
    QCOMPARE(shipped("Barang.rpt").data, QStringLiteral("Barang"));
    QCOMPARE(shipped("Penjualan.rpt").data, QStringLiteral("Penjualan"));
}

// A format is fourteen thousand five hundred as the shop writes it; every number follows it.
void ReportLayoutTest::numberFormats_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("Indonesian") << "14.500" << 14500.0 << "14.500";
    QTest::newRow("millions") << "14.500" << 1234567.0 << "1.234.567";
    QTest::newRow("hundreds") << "14.500" << 999.0 << "999";
    QTest::newRow("zero") << "14.500" << 0.0 << "0";
    // The example shows no decimals, yet a fraction is not dropped: since the dot groups, the
    // comma becomes the decimal mark.
    QTest::newRow("fraction kept") << "14.500" << 12500.5 << "12.500,5";
    QTest::newRow("negative") << "14.500" << -14500.0 << "-14.500";
    QTest::newRow("rupiah") << "Rp 14.500" << 72000.0 << "Rp 72.000";
    // The minus sign goes between the prefix and the digits, not in front of "Rp".
    QTest::newRow("rupiah negative") << "Rp 14.500" << -500.0 << "Rp -500";
    // The ending ",-" belongs to the text after the number; its comma is not taken for a decimal
    // mark.
    QTest::newRow("rupiah dash") << "Rp14.500,-" << 1500000.0 << "Rp1.500.000,-";
    // Two decimals in the example mean exactly two in the result, so a whole amount is filled up
    // with zeros.
    QTest::newRow("two decimals") << "14.500,00" << 14500.0 << "14.500,00";
    QTest::newRow("two decimals rounded") << "14.500,00" << 2.675 << "2,67"; // 2.675 is 2.67499... as a double
    // Rounded to two decimals the value is zero, and a zero must not keep the minus sign of the
    // value it came from.
    QTest::newRow("rounds to nothing") << "Rp 14.500,00" << -0.001 << "Rp 0,00";
    QTest::newRow("English") << "14,500.00" << 1234.5 << "1,234.50";
    // The comma groups here, so the fraction gets a dot although the example shows none.
    QTest::newRow("English without decimals") << "14,500" << 0.25 << "0.25";
    QTest::newRow("digits only") << "14500" << 1234567.0 << "1234567";
    // Without any mark in the example there is no grouping, and the decimal mark falls back to the
    // comma.
    QTest::newRow("digits only, fraction") << "14500" << 1.5 << "1,5";
    QTest::newRow("blank between") << "14 500" << 1234567.0 << "1 234 567";
    QTest::newRow("blanks around the example") << "  14.500  " << 3500.0 << "3.500";
}

void ReportLayoutTest::numberFormats()
{
    QFETCH(QString, example);
    QFETCH(double, value);
    QFETCH(QString, written);
    NumberFormat f;
    // The example has to be accepted before format() is called, as f is filled by fromExample.
    QVERIFY(NumberFormat::fromExample(example, &f));
    QCOMPARE(f.format(value), written);
    // Numbers read from the file as numbers or as text that is one are written alike; other
    // text stays as it is.
    QCOMPARE(f.formatValue(QVariant(value)), written);
    QCOMPARE(f.formatValue(QVariant(QStringLiteral("sepuluh"))), QStringLiteral("sepuluh"));
    // A null value prints as nothing, not as a zero.
    QCOMPARE(f.formatValue(QVariant()), QString());
}

void ReportLayoutTest::refusedTemplates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    const QString head = "[report]\ndata = Barang\n";
    const QString cols = "[columns]\nKode | 30 | left | {{KodeBarang}}\n";
    QTest::newRow("no data") << cols << "data = Barang";
    QTest::newRow("unknown data") << "[report]\ndata = Operator\n" + cols << "Operator";
    QTest::newRow("no columns") << head << "[columns]";
    QTest::newRow("unknown section") << head + cols + "[body]\n"
                                     << "baris 5: bagian [body]";
    QTest::newRow("section twice") << head + cols + "[columns]\n"
                                   << "dua kali";
    QTest::newRow("text before sections") << "hello\n" + head + cols << "baris 1";
    QTest::newRow("unknown paper") << head + cols + "[page]\nsize = A9\n"
                                   << "A9";
    QTest::newRow("bad orientation") << head + cols + "[page]\norientation = sideways\n"
                                     << "sideways";
    QTest::newRow("three margins") << head + cols + "[page]\nmargins = 1 2 3\n"
                                   << "empat";
    QTest::newRow("tiny font") << head + cols + "[page]\nfont size = 1\n"
                               << "font size";
    QTest::newRow("column without width") << head + "[columns]\nKode | | left | {{KodeBarang}}\n"
                                          << "lebar";
    QTest::newRow("column short") << head + "[columns]\nKode | 30\n"
                                  << "judul | lebar";
    QTest::newRow("column alignment") << head + "[columns]\nKode | 30 | up | {{KodeBarang}}\n"
                                      << "up";
    // Each column alone has an accepted form; it is the sum of 150 and 150 that exceeds the width
    // the page has.
    QTest::newRow("columns too wide") << head + "[columns]\nKode | 150 | left | {{KodeBarang}}\nNama | 150 | left | x\n"
                                      << "lebih lebar";
    QTest::newRow("unclosed tag") << head + cols + "[report header]\n{{shop.name\n"
                                  << "tidak ditutup";
    QTest::newRow("unclosed section") << head + cols + "[report footer]\n{{#empty}}none\n"
                                      << "{{#empty}}";
    // Sections must close in the reverse order of opening: with b still open, {{/a}} is the tag
    // reported.
    QTest::newRow("crossed sections") << head + cols + "[report footer]\n{{#a}}{{#b}}{{/a}}{{/b}}\n"
                                      << "{{/a}}";
    QTest::newRow("stray close") << head + cols + "[report footer]\n{{/a}}\n"
                                 << "tidak dibuka";
    QTest::newRow("partial") << head + cols + "[report footer]\n{{> other}}\n"
                             << "templat lain";
    QTest::newRow("delimiters") << head + cols + "[report footer]\n{{=<% %>=}}\n"
                                << "{{= =}}";
    QTest::newRow("unclosed cell") << head + "[columns]\nKode | 30 | left | {{KodeBarang\n"
                                   << "tidak ditutup";
    QTest::newRow("setting without =") << head + cols + "[shop]\nToko Maju\n"
                                       << "nama = nilai";
    QTest::newRow("shop name with blank") << head + cols + "[shop]\nshop name = Maju\n"
                                          << "[shop]";

    // Sections nested past the limit are refused at the line of the first one too many: the
    // footer starts on line 5, so its 33rd opening tag stands on line 38. 4000 deep once
    // took seconds and gigabytes to lay out.
    auto nested = [](int depth, const QString& between) {
        return QString("{{#empty}}" + between).repeated(depth) + "x" + between
            + QString("{{/empty}}" + between).repeated(depth);
    };
    const QString deepSays =
        QStringLiteral("baris 38: bagian [report footer]: bagian {{#empty}} bersarang terlalu dalam");
    QTest::newRow("nested one past the limit")
        << head + cols + "[report footer]\n" + nested(MaxSectionNesting + 1, "\n") << deepSays;
    QTest::newRow("nested 4000 deep") << head + cols + "[report footer]\n" + nested(4000, "\n") << deepSays;
    QTest::newRow("nested with notes between") // a note line after each tag: the 33rd opens line 70
        << head + cols + "[report footer]\n" + nested(4000, "\n; a note\n")
        << "baris 70: bagian [report footer]: bagian {{#empty}} bersarang terlalu dalam";
    QTest::newRow("nested inverted") << head + cols + "[page header]\n" + QString("{{^empty}}").repeated(40) + "\n"
                                     << "baris 6: bagian [page header]: bagian {{^empty}} bersarang";
    QTest::newRow("nested in a cell") << head + "[columns]\nKode | 30 | left | " + nested(4000, " ") + "\n"
                                      << "baris 4: bagian {{#empty}} bersarang terlalu dalam";
    QTest::newRow("unclosed section named at its line")
        << head + cols + "[report footer]\n\nJumlah {{count}}\n{{#empty}}none\n"
        << "baris 8: bagian [report footer]: bagian {{#empty}} tidak ditutup";
    // The example must be the number 14500 itself; another amount cannot serve to show the format.
    QTest::newRow("money not 14500") << "[report]\ndata = Barang\nmoney format = Rp 15.000\n" + cols << "Rp 15.000";
    // One mark cannot both group the digits and start the decimals.
    QTest::newRow("same mark twice") << "[report]\ndata = Barang\nnumber format = 14.500.00\n" + cols << "14.500.00";
    QTest::newRow("format without number") << "[report]\ndata = Barang\nmoney format = Rp\n" + cols << "money format";
}

void ReportLayoutTest::refusedTemplates()
{
    QFETCH(QString, text);
    QFETCH(QString, says);
    ReportTemplate t;
    QString error;
    // A refusal has two halves, a false result and a message that helps the shop find the mistake.
    QVERIFY(!parseTemplate(text, &t, &error));
    QVERIFY2(error.contains(says), qPrintable(error));
}

// Counterpart of the refused nesting: exactly MaxSectionNesting levels must parse and also print
// what stands innermost.
void ReportLayoutTest::nestingUpToTheLimitPrints()
{
    ReportTemplate t = shipped("Barang.rpt");
    const QString open = QStringLiteral("{{#empty}}\n").repeated(MaxSectionNesting);
    const QString close = QStringLiteral("{{/empty}}\n").repeated(MaxSectionNesting);
    QString text;
    QFile f(QFINDTESTDATA("../src/reports/templates/Barang.rpt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    text = QString::fromUtf8(f.readAll());
    // Keeps the shipped template up to its footer and puts the nested one in its place, so the
    // rest of the report is the usual one.
    text = text.left(text.indexOf("[report footer]")) + "[report footer]\n" + open + "Belum ada barang sama sekali.\n"
        + close;
    QString error;
    QVERIFY2(parseTemplate(text, &t, &error), qPrintable(error));
    // With no records each {{#empty}} level holds, so the innermost line has to reach the page.
    auto layout = ReportLayout::create(t, std::make_shared<MemoryRows>(0), {{{"printed", ""}}, {}}, &error);
    QVERIFY2(layout, qPrintable(error));
    QVERIFY2(layout->pageText(0).contains("Belum ada barang sama sekali."), qPrintable(layout->pageText(0)));
}

// A file far larger than any template is refused before it is read whole; one just under
// the limit (the shipped template with a long note) still reads.
void ReportLayoutTest::fileOverTheSizeLimitRefused()
{
    QTemporaryDir dir;
    QFile shippedFile(QFINDTESTDATA("../src/reports/templates/Barang.rpt"));
    QVERIFY(shippedFile.open(QIODevice::ReadOnly));
    const QByteArray text = shippedFile.readAll();
    // One note line of 81 bytes: two for the mark and blank, 78 letters and the line break. Notes
    // make a file longer without changing what the template says.
    const QByteArray note = "; " + QByteArray(78, 'x') + "\n";
    // Exactly the limit still reads, one byte more is refused, and 64 times the limit stands for a
    // wholly wrong file.
    for (const qint64 size : {MaxTemplateBytes, MaxTemplateBytes + 1, 64 * MaxTemplateBytes}) {
        QByteArray bytes = text;
        while (bytes.size() + note.size() <= size)
            bytes += note;
        // Fills the gap that is too short for another note with a line of semicolons, itself a
        // note: a gap of 10 bytes takes nine of them and the line break. The comparison below
        // proves the size is exact.
        bytes += QByteArray(size - bytes.size() - 1, ';') + "\n";
        QCOMPARE(bytes.size(), size);
        const QString path = dir.filePath("Barang.rpt");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        ReportTemplate t;
        QString error;
        const bool read = loadTemplate(path, &t, &error);
        QCOMPARE(read, size <= MaxTemplateBytes);
        if (!read) {
            // The message must name the file, since the user has to find it, besides saying that
            // it is too large.
            QVERIFY2(error.contains(path), qPrintable(error));
            QVERIFY2(error.contains("terlalu besar"), qPrintable(error));
        }
    }
}

void ReportLayoutTest::everyRecordOnceInOrder_data()
{
    QTest::addColumn<qint64>("records");
    QTest::newRow("none") << qint64(0);
    QTest::newRow("one") << qint64(1);
    QTest::newRow("a page") << qint64(40);
    QTest::newRow("a few hundred") << qint64(350);
}

// Walks all pages in order and counts record lines, so a record lost, repeated or moved at a page
// break breaks the comparison at that place.
void ReportLayoutTest::everyRecordOnceInOrder()
{
    QFETCH(qint64, records);
    auto rows = std::make_shared<MemoryRows>(records);
    QString error;
    auto layout = ReportLayout::create(shipped("Barang.rpt"), rows, {{{"printed", "1/1/2025"}}, {}}, &error);
    QVERIFY2(layout, qPrintable(error));
    qint64 next = 0;
    for (int p = 0; p < layout->pageCount(); ++p) {
        const QStringList lines = layout->pageText(p).split('\n');
        QVERIFY(lines.contains(QStringLiteral("Halaman %1 dari %2").arg(p + 1).arg(layout->pageCount())));
        for (const QString& line : lines) {
            // Record lines are known by the code in their second cell; the tab in front keeps
            // other lines out.
            if (!line.contains("\tBRG-"))
                continue;
            ++next;
            // Every number on the line follows from the running count: the seventh must read 7,
            // BRG-007, Barang 7. The price stays 1500, as the layout prints the text the rows give
            // it.
            QCOMPARE(line, QStringLiteral("%1\tBRG-%2\tBarang %1\t1500\t7").arg(next).arg(next, 3, 10, QChar('0')));
        }
    }
    QCOMPARE(next, records);
    const QString last = layout->pageText(layout->pageCount() - 1);
    QVERIFY2(last.contains(QStringLiteral("Jumlah barang: %1").arg(records)), qPrintable(last));
    // The notice for an empty report must appear for zero records and must be absent otherwise.
    QCOMPARE(last.contains("Belum ada barang."), records == 0);
    if (records >= 350)
        QVERIFY2(layout->pageCount() >= 5, qPrintable(QString::number(layout->pageCount())));
    if (records <= 40)
        QCOMPARE(layout->pageCount(), 1);
}

// Two hundred records give at least three pages, so there is a first, a middle and a last page to
// compare.
void ReportLayoutTest::headerOnFirstPageFooterAfterLast()
{
    auto layout = ReportLayout::create(shipped("Barang.rpt"), std::make_shared<MemoryRows>(200),
                                       {{{"printed", "1/1/2025"}}, {}}, nullptr);
    QVERIFY(layout);
    QVERIFY(layout->pageCount() > 2);
    for (int p = 0; p < layout->pageCount(); ++p) {
        const QString text = layout->pageText(p);
        QCOMPARE(text.contains("Toko DORVA"), p == 0);
        QCOMPARE(text.contains("LAPORAN MASTER BARANG"), p == 0);
        QVERIFY(text.contains("Dicetak 1/1/2025"));
        // Captions and the printing date belong to every page that holds records, unlike the
        // shop's header and the total.
        QVERIFY(text.contains("No.\tKode Barang\tNama Barang\tHarga\tStok"));
        QCOMPARE(text.contains("Jumlah barang: 200"), p == layout->pageCount() - 1);
    }
    // Later pages hold more records than the first, which carries the shop's header.
    QVERIFY(layout->rowsOn(1) > layout->rowsOn(0));
}

void ReportLayoutTest::footerOpensPageWhenLastIsFull()
{
    auto probe = ReportLayout::create(shipped("Barang.rpt"), std::make_shared<MemoryRows>(1000),
                                      {{{"printed", ""}}, {}}, nullptr);
    QVERIFY(probe);
    // Taken from a report long enough to fill page one, so the test needs no fixed number and
    // follows changes to the template's heights.
    const qint64 full = probe->rowsOn(0); // records that fill the first page to its last line
    // Tries the counts around the page break, where the footer may or may not still fit under the
    // records; in each case it must appear once, on the last page.
    for (qint64 n : {full - 3, full - 1, full, full + 1}) {
        auto l = ReportLayout::create(shipped("Barang.rpt"), std::make_shared<MemoryRows>(n), {{{"printed", ""}}, {}},
                                      nullptr);
        QVERIFY(l);
        int footers = 0;
        for (int p = 0; p < l->pageCount(); ++p)
            footers += l->pageText(p).contains("Jumlah barang:");
        QCOMPARE(footers, 1);
        QVERIFY2(l->pageText(l->pageCount() - 1).contains(QStringLiteral("Jumlah barang: %1").arg(n)),
                 qPrintable(l->pageText(l->pageCount() - 1)));
    }
    // A full first page leaves no room: the footer stands alone on a second page, without
    // column captions over no records.
    auto l = ReportLayout::create(shipped("Barang.rpt"), std::make_shared<MemoryRows>(full), {{{"printed", ""}}, {}},
                                  nullptr);
    QCOMPARE(l->pageCount(), 2);
    QCOMPARE(l->rowsOn(1), 0);
    QVERIFY(!l->pageText(1).contains("Kode Barang"));
    QVERIFY(l->pageText(0).contains(QStringLiteral("BRG-%1").arg(full, 3, 10, QChar('0'))));
}

// Creating the layout may ask for the count but must read no rows; showing a page reads just that
// page's rows. Long reports depend on this to open quickly.
void ReportLayoutTest::onlyThePageShownIsRead()
{
    auto rows = std::make_shared<MemoryRows>(100000);
    auto layout = ReportLayout::create(shipped("Barang.rpt"), rows, {{{"printed", ""}}, {}}, nullptr);
    QVERIFY(layout);
    QCOMPARE(rows->reads, 0);
    const int middle = layout->pageCount() / 2;
    const QString text = layout->pageText(middle);
    QCOMPARE(rows->reads, layout->rowsOn(middle));
    // firstRowOn counts from 0 and the printed number from 1. In the middle of 100000 records the
    // number has more than three digits, so the code needs no padding and one %1 fits all three
    // places.
    const qint64 first = layout->firstRowOn(middle) + 1;
    QVERIFY2(text.contains(QStringLiteral("%1\tBRG-%1\tBarang %1\t").arg(first)), qPrintable(text));
    QCOMPARE(layout->firstRowOn(layout->pageCount() - 1) + layout->rowsOn(layout->pageCount() - 1) <= 100000, true);
}

void ReportLayoutTest::wideTextEndsInEllipsis()
{
    auto rows = std::make_shared<MemoryRows>(1);
    rows->longName = true;
    auto layout = ReportLayout::create(shipped("Barang.rpt"), rows, {{{"printed", ""}}, {}}, nullptr);
    QVERIFY(layout);
    const QString text = layout->pageText(0);
    // The ellipsis must be followed by the tab of the next cell: the text is cut within its own
    // column and does not run into the price.
    QVERIFY2(text.contains(QStringLiteral("WWW…\t")), qPrintable(text));
}

void ReportLayoutTest::misspeltFieldRefused()
{
    ReportTemplate t = shipped("Barang.rpt");
    // Column 2 is the goods' name, after the row number and the code. The tag is well formed, so
    // only the comparison with the field names at creation can catch it.
    t.columns[2].content = "{{NamaBrang}}";
    QString error;
    QVERIFY(!ReportLayout::create(t, std::make_shared<MemoryRows>(1), {{{"printed", ""}}, {}}, &error));
    QVERIFY2(error.contains("{{NamaBrang}}"), qPrintable(error));
    t = shipped("Barang.rpt");
    // The page parts outside the columns are checked too, here with a shop setting that the
    // template does not define.
    t.reportHeader = "{{shop.fax}}";
    QVERIFY(!ReportLayout::create(t, std::make_shared<MemoryRows>(1), {{{"printed", ""}}, {}}, &error));
    QVERIFY2(error.contains("{{shop.fax}}"), qPrintable(error));
}

QTEST_MAIN(ReportLayoutTest)
#include "tst_reportlayout.moc"

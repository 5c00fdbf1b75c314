#include "common/Installation.h"
#include "common/Terbilang.h"
#include "reports/EscPos.h"
#include "reports/Layout.h"
#include "reports/ProgramFolder.h"
#include "reports/Receipt.h"
#include "reports/ReceiptPrinter.h"
#include "reports/ReportEngine.h"
#include "reports/Template.h"

#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <limits>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorva;
using namespace dorva::reports;

namespace {

QString notaPath()
{
    // Qt looks the path up relative to this source file, among other places, so the test reads the
    // template the program ships. It is an empty string when the file is not found, and nota()
    // then prints a warning.
    return QFINDTESTDATA("../src/reports/templates/Nota.rpt");
}

ReportTemplate nota()
{
    // A failed load only warns here, because QVERIFY cannot be used in a function that returns a
    // value. The checks of the calling test then have to show the failure.
    ReportTemplate t;
    QString error;
    if (!loadTemplate(notaPath(), &t, &error))
        qWarning("%s", qPrintable(error));
    return t;
}

Receipt sale(int width)
{
    // The sums agree with each other: 14500 + 38000 + 7500 = 60000, and 100000 - 60000 = 40000 in
    // change. The second name is 64 characters long, so it must wrap on 32 and on 48 columns
    // alike. The third holds "#" and "|", which could be taken for template marks. Tests compare
    // with these literals, so change both together.
    Receipt r;
    r.shopName = QStringLiteral("Toko Sumber Rejeki");
    r.address = QStringLiteral("Jl. Pasar Baru 12, Garut");
    r.footer = QStringLiteral("Terima kasih\nBarang yang sudah dibeli tidak dapat ditukar");
    r.widthChars = width;
    r.saleCode = QStringLiteral("J-014");
    r.operatorName = QStringLiteral("sari");
    r.when = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    r.lines = {
        {QStringLiteral("Gula Pasir 1 kg"), qlonglong(2), qlonglong(7250), qlonglong(14500)},
        {QStringLiteral("Minyak Goreng Kemasan Pouch Dua Liter Merek Bunga Matahari Segar"), qlonglong(1),
         qlonglong(38000), qlonglong(38000)},
        {QStringLiteral("#2 Pensil | biru"), qlonglong(3), qlonglong(2500), qlonglong(7500)},
    };
    r.total = qlonglong(60000);
    r.tendered = qlonglong(100000);
    r.change = qlonglong(40000);
    return r;
}

ReceiptText laidOut(const Receipt& r)
{
    // Uses the template's own text and the receipt's widthChars. After a failure the warning tells
    // the reason, and the caller goes on with whatever text there is.
    ReceiptText text;
    QString error;
    if (!layoutReceipt(r, nota(), &text, &error))
        qWarning("%s", qPrintable(error));
    return text;
}

// The line that begins with the text, or an empty line.
ReceiptText::Line lineStarting(const ReceiptText& text, const QString& start)
{
    // The first match wins, so the start must be long enough to tell the wanted line from those
    // above it. The empty line returned otherwise has size 0 and fails a check against the full
    // width.
    for (const ReceiptText::Line& l : text.lines)
        if (l.text.startsWith(start))
            return l;
    return {};
}

// The receipt's text lines out of the bytes a printer was sent: the commands taken out.
QStringList textOf(QByteArray bytes)
{
    // The commands are cut out wherever they occur, not only at the ends, since bold and large
    // lines carry them in the middle of the text.
    for (const QByteArray& command :
         {escpos::Init, escpos::CodePage437, escpos::BoldOn, escpos::BoldOff, escpos::DoubleHeight, escpos::NormalSize,
          escpos::Feed4, escpos::PartialCut, escpos::DrawerPulse})
        bytes.replace(command, QByteArray());
    // Latin-1 turns one byte into one character, so a line's size here is the number of columns it
    // takes on paper. Letters outside ASCII would come back wrong; the sample sale has none.
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    // A newline at the very end leaves one empty piece after the split. Only that one is dropped,
    // so blank lines of the receipt itself still count in the comparison.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Runs one print in the background and waits for its outcome, which must come on this thread.
struct Waited {
    PrintOutcome outcome;
    // Tells a print that failed from one that never reported: after a timeout this is still false
    // and the outcome holds its default.
    bool handed = false;
    // True only when the outcome came on the main thread and after the starting call had returned.
    bool onThisThread = false;
};

// The start function gets a context object and a callback, and the callback fills the result
// through references to the locals here. They stay alive because this function does not return
// before the callback has run or 30 seconds have passed.
template <typename Start> Waited waitFor(Start start)
{
    Waited w;
    QObject context;
    bool returnedFirst = false;
    start(&context, [&](const PrintOutcome& o) {
        w.outcome = o;
        w.handed = true;
        // An outcome handed over from inside start() finds returnedFirst still false, so
        // onThisThread stays false and the caller's check catches it.
        w.onThisThread = QThread::currentThread() == QCoreApplication::instance()->thread() && returnedFirst;
    });
    // The wait below processes events, which is what lets an outcome queued for this thread arrive
    // at all.
    returnedFirst = !w.handed; // never handed over before the call has returned
    // Handed over or not, the caller's checks of the outcome say so.
    (void)QTest::qWaitFor([&] { return w.handed; }, 30000);
    return w;
}

QString pdfText(const QString& pdf)
{
    // With -layout the tool keeps columns apart by blanks, and "-" sends the text to standard
    // output. A tool that is missing, too slow or fails gives an empty string, which no receipt
    // equals.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page's width in points, from pdfinfo.
double pdfPageWidth(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return 0;
    // The first number is the width and the second the height. Without a match the result is 0,
    // far outside the tolerance pdfReceipt() allows.
    const QRegularExpression re(QStringLiteral("Page size:\\s*([0-9.]+) x ([0-9.]+) pts"));
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

} // namespace

// Qt Test calls the private slots in the order declared. Where a slot has a partner ending in
// _data, that one fills a table first and the test then runs once per row. A renamed test needs
// its partner renamed too, or it runs without its rows.
class ReceiptTest final : public QObject {
    Q_OBJECT

private slots:
    void terbilang_data();
    void terbilang();
    void terbilangOfExactAmounts_data();
    void terbilangOfExactAmounts();
    void terbilangInEveryTemplate_data();
    void terbilangInEveryTemplate();

    void layoutFitsTheWidth_data();
    void layoutFitsTheWidth();
    void shopLinesFromSettingsElseTemplate();
    void receiptTemplatesRefused_data();
    void receiptTemplatesRefused();
    void receiptTemplateIsNoReport();
    void shopCopyOfTemplateFirst();

    void escPosBytes();
    void escPosToFileDevice_data();
    void escPosToFileDevice();
    void escPosToNetworkPrinter();
    void escPosToRawQueue();
    void printerFailsWithinLimit_data();
    void printerFailsWithinLimit();
    void silentPrintersGiveUp();
    void slowQueueGivesUp();

    void pdfReceipt_data();
    void pdfReceipt();
};

void ReceiptTest::terbilang_data()
{
    // The table holds the places where the wording is irregular: 1, 10, 11, 100 and 1000 have
    // "se-" forms, and the teens end in "belas". A group of zeros is left out, as in 2000001, "dua
    // juta satu".
    QTest::addColumn<qint64>("rupiah");
    QTest::addColumn<QString>("words");
    // The two limits matter because the least value has no positive counterpart in 64 bits: its
    // magnitude ends in 808 where the greatest ends in 807. Code that simply negates the number
    // would overflow there.
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    const QList<QPair<qint64, QString>> table = {
        {0, "nol rupiah"},
        {1, "satu rupiah"},
        {10, "sepuluh rupiah"},
        {11, "sebelas rupiah"},
        {12, "dua belas rupiah"},
        {19, "sembilan belas rupiah"},
        {20, "dua puluh rupiah"},
        {99, "sembilan puluh sembilan rupiah"},
        {100, "seratus rupiah"},
        {111, "seratus sebelas rupiah"},
        {250, "dua ratus lima puluh rupiah"},
        {1000, "seribu rupiah"},
        {1001, "seribu satu rupiah"},
        {1100, "seribu seratus rupiah"},
        {2000, "dua ribu rupiah"},
        {11000, "sebelas ribu rupiah"},
        {14500, "empat belas ribu lima ratus rupiah"},
        {100000, "seratus ribu rupiah"},
        {1000000, "satu juta rupiah"},
        {1001000, "satu juta seribu rupiah"},
        {2000001, "dua juta satu rupiah"},
        {1000000000, "satu miliar rupiah"},
        {1000000000000, "satu triliun rupiah"},
        {999999999999,
         "sembilan ratus sembilan puluh sembilan miliar sembilan ratus sembilan puluh sembilan juta sembilan "
         "ratus sembilan puluh sembilan ribu sembilan ratus sembilan puluh sembilan rupiah"},
        {-500, "minus lima ratus rupiah"},
        {most,
         "sembilan kuintiliun dua ratus dua puluh tiga kuadriliun tiga ratus tujuh puluh dua triliun tiga puluh "
         "enam miliar delapan ratus lima puluh empat juta tujuh ratus tujuh puluh lima ribu delapan ratus tujuh "
         "rupiah"},
        {least,
         "minus sembilan kuintiliun dua ratus dua puluh tiga kuadriliun tiga ratus tujuh puluh dua triliun tiga "
         "puluh enam miliar delapan ratus lima puluh empat juta tujuh ratus tujuh puluh lima ribu delapan ratus "
         "delapan rupiah"},
    };
    // The number itself names the row, so it must not occur twice in the table if a failure is to
    // be told apart.
    for (const auto& [n, words] : table)
        QTest::addRow("%lld", static_cast<long long>(n)) << n << words;
}

void ReceiptTest::terbilang()
{
    QFETCH(qint64, rupiah);
    QFETCH(QString, words);
    // For whole amounts the two entry points must agree, the plain integer one and the one taking
    // a stored value of varying type.
    QCOMPARE(Terbilang(rupiah), words);
    QCOMPARE(TerbilangAmount(QVariant(qlonglong(rupiah))), words);
}

void ReceiptTest::terbilangOfExactAmounts_data()
{
    // Fractions become sen, hundredths of a rupiah. The column is a QVariant because the type
    // matters here: doubles, an int, text and no value at all go through the same function.
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("words");
    QTest::newRow("whole double") << QVariant(14500.0) << "empat belas ribu lima ratus rupiah";
    QTest::newRow("half a rupiah") << QVariant(14500.5) << "empat belas ribu lima ratus rupiah lima puluh sen";
    QTest::newRow("sen only") << QVariant(0.25) << "dua puluh lima sen";
    // 0.125 is exact in binary, so this really is 12.5 sen and the half goes up to 13. A value
    // such as 0.145 would not test the tie, as it is stored slightly off.
    QTest::newRow("half a sen up") << QVariant(0.125) << "tiga belas sen";
    // 99.9 sen round to 100, which has to carry over to one whole rupiah and not read as a hundred
    // sen.
    QTest::newRow("rounds to a rupiah") << QVariant(0.999) << "satu rupiah";
    QTest::newRow("negative fraction") << QVariant(-1.5) << "minus satu rupiah lima puluh sen";
    // The blanks around the digits must not keep the text from being read as a number.
    QTest::newRow("stored text") << QVariant(QStringLiteral(" 14500 ")) << "empat belas ribu lima ratus rupiah";
    QTest::newRow("int") << QVariant(int(11)) << "sebelas rupiah";
    // From here on there is no amount that can be said, and the answer is an empty string, not
    // "nol rupiah".
    QTest::newRow("no value") << QVariant() << "";
    QTest::newRow("text no number") << QVariant(QStringLiteral("gratis")) << "";
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << "";
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "";
    // 1e20 is beyond the largest 64-bit integer, about 9.2e18, so it must be turned away before
    // any conversion to that type.
    QTest::newRow("past 64 bits") << QVariant(1e20) << "";
}

void ReceiptTest::terbilangOfExactAmounts()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, words);
    QCOMPARE(TerbilangAmount(amount), words);
}

// Rows of goods in memory, for the layout of a report of any template.
class GoodsRows final : public ReportRows {
public:
    // The order here must match the values read() hands out, since a row is passed as a bare list
    // without names.
    QStringList fieldNames() const override { return {"KodeBarang", "NamaBarang", "HargaBarang", "Stok"}; }
    qint64 count() override { return 1; }
    // Hands out row 0 when the asked range takes it in. Any other range visits nothing and still
    // succeeds, because true means no read error, not that rows were found.
    bool read(qint64 first, qint64 n, const std::function<void(qint64, const QStringList&)>& visit) override
    {
        if (first == 0 && n > 0)
            visit(0, {"BRG-001", "Gula", price, "7"});
        return true;
    }
    // Goes out as the text of HargaBarang. The test sets it before the layout is created.
    QString price;
};

void ReceiptTest::terbilangInEveryTemplate_data()
{
    // The money format is a sample of how 14500 is written, and from it the template has to learn
    // which sign groups thousands and which starts the fraction. Without it "1.001" could be a
    // little over one or a thousand and one.
    QTest::addColumn<QString>("moneyFormat");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("words");
    QTest::newRow("Rp 14.500") << "Rp 14.500"
                               << "Rp 14.500"
                               << "empat belas ribu lima ratus rupiah";
    QTest::newRow("Rp14.500,-") << "Rp14.500,-"
                                << "Rp1.001,-"
                                << "seribu satu rupiah";
    // Comma and point swap roles against the rows above: "1,000,000.50" is a million and 50 sen.
    QTest::newRow("14,500.00") << "14,500.00"
                               << "1,000,000.50"
                               << "satu juta rupiah lima puluh sen";
    QTest::newRow("14500") << "14500"
                           << "-500"
                           << "minus lima ratus rupiah";
    // Text that is no amount passes through the block unchanged, whereas TerbilangAmount() gives
    // an empty string for it.
    QTest::newRow("no number") << "14.500"
                               << "gratis"
                               << "gratis";
}

// {{#terbilang}} says the amount inside in words wherever a template writes it: in a column
// and in a text part, read back as the template's money format wrote it.
void ReceiptTest::terbilangInEveryTemplate()
{
    QFETCH(QString, moneyFormat);
    QFETCH(QString, price);
    QFETCH(QString, words);
    // The price stands in two columns side by side, plain and in words, so one line of the page
    // shows both. The footer puts {{count}} through the same block; GoodsRows counts one row,
    // hence "satu rupiah" below.
    const QString text = QStringLiteral("[report]\ndata = Barang\nmoney format = %1\n\n"
                                        "[columns]\nHarga | 30 | left | {{HargaBarang}}\n"
                                        "Terbilang | 150 | left | {{#terbilang}}{{HargaBarang}}{{/terbilang}}\n\n"
                                        "[report footer]\nJumlah: {{#terbilang}}{{count}}{{/terbilang}}\n")
                             .arg(moneyFormat);
    ReportTemplate t;
    QString error;
    QVERIFY2(parseTemplate(text, &t, &error), qPrintable(error));
    // Kept as its own type until the price is set; the layout takes it as the general ReportRows.
    auto rows = std::make_shared<GoodsRows>();
    rows->price = price;
    auto layout = ReportLayout::create(t, rows, {}, &error);
    QVERIFY2(layout, qPrintable(error));
    const QString page = layout->pageText(0);
    // The page's text sets a tab between columns, so this also proves that the words follow the
    // price in the same row.
    QVERIFY2(page.contains(price + QLatin1Char('\t') + words), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("Jumlah: satu rupiah")), qPrintable(page));
}

void ReceiptTest::layoutFitsTheWidth_data()
{
    QTest::addColumn<int>("width");
    // The paper sizes are known here only as characters per line: 32 on the narrow roll and 48 on
    // the wide one.
    QTest::newRow("58 mm") << 32;
    QTest::newRow("80 mm") << 48;
}

void ReceiptTest::layoutFitsTheWidth()
{
    QFETCH(int, width);
    const Receipt r = sale(width);
    const ReceiptText text = laidOut(r);
    QVERIFY(!text.lines.isEmpty());
    QCOMPARE(text.width, width);
    for (const ReceiptText::Line& l : text.lines) {
        QVERIFY2(l.text.size() <= width, qPrintable(l.text));
        // Blanks at the end would be sent to the printer for nothing, so centred and padded lines
        // must stop at their last character.
        QVERIFY2(!l.text.endsWith(QLatin1Char(' ')), qPrintable(l.text));
    }
    // The shop's name centred and bold, its address centred, a rule across the paper.
    const QStringList lines = text.texts();
    const QString name = r.shopName;
    // Integer division puts an odd blank on the right. For the 18 characters of the name this
    // gives 7 blanks in front on 32 columns and 15 on 48.
    QCOMPARE(lines.value(0), QString((width - name.size()) / 2, QLatin1Char(' ')) + name);
    QCOMPARE(text.lines.value(0).style, ReceiptText::Bold);
    QVERIFY(lines.contains(QString(width, QLatin1Char('-'))));

    // Amounts end at the right edge; the total's line is the large one.
    const auto rightAligned = [&](const QString& start, const QString& amount, ReceiptText::Style style) {
        // The line must fill the width exactly and end in the amount with a blank before it, so
        // caption and amount cannot touch. A failed check leaves only this lambda, so the amounts
        // after it are still checked.
        const ReceiptText::Line l = lineStarting(text, start);
        QVERIFY2(l.text.size() == width && l.text.endsWith(QLatin1Char(' ') + amount), qPrintable(l.text));
        QCOMPARE(l.style, style);
    };
    rightAligned(QStringLiteral("TOTAL"), QStringLiteral("Rp 60.000"), ReceiptText::Large);
    rightAligned(QStringLiteral("Tunai"), QStringLiteral("Rp 100.000"), ReceiptText::Normal);
    rightAligned(QStringLiteral("Kembali"), QStringLiteral("Rp 40.000"), ReceiptText::Normal);
    rightAligned(QStringLiteral("No."), QStringLiteral("J-014"), ReceiptText::Normal);
    // Day comes before month: the sale is of 5 March 2024.
    rightAligned(QStringLiteral("Tanggal"), QStringLiteral("05/03/2024 14:30"), ReceiptText::Normal);
    // The two leading blanks belong to the line: quantity and price stand indented below the name,
    // with 2 x 7250 = 14500 at the right.
    rightAligned(QStringLiteral("  2 x Rp 7.250"), QStringLiteral("Rp 14.500"), ReceiptText::Normal);

    // The long name wrapped at blanks over lines of the width, nothing of it lost.
    const QString longName = r.lines[1].name;
    // The place must be past 0 because the shop's lines come before the goods.
    const qsizetype first = lines.indexOf(lineStarting(text, QStringLiteral("Minyak")).text);
    QVERIFY(first > 0);
    QStringList wrapped;
    // The name's lines run until the indented line with its quantity, "  1 x".
    for (qsizetype i = first; i < lines.size() && !lines[i].startsWith(QStringLiteral("  1 x")); ++i)
        wrapped << lines[i];
    QVERIFY2(wrapped.size() >= 2, qPrintable(wrapped.join(QLatin1Char('/'))));
    // Joining with single blanks gives back the exact name only if breaks fall at blanks and no
    // word is cut, dropped or padded.
    QCOMPARE(wrapped.join(QLatin1Char(' ')), longName);

    // A name that starts like a mark and holds a "|" prints as it is.
    const ReceiptText::Line pencil = lineStarting(text, QStringLiteral("#2"));
    QCOMPARE(pencil.text, QStringLiteral("#2 Pensil | biru"));
    QCOMPARE(pencil.style, ReceiptText::Normal);

    // The total in words, over as many lines as it takes; each line of the footer centred.
    const QString words = Terbilang(60000);
    // Joining and simplifying removes the line breaks and the centring blanks, so the words are
    // found however they were wrapped.
    QVERIFY2(lines.join(QLatin1Char(' ')).simplified().contains(words), qPrintable(lines.join(QLatin1Char('\n'))));
    const QString thanks = QStringLiteral("Terima kasih");
    QVERIFY(lines.contains(QString((width - thanks.size()) / 2, QLatin1Char(' ')) + thanks));
}

void ReceiptTest::shopLinesFromSettingsElseTemplate()
{
    // Only the name and the footer are emptied. The address stays set, which shows that the
    // fallback is decided line by line and not for the shop as a whole.
    Receipt r = sale(32);
    r.shopName.clear();
    r.footer.clear();
    const QStringList lines = laidOut(r).texts();
    // The template's own [shop] lines stand in for settings left empty.
    QVERIFY2(lines.value(0).trimmed() == QStringLiteral("Toko DORVA"), qPrintable(lines.value(0)));
    QVERIFY(lines.value(1).trimmed() == r.address);
    // The template's footer is exactly 32 characters, so at this width it is still one line and
    // can be compared with the last one.
    QVERIFY(lines.last().trimmed() == QStringLiteral("Terima kasih atas kunjungan Anda"));
}

void ReceiptTest::receiptTemplatesRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // "data = Nota" is what makes a template a receipt's. Such a template needs [lines] and may
    // have neither [columns] nor a page size; the last row tests the opposite, a goods report that
    // has [lines].
    const QString head = QStringLiteral("[report]\ndata = Nota\n");
    QTest::newRow("no lines") << head + "[report header]\nToko\n"
                              << "perlu bagian [lines]";
    QTest::newRow("columns") << head + "[lines]\n{{name}}\n[columns]\nKode | 20 | left | {{name}}\n"
                             << "tidak memakai [columns]";
    QTest::newRow("paper size") << head + "[page]\nsize = A4\n[lines]\n{{name}}\n"
                                << "Lebar Kertas";
    QTest::newRow("lines in a report") << "[report]\ndata = Barang\n[columns]\nKode | 20 | left | {{KodeBarang}}\n"
                                          "[lines]\n{{NamaBarang}}\n"
                                       << "hanya dipakai templat nota";
}

void ReceiptTest::receiptTemplatesRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    ReportTemplate t;
    QString error;
    QVERIFY(!parseTemplate(text, &t, &error));
    // Only the telling part of each message is compared, so the wording around it can change
    // without breaking the test.
    QVERIFY2(error.contains(message), qPrintable(error));
}

void ReceiptTest::receiptTemplateIsNoReport()
{
    // A misspelt field is named, not printed as nothing.
    ReportTemplate t;
    QString error;
    // Parsing accepts the unknown field; it is refused only when a receipt is laid out with the
    // template.
    QVERIFY(parseTemplate(QStringLiteral("[report]\ndata = Nota\n[lines]\n{{name}} {{harga}}\n"), &t, &error));
    ReceiptText text;
    QVERIFY(!layoutReceipt(sale(32), t, &text, &error));
    QVERIFY2(error.contains(QStringLiteral("{{harga}}")), qPrintable(error));
    // A width no printer has.
    Receipt narrow = sale(8);
    QVERIFY(!layoutReceipt(narrow, nota(), &text, &error));
    QVERIFY2(error.contains(QStringLiteral("lebar nota 8")), qPrintable(error));
    // Nota.rpt chosen as a report's template says what it is for, and opens no report.
    ReportRequest request;
    // The database does not exist either. That the error speaks of the template shows the template
    // is judged before the missing file gets a say.
    request.databaseFile = QStringLiteral("/nonexistent/DORVA.mdb");
    request.templateFile = notaPath();
    QVERIFY(!produceReport(request, &error));
    QVERIFY2(error.contains(QStringLiteral("templat nota")), qPrintable(error));
}

// Installed system-wide, the receipt reads the shop folder's Nota.rpt when the shop keeps one,
// else the one installed with the program.
void ReceiptTest::shopCopyOfTemplateFirst()
{
    // One folder plays the installed program's, the other the shop's. At first only the shared one
    // holds a template.
    QTemporaryDir shared, shop;
    QVERIFY(QFile::copy(notaPath(), shared.filePath(QStringLiteral("Nota.rpt"))));
    installation::setForTesting(shared.path(), shop.path());
    setProgramFolderForTesting(shop.path());
    // Undone even when a check returns early, or later tests would look in deleted folders. Being
    // declared after the folders, the guard also runs before they are removed.
    const auto undo = qScopeGuard([] {
        installation::setForTesting({}, {});
        setProgramFolderForTesting({});
    });
    QCOMPARE(receiptTemplateFile(), shared.filePath(QStringLiteral("Nota.rpt")));
    QFile own(shop.filePath(QStringLiteral("Nota.rpt")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    // This template has no header and starts its line with BARANG, a word the shipped one need not
    // print. The first line of the output therefore tells which file was used.
    own.write("[report]\ndata = Nota\n[lines]\nBARANG {{name}}\n");
    own.close();
    QCOMPARE(receiptTemplateFile(), own.fileName());
    ReceiptText text;
    QString error;
    // This overload takes a file name and loads the template itself.
    QVERIFY2(layoutReceipt(sale(32), receiptTemplateFile(), &text, &error), qPrintable(error));
    QCOMPARE(text.texts().value(0), QStringLiteral("BARANG Gula Pasir 1 kg"));
}

void ReceiptTest::escPosBytes()
{
    Receipt r = sale(32);
    // The name holds a letter that code page 437 has, the two bytes of the printer's reset
    // command, and a sign the code page lacks. It is 19 characters long and stays on one line of
    // 32.
    r.lines[0].name = QStringLiteral("Café Susu \x1b\x40 Kopi ☕");
    const ReceiptText text = laidOut(r);
    const QByteArray plain = escPosReceipt(text, false);
    QVERIFY(plain.startsWith(escpos::Init + escpos::CodePage437));
    QVERIFY(plain.endsWith(escpos::Feed4 + escpos::PartialCut));
    QVERIFY(!plain.contains(escpos::DrawerPulse));
    QCOMPARE(plain.count(escpos::Init), 1); // the name's ESC @ is not sent as a command
    // The accented letter becomes its single byte 0x82. The escape character and the cup each
    // become "?", while the "@" stays as an ordinary character.
    QVERIFY(plain.contains("Caf\x82 Susu ?@ Kopi ?"));
    const QByteArray total = toCodePage437(lineStarting(text, QStringLiteral("TOTAL")).text);
    // The modes nest: bold and double height go on before the text and come off in reverse order
    // before the newline, so the next line starts plain.
    QVERIFY(
        plain.contains(escpos::BoldOn + escpos::DoubleHeight + total + escpos::NormalSize + escpos::BoldOff + '\n'));

    // The drawer's pulse is added after the paper cut, once, and changes nothing else about the
    // ending.
    const QByteArray drawer = escPosReceipt(text, true);
    QVERIFY(drawer.endsWith(escpos::PartialCut + escpos::DrawerPulse));
    QCOMPARE(drawer.count(escpos::DrawerPulse), 1);
}

void ReceiptTest::escPosToFileDevice_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("drawer");
    QTest::newRow("32, no drawer") << 32 << false;
    QTest::newRow("48, drawer") << 48 << true;
}

// A file stands for /dev/usb/lp0: what the printer was sent is read back from it.
void ReceiptTest::escPosToFileDevice()
{
    QFETCH(int, width);
    QFETCH(bool, drawer);
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("lp0"));
    // The file has to exist beforehand, because a device path that is missing is reported as a
    // printer not plugged in, as the "missing" row further down expects.
    QFile(device).open(QIODevice::WriteOnly);
    // The fields go by position: receipt, printer setting, whether to open the drawer, time limit
    // in milliseconds, template file.
    ReceiptPrintJob job{sale(width), device, drawer, DefaultPrintLimitMs, notaPath()};
    const Waited w = waitFor([&](QObject* context, PrintDone done) { printReceipt(job, context, done); });
    QVERIFY2(w.outcome.ok, qPrintable(w.outcome.message));
    QVERIFY(w.onThisThread);

    QFile f(device);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith(escpos::Init));
    // Comparing with the flag covers both rows: the pulse ends the bytes when the drawer is asked
    // for, and the next line demands that it is nowhere otherwise.
    QCOMPARE(bytes.endsWith(escpos::DrawerPulse), drawer);
    QCOMPARE(bytes.contains(escpos::DrawerPulse), drawer);
    QVERIFY(bytes.contains(escpos::PartialCut));
    const QStringList lines = textOf(bytes);
    // A fresh layout of the same sale must match line for line, so nothing was lost or added on
    // the way to the device.
    QCOMPARE(lines, laidOut(sale(width)).texts());
    for (const QString& l : lines)
        QVERIFY2(l.size() <= width, qPrintable(l));
    QVERIFY(lines.contains(QString(width, QLatin1Char('-'))));
}

void ReceiptTest::escPosToNetworkPrinter()
{
    QTcpServer printer;
    // Without a port given the system picks a free one, so the test does not clash with a service
    // on the machine.
    QVERIFY(printer.listen(QHostAddress::LocalHost));
    QByteArray received;
    bool closed = false;
    // These handlers run on this thread, from the event loop that waitFor() turns. The print can
    // only be received because it is sent in the background.
    connect(&printer, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* s = printer.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, this, [&received, s] { received += s->readAll(); });
        // Bytes may still be waiting when the other side hangs up, so the rest is read before the
        // end is noted.
        connect(s, &QTcpSocket::disconnected, this, [&closed, &received, s] {
            received += s->readAll();
            closed = true;
        });
    });
    ReceiptPrintJob job{sale(48), QStringLiteral("127.0.0.1:%1").arg(printer.serverPort()), true, DefaultPrintLimitMs,
                        notaPath()};
    const Waited w = waitFor([&](QObject* context, PrintDone done) { printReceipt(job, context, done); });
    QVERIFY2(w.outcome.ok, qPrintable(w.outcome.message));
    // The sender may report success before this side has seen the connection close. Comparing
    // without this wait could find only part of the bytes.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
    QCOMPARE(received, escPosReceipt(laidOut(sale(48)), true));
}

// A raw CUPS queue goes through lp with its arguments and the bytes on its input; a fake lp
// early in PATH records both.
void ReceiptTest::escPosToRawQueue()
{
    QTemporaryDir dir;
    QFile lp(dir.filePath(QStringLiteral("lp")));
    QVERIFY(lp.open(QIODevice::WriteOnly));
    // The script writes its arguments, one per line, and then its input to files beside itself.
    // The second argument is the queue's name; for "Mati" it complains on standard error and exits
    // with 1 before reading any input.
    lp.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
             "if [ \"$2\" = Mati ]; then echo 'lp: The printer or class does not exist.' >&2; exit 1; fi\n"
             "cat > \"$(dirname \"$0\")/bytes\"\n");
    lp.close();
    // Without the execute permission the search through PATH would pass over the script.
    lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front, so the fake is found before a real lp, while the script can still find dirname
    // and cat further along.
    qputenv("PATH", dir.path().toLocal8Bit() + ':' + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

    ReceiptPrintJob job{sale(32), QStringLiteral("queue:Kasir_1"), false, DefaultPrintLimitMs, notaPath()};
    Waited w = waitFor([&](QObject* context, PrintDone done) { printReceipt(job, context, done); });
    QVERIFY2(w.outcome.ok, qPrintable(w.outcome.message));
    QFile args(dir.filePath(QStringLiteral("args"))), bytes(dir.filePath(QStringLiteral("bytes")));
    QVERIFY(args.open(QIODevice::ReadOnly) && bytes.open(QIODevice::ReadOnly));
    // The raw option keeps CUPS from treating the printer commands as a document to convert.
    QCOMPARE(args.readAll(), QByteArray("-d\nKasir_1\n-o\nraw\n"));
    QCOMPARE(bytes.readAll(), escPosReceipt(laidOut(sale(32)), false));

    job.printer = QStringLiteral("queue:Mati");
    w = waitFor([&](QObject* context, PrintDone done) { printReceipt(job, context, done); });
    QVERIFY(!w.outcome.ok);
    // The outcome must name the queue and carry what lp wrote to standard error, even though the
    // script ended without taking the receipt.
    QVERIFY2(w.outcome.message.contains(QStringLiteral("antrean cetak Mati menolak nota: lp: The printer")),
             qPrintable(w.outcome.message));
}

void ReceiptTest::printerFailsWithinLimit_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("message");
    // Static, because the rows hold paths in this folder and run after this function has returned.
    // A plain local would have deleted the folder by then.
    static QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("noreader"));
    ::mkfifo(fifo.toLocal8Bit().constData(), 0600);
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // is refused at once and does not run into the limit.
    QTcpServer closedPort;
    closedPort.listen(QHostAddress::LocalHost);
    const quint16 port = closedPort.serverPort();
    closedPort.close();

    QTest::newRow("none") << ""
                          << "Printer nota belum diatur";
    QTest::newRow("unknown kind") << "lp0"
                                  << "Printer \"lp0\" tidak dikenal";
    // The name holds a blank, a semicolon and other shell signs, and must be refused as a name
    // before a queue is tried.
    QTest::newRow("queue name") << "queue:Kasir; rm -rf ~"
                                << "Nama antrean printer";
    QTest::newRow("port") << "printer:70000"
                          << "port \"70000\" harus angka 1 sampai 65535";
    QTest::newRow("folder") << dir.path() << "adalah folder, bukan printer";
    QTest::newRow("missing") << dir.filePath(QStringLiteral("usb/lp9")) << "tidak ada (printer belum dipasang";
    // Opening a named pipe for writing blocks while nobody reads it, so a plain open would hang
    // here. The print has to notice and give the reason.
    QTest::newRow("no reader") << fifo << "tidak tersambung ke printer";
    QTest::newRow("refused") << QStringLiteral("127.0.0.1:%1").arg(port) << "menolak sambungan";
    // The ending .invalid is reserved and never resolves. The system's own reason follows the
    // colon and differs between machines, so it is not compared.
    QTest::newRow("unknown host") << "printer.invalid:9100"
                                  << "Printer tidak dapat dihubungi: ";
    QTest::newRow("no system printer") << "system:Tidak_Ada"
                                       << "Printer sistem Tidak_Ada tidak ada";
    // For root the permission bits do not stop a write, so the row would fail there and is left
    // out.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QFile(locked).open(QIODevice::WriteOnly);
        QFile::setPermissions(locked, QFile::ReadOwner);
        QTest::newRow("not writable") << locked << "grup lp";
    }
}

// A printer that is not there, not allowed or refuses gives its reason, never a hang, and the
// reason comes on the caller's thread after the call has returned.
void ReceiptTest::printerFailsWithinLimit()
{
    QFETCH(QString, setting);
    QFETCH(QString, message);
    // One second is the limit for the print, well below the 30 seconds waitFor() allows; a hang
    // would therefore show as an outcome that never came.
    ReceiptPrintJob job{sale(32), setting, true, 1000, notaPath()};
    const Waited w = waitFor([&](QObject* context, PrintDone done) { printReceipt(job, context, done); });
    QVERIFY(!w.outcome.ok);
    QVERIFY(w.onThisThread);
    QVERIFY2(w.outcome.message.contains(message), qPrintable(w.outcome.message));
}

// A device and a network printer that take the first bytes and then nothing more (a printer
// out of paper): the print gives up at its limit.
void ReceiptTest::silentPrintersGiveUp()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("silent"));
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Opened without blocking, the reading end succeeds although no writer is there yet. It stays
    // open and is never read, so the writer can open the pipe but gets stuck once it is full.
    const int reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const auto closeReader = qScopeGuard([&] { ::close(reader); });
    // A receipt of normal size would fit in the pipe's or socket's buffer and count as sent, hence
    // 64 MiB handed over directly and not through printReceipt().
    const QByteArray big(qsizetype{64} * 1024 * 1024, 'x'); // more than any buffer on the way holds
    Waited w =
        waitFor([&](QObject* context, PrintDone done) { sendToPrinterInBackground(fifo, big, 300, context, done); });
    QVERIFY(!w.outcome.ok);
    // 300 ms is told as "0,3 detik", with the decimal comma of Indonesian.
    QVERIFY2(w.outcome.message.contains(QStringLiteral("tidak menerima nota dalam 0,3 detik")),
             qPrintable(w.outcome.message));

    // A listener that never accepts nor reads: the connection is made, the bytes stop.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    const auto closeListener = qScopeGuard([&] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system chooses one; getsockname() below writes
    // it back into the same variable.
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The system completes connections to a listening socket by itself, up to the backlog, so the
    // sender connects although accept() is never called.
    QCOMPARE(::listen(listener, 1), 0);
    socklen_t len = sizeof(address);
    QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len), 0);
    const QString setting = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    w = waitFor([&](QObject* context, PrintDone done) { sendToPrinterInBackground(setting, big, 300, context, done); });
    QVERIFY(!w.outcome.ok);
    QVERIFY2(w.outcome.message.contains(QStringLiteral("tidak menjawab dalam 0,3 detik")),
             qPrintable(w.outcome.message));
}

void ReceiptTest::slowQueueGivesUp()
{
    QTemporaryDir dir;
    QFile lp(dir.filePath(QStringLiteral("lp")));
    QVERIFY(lp.open(QIODevice::WriteOnly));
    // With exec the sleep takes over the script's own process and is not a child of it, so ending
    // that process ends the sleep too.
    lp.write("#!/bin/sh\nexec sleep 60\n");
    lp.close();
    lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit() + ':' + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // The limit of 300 ms lies far below the 60 seconds of the script, so only giving up can bring
    // an outcome within waitFor()'s 30 seconds.
    ReceiptPrintJob job{sale(32), QStringLiteral("queue:Kasir"), false, 300, notaPath()};
    const Waited w = waitFor([&](QObject* context, PrintDone done) { printReceipt(job, context, done); });
    QVERIFY(!w.outcome.ok);
    QVERIFY2(w.outcome.message.contains(QStringLiteral("antrean cetak Kasir tidak menjawab dalam 0,3 detik")),
             qPrintable(w.outcome.message));
}

void ReceiptTest::pdfReceipt_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("paperMm");
    QTest::newRow("58 mm") << 32 << 58.0;
    QTest::newRow("80 mm") << 48 << 80.0;
}

void ReceiptTest::pdfReceipt()
{
    // pdfinfo, used for the page width, comes in the same poppler-utils package, so one check
    // serves for both.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(int, width);
    QFETCH(double, paperMm);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("nota.pdf"));
    const ReceiptText text = laidOut(sale(width));
    QString error;
    QVERIFY2(writeReceiptPdf(text, pdf, &error), qPrintable(error));
    // A point is 1/72 inch and an inch 25.4 mm: 58 mm make about 164.4 points and 80 mm about
    // 226.8. Half a point is allowed for rounding.
    QVERIFY(qAbs(pdfPageWidth(pdf) - paperMm / 25.4 * 72) < 0.5);

    // Every line, in its order, as the printer would print it.
    const QString read = pdfText(pdf);
    QStringList found = read.split(QLatin1Char('\n'));
    // The tool's blanks stand for positions on the page and need not match the receipt's columns.
    // Both sides are therefore reduced to single blanks and lose their empty lines, which leaves
    // words and order to compare.
    for (QString& l : found)
        l = l.simplified();
    found.removeAll(QString());
    QStringList expected = text.texts();
    for (QString& l : expected)
        l = l.simplified();
    expected.removeAll(QString());
    QCOMPARE(found, expected);
    // The total's amount stands apart from its caption, at the right edge.
    QVERIFY2(read.contains(QRegularExpression(QStringLiteral("TOTAL\\s{2,}Rp 60.000"))), qPrintable(read));

    // A folder that cannot take the file says so, and nothing is left.
    QVERIFY(!writeReceiptPdf(text, dir.filePath(QStringLiteral("tidak/ada/nota.pdf")), &error));
    QVERIFY2(error.contains(QStringLiteral("tidak dapat ditulis")), qPrintable(error));
}

// This main creates the application object first. waitFor() needs it for the main thread and the
// event loop, and so do the sockets.
QTEST_MAIN(ReceiptTest)
#include "tst_receipt.moc"

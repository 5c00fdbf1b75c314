// The five conversions between what a text box shows and what the file holds, in the C
// locale and in the shop's own Indonesian one, where "," is the decimal separator and "."
// groups thousands.
#include "common/Conversions.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace dorva;

namespace {

// The name in a row's locale column becomes a QLocale here, so a locale added to any table needs a
// branch here first. Language and country are given as constants, so the result does not depend on
// the machine's own settings.
QLocale localeNamed(const QString& name)
{
    if (name == QLatin1String("C"))
        return QLocale::c();
    if (name == QLatin1String("id_ID"))
        return QLocale(QLocale::Indonesian, QLocale::Indonesia);
    if (name == QLatin1String("sv_SE"))
        return QLocale(QLocale::Swedish, QLocale::Sweden);
    if (name == QLatin1String("ar_EG"))
        return QLocale(QLocale::Arabic, QLocale::Egypt);
    if (name == QLatin1String("de_CH"))
        return QLocale(QLocale::German, QLocale::Switzerland);
    if (name == QLatin1String("tr_TR"))
        return QLocale(QLocale::Turkish, QLocale::Turkey);
    // qFatal ends the program, which is why no return follows it. A mistyped name in a table stops
    // the run instead of quietly testing some other locale.
    qFatal("unknown locale %s", qPrintable(name));
}

// Every bit of a double, so that 0 and -0, or 1.5 and 1.5000000000000002, are told apart
// and infinities compare as themselves.
QString exact(double d)
{
    // Seventeen significant digits are enough to tell any two doubles apart: 0.1 + 0.2 gives
    // 0.30000000000000004, while 0.3 gives 0.29999999999999999. QString::number writes in the C
    // locale whatever the default is, so the locale under test cannot change this text.
    return QString::number(d, 'g', 17);
}

const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// Qt Test runs each private slot as a test, once for every row made by the slot of the same name
// ending in _data. The tests hand a locale to the conversions only through QLocale::setDefault,
// which is state shared by the whole process, so it is saved before the first test and put back
// after each row.
class TstConversions final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_saved = QLocale(); }
    // This runs after a failed row too, although a failing QCOMPARE returns early from the test.
    // rightText sets no locale of its own and so runs in the restored one.
    void cleanup() { QLocale::setDefault(m_saved); }

    void textToNumber_data();
    void textToNumber();
    void numberToText_data();
    void numberToText();
    void roundTrip_data();
    void roundTrip();
    void isNumericText_data();
    void isNumericText();
    void upperText_data();
    void upperText();
    void rightText_data();
    void rightText();

private:
    QLocale m_saved;
};

// Two rows for each case, one in each locale, each with its own expected value.
template <typename T> static void bothLocales(const char* name, const QString& text, T inC, T inId)
{
    // The values streamed in must match the columns in order and type. T is deduced from both
    // results, so 1.0 and 1.5 work together for a double column, while 1 and 1.5 would not
    // compile.
    QTest::addRow("C: %s", name) << QStringLiteral("C") << text << inC;
    QTest::addRow("id_ID: %s", name) << QStringLiteral("id_ID") << text << inId;
}

void TstConversions::textToNumber_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // Taking v as a double lets the rows below write plain whole numbers and still fill the double
    // column.
    const auto same = [](const char* name, const QString& text, double v) { bothLocales(name, text, v, v); };
    same("empty", QString(), 0);
    same("letters", QStringLiteral("abc"), 0);
    same("twelve then letters", QStringLiteral("12abc"), 12);
    same("blank then seven", QStringLiteral(" 7"), 7);
    // Blanks are dropped wherever they stand, so the two digits join to make 12. IsNumericText
    // refuses this same text.
    same("one blank two", QStringLiteral("1 2"), 12);
    same("tabs and line feeds anywhere", QStringLiteral("\t1\n2 .\t5"), 12.5);
    same("point in every locale", QStringLiteral("1.5"), 1.5);
    // In the C locale the comma is just a character that ends the number, leaving 1; in Indonesian
    // it begins the fraction.
    bothLocales("locale comma", QStringLiteral("1,5"), 1.0, 1.5);
    // The point is read as a decimal point even in Indonesian, so "1.000" is 1. The comma would
    // then be a second separator, and reading stops there.
    bothLocales("Indonesian grouping is not read", QStringLiteral("1.000,5"), 1.0, 1.0);
    bothLocales("second separator stops", QStringLiteral("1,2,3"), 1.0, 1.2);
    same("second point stops", QStringLiteral("1.2.3"), 1.2);
    same("plus sign", QStringLiteral("+3"), 3);
    same("minus sign", QStringLiteral("-5"), -5);
    same("blank after sign", QStringLiteral("- 5"), -5);
    same("two signs", QStringLiteral("--5"), 0);
    same("lone sign", QStringLiteral("-"), 0);
    same("lone point", QStringLiteral("."), 0);
    same("sign and point", QStringLiteral("-."), 0);
    same("no digit before the point", QStringLiteral("-.25"), -0.25);
    same("point at the end", QStringLiteral("5."), 5);
    // The sign of zero matters in this row: exact() would write a negative zero as "-0", which
    // does not match the expected "0".
    same("minus nought is nought", QStringLiteral("-0"), 0);
    same("sign after digits", QStringLiteral("5-"), 5);
    same("currency sign", QStringLiteral("Rp5"), 0);
    same("quantity of three and a letter", QStringLiteral("3x"), 3);
    same("exponent", QStringLiteral("1E3"), 1000);
    same("small e, minus", QStringLiteral("25e-2"), 0.25);
    same("exponent plus", QStringLiteral("2E+2"), 200);
    same("blanks in the exponent", QStringLiteral("1 e - 2"), 0.01);
    // An exponent mark without digits after it is left out, and the 12 already read stands.
    same("E with no digits", QStringLiteral("12E"), 12);
    same("E and sign with no digits", QStringLiteral("12E+"), 12);
    same("E then a letter", QStringLiteral("12Ex"), 12);
    // In the C locale reading ends at the comma, so the exponent is never reached and the result
    // is 1. In Indonesian it is 1.5 times 100.
    bothLocales("locale comma and exponent", QStringLiteral("1,5E2"), 1.0, 150.0);
    same("many leading noughts", QStringLiteral("0000000000000000000000000000042"), 42);
    same("too large", QStringLiteral("1E400"), kInf);
    same("too large, negative", QStringLiteral("-1E400"), -kInf);
    same("too small", QStringLiteral("1E-400"), 0);
    // The exponent does not fit in an int, so gathering its digits must not wrap round to a small
    // or negative value; the result is still infinity.
    same("exponent beyond any int", QStringLiteral("1E99999999999999999999"), kInf);
}

void TstConversions::textToNumber()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QLocale::setDefault(localeNamed(locale));
    // The texts are compared because QCOMPARE on two doubles allows a small relative difference.
    QCOMPARE(exact(TextToNumber(text)), exact(expected));
}

void TstConversions::numberToText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* name, double n, const char* inC, const char* inId) {
        QTest::addRow("C: %s", name) << QStringLiteral("C") << n << QString::fromUtf8(inC);
        QTest::addRow("id_ID: %s", name) << QStringLiteral("id_ID") << n << QString::fromUtf8(inId);
    };
    row("three times 250", 3 * 250.0, "750", "750");
    row("zero", 0.0, "0", "0");
    // The sign is dropped, so a text box never shows "-0".
    row("minus zero", -0.0, "0", "0");
    row("minus five", -5.0, "-5", "-5");
    row("no grouping", 1234567.0, "1234567", "1234567");
    row("one and a half", 1.5, "1.5", "1,5");
    row("negative fraction, grouped size", -1234567.25, "-1234567.25", "-1234567,25");
    // The sum is really 0.30000000000000004; at fifteen significant digits the stray end
    // disappears.
    row("sum error rounded away", 0.1 + 0.2, "0.3", "0,3");
    row("fifteen significant digits", 1.0 / 3.0, "0.333333333333333", "0,333333333333333");
    row("fifteen digit whole number", 123456789012345.0, "123456789012345", "123456789012345");
    // 1e15 has sixteen digits before the point, one more than the fifteen kept, so the form with
    // an exponent takes over. The row above, with exactly fifteen, is still written out in full.
    row("sixteen digits need an exponent", 1e15, "1E+15", "1E+15");
    row("small number", 0.00001, "1E-05", "1E-05");
    row("small fraction", 1.25e-7, "1.25E-07", "1,25E-07");
    // The isNumericText table refuses "inf", so infinity does not survive a round trip and is not
    // among the numbers in roundTrip_data.
    row("infinite", kInf, "inf", "inf");
}

void TstConversions::numberToText()
{
    QFETCH(QString, locale);
    QFETCH(double, number);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));
    QCOMPARE(NumberToText(number), expected);
}

// What the program writes as text reads back as the same number, as a whole number text,
// in the shop's locale and in locales with their own digits, minus signs and separators.
void TstConversions::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("number");

    // Each number here has at most fifteen significant digits, which a new entry must keep to: 1.0
    // / 3.0 would be written as 0.333333333333333 and read back as a different double. 1e-10 and
    // 1e20 take the path through an exponent.
    const double numbers[] = {1.5,     -1.5, 750, 0.3, 1234567.25, 0.001, -0.125, 1e-10, 1e20, 123456789012345.0,
                              2500.75, 0.5};
    for (const char* locale : {"C", "id_ID", "sv_SE", "ar_EG", "de_CH"})
        for (double n : numbers)
            QTest::addRow("%s: %s", locale, qPrintable(exact(n))) << QString::fromLatin1(locale) << n;
}

void TstConversions::roundTrip()
{
    QFETCH(QString, locale);
    QFETCH(double, number);
    QLocale::setDefault(localeNamed(locale));

    const QString text = NumberToText(number);
    QCOMPARE(exact(TextToNumber(text)), exact(number));
    // No number in the table is zero, so a call that returned true without storing a value would
    // fail the comparison below.
    double parsed = 0;
    QVERIFY2(ParseWholeNumber(text, &parsed), qPrintable(text));
    QCOMPARE(exact(parsed), exact(number));
    QVERIFY(IsNumericText(text));
}

void TstConversions::isNumericText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("value");

    const auto row = [](const char* name, const QString& text, bool inC, double vC, bool inId, double vId) {
        QTest::addRow("C: %s", name) << QStringLiteral("C") << text << inC << vC;
        QTest::addRow("id_ID: %s", name) << QStringLiteral("id_ID") << text << inId << vId;
    };
    // For texts that both locales judge alike. The value given to refused rows is only a filler,
    // since the test does not look at it when numeric is false.
    const auto yes = [&](const char* name, const QString& text, double v) { row(name, text, true, v, true, v); };
    const auto no = [&](const char* name, const QString& text) { row(name, text, false, 0, false, 0); };
    yes("twelve", QStringLiteral("12"), 12);
    yes("blanks around", QStringLiteral(" \t12 \n"), 12);
    yes("signs", QStringLiteral("+12"), 12);
    yes("negative fraction", QStringLiteral("-12.5"), -12.5);
    yes("no digit before the point", QStringLiteral(".5"), 0.5);
    yes("point at the end", QStringLiteral("5."), 5);
    yes("exponent", QStringLiteral("1e3"), 1000);
    yes("exponent with sign", QStringLiteral("-2.5E-2"), -0.025);
    // A number too small for a double is accepted as zero, but one too large is refused further
    // down, although TextToNumber turns "1E400" into infinity.
    yes("too small is nought", QStringLiteral("1e-400"), 0);
    row("locale comma", QStringLiteral("1,5"), false, 0, true, 1.5);
    row("locale comma with blanks", QStringLiteral(" 1,5 "), false, 0, true, 1.5);
    no("twelve and a letter", QStringLiteral("12a"));
    no("empty", QString());
    no("blanks", QStringLiteral("   "));
    no("lone minus", QStringLiteral("-"));
    no("lone plus", QStringLiteral("+"));
    no("lone point", QStringLiteral("."));
    no("sign and point", QStringLiteral("-."));
    no("blank inside", QStringLiteral("1 2"));
    no("blank after the sign", QStringLiteral("- 5"));
    no("two points", QStringLiteral("1.2.3"));
    no("point and comma", QStringLiteral("1.000,5"));
    // Grouping is refused in the C locale as well, where the comma would separate thousands.
    no("two commas", QStringLiteral("1,000,000"));
    no("E with no digits", QStringLiteral("1e"));
    no("E and sign with no digits", QStringLiteral("1e+"));
    no("exponent alone", QStringLiteral("e3"));
    no("fraction in the exponent", QStringLiteral("1e3.5"));
    no("currency sign", QStringLiteral("Rp 5"));
    no("sign after digits", QStringLiteral("5-"));
    no("hexadecimal", QStringLiteral("0x10"));
    no("infinity word", QStringLiteral("inf"));
    no("too large", QStringLiteral("1e400"));
    no("Arabic digits", QString::fromUtf8("\u0661\u0662"));
}

// ParseWholeNumber is IsNumericText with the value; they are checked together so that a
// text is never called numeric and then read as some other number.
void TstConversions::isNumericText()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, value);
    QLocale::setDefault(localeNamed(locale));

    QCOMPARE(IsNumericText(text), numeric);
    // No row expects -999, so this starting value shows whether the call stored anything.
    double parsed = -999;
    QCOMPARE(ParseWholeNumber(text, &parsed), numeric);
    if (numeric) {
        QCOMPARE(exact(parsed), exact(value));
        // For a text called numeric, the lenient reader must give the very same double as the
        // strict one.
        QCOMPARE(exact(TextToNumber(text)), exact(value));
    } else {
        QCOMPARE(parsed, -999.0); // a refused text leaves the number alone
    }
}

void TstConversions::upperText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The Turkish locale would put a dotted capital I for i if the locale's rules were used;
    // the goods search must compare alike on every machine.
    for (const char* locale : {"C", "id_ID", "tr_TR"}) {
        QTest::addRow("%s: code", locale)
            << QString::fromLatin1(locale) << QStringLiteral("brg-001a") << QStringLiteral("BRG-001A");
        // This is the row that shows the Turkish difference: it holds two small letters i, while
        // the code and the accented text have none.
        QTest::addRow("%s: name", locale) << QString::fromLatin1(locale) << QStringLiteral("Minyak goreng 1 liter")
                                          << QStringLiteral("MINYAK GORENG 1 LITER");
        QTest::addRow("%s: accented", locale)
            << QString::fromLatin1(locale) << QString::fromUtf8("caf\u00e9 \u00e0 la cr\u00e8me")
            << QString::fromUtf8("CAF\u00c9 \u00c0 LA CR\u00c8ME");
        QTest::addRow("%s: empty", locale) << QString::fromLatin1(locale) << QString() << QString();
    }
}

void TstConversions::upperText()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));
    QCOMPARE(UpperText(text), expected);
}

void TstConversions::rightText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("goods code") << QStringLiteral("BRG-007") << 3 << QStringLiteral("007");
    // Only the last three characters count, so the leading 1 is lost and "BRG-1007" gives the same
    // result as "BRG-007".
    QTest::newRow("four digits") << QStringLiteral("BRG-1007") << 3 << QStringLiteral("007");
    QTest::newRow("as long as n") << QStringLiteral("J-1") << 3 << QStringLiteral("J-1");
    // A short text comes back whole and is not padded to n characters.
    QTest::newRow("shorter than n") << QStringLiteral("7") << 3 << QStringLiteral("7");
    QTest::newRow("empty") << QString() << 3 << QString();
    QTest::newRow("n is nought") << QStringLiteral("BRG-007") << 0 << QString();
    // QString::right returns the whole string for a negative count, so RightText cannot simply
    // pass n on; here the result must be empty.
    QTest::newRow("n below nought") << QStringLiteral("BRG-007") << -2 << QString();
}

void TstConversions::rightText()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(RightText(text, n), expected);
}

// This main creates no application object, so tests added here cannot rely on one or on an event
// loop. The moc file is included after the class because Q_OBJECT is used in a source file, not a
// header.
QTEST_APPLESS_MAIN(TstConversions)
#include "tst_conversions.moc"

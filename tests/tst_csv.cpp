// Reading and writing comma-separated text as spreadsheets and mdb-export write it.
#include "common/Csv.h"

#include <QTest>

using namespace dorva;

namespace {

// What one pass over some bytes gave. rows and quoted have the same shape, so quoted[i][j] belongs
// to the text at rows[i][j]. Records read before a fault stay in rows, and faults() counts them.
struct Read {
    QList<QStringList> rows;
    QList<QList<bool>> quoted;
    std::optional<csv::Fault> fault;
};

// Drains a reader into plain lists that QCOMPARE can compare whole. The loop ends when next
// returns false, which happens at the end of the bytes and at a fault alike, so only the fault
// taken afterwards tells a complete reading from a broken one.
Read readAll(const QByteArray& bytes)
{
    csv::Reader reader(bytes);
    Read r;
    // One list is handed to next for all the records. The rows come out right only because next
    // replaces what the record before left in it.
    QList<csv::Field> fields;
    while (reader.next(&fields)) {
        QStringList row;
        QList<bool> q;
        for (const csv::Field& f : fields) {
            row << f.text;
            q << f.quoted;
        }
        r.rows << row;
        r.quoted << q;
    }
    r.fault = reader.fault();
    return r;
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data is not a test: it fills
// the table for the slot of the same name, and each QFETCH there must name a column with the very
// type it was added with. That is why qint64 and qsizetype values are cast in the tables.
class tst_Csv final : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void emptyQuotedIsTextUnquotedIsNothing();
    void onlyTheFirstBytesAreAByteOrderMark_data();
    void onlyTheFirstBytesAreAByteOrderMark();
    void faults_data();
    void faults();
    void utf8_data();
    void utf8();
    void writtenTextReadsBack();
    void numbers_data();
    void numbers();
    void writtenNumbersReadBack_data();
    void writtenNumbersReadBack();
    void notations_data();
    void notations();
};

// Each row holds raw bytes and the whole table they must give. The three line endings are covered,
// and a line break at the very end closes the last record without starting another:
// "a,b\r\n1,2\r\n" is two records, not three.
void tst_Csv::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");

    using Rows = QList<QStringList>;
    QTest::newRow("CRLF, last line ended") << QByteArray("a,b\r\n1,2\r\n") << Rows{{"a", "b"}, {"1", "2"}};
    QTest::newRow("LF, last line open") << QByteArray("a,b\n1,2") << Rows{{"a", "b"}, {"1", "2"}};
    QTest::newRow("CR alone") << QByteArray("a,b\r1,2\r") << Rows{{"a", "b"}, {"1", "2"}};
    // The literal is cut in two after the mark because a hexadecimal escape takes in every hex
    // digit that follows; the "a" of the first field would otherwise become part of the last
    // escape.
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBF"
                                                           "a,b\n")
                                             << Rows{{"a", "b"}};
    // Inside quotes a doubled quote stands for one. Of the three quotes that end the second field,
    // the first two give the one after Celup and the third closes the field. The CRLF in the third
    // field is kept as both characters.
    QTest::newRow("comma, quote and line break in quotes")
        << QByteArray("\"Gula, 1 kg\",\"Teh \"\"Celup\"\"\",\"dua\r\nbaris\"\n")
        << Rows{{"Gula, 1 kg", "Teh \"Celup\"", "dua\r\nbaris"}};
    // Two commas part three fields, so a comma at the end of a line means one more empty field.
    QTest::newRow("empty fields, trailing comma") << QByteArray(",,\n") << Rows{{"", "", ""}};
    QTest::newRow("blanks kept") << QByteArray(" a , b \n") << Rows{{" a ", " b "}};
    QTest::newRow("a blank line is a record of one empty field") << QByteArray("a\n\nb\n") << Rows{{"a"}, {""}, {"b"}};
    QTest::newRow("quoted field at the very end") << QByteArray("a,\"b\"") << Rows{{"a", "b"}};
}

void tst_Csv::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    const Read r = readAll(bytes);
    // The message can be evaluated also when the check holds, so the fault is looked into only
    // where there is one.
    QVERIFY2(!r.fault, qPrintable(r.fault ? r.fault->what : QString()));
    QCOMPARE(r.rows, rows);
}

// Both empty fields come back as the same empty text, and only the quoted flag keeps them apart:
// the bytes \"\",,\"x\" give true, false, true.
void tst_Csv::emptyQuotedIsTextUnquotedIsNothing()
{
    const Read r = readAll("\"\",,\"x\"\n");
    // The extra parentheses keep the commas within the braces from being taken as further
    // arguments of the macro.
    QCOMPARE(r.rows, (QList<QStringList>{{"", "", "x"}}));
    QCOMPARE(r.quoted, (QList<QList<bool>>{{true, false, true}}));

    // isEmpty asks whether there is any record to read, not whether there are bytes: a lone
    // byte-order mark counts as empty, while a single line break does not, being a record of one
    // empty field.
    QVERIFY(csv::Reader(QByteArray()).isEmpty());
    QVERIFY(csv::Reader(QByteArray("\xEF\xBB\xBF")).isEmpty());
    QVERIFY(!csv::Reader(QByteArray("\n")).isEmpty());
}

void tst_Csv::onlyTheFirstBytesAreAByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");

    using Rows = QList<QStringList>;
    const QByteArray bom = "\xEF\xBB\xBF";
    // This is the character the three bytes of the mark decode to. Wherever the mark is text and
    // not a signature, the field must hold it.
    const QString feff(QChar(0xFEFF));
    QTest::newRow("first field of a record")
        << QByteArray("a,b\n" + bom + "x,y\n") << Rows{{"a", "b"}, {feff + "x", "y"}};
    QTest::newRow("a field in the middle")
        << QByteArray("a,b\nx," + bom + "y\n") << Rows{{"a", "b"}, {"x", feff + "y"}};
    QTest::newRow("in quotes") << QByteArray("a\n\"" + bom + "Gula, 1 kg\"\n") << Rows{{"a"}, {feff + "Gula, 1 kg"}};
    // The first field of the second record is the mark alone. It must come back as that one
    // character, not as an empty field.
    QTest::newRow("nothing but the mark") << QByteArray("a,b\n" + bom + ",\n") << Rows{{"a", "b"}, {feff, ""}};
    // Dropping the mark happens once. The first three bytes go, and the next three stay as the
    // first character of the field.
    QTest::newRow("two marks at the start: the second is text") << QByteArray(bom + bom + "a\n") << Rows{{feff + "a"}};
}

void tst_Csv::onlyTheFirstBytesAreAByteOrderMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    const Read r = readAll(bytes);
    QVERIFY(!r.fault);
    QCOMPARE(r.rows, rows);
}

// Row and column count from 1, and the heading line is row 1. The column is the number of the
// field, not of the character. mentions is a piece of the Indonesian message, and readBefore is
// how many records were handed out ahead of the fault.
void tst_Csv::faults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("mentions");
    QTest::addColumn<int>("readBefore");

    // The open quote takes in the line break and "3,4" up to the end of the bytes, yet the fault
    // is named where the field began, at row 2 and column 2. Only the heading was read before it.
    QTest::newRow("quote never closed") << QByteArray("a,b\n1,\"dua\n3,4\n") << qint64(2) << 2 << "tidak ditutup" << 1;
    QTest::newRow("text after the closing quote")
        << QByteArray("a,b\n\"x\"y,2\n") << qint64(2) << 1 << "sesudah tanda petik" << 1;
    // The quote is the fifth character of its line but stands in the second field, hence column 2.
    QTest::newRow("quote inside a plain field")
        << QByteArray("a,b\n1,2\n3,4 \"inci\"\n") << qint64(3) << 2 << "di tengah isian" << 2;
}

void tst_Csv::faults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, row);
    QFETCH(int, column);
    QFETCH(QString, mentions);
    QFETCH(int, readBefore);
    const Read r = readAll(bytes);
    // This check must come first: the lines below look into the fault, and a failed QVERIFY leaves
    // the function.
    QVERIFY(r.fault);
    QCOMPARE(r.fault->row, row);
    QCOMPARE(r.fault->column, column);
    QVERIFY2(r.fault->what.contains(mentions), qPrintable(r.fault->what));
    // The record with the fault is not handed out, not even the fields ahead of the bad one. Here
    // "3,4 \"inci\"" leaves the two records above it and nothing of its own.
    QCOMPARE(r.rows.size(), readBefore);
}

// badAt is the index of the byte where the first broken sequence starts, or -1 when there is none.
// It is the start that counts, not the byte that gives the fault away: "ok" followed by two bytes
// of an unfinished three gives 2.
void tst_Csv::utf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("badAt");

    QTest::newRow("ASCII") << QByteArray("Beras 5 kg") << qsizetype(-1);
    QTest::newRow("two, three and four bytes")
        << QByteArray("Rp \xC2\xA0 \xE2\x82\xAC \xF0\x9F\x9B\x92") << qsizetype(-1);
    // The byte E9 announces a sequence of three, but a plain space follows where a continuation
    // byte is due. "Caf" takes up 0 to 2, so the fault is at 3.
    QTest::newRow("Latin-1 byte from an old export") << QByteArray("Caf\xE9 Susu") << qsizetype(3);
    // UTF-8 allows only the shortest form of a character. A slash fits in one byte, so its forms
    // in two and in three bytes are both refused.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << qsizetype(1);
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << qsizetype(0);
    QTest::newRow("surrogate") << QByteArray("ab\xED\xA0\x80") << qsizetype(2);
    // These four bytes would give U+110000, one past the last code point there is.
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << qsizetype(0);
    QTest::newRow("cut short at the end") << QByteArray("ok\xE2\x82") << qsizetype(2);
    QTest::newRow("lone continuation byte") << QByteArray("\x80") << qsizetype(0);
}

void tst_Csv::utf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, badAt);
    QCOMPARE(csv::firstInvalidUtf8(bytes), badAt);

    // In a file the fault is named by its row and column, quoted or not.
    const QByteArray file = "a,b\nx," + bytes + "\n\"" + bytes + "\",y\n";
    const Read r = readAll(file);
    if (badAt < 0) {
        QVERIFY(!r.fault);
        // value gives an empty result for a place that does not exist, so a table that came out
        // too short fails the comparison and does not stop the program.
        QCOMPARE(r.rows.value(1).value(1), QString::fromUtf8(bytes));
        QCOMPARE(r.rows.value(2).value(0), QString::fromUtf8(bytes));
    } else {
        QVERIFY(r.fault);
        // The tested bytes stand plain at row 2, column 2, and again in quotes at row 3, column 1.
        // Reading ends at the first fault, so the place named here is that of the plain field.
        QCOMPARE(r.fault->row, qint64(2));
        QCOMPARE(r.fault->column, 2);
        QVERIFY(r.fault->what.contains("UTF-8"));
    }
}

// Writes ten texts as one record and reads them back. Among them are the cases that need quotes: a
// comma, a quote, both kinds of line break and the empty text.
void tst_Csv::writtenTextReadsBack()
{
    const QStringList texts = {"Beras",     "",   "Gula, 1 kg", "Teh \"Celup\"", "dua\nbaris", "tiga\r\nbaris",
                               "  blank  ", "\"", ",",          "Kopi ☕ 200 g"};
    QByteArray out;
    for (int i = 0; i < texts.size(); ++i) {
        // The comma goes before every field but the first. One after the last field would read
        // back as an eleventh, empty field.
        if (i > 0)
            out.append(',');
        // appendText takes UTF-8 bytes and adds one field only; the commas and the line end are
        // left to the caller.
        csv::appendText(&out, texts.at(i).toUtf8());
    }
    out.append(csv::LineEnd);
    const Read r = readAll(out);
    QVERIFY(!r.fault);
    // The ten texts must come back as a single row although two of them hold line breaks.
    QCOMPARE(r.rows, QList<QStringList>{texts});
    // Only what needs quotes gets them; the empty text is quoted to stay a text.
    QVERIFY(out.startsWith("Beras,\"\",\"Gula, 1 kg\",\"Teh \"\"Celup\"\"\""));
}

// For a text that is refused, integer and value are mere fillers, since numbers() returns before
// it looks at them.
void tst_Csv::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<double>("value");

    QTest::newRow("whole") << "72000" << true << true << 72000.0;
    QTest::newRow("negative") << "-5" << true << true << -5.0;
    QTest::newRow("leading zeros") << "007" << true << true << 7.0;
    QTest::newRow("decimal") << "17500.5" << true << false << 17500.5;
    // The way it is written decides, not the value: a decimal point or an exponent makes a real
    // number even when nothing is left behind the point.
    QTest::newRow("Access currency") << "72000.0000" << true << false << 72000.0;
    QTest::newRow("point first") << ".5" << true << false << 0.5;
    QTest::newRow("exponent") << "1e+20" << true << false << 1e20;
    // The largest whole number in 64 bits is 9223372036854775807. This one is longer, so it is not
    // refused but comes back as a double, the nearest being 1e20.
    QTest::newRow("past 64 bits") << "99999999999999999999" << true << false << 1e20;
    QTest::newRow("text") << "12a" << false << false << 0.0;
    QTest::newRow("comma decimal") << "17500,5" << false << false << 0.0;
    QTest::newRow("grouped") << "72.000.000" << false << false << 0.0;
    QTest::newRow("currency sign") << "Rp72000" << false << false << 0.0;
    QTest::newRow("blank around") << " 5" << false << false << 0.0;
    QTest::newRow("lone minus") << "-" << false << false << 0.0;
    QTest::newRow("lone point") << "." << false << false << 0.0;
    QTest::newRow("plus sign") << "+5" << false << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << false << 0.0;
    QTest::newRow("hexadecimal") << "0x1A" << false << false << 0.0;
    // Digits that would overflow to infinity are refused, just as the word for it is.
    QTest::newRow("too large for a double") << "1e999" << false << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << false << 0.0;
}

void tst_Csv::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, integer);
    QFETCH(double, value);
    const auto n = csv::parseNumber(text);
    QCOMPARE(n.has_value(), ok);
    if (!ok)
        return;
    QCOMPARE(n->isInteger, integer);
    // Only the member that isInteger points to is read; the whole number is turned into a double
    // so that one column of expected values serves both.
    QCOMPARE(integer ? double(n->integer) : n->real, value);
}

void tst_Csv::writtenNumbersReadBack_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("third") << 1.0 / 3;
    QTest::newRow("price with cents") << 17500.55;
    // The smallest and, in the next row, the largest finite double, where a writer that used too
    // few digits or a fixed number of decimals would lose the value.
    QTest::newRow("tiny") << 5e-324;
    QTest::newRow("huge") << 1.7976931348623157e308;
    QTest::newRow("negative") << -0.1;
    QTest::newRow("minus zero") << -0.0;
    QTest::newRow("whole as a double") << 72000.0;
    // Shortest digits that an Indonesian spreadsheet would read as thousands.
    QTest::newRow("1.125") << 1.125;
    // Up to three digits before the point and three after it is the shape that notations_data
    // lists as ambiguous. The writer has to put these values in a form that readNumber takes
    // without being told the notation.
    QTest::newRow("-999.999") << -999.999;
    QTest::newRow("100.001") << 100.001;
}

void tst_Csv::writtenNumbersReadBack()
{
    QFETCH(double, value);
    QByteArray out;
    csv::appendNumber(&out, value);
    const auto n = csv::parseNumber(QString::fromLatin1(out));
    QVERIFY2(n, out.constData());
    // A whole double may come back as an integer, so either member is accepted. Minus zero is
    // expected as plain zero, because an integer 0 has no sign.
    QCOMPARE(n->isInteger ? double(n->integer) : n->real, value == 0 ? 0.0 : value);
    // What the program writes is read back the same way when the notation is not said.
    const csv::NumberText read = csv::readNumber(QString::fromLatin1(out), csv::Notation::Unstated);
    QVERIFY2(read.number && !read.ambiguous, out.constData());
    QCOMPARE(read.number->isInteger ? double(read.number->integer) : read.number->real, value == 0 ? 0.0 : value);

    QByteArray whole;
    // The smallest 64-bit number is written as a subtraction because its digits without the minus
    // do not fit a signed literal. For the same reason a parser cannot read the digits first and
    // turn the sign afterwards.
    csv::appendNumber(&whole, qint64(-9223372036854775807LL - 1));
    QCOMPARE(whole, QByteArray("-9223372036854775808"));
    QCOMPARE(csv::parseNumber(QString::fromLatin1(whole))->integer, std::numeric_limits<qint64>::min());
}

// Only one shape is ambiguous: one to three digits that do not start with a zero, a point, then
// exactly three digits. 14.500 can be 14.5 or 14500, while 1234.500 and 0.500 cannot be grouped
// thousands and so read as fractions.
void tst_Csv::notations_data()
{
    // Each column: what the text reads as without --angka, with --angka c and with --angka id.
    // "?" is refused as ambiguous, "-" is no number; otherwise the number in point notation
    // (with a "." when it comes back as a fraction, not a whole number).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unstated");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("indonesian");

    QTest::newRow("fourteen thousand five hundred") << "14.500"
                                                    << "?"
                                                    << "14.5"
                                                    << "14500";
    QTest::newRow("negative") << "-14.500"
                              << "?"
                              << "-14.5"
                              << "-14500";
    QTest::newRow("a thousand") << "1.000"
                                << "?"
                                << "1.0"
                                << "1000";
    QTest::newRow("largest of the shape") << "999.999"
                                          << "?"
                                          << "999.999"
                                          << "999999";
    // In Indonesian notation the point only parts groups of three, so 14.5 is no number there, and
    // it is not quietly read in the other notation.
    QTest::newRow("one decimal") << "14.5"
                                 << "14.5"
                                 << "14.5"
                                 << "-";
    QTest::newRow("two decimals") << "14.50"
                                  << "14.5"
                                  << "14.5"
                                  << "-";
    QTest::newRow("Access currency") << "72000.0000"
                                     << "72000.0"
                                     << "72000.0"
                                     << "-";
    QTest::newRow("four whole digits") << "1234.500"
                                       << "1234.5"
                                       << "1234.5"
                                       << "-";
    QTest::newRow("zero before the point") << "0.500"
                                           << "0.5"
                                           << "0.5"
                                           << "-";
    QTest::newRow("point first") << ".500"
                                 << "0.5"
                                 << "0.5"
                                 << "-";
    // An exponent rules out the reading as thousands, so the text is not ambiguous although it
    // begins like 1.500.
    QTest::newRow("exponent") << "1.500e3"
                              << "1500.0"
                              << "1500.0"
                              << "-";
    QTest::newRow("whole") << "14500"
                           << "14500"
                           << "14500"
                           << "14500";
    QTest::newRow("two groups") << "1.234.567"
                                << "-"
                                << "-"
                                << "1234567";
    QTest::newRow("groups and decimals") << "1.234.567,89"
                                         << "-"
                                         << "-"
                                         << "1234567.89";
    // The decimal comma makes this a fraction even though only zeros follow, hence the expected
    // 14500.0 and not 14500.
    QTest::newRow("group and zero decimals") << "14.500,00"
                                             << "-"
                                             << "-"
                                             << "14500.0";
    QTest::newRow("comma decimal") << "14,5"
                                   << "-"
                                   << "-"
                                   << "14.5";
    // Without a stated notation a comma is refused outright and not called ambiguous, even with
    // three digits after it.
    QTest::newRow("comma and three digits") << "7,500"
                                            << "-"
                                            << "-"
                                            << "7.5";
    QTest::newRow("comma first") << ",5"
                                 << "-"
                                 << "-"
                                 << "0.5";
    QTest::newRow("comma decimal with exponent") << "1,5E+3"
                                                 << "-"
                                                 << "-"
                                                 << "1500.0";
    // Grouping is strict: a group in the middle must have three digits, the first one to three,
    // and the first may not be a lone zero. This row and the two named for the first group and the
    // zero each break one of these.
    QTest::newRow("group of two") << "12.34.567"
                                  << "-"
                                  << "-"
                                  << "-";
    QTest::newRow("first group of four") << "1234.567"
                                         << "1234.567"
                                         << "1234.567"
                                         << "-";
    QTest::newRow("group after zero") << "0.500.000"
                                      << "-"
                                      << "-"
                                      << "-";
    QTest::newRow("point after the comma") << "1,5.5"
                                           << "-"
                                           << "-"
                                           << "-";
    QTest::newRow("two commas") << "1,2,3"
                                << "-"
                                << "-"
                                << "-";
    QTest::newRow("point at the end") << "14."
                                      << "14.0"
                                      << "14.0"
                                      << "-";
    QTest::newRow("blank") << " 14.500"
                           << "-"
                           << "-"
                           << "-";
    QTest::newRow("lone minus") << "-"
                                << "-"
                                << "-"
                                << "-";
}

void tst_Csv::notations()
{
    QFETCH(QString, text);
    QFETCH(QString, unstated);
    QFETCH(QString, point);
    QFETCH(QString, indonesian);
    const QList<std::tuple<const char*, csv::Notation, QString>> columns = {
        {"without --angka", csv::Notation::Unstated, unstated},
        {"--angka c", csv::Notation::Point, point},
        {"--angka id", csv::Notation::Indonesian, indonesian}};
    for (const auto& [column, notation, expected] : columns) {
        const csv::NumberText read = csv::readNumber(text, notation);
        // A fraction is compared as a double, since its printed digits need not match those in the
        // table. The expected text must then parse as a fraction too, so a fraction where the
        // table has 14500, "?" or "-" fails.
        if (read.number && !read.number->isInteger) {
            const auto want = csv::parseNumber(expected);
            QVERIFY2(want && !want->isInteger,
                     qPrintable(QStringLiteral("%1: %2 read as the fraction %3, not %4")
                                    .arg(QLatin1String(column), text)
                                    .arg(read.number->real)
                                    .arg(expected)));
            QCOMPARE(read.number->real, want->real);
            continue;
        }
        // Whole numbers and the two marks are compared as text. A whole 14500 where the table has
        // 14500.0 therefore fails, which keeps the kind of number under test as well as its value.
        const QString as = read.ambiguous ? QStringLiteral("?")
            : !read.number                ? QStringLiteral("-")
                                          : QString::number(read.number->integer);
        QVERIFY2(
            as == expected,
            qPrintable(QStringLiteral("%1: %2 read as %3, not %4").arg(QLatin1String(column), text, as, expected)));
    }
}

// The tests run without an application object, as nothing in them needs an event loop. The
// generated moc file is included below because the class with Q_OBJECT is declared in this source
// file.
QTEST_APPLESS_MAIN(tst_Csv)
#include "tst_csv.moc"

// The proposal of the next goods and sale code: the plain three-character rule, and the
// stepping on past codes that already exist, so that no two sales share a code.
#include "common/RecordCode.h"

#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QTest>

using namespace dorva;

namespace {

// Test rows name their scheme by text so that a failure can print it. Any name but "goods" gives
// the sale scheme.
CodeScheme schemeNamed(const QString& name)
{
    return name == QLatin1String("goods") ? goodsCodeScheme() : saleCodeScheme();
}

QLocale localeNamed(const QString& name)
{
    // The two differ in the decimal sign, a comma in Indonesian and a point in C, which shows once
    // a code holds a fraction.
    return name == QLatin1String("id_ID") ? QLocale(QLocale::Indonesian, QLocale::Indonesia) : QLocale::c();
}

} // namespace

// The tests change the process-wide default locale, so the one found at the start is kept and set
// again.
class TstRecordCode final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_saved = QLocale(); }
    // Runs after each row, also one that failed, so no locale leaks into the next.
    void cleanup() { QLocale::setDefault(m_saved); }

    void schemes();
    void nextRecordCode_data();
    void nextRecordCode();
    void proposeRecordCode_data();
    void proposeRecordCode();
    void proposeStopsWhenEverythingIsTaken();

private:
    QLocale m_saved;
};

void TstRecordCode::schemes()
{
    const CodeScheme goods = goodsCodeScheme();
    // The prefixes carry the padding: 7 goes behind "BRG-00", 42 behind "BRG-0" and 100 behind
    // "BRG-", which gives three digits each time.
    QCOMPARE(goods.first, QStringLiteral("BRG-001"));
    QCOMPARE(goods.belowTen, QStringLiteral("BRG-00"));
    QCOMPARE(goods.belowHundred, QStringLiteral("BRG-0"));
    QCOMPARE(goods.fromHundred, QStringLiteral("BRG-"));
    const CodeScheme sale = saleCodeScheme();
    QCOMPARE(sale.first, QStringLiteral("J-001"));
    QCOMPARE(sale.belowTen, QStringLiteral("J-00"));
    QCOMPARE(sale.belowHundred, QStringLiteral("J-0"));
    QCOMPARE(sale.fromHundred, QStringLiteral("J-"));
}

void TstRecordCode::nextRecordCode_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* name;
        const char* scheme;
        const char* last;
        const char* expected;
    };
    // The expected codes follow from reading the last three characters as a number and adding one.
    // "BRG-1007" reads as 007 and gives 008; "J-1" is no number, counts as 0 and gives 001.
    // "BRG-12" reads as -12, and -11 is below ten, hence "BRG-00-11". Odd as they look, these
    // results are fixed here.
    const Case cases[] = {
        {"first after the first", "goods", "BRG-001", "BRG-002"},
        {"into two digits", "goods", "BRG-009", "BRG-010"},
        {"into three digits", "goods", "BRG-099", "BRG-100"},
        {"sale", "sale", "J-041", "J-042"},
        {"past 999", "goods", "BRG-999", "BRG-1000"},
        {"letter at the end", "goods", "BRG-12A", "BRG-013"},
        {"short code", "sale", "J-1", "J-001"},
        {"two digits after the dash", "goods", "BRG-12", "BRG-00-11"},
        {"four digits", "goods", "BRG-1007", "BRG-008"},
        {"number 1000 repeats the first", "sale", "J-1000", "J-001"},
        {"nought", "goods", "BRG-000", "BRG-001"},
        {"empty code", "goods", "", "BRG-001"},
    };
    // The 12 cases run under both locales with the same expected code, 24 rows in all.
    for (const char* locale : {"C", "id_ID"})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", locale, c.name) << QString::fromLatin1(locale) << QString::fromLatin1(c.scheme)
                                                    << QString::fromLatin1(c.last) << QString::fromLatin1(c.expected);
}

void TstRecordCode::nextRecordCode()
{
    QFETCH(QString, locale);
    QFETCH(QString, scheme);
    QFETCH(QString, last);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));
    QCOMPARE(NextRecordCode(schemeNamed(scheme), last), expected);
}

void TstRecordCode::proposeRecordCode_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("scheme");
    // Kept apart from the code's text, because an empty table and an empty last code would both
    // arrive as an empty string.
    QTest::addColumn<bool>("hasLast");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* name;
        const char* scheme;
        const char* last; // nullptr: the table is empty
        QStringList taken;
        const char* expected;
    };
    // The three-character rule proposes first, and its code stands if free, however odd. If it is
    // taken, counting goes on from the whole number: "J-1000" proposes the taken J-001 and moves
    // on to J-1001. "BRG-12" with BRG-00-11 taken gives BRG-013. A last code with no usable number
    // behind the prefix, such as "X-5", goes on from the scheme's first code.
    const Case cases[] = {
        {"empty goods table", "goods", nullptr, {}, "BRG-001"},
        {"empty sales table", "sale", nullptr, {}, "J-001"},
        {"first code taken", "goods", nullptr, {"BRG-001"}, "BRG-002"},
        {"free proposal kept", "goods", "BRG-009", {"BRG-001", "BRG-009"}, "BRG-010"},
        {"four digits, free", "goods", "BRG-1007", {"BRG-1007"}, "BRG-008"},
        {"sale 1000", "sale", "J-1000", {"J-001", "J-1000"}, "J-1001"},
        {"sale 1000, next taken too", "sale", "J-1000", {"J-001", "J-1000", "J-1001"}, "J-1002"},
        {"goods past 999", "goods", "BRG-999", {"BRG-999", "BRG-1000"}, "BRG-1001"},
        {"goods 1000 sorted before 999", "goods", "BRG-999", {"BRG-1000", "BRG-1001", "BRG-999"}, "BRG-1002"},
        {"sale saved out of order", "sale", "J-041", {"J-041", "J-042", "J-043"}, "J-044"},
        {"two digits after the dash, free", "goods", "BRG-12", {"BRG-12"}, "BRG-00-11"},
        {"two digits after the dash, taken", "goods", "BRG-12", {"BRG-12", "BRG-00-11"}, "BRG-013"},
        {"other prefix", "sale", "X-5", {"J-001"}, "J-002"},
        {"fraction in the last code", "goods", "BRG-2.5", {"BRG-003.5"}, "BRG-003"},
        {"negative last code", "goods", "BRG--5", {"BRG-001"}, "BRG-002"},
        {"last code too large to count on", "goods", "BRG-1E999", {"BRG-1000"}, "BRG-1001"},
    };
    for (const char* locale : {"C", "id_ID"})
        for (const Case& c : cases) {
            // The fraction case writes its decimal separator in the locale's own way.
            QStringList taken = c.taken;
            // Only the taken codes change. The last code keeps its point, and 2.5 + 1 must come
            // out as "BRG-003,5" here to meet the taken one.
            if (QLatin1String(locale) == QLatin1String("id_ID"))
                taken.replaceInStrings(QStringLiteral("."), QStringLiteral(","));
            QTest::addRow("%s: %s", locale, c.name)
                << QString::fromLatin1(locale) << QString::fromLatin1(c.scheme) << (c.last != nullptr)
                << QString::fromLatin1(c.last) << taken << QString::fromLatin1(c.expected);
        }
}

void TstRecordCode::proposeRecordCode()
{
    QFETCH(QString, locale);
    QFETCH(QString, scheme);
    QFETCH(bool, hasLast);
    QFETCH(QString, last);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));

    const QSet<QString> existing(taken.cbegin(), taken.cend());
    QStringList asked;
    // Records each code asked about, so the test can see that the returned one was looked up and
    // not just happened to be free.
    const auto isTaken = [&](const QString& code) {
        asked << code;
        return existing.contains(code);
    };
    // A null pointer stands for a table without codes.
    const QString proposal = ProposeRecordCode(schemeNamed(scheme), hasLast ? &last : nullptr, isTaken);
    QCOMPARE(proposal, expected);
    QVERIFY(!existing.contains(proposal));
    QVERIFY2(asked.contains(proposal), "the proposal was never checked against the table");
}

// A lookup that finds every code taken still gives an answer instead of hanging.
void TstRecordCode::proposeStopsWhenEverythingIsTaken()
{
    const QString last = QStringLiteral("J-041");
    qint64 asked = 0;
    const QString proposal = ProposeRecordCode(saleCodeScheme(), &last, [&](const QString&) {
        ++asked;
        return true;
    });
    QVERIFY(proposal.startsWith(QStringLiteral("J-")));
    // Many codes must be tried before giving up, so a long run of taken ones is still stepped
    // over. The code returned here is itself taken, so saving can still meet a duplicate.
    QVERIFY(asked > 1000);
}

// No application object is made; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TstRecordCode)
#include "tst_recordcode.moc"

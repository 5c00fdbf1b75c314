/*
 * Runs exact number handling through tables of cases: reading a stored value as a number, the four
 * operations on two values, and cash text in both directions. Qt Test calls each _data slot first
 * and then its partner once for every row, where QFETCH picks the columns by name, so names and
 * types must agree in both. An invalid QVariant in a result column stands for a refusal; otherwise
 * both the type and the value must match. The slots share no state and can run in any order.
 */
#include "common/Amounts.h"
#include "common/Cash.h"
#include "common/Conversions.h"

#include <QtTest>

using namespace dorva;

// Stock and money worked out exactly, or not at all.
class TstAmounts final : public QObject {
    Q_OBJECT

private slots:
    void exactNumber_data();
    void exactNumber();
    void arithmetic_data();
    void arithmetic();
    void cashTyped_data();
    void cashTyped();
    void cashShown_data();
    void cashShown();
};

namespace {
// Fixes the type at a 64-bit integer. A bare QVariant(12) would hold an int, and the typeId
// comparisons would then fail although the values agree.
QVariant whole(qlonglong n)
{
    return QVariant(n);
}
} // namespace

void TstAmounts::exactNumber_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("number"); // invalid: refused
    QTest::newRow("integer") << whole(12) << whole(12);
    QTest::newRow("whole double") << QVariant(10.0) << whole(10);
    QTest::newRow("fraction") << QVariant(2.5) << QVariant(2.5);
    QTest::newRow("digits as text") << QVariant("12") << whole(12);
    // 2^63 - 1 has no exact double: read through one, it would become 9223372036854775808, which
    // no longer fits a qlonglong.
    QTest::newRow("largest integer as text") << QVariant("9223372036854775807") << whole(9223372036854775807LL);
    QTest::newRow("fraction as text") << QVariant(" 1.5 ") << QVariant(1.5);
    QTest::newRow("letters") << QVariant("abc") << QVariant();
    QTest::newRow("digits then letters") << QVariant("12a") << QVariant();
    QTest::newRow("null") << QVariant() << QVariant();
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << QVariant();
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QVariant();
}

void TstAmounts::exactNumber()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, number);
    const auto got = ExactNumber(stored);
    QCOMPARE(got.has_value(), number.isValid());
    if (got) {
        // QVariant equality converts between numeric types, so 10.0 would equal the integer 10;
        // the type is compared first to catch a whole double that was not turned into an integer.
        QCOMPARE(got->typeId(), number.typeId());
        QCOMPARE(*got, number);
    }
}

void TstAmounts::arithmetic_data()
{
    QTest::addColumn<char>("op");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<QVariant>("result"); // invalid: refused
    // This lies 807 below the largest qlonglong and is no multiple of 1024, the spacing of doubles
    // just under 2^63, so a detour through double would show up as a wrong result.
    const qlonglong big = 9223372036854775000LL;
    QTest::newRow("3 x 250") << '*' << whole(3) << whole(250) << whole(750);
    QTest::newRow("stock near 2^63 less 3") << '-' << whole(big) << whole(3) << whole(big - 3);
    // Subtracting a negative can overflow as well: 2^63 - 1 less -1 would be 2^63.
    QTest::newRow("largest stock less -1") << '-' << whole(9223372036854775807LL) << whole(-1) << QVariant();
    QTest::newRow("product past 2^63") << '*' << whole(99) << whole(big) << QVariant();
    QTest::newRow("sum past 2^63") << '+' << whole(big) << whole(big) << QVariant();
    QTest::newRow("fraction price") << '*' << whole(3) << QVariant(2.5) << QVariant(7.5);
    QTest::newRow("fraction beside a huge whole") << '-' << whole(big) << QVariant(0.5) << QVariant();
    // At 1e17 neighbouring doubles lie 16 apart, so 1e17 - 2 cannot be held.
    QTest::newRow("double past 2^53") << '-' << QVariant(1e17) << whole(2) << QVariant();
    QTest::newRow("null stock") << '-' << QVariant() << whole(2) << QVariant();
    QTest::newRow("text stock") << '-' << QVariant("abc") << whole(2) << QVariant();
    QTest::newRow("whole doubles give whole") << '+' << QVariant(1.0) << QVariant(2.0) << whole(3);
    // A line's unit price from its amount and quantity, only where it divides.
    QTest::newRow("12000 over 4") << '/' << whole(12000) << whole(4) << whole(3000);
    QTest::newRow("10 over 3") << '/' << whole(10) << whole(3) << QVariant();
    QTest::newRow("7.5 over 3") << '/' << QVariant(7.5) << whole(3) << QVariant(2.5);
    QTest::newRow("over nothing") << '/' << whole(5) << whole(0) << QVariant();
    // The one integer quotient that overflows: -2^63 over -1 is 2^63, and the plain division would
    // be undefined in C++.
    QTest::newRow("smallest over -1") << '/' << whole(std::numeric_limits<qlonglong>::min()) << whole(-1) << QVariant();
}

void TstAmounts::arithmetic()
{
    QFETCH(char, op);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QVariant, result);
    // An op other than +, - and / counts as a product, so a new operation needs its own branch
    // here besides its rows.
    const auto got = op == '+' ? ExactSum(a, b)
        : op == '-'            ? ExactDifference(a, b)
        : op == '/'            ? ExactQuotient(a, b)
                               : ExactProduct(a, b);
    QCOMPARE(got.has_value(), result.isValid());
    if (got) {
        QCOMPARE(got->typeId(), result.typeId());
        QCOMPARE(*got, result);
    }
}

// Money at the till, written as Indonesians write it; the program's other boxes read a dot as
// the decimal point, so "50.000" is fifty there.
void TstAmounts::cashTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("amount"); // invalid: refused
    QTest::newRow("fifty thousand with a dot") << "50.000" << whole(50000);
    QTest::newRow("without") << "50000" << whole(50000);
    QTest::newRow("a million") << " 1.250.000 " << whole(1250000);
    QTest::newRow("with a fraction") << "1.250,5" << QVariant(1250.5);
    QTest::newRow("a zero fraction") << "20.000,00" << whole(20000);
    QTest::newRow("leading zeros") << "0050000" << whole(50000);
    QTest::newRow("nothing") << "" << QVariant();
    // A dot must be followed by a full group of three, so this is refused instead of being taken
    // for fifty.
    QTest::newRow("a dot as decimal point") << "50.00" << QVariant();
    QTest::newRow("a dot in the wrong place") << "1.2500" << QVariant();
    QTest::newRow("groups half marked") << "1250.000" << QVariant();
    QTest::newRow("three decimals") << "5,125" << QVariant();
    QTest::newRow("negative") << "-5.000" << QVariant();
    QTest::newRow("letters") << "lima" << QVariant();
    QTest::newRow("sixteen digits") << "1234567890123456" << QVariant();
}

void TstAmounts::cashTyped()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, amount);
    QCOMPARE(TextToNumber(QStringLiteral("50.000")), 50.0);
    const auto got = TypedCash(typed);
    QCOMPARE(got.has_value(), amount.isValid());
    if (got) {
        QCOMPARE(got->typeId(), amount.typeId());
        QCOMPARE(*got, amount);
    }
}

void TstAmounts::cashShown_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << whole(0) << "0";
    QTest::newRow("hundreds") << whole(500) << "500";
    QTest::newRow("thousands") << whole(8000) << "8.000";
    QTest::newRow("millions") << whole(1250000) << "1.250.000";
    QTest::newRow("negative") << whole(-42000) << "-42.000";
    QTest::newRow("a fraction") << QVariant(1250.5) << "1.250,5";
    QTest::newRow("no number") << QVariant("abc") << "";
}

// The way back through TypedCash is tried just for shown text it accepts: it refuses empty text
// and a minus sign, and value() on a refusal would throw.
void TstAmounts::cashShown()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, shown);
    QCOMPARE(CashText(amount), shown);
    // What is shown reads back as the same amount.
    if (!shown.isEmpty() && !shown.startsWith(QLatin1Char('-')))
        QCOMPARE(TypedCash(shown).value(), ExactNumber(amount).value());
}

QTEST_APPLESS_MAIN(TstAmounts)
#include "tst_amounts.moc"

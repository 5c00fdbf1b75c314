#include "common/Amounts.h"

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
};

namespace {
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
    const qlonglong big = 9223372036854775000LL;
    QTest::newRow("3 x 250") << '*' << whole(3) << whole(250) << whole(750);
    QTest::newRow("stock near 2^63 less 3") << '-' << whole(big) << whole(3) << whole(big - 3);
    QTest::newRow("largest stock less -1") << '-' << whole(9223372036854775807LL) << whole(-1) << QVariant();
    QTest::newRow("product past 2^63") << '*' << whole(99) << whole(big) << QVariant();
    QTest::newRow("sum past 2^63") << '+' << whole(big) << whole(big) << QVariant();
    QTest::newRow("fraction price") << '*' << whole(3) << QVariant(2.5) << QVariant(7.5);
    QTest::newRow("fraction beside a huge whole") << '-' << whole(big) << QVariant(0.5) << QVariant();
    QTest::newRow("double past 2^53") << '-' << QVariant(1e17) << whole(2) << QVariant();
    QTest::newRow("null stock") << '-' << QVariant() << whole(2) << QVariant();
    QTest::newRow("text stock") << '-' << QVariant("abc") << whole(2) << QVariant();
    QTest::newRow("whole doubles give whole") << '+' << QVariant(1.0) << QVariant(2.0) << whole(3);
}

void TstAmounts::arithmetic()
{
    QFETCH(char, op);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QVariant, result);
    const auto got = op == '+' ? ExactSum(a, b) : op == '-' ? ExactDifference(a, b) : ExactProduct(a, b);
    QCOMPARE(got.has_value(), result.isValid());
    if (got) {
        QCOMPARE(got->typeId(), result.typeId());
        QCOMPARE(*got, result);
    }
}

QTEST_APPLESS_MAIN(TstAmounts)
#include "tst_amounts.moc"

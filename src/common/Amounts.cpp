/*
 * Does arithmetic on stock and money values, giving nothing when an integer overflows or a whole
 * number is too large for a double. Each operand first passes through ExactNumber, which leaves
 * either a 64-bit integer or a finite double. Sum, difference and product then share combine,
 * while the quotient has its own checks because it must also divide evenly. Results worked out as
 * doubles go back through fromDouble, so a whole answer becomes an integer again.
 */
#include "common/Amounts.h"

#include "common/Conversions.h"

#include <cmath>
#include <limits>

namespace dorva {

namespace {

// Doubles hold every whole number up to 2^53; beyond it a fraction would round.
constexpr double SafeWhole = 9007199254740992.0;

bool isWhole(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong;
}

// 2.0 becomes the integer 2 and 2.5 stays a double. A whole value beyond 2^53 also stays a double,
// which is how combine and ExactQuotient later recognise and refuse it.
std::optional<QVariant> fromDouble(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    if (std::floor(d) == d && std::fabs(d) <= SafeWhole)
        return QVariant(qlonglong(d));
    return QVariant(d);
}

// Both operands as doubles, when neither loses digits on the way.
bool asDoubles(const QVariant& a, const QVariant& b, double* x, double* y)
{
    for (const QVariant* v : {&a, &b}) {
        if (isWhole(*v) && (v->toLongLong() > qint64(SafeWhole) || v->toLongLong() < -qint64(SafeWhole)))
            return false;
    }
    *x = a.toDouble();
    *y = b.toDouble();
    return true;
}

// The integer operation returns true on overflow, as the __builtin_*_overflow functions do. Two
// integers never pass through a double, so 9007199254740992 + 1 keeps its last digit; a mixed pair
// such as 2 and 0.5 is worked out in doubles.
template <typename WholeOp, typename DoubleOp>
std::optional<QVariant> combine(const QVariant& a, const QVariant& b, WholeOp whole, DoubleOp fraction)
{
    const auto x = ExactNumber(a);
    const auto y = ExactNumber(b);
    if (!x || !y)
        return std::nullopt;
    if (isWhole(*x) && isWhole(*y)) {
        long long r = 0;
        if (whole(x->toLongLong(), y->toLongLong(), &r))
            return std::nullopt; // overflow
        return QVariant(qlonglong(r));
    }
    double dx = 0, dy = 0;
    if (!asDoubles(*x, *y, &dx, &dy))
        return std::nullopt;
    // Past 2^53 a double no longer holds every whole number: refuse rather than round.
    const double r = fraction(dx, dy);
    if (std::fabs(dx) > SafeWhole || std::fabs(dy) > SafeWhole || std::fabs(r) > SafeWhole)
        return std::nullopt;
    return fromDouble(r);
}

} // namespace

std::optional<QVariant> ExactNumber(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return QVariant(stored.toLongLong());
    case QMetaType::ULongLong:
        if (stored.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(stored.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return fromDouble(stored.toDouble());
    case QMetaType::QString: {
        const QString text = stored.toString().trimmed();
        bool ok = false;
        // Tried before the double reading so that a long whole number such as "9007199254740993"
        // keeps its last digit.
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return QVariant(whole);
        double d = 0;
        if (!ParseWholeNumber(text, &d))
            return std::nullopt;
        return fromDouble(d);
    }
    default: return std::nullopt;
    }
}

std::optional<QVariant> ExactSum(const QVariant& a, const QVariant& b)
{
    return combine(
        a, b, [](long long x, long long y, long long* r) { return __builtin_add_overflow(x, y, r); },
        [](double x, double y) { return x + y; });
}

std::optional<QVariant> ExactDifference(const QVariant& a, const QVariant& b)
{
    return combine(
        a, b, [](long long x, long long y, long long* r) { return __builtin_sub_overflow(x, y, r); },
        [](double x, double y) { return x - y; });
}

std::optional<QVariant> ExactProduct(const QVariant& a, const QVariant& b)
{
    return combine(
        a, b, [](long long x, long long y, long long* r) { return __builtin_mul_overflow(x, y, r); },
        [](double x, double y) { return x * y; });
}

// 7 by 2 gives nothing, while 7.5 by 2.5 gives the integer 3. Zero is refused first because the
// integer remainder is undefined for it.
std::optional<QVariant> ExactQuotient(const QVariant& a, const QVariant& b)
{
    const auto x = ExactNumber(a);
    const auto y = ExactNumber(b);
    if (!x || !y || y->toDouble() == 0)
        return std::nullopt;
    if (isWhole(*x) && isWhole(*y)) {
        const qlonglong n = x->toLongLong();
        const qlonglong d = y->toLongLong();
        // The smallest 64-bit value has no positive counterpart, so this division overflows and
        // even the remainder is undefined.
        if (d == -1 && n == std::numeric_limits<qlonglong>::min())
            return std::nullopt;
        if (n % d != 0)
            return std::nullopt;
        return QVariant(qlonglong(n / d));
    }
    double dx = 0, dy = 0;
    if (!asDoubles(*x, *y, &dx, &dy) || std::fabs(dx) > SafeWhole || std::fabs(dy) > SafeWhole)
        return std::nullopt;
    const double r = dx / dy;
    // Multiplying back shows whether rounding in the division lost the amount.
    if (!std::isfinite(r) || r * dy != dx)
        return std::nullopt;
    return fromDouble(r);
}

QVariant TypedNumber(const QString& text)
{
    return fromDouble(TextToNumber(text)).value_or(QVariant(qlonglong(0)));
}

} // namespace dorva

#include "common/Cash.h"

#include "common/Amounts.h"
#include "common/Conversions.h"

#include <QRegularExpression>

#include <cmath>

namespace dorva {

namespace {

// Fifteen digits in all: every such amount is exact as a whole number and as a double.
constexpr int MaxDigits = 15;

QString grouped(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

} // namespace

std::optional<QVariant> TypedCash(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    whole.remove(QLatin1Char('.'));
    const QString fraction = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() + fraction.size() > MaxDigits)
        return std::nullopt;
    bool ok = false;
    const qlonglong units = whole.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (fraction.isEmpty() || fraction.toInt() == 0)
        return QVariant(units);
    // The same reading as a typed number, with the comma as its decimal point.
    double value = 0;
    if (!ParseWholeNumber(whole + QLatin1Char('.') + fraction, &value))
        return std::nullopt;
    return ExactNumber(value);
}

QString CashText(const QVariant& amount)
{
    const auto exact = ExactNumber(amount);
    if (!exact)
        return QString();
    if (exact->typeId() == QMetaType::LongLong) {
        const qlonglong n = exact->toLongLong();
        const QString digits = QString::number(n).remove(QLatin1Char('-'));
        return (n < 0 ? QStringLiteral("-") : QString()) + grouped(digits);
    }
    const double d = exact->toDouble();
    const QString text = NumberToText(std::fabs(d));
    // A fraction as NumberToText writes it: its whole part, a separator, its digits.
    static const QRegularExpression parts(QStringLiteral("^(\\d+)[.,](\\d+)$"));
    const QRegularExpressionMatch m = parts.match(text);
    if (!m.hasMatch())
        return NumberToText(d);
    return (d < 0 ? QStringLiteral("-") : QString()) + grouped(m.captured(1)) + QLatin1Char(',') + m.captured(2);
}

} // namespace dorva

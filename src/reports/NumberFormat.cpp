/*
 * Learns how numbers are written from one example, then works in both directions: from a number to
 * text and from such text back to plain digits. fromExample fills the fields that the other
 * functions only read. formatValue decides what counts as a number and leaves the writing to
 * format, while read takes off the same prefix, suffix and marks that format puts on.
 */
#include "reports/NumberFormat.h"

#include "common/Conversions.h"
#include "records/DataSource.h"

#include <QRegularExpression>

#include <cmath>

namespace dorva::reports {

bool NumberFormat::fromExample(const QString& example, NumberFormat* out)
{
    // Text, 14, a mark or none, 500, then a decimal mark with its zeros, then text.
    static const QRegularExpression re(
        QStringLiteral("^([^0-9]*?)14([.,' \\x{00A0}]?)500(?:([.,])(0{1,4}))?([^0-9]*)$"));
    const auto m = re.match(example.trimmed());
    if (!m.hasMatch())
        return false;
    NumberFormat f;
    f.prefix = m.captured(1);
    f.thousands = m.captured(2);
    f.suffix = m.captured(5);
    // "Rp 14.500,-" has no zeros after its comma, so this group stays empty and ",-" ends up in
    // the suffix; decimals then keeps its -1.
    if (m.capturedLength(3) > 0) {
        f.decimal = m.captured(3).at(0);
        f.decimals = int(m.capturedLength(4));
        // One mark for both uses, as in "14.500.00", is refused before out is touched.
        if (f.thousands == QString(f.decimal))
            return false;
    } else {
        // The other of the two marks: 14.500 has decimals after a comma, 14,500 after a point.
        f.decimal = f.thousands == QStringLiteral(",") ? QLatin1Char('.') : QLatin1Char(',');
    }
    *out = f;
    return true;
}

QString NumberFormat::format(double value) const
{
    if (!std::isfinite(value))
        return prefix + NumberToText(value) + suffix;
    const double magnitude = std::fabs(value);
    // Fifteen significant digits keep binary noise out: 0.1 stays "0.1". From 1e15 upwards this
    // form turns to an exponent, which is written below without grouping.
    QString digits = decimals >= 0 ? QString::number(magnitude, 'f', decimals) : QString::number(magnitude, 'g', 15);
    if (digits.contains(QLatin1Char('e')))
        return prefix + (value < 0 ? QStringLiteral("-") : QString()) + digits + suffix;
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    const QString fraction = digits.section(QLatin1Char('.'), 1);
    // Working from the right keeps the positions still to come valid: "1234567" becomes
    // "1234.567", then "1.234.567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, thousands);
    QString text = whole;
    if (!fraction.isEmpty())
        text += decimal + fraction;
    // A value that rounds to nothing carries no minus sign.
    const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return prefix + (negative ? QStringLiteral("-") : QString()) + text + suffix;
}

QString NumberFormat::formatValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return format(value.toDouble());
    default: break;
    }
    QString text = valueText(value);
    double number = 0;
    if (!text.trimmed().isEmpty() && ParseWholeNumber(text, &number))
        return format(number);
    return text;
}

bool NumberFormat::read(const QString& text, QString* plain) const
{
    QString t = text.trimmed();
    const QString before = prefix.trimmed(), after = suffix.trimmed();
    if (!before.isEmpty() && t.startsWith(before))
        t = t.mid(before.size()).trimmed();
    if (!after.isEmpty() && t.endsWith(after))
        t = t.chopped(after.size()).trimmed();
    // The sign is looked for after the prefix, where format writes it: "Rp -500".
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t = t.mid(1);
    const QString mark = QRegularExpression::escape(thousands);
    // Grouped digits need three after every mark, so "14.500" and "14500" both match but "14.50"
    // does not.
    const QString grouped = thousands.isEmpty() ? QString() : QStringLiteral("[0-9]{1,3}(?:%1[0-9]{3})+|").arg(mark);
    const QRegularExpression re(
        QStringLiteral("^(%1[0-9]+)(?:%2([0-9]+))?$").arg(grouped, QRegularExpression::escape(QString(decimal))));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    QString whole = m.captured(1);
    if (!thousands.isEmpty())
        whole.remove(thousands);
    *plain = (negative ? QStringLiteral("-") : QString()) + whole
        + (m.capturedLength(2) > 0 ? QLatin1Char('.') + m.captured(2) : QString());
    return true;
}

} // namespace dorva::reports

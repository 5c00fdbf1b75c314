#include "common/Conversions.h"

#include <QByteArray>
#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace dorva {

namespace {

// Blanks that TextToNumber steps over wherever they stand, and that may stand around a
// number that IsNumericText accepts.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The user's own decimal separator, as the windows' locale has it ("," in id_ID). Empty
// when it is the plain ".", which is always accepted anyway.
QString localeDecimalPoint()
{
    QString dp = QLocale().decimalPoint();
    if (dp == QStringLiteral("."))
        dp.clear();
    return dp;
}

// A decimal separator at position i: "." or the locale's; gives its length, 0 when none.
qsizetype decimalPointAt(const QString& text, qsizetype i, const QString& localeDp)
{
    if (i >= text.size())
        return 0;
    if (text.at(i) == u'.')
        return 1;
    if (!localeDp.isEmpty() && QStringView(text).mid(i).startsWith(localeDp))
        return localeDp.size();
    return 0;
}

// Turns the plain ASCII form collected by the readers below ("-12.5e3") into a double,
// independent of the C library's current locale. Out of range: the IEEE result, that is
// plus or minus infinity for an overflow and zero (or a denormal) for an underflow.
double plainToDouble(const QByteArray& plain)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale == static_cast<locale_t>(nullptr))
        return QLocale::c().toDouble(QString::fromLatin1(plain));
    return strtod_l(plain.constData(), nullptr, cLocale) + 0.0; // + 0.0: -0 becomes 0
}

// Reads a number from text starting at i into plain ASCII form. With skipBlanks the blanks
// inside are stepped over (TextToNumber); without, a blank ends the number (IsNumericText).
// Stops at the first character that cannot continue the number and leaves i there.
// Gives false when no digit of the mantissa was read.
bool readNumber(const QString& text, qsizetype& i, bool skipBlanks, QByteArray& plain)
{
    const QString localeDp = localeDecimalPoint();
    const auto skip = [&](qsizetype& at) {
        if (skipBlanks)
            while (at < text.size() && isBlank(text.at(at)))
                ++at;
    };

    plain.clear();
    skip(i);
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        if (text.at(i) == u'-')
            plain.append('-');
        ++i;
    }

    bool digits = false;
    bool point = false;
    for (;;) {
        qsizetype at = i;
        skip(at);
        if (at < text.size() && isDigit(text.at(at))) {
            plain.append(static_cast<char>(text.at(at).unicode()));
            digits = true;
            i = at + 1;
            continue;
        }
        if (!point) {
            if (const qsizetype len = decimalPointAt(text, at, localeDp)) {
                plain.append('.');
                point = true;
                i = at + len;
                continue;
            }
        }
        break;
    }
    if (!digits)
        return false;

    // An exponent counts only when digits follow it; otherwise the number ends before the E.
    qsizetype at = i;
    skip(at);
    if (at < text.size() && (text.at(at) == u'E' || text.at(at) == u'e')) {
        QByteArray exponent("e");
        ++at;
        skip(at);
        if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
            exponent.append(static_cast<char>(text.at(at).unicode()));
            ++at;
        }
        bool expDigits = false;
        for (;;) {
            qsizetype d = at;
            skip(d);
            if (d < text.size() && isDigit(text.at(d))) {
                exponent.append(static_cast<char>(text.at(d).unicode()));
                expDigits = true;
                at = d + 1;
                continue;
            }
            break;
        }
        if (expDigits) {
            plain.append(exponent);
            i = at;
        }
    }
    return true;
}

} // namespace

// A text that does not begin with a number gives 0. A number too large for a double gives
// plus or minus infinity (what the text denotes, rounded as the hardware rounds); it is never
// turned into 0 or into some other finite value that would look like a real amount. Such a
// text is not numeric for IsNumericText, so it cannot be written into a number column.
double TextToNumber(const QString& text)
{
    qsizetype i = 0;
    QByteArray plain;
    if (!readNumber(text, i, true, plain))
        return 0.0;
    return plainToDouble(plain);
}

// Written from the locale-free digits and then given the locale's decimal separator, so that
// no locale can bring in grouping separators, its own digits or its own minus sign. Large and
// small numbers are written with an exponent ("1E+15", "1E-05"), which TextToNumber reads.
// Infinities and not-a-number are written "inf", "-inf" and "nan".
QString NumberToText(double number)
{
    if (number == 0.0)
        return QStringLiteral("0"); // also for -0
    QString text = QString::number(number, 'g', 15);
    if (!std::isfinite(number))
        return text;
    text.replace(u'e', u'E');
    const QString dp = QLocale().decimalPoint();
    if (dp != QStringLiteral("."))
        text.replace(u'.', dp);
    return text;
}

// Accepted: blanks around, an optional "+" or "-", digits with at most one decimal separator
// ("." or the locale's) and at least one digit, and an optional exponent (E or e, optional
// sign, at least one digit). Not accepted: blanks inside the number, grouping separators
// ("1.000" in id_ID reads as one point nought), currency signs and signs written after the
// digits; a value too large for a double (it would be infinite) is not numeric either.
bool ParseWholeNumber(const QString& text, double* number)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    QByteArray plain;
    if (!readNumber(text, i, false, plain))
        return false;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    if (i != text.size())
        return false;
    const double value = plainToDouble(plain);
    if (!std::isfinite(value))
        return false;
    if (number)
        *number = value;
    return true;
}

bool IsNumericText(const QString& text)
{
    return ParseWholeNumber(text, nullptr);
}

// Capitals for every letter, by Unicode's rules and the same in every locale, so that the
// goods search compares alike on every machine.
QString UpperText(const QString& text)
{
    return text.toUpper();
}

QString RightText(const QString& text, int n)
{
    if (n <= 0)
        return QString();
    return text.right(n);
}

} // namespace dorva

#include "common/Terbilang.h"

#include "common/Amounts.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace dorva {

namespace {

const char* const kOnes[] = {"", "satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan", "sembilan"};
const char* const kGroups[] = {"", "ribu", "juta", "miliar", "triliun", "kuadriliun", "kuintiliun"};

// 1 .. 999 in words; one of a hundred, a ten or a teen is said with "se-".
void sayHundreds(unsigned n, QStringList* words)
{
    const unsigned hundreds = n / 100, rest = n % 100;
    if (hundreds == 1)
        *words << QStringLiteral("seratus");
    else if (hundreds > 1)
        *words << QLatin1String(kOnes[hundreds]) << QStringLiteral("ratus");
    if (rest == 10)
        *words << QStringLiteral("sepuluh");
    else if (rest == 11)
        *words << QStringLiteral("sebelas");
    else if (rest > 11 && rest < 20)
        *words << QLatin1String(kOnes[rest - 10]) << QStringLiteral("belas");
    else {
        if (rest >= 20)
            *words << QLatin1String(kOnes[rest / 10]) << QStringLiteral("puluh");
        if (rest % 10 != 0)
            *words << QLatin1String(kOnes[rest % 10]);
    }
}

// A whole number in words, without "rupiah"; nothing for 0.
QStringList sayWhole(quint64 n)
{
    unsigned groups[7] = {};
    int top = 0;
    for (int i = 0; n > 0; ++i, n /= 1000) {
        groups[i] = unsigned(n % 1000);
        top = i;
    }
    QStringList words;
    for (int i = top; i >= 0; --i) {
        if (groups[i] == 0)
            continue;
        if (i == 1 && groups[i] == 1) {
            words << QStringLiteral("seribu"); // seribu, but satu juta, satu miliar
            continue;
        }
        sayHundreds(groups[i], &words);
        if (i > 0)
            words << QLatin1String(kGroups[i]);
    }
    return words;
}

QString say(bool negative, quint64 whole, unsigned sen)
{
    QStringList words;
    if (whole == 0 && sen == 0)
        return QStringLiteral("nol rupiah");
    if (negative)
        words << QStringLiteral("minus");
    if (whole > 0 || sen == 0)
        words << sayWhole(whole) << QStringLiteral("rupiah");
    if (sen > 0)
        words << sayWhole(sen) << QStringLiteral("sen");
    return words.join(QLatin1Char(' '));
}

} // namespace

QString Terbilang(qint64 rupiah)
{
    // The magnitude as unsigned, so the most negative amount has its words too.
    const quint64 magnitude = rupiah < 0 ? quint64(0) - quint64(rupiah) : quint64(rupiah);
    return say(rupiah < 0, magnitude, 0);
}

QString TerbilangOfDigits(const QString& plain)
{
    static const QRegularExpression re(QStringLiteral("^(-?)([0-9]+)(?:\\.([0-9]*))?$"));
    const auto m = re.match(plain.trimmed());
    if (!m.hasMatch())
        return {};
    bool ok = false;
    quint64 whole = m.captured(2).toULongLong(&ok);
    if (!ok)
        return {};
    // Whole sen, rounded half a sen away from zero.
    const QString fraction = m.captured(3) + QStringLiteral("000");
    unsigned sen = unsigned(fraction.left(2).toUInt());
    if (fraction.at(2) >= QLatin1Char('5'))
        ++sen;
    if (sen == 100) {
        if (whole == std::numeric_limits<quint64>::max())
            return {};
        ++whole;
        sen = 0;
    }
    return say(!m.captured(1).isEmpty() && (whole > 0 || sen > 0), whole, sen);
}

QString TerbilangAmount(const QVariant& amount)
{
    if (!amount.isValid() || amount.isNull())
        return {};
    switch (amount.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return Terbilang(amount.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong: return TerbilangOfDigits(QString::number(amount.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = amount.toDouble();
        // Past 2^64 a double is no amount a shop keeps; it would have no exact digits either.
        if (!std::isfinite(d) || std::fabs(d) >= 18446744073709551616.0)
            return {};
        return TerbilangOfDigits(QString::number(d, 'f', 6));
    }
    default: break;
    }
    // A stored text is read as the program reads every stored amount.
    const auto number = ExactNumber(amount);
    if (!number || number->typeId() == QMetaType::QString)
        return {};
    return TerbilangAmount(*number);
}

} // namespace dorva

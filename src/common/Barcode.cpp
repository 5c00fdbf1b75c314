/*
 * Checks barcodes for the operator, and makes and reads back the shop's own. The check digit is
 * worked out in checkDigitOf alone, so a code made by ShopBarcode passes both BarcodeProblem and
 * ShopBarcodeSerial.
 */
#include "common/Barcode.h"

namespace dorva {

namespace {

bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

// The check digit of EAN-8, UPC-A and EAN-13 alike: the digits before it weighed 3, 1, 3, ...
// from the right.
int checkDigitOf(const QString& digits)
{
    int sum = 0;
    int weight = 3;
    // Starts left of the last digit, whose value plays no part, and swaps the weight between 3 and
    // 1. For 2000000000015 the sum is 1*3 + 2*1 = 5, and 10 - 5 gives the final 5.
    for (qsizetype i = digits.size() - 2; i >= 0; --i) {
        sum += (digits[i].unicode() - '0') * weight;
        weight = 4 - weight;
    }
    // The outer remainder turns 10 into 0 when the sum already ends in 0.
    return (10 - sum % 10) % 10;
}

} // namespace

QString BarcodeProblem(const QString& barcode)
{
    if (barcode.size() > MaxBarcodeLength)
        return QStringLiteral("Barcode \"%1...\" panjangnya %2 karakter, paling banyak %3.")
            .arg(barcode.left(20))
            .arg(barcode.size())
            .arg(MaxBarcodeLength);
    for (const QChar c : barcode) {
        if (!c.isPrint())
            return QStringLiteral("Barcode berisi karakter yang tidak bisa dicetak; ketik atau scan ulang barcodenya.");
    }
    // An empty barcode also leaves here without a message, since allDigits is false for it.
    if (!allDigits(barcode))
        return {};
    const char* kind = nullptr;
    switch (barcode.size()) {
    case 8: kind = "EAN-8"; break;
    case 12: kind = "UPC-A"; break;
    case 13: kind = "EAN-13"; break;
    default: return {};
    }
    const int expected = checkDigitOf(barcode);
    const int last = barcode.back().unicode() - '0';
    if (last == expected)
        return {};
    return QStringLiteral("Barcode %1 salah: sebagai %2 angka terakhirnya (angka pemeriksa) seharusnya %3, bukan %4. "
                          "Periksa lagi barcodenya, atau scan ulang.")
        .arg(barcode, QLatin1String(kind))
        .arg(expected)
        .arg(last);
}

QChar Ean13CheckDigit(const QString& first12)
{
    if (first12.size() != 12 || !allDigits(first12))
        return {};
    // checkDigitOf weighs the digits before the last one.
    return QChar('0' + checkDigitOf(first12 + QLatin1Char('0')));
}

QString ShopBarcode(qint64 serial)
{
    if (serial < 1 || serial > MaxShopBarcodeSerial)
        return {};
    const QString first12 = QStringLiteral("20") + QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'));
    return first12 + Ean13CheckDigit(first12);
}

// Serials start at 1, which leaves 0 free to mean no shop barcode.
qint64 ShopBarcodeSerial(const QString& barcode)
{
    if (barcode.size() != 13 || !barcode.startsWith(QLatin1String("20")) || !allDigits(barcode)
        || Ean13CheckDigit(barcode.left(12)) != barcode.back())
        return 0;
    return barcode.mid(2, 10).toLongLong();
}

} // namespace dorva

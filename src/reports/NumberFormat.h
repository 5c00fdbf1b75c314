#pragma once

#include <QString>
#include <QVariant>

namespace dorva::reports {

// How a report writes its numbers, given the way the shop writes fourteen thousand five
// hundred: "14.500" (the Indonesian way), "Rp 14.500", "Rp 14.500,-", "14.500,00", "14,500.00",
// "14500". Text before and after the digits is written around every number, the mark between
// "14" and "500" between every three digits, and zeros after the decimal mark fix the number of
// decimals; without them a number shows the decimals it has, never fewer.
struct NumberFormat {
    QString prefix;
    QString suffix;
    QString thousands = QStringLiteral(".");
    QChar decimal = QLatin1Char(',');
    int decimals = -1; // -1: as many as the number has

    // false when the example is not fourteen thousand five hundred written some way.
    static bool fromExample(const QString& example, NumberFormat* out);

    QString format(double value) const;
    // A number, or a text that reads wholly as one, as this format writes it; any other
    // value as it is stored, an empty one as nothing.
    QString formatValue(const QVariant& value) const;
    // A number as this format writes it ("Rp 14.500,50", "-500", or plain digits "14500"),
    // read back into plain digits: "14500.50". false for any other text.
    bool read(const QString& text, QString* plain) const;
};

} // namespace dorva::reports

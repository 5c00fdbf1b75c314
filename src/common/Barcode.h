#pragma once

#include <QString>

namespace dorva {

// A goods barcode as the shop types or scans it: the text without blanks around it. A text
// of 8, 12 or 13 digits is an EAN-8, UPC-A or EAN-13 code and must end in its check digit (a
// scanner never reads such a code with a wrong one, so a wrong one is a typing slip); any
// other text (the shop's own labels) is taken as it is. Empty when the barcode may be kept,
// otherwise the message for the operator.
QString BarcodeProblem(const QString& barcode);

// The check digit of an EAN-13 code whose first twelve digits are given ('0'..'9'), or a
// null character when they are not twelve digits.
QChar Ean13CheckDigit(const QString& first12);

// The shop's own barcodes, for goods that came without one: EAN-13 codes that begin with 20
// (numbers 20 to 29 are kept for use inside a shop and never given to a maker; 21 to 29 are
// taken by the scales' weight and price labels, so the shop's goods keep to 20), then a serial
// of ten digits and the check digit. The serial runs from 1 to MaxShopBarcodeSerial.
inline constexpr qint64 MaxShopBarcodeSerial = 9'999'999'999;
// "20" + serial in ten digits + check digit; empty for a serial outside 1..MaxShopBarcodeSerial.
QString ShopBarcode(qint64 serial);
// The serial of one of the shop's own barcodes (checked, check digit included); 0 for any
// other text.
qint64 ShopBarcodeSerial(const QString& barcode);

// The longest barcode kept, as the goods' other texts.
inline constexpr int MaxBarcodeLength = 50;

} // namespace dorva

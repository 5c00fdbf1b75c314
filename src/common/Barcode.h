#pragma once

#include <QString>

namespace dorva {

// A goods barcode as the shop types or scans it: the text without blanks around it. A text
// of 8, 12 or 13 digits is an EAN-8, UPC-A or EAN-13 code and must end in its check digit (a
// scanner never reads such a code with a wrong one, so a wrong one is a typing slip); any
// other text (the shop's own labels) is taken as it is. Empty when the barcode may be kept,
// otherwise the message for the operator.
QString BarcodeProblem(const QString& barcode);

// The longest barcode kept, as the goods' other texts.
inline constexpr int MaxBarcodeLength = 50;

} // namespace dorva

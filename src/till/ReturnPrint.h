#pragma once

#include "entry/Returns.h"

#include <QString>

#include <functional>

class QObject;

namespace dorva {

// The return receipt: the shop's lines, the return's and the sale's codes, the goods brought
// back with their quantities and money, and the money given back, laid out as wide as this
// till's paper. Printed on this till's receipt printer, or saved as a PDF.

// Prints it; told is handed why it did not print (on the caller's thread; never when it did).
void printReturnReceipt(QObject* context, const QString& saleCode, const ReturnOutcome& outcome,
                        std::function<void(const QString&)> told);

// Writes it as a PDF; false with *error saying why.
bool saveReturnReceiptPdf(const QString& saleCode, const ReturnOutcome& outcome, const QString& path, QString* error);

} // namespace dorva

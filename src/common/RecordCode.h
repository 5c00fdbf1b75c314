#pragma once

#include <QString>

#include <functional>

namespace dorva {

// A code kind: "BRG-" for goods, "J-" for sales, "B-" for purchases.
struct CodeScheme {
    QString first; // proposed when nothing exists yet ("BRG-001")
    QString belowTen; // prefix for 1..9 ("BRG-00")
    QString belowHundred; // prefix for 10..99 ("BRG-0")
    QString fromHundred; // prefix from 100 on ("BRG-")
};

CodeScheme goodsCodeScheme();
CodeScheme saleCodeScheme();
CodeScheme purchaseCodeScheme();

// The code that follows lastCode: its last three characters read as a number, plus one,
// with the prefix chosen by the new number. Pure; no look at what exists.
QString NextRecordCode(const CodeScheme& scheme, const QString& lastCode);

// The proposal for a table whose last code is lastCode (empty optional: the table is empty).
// A proposal that is already taken steps on to the next number until it is free, so a
// second sale never takes the code of a first one.
QString ProposeRecordCode(const CodeScheme& scheme, const QString* lastCode,
                          const std::function<bool(const QString&)>& isTaken);

} // namespace dorva

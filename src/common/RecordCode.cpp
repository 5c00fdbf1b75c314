#include "common/RecordCode.h"

#include "common/Conversions.h"

#include <algorithm>
#include <cmath>

namespace dorva {

namespace {

// How many further numbers a proposal tries before it gives up and hands back the last one;
// far beyond any shop's table, and it keeps a lookup that always says "taken" from hanging.
constexpr int kMaxSteps = 1'000'000;

// Whole numbers up to here are written as plain digits and still count up by one.
constexpr double kLargestStep = 1e14;

QString formatCode(const CodeScheme& scheme, double n)
{
    const QString& prefix = n >= 100 ? scheme.fromHundred : n >= 10 ? scheme.belowHundred : scheme.belowTen;
    return prefix + NumberToText(n);
}

// The number that follows lastCode: its last three characters read as a number, plus one.
double nextNumber(const QString& lastCode)
{
    const QString s = NumberToText(TextToNumber(RightText(lastCode, 3)));
    return TextToNumber(s) + 1;
}

} // namespace

CodeScheme goodsCodeScheme()
{
    return {QStringLiteral("BRG-001"), QStringLiteral("BRG-00"), QStringLiteral("BRG-0"), QStringLiteral("BRG-")};
}

CodeScheme saleCodeScheme()
{
    return {QStringLiteral("J-001"), QStringLiteral("J-00"), QStringLiteral("J-0"), QStringLiteral("J-")};
}

CodeScheme purchaseCodeScheme()
{
    return {QStringLiteral("B-001"), QStringLiteral("B-00"), QStringLiteral("B-0"), QStringLiteral("B-")};
}

QString NextRecordCode(const CodeScheme& scheme, const QString& lastCode)
{
    return formatCode(scheme, nextNumber(lastCode));
}

// The plain proposal looks at three characters only, so once a code with the number 1000
// exists it hands out codes that are already there (J-1000 gives J-001 again, and the goods
// list sorted as text keeps BRG-1000 last). When it does, the count goes on from the whole
// number of the last code, the digits after the prefix, to the first code that is free.
// A number below one, or a fraction, in the last code starts the count at one, or at the
// whole number below it, so that a stepped proposal is always a proper code.
QString ProposeRecordCode(const CodeScheme& scheme, const QString* lastCode,
                          const std::function<bool(const QString&)>& isTaken)
{
    const auto taken = [&](const QString& code) { return isTaken && isTaken(code); };

    QString proposal;
    double base = 0;
    if (!lastCode) {
        proposal = scheme.first;
        base =
            scheme.first.startsWith(scheme.fromHundred) ? TextToNumber(scheme.first.mid(scheme.fromHundred.size())) : 1;
    } else {
        const double n = nextNumber(*lastCode);
        proposal = formatCode(scheme, n);
        base = n;
        if (!scheme.fromHundred.isEmpty() && lastCode->startsWith(scheme.fromHundred))
            base = TextToNumber(lastCode->mid(scheme.fromHundred.size()));
        if (!std::isfinite(base) || base > kLargestStep)
            base = n;
    }
    if (!taken(proposal))
        return proposal;

    double number = std::floor(std::max(base, 0.0));
    for (int step = 0; step < kMaxSteps; ++step) {
        number += 1;
        proposal = formatCode(scheme, number);
        if (!taken(proposal))
            return proposal;
    }
    return proposal;
}

} // namespace dorva

#pragma once

#include <QVariant>

#include <optional>

namespace dorva {

// Stock and money as the file holds them, worked out exactly: whole numbers as 64-bit
// integers, fractions as finite doubles. Each function gives nothing when its answer could
// not be exact (an overflow, a whole number too large to meet a fraction without losing
// digits) or when a value cannot be read as a finite number; the caller then writes nothing.

// A stored value read as a number: integers as they are, a whole double of safe size as an
// integer, another finite double as it is, a text that is wholly a number as that number.
// Null, other text, infinity and not-a-number give nothing.
std::optional<QVariant> ExactNumber(const QVariant& stored);

std::optional<QVariant> ExactSum(const QVariant& a, const QVariant& b);
std::optional<QVariant> ExactDifference(const QVariant& a, const QVariant& b);
std::optional<QVariant> ExactProduct(const QVariant& a, const QVariant& b);
// a / b only where it divides exactly (a line's unit price from its amount and quantity):
// whole numbers without a remainder, fractions whose quotient times b gives a again.
std::optional<QVariant> ExactQuotient(const QVariant& a, const QVariant& b);

// A number typed into a box (TextToNumber's reading), in the same exact form.
QVariant TypedNumber(const QString& text);

} // namespace dorva

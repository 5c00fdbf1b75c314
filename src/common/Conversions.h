#pragma once

#include <QString>

namespace dorva {

// Every amount on screen is text and every amount in the file is a number; the windows
// cross between the two only through these five.

// The number the text begins with (blanks, tabs and line feeds skipped anywhere; "." or the
// locale's own decimal separator; optional exponent). Anything that is not a number gives 0.
double TextToNumber(const QString& text);

// Shortest text with at most 15 significant digits; no grouping, locale decimal separator.
QString NumberToText(double number);

// The whole text (blanks around allowed) reads as one number.
bool IsNumericText(const QString& text);

QString UpperText(const QString& text);

// The last n characters, or the whole text when it is shorter.
QString RightText(const QString& text, int n);

// Reads a text that must be wholly a number ("." or the locale's separator); false when not.
bool ParseWholeNumber(const QString& text, double* number);

} // namespace dorva

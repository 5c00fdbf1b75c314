#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

// Money at the till as Indonesians write it: dots between the thousands ("50.000"), a comma
// before any fraction ("1.250,50"). The program's other boxes read "50.000" as fifty (a dot
// is their decimal point), so the till's amounts cross between text and number here only.

// An amount handed over, typed "50.000" or "50000" (or "1.250,5"): digits, the thousands
// either all marked with dots or not at all, at most two digits after a comma. Nothing for
// anything else (an empty text, a minus, letters, "50.00", a misplaced dot), so a typing
// mistake is never read as another amount.
std::optional<QVariant> TypedCash(const QString& text);

// An exact amount shown with dots between the thousands: 1250000 as "1.250.000", 2.5 as
// "2,5"; "" for what is no number.
QString CashText(const QVariant& amount);

} // namespace dorva

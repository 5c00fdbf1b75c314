#pragma once

#include <QString>
#include <QVariant>

namespace dorva {

// An amount of rupiah in words, as a receipt or a kwitansi writes it under the figure:
// 14500 → "empat belas ribu lima ratus rupiah", 0 → "nol rupiah", -500 → "minus lima ratus
// rupiah". One of a ten, a hundred or a thousand is said with "se-" (sepuluh, sebelas,
// seratus, seribu), one of a million and above with "satu" (satu juta). Past triliun come
// kuadriliun and kuintiliun, so every 64-bit amount has its words.
QString Terbilang(qint64 rupiah);

// The same for an exact amount as the program keeps it (see Amounts.h): a whole number as
// above; a double with a fraction is rounded to the nearest sen (a hundredth of a rupiah,
// half a sen away from zero) and the sen are said after the rupiah: 14500.5 → "empat belas
// ribu lima ratus rupiah lima puluh sen", 0.25 → "dua puluh lima sen". A stored text is
// read as ExactNumber reads it. Empty for anything else: no value, a text that is no
// number, infinity, or an amount past what 64 bits hold.
QString TerbilangAmount(const QVariant& amount);

// The words of a number written plainly: digits with an optional "-" before them and an
// optional "." and decimals after them ("-14500.5"), as TerbilangAmount says it. Empty
// when the text is not written so or is too large.
QString TerbilangOfDigits(const QString& plain);

} // namespace dorva

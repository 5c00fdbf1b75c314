#pragma once

#include "reports/Template.h"

#include <QString>

#include <mstch/mstch.hpp>

namespace dorva::reports {

// The texts of reports and receipts are plain text on paper: Mustache escapes nothing
// ({{date}} prints 05/03/2024, not 05&#x2F;03&#x2F;2024). Called before anything is rendered.
void plainTextMustache();

// {{#terbilang}}{{sale.TotalBayar}}{{/terbilang}}: the amount inside, in words ("empat belas
// ribu lima ratus rupiah"), in every template. Mustache hands the section its text before the
// fields are filled in, so the section only marks what its inside renders to, and
// sayMarkedAmounts then reads each marked text back as the template writes numbers and puts
// its words in its place.
inline constexpr const char* TerbilangName = "terbilang";

mstch::node terbilangSection();

// The rendered text with each marked amount said in words. A marked text that is no number
// in the template's money or number format stays as it is; the characters of the private
// range U+E002 .. U+E00F (a receipt's marks around its values) are not read.
QString sayMarkedAmounts(const QString& rendered, const ReportTemplate& t);

} // namespace dorva::reports

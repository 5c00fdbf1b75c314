#pragma once

#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace dorva::reports {

class ReportLayout;

// Writes the report as a PDF file, laying out and drawing one page at a time: only the page
// being written is ever held. false with an Indonesian message when the file cannot be written.
bool writePdf(const ReportLayout& layout, const QString& path, QString* error);

// Prints pages first .. last (counted from 1; 0 and 0 for every page) to a printer set up by
// the print dialog.
bool printPages(const ReportLayout& layout, QPrinter* printer, int first, int last, QString* error);

} // namespace dorva::reports

#pragma once

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace dorva::reports {

class ReportLayout;

// Told before each page is drawn, and once more after the last: how many pages are done and
// how many the run has. Returning false stops the run there, and nothing of it is kept.
using PageStep = std::function<bool(int done, int count)>;

enum class RunResult {
    Done,
    Stopped, // the step said stop: nothing was written or sent
    Failed, // error holds the message
};

// Writes the report as a PDF file, laying out and drawing one page at a time: only the page
// being written is ever held. The file is written beside its final name and takes that name
// only once every page is in it, so a stopped or failed run leaves the file that was there
// before (or none) and no part of a new one. An Indonesian message when it cannot be written.
RunResult writePdf(const ReportLayout& layout, const QString& path, QString* error, const PageStep& step = {});

// Whether a PDF file can be written at this path; an Indonesian message when it cannot. Leaves
// the folder as it was.
bool canWritePdf(const QString& path, QString* error);

// Prints pages first .. last (counted from 1; 0 and 0 for every page) to a printer set up by
// the print dialog. A stopped run is aborted, so the printer gets none of it.
RunResult printPages(const ReportLayout& layout, QPrinter* printer, int first, int last, QString* error,
                     const PageStep& step = {});

} // namespace dorva::reports

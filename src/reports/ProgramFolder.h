#pragma once

#include <QString>

namespace dorva::reports {

// The folder of the running program, where the reports find DORVA.mdb and their templates
// (not the working folder the windows use). Installed system-wide, the program's folder is
// shared by every user, so the user's shop folder stands in its place: reports and windows
// read the same file there. Written without a closing separator.
QString programFolder();

// The template to read for a file named in the program's folder: the shop's own copy when
// it is there, so an edited template wins; else, installed system-wide, the one installed
// with the program. A name found in neither place comes back unchanged, to be reported.
QString templateFile(const QString& named);

// Lets a test stand a folder of its own in the program's place; an empty text undoes it.
void setProgramFolderForTesting(const QString& folder);

} // namespace dorva::reports

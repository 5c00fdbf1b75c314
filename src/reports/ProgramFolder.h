#pragma once

#include <QString>

namespace dorva::reports {

// The folder of the running program, where the reports find DORVA.mdb and their templates
// (not the working folder the windows use). Written without a closing separator.
QString programFolder();

// Lets a test stand a folder of its own in the program's place; an empty text undoes it.
void setProgramFolderForTesting(const QString& folder);

} // namespace dorva::reports

#pragma once

#include <QString>

namespace dorva::installation {

// Where the program stands. Built into a shop folder (or run from its build folder) it
// finds its templates beside itself, and the shop folder is the program's folder. Installed
// system-wide (programs in bin/, their files in share/dorva/) the templates it came with lie
// in the shared folder, and each user keeps the shop's data in a shop folder of their own.

// The shared folder of a system-wide installation, without a closing separator; empty when
// the program runs from a shop folder or its build folder.
QString sharedFolder();
inline bool isSystemWide()
{
    return !sharedFolder().isEmpty();
}

// The user's shop folder for a system-wide installation: DORVA in the home folder.
QString shopFolder();

// Lets a test act as a system-wide installation with this shared folder and shop folder;
// empty texts undo it.
void setForTesting(const QString& shared, const QString& shop);

} // namespace dorva::installation

#pragma once

#include <QString>

namespace dorva {

// The name of the computer this till runs on, as the desktop knows it: what the shop's
// settings of one till (its printer, its paper) are kept under, and what a line taken back
// records as where it happened.
QString ThisComputer();

// Lets a test act as another till; an empty name undoes it.
void setThisComputerForTesting(const QString& name);

} // namespace dorva

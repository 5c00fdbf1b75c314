#pragma once

#include <QString>

namespace dorva {

// The operator who logged in, held in memory from a successful login until the logout, and
// never written anywhere on its own: a saved sale or purchase carries the name where the
// file has a column for it. Empty while nobody is logged in.
QString LoggedInOperator();
void setLoggedInOperator(const QString& name);

} // namespace dorva

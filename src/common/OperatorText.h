#pragma once

#include <QString>

namespace dorva {

// Names and passwords are typed into login fields that take 25 characters.
inline constexpr int MaxOperatorText = 25;

// Why a new operator's name or password cannot be taken, or an empty text when it can: not
// empty, at most 25 characters, no control characters (they cannot be typed at the login).
QString OperatorNameProblem(const QString& name);
QString OperatorPasswordProblem(const QString& password);

} // namespace dorva

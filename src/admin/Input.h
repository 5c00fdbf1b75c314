#pragma once

#include <QString>
#include <QTextStream>

#include <optional>

namespace dorva::admin {

// Whether the stream reads the program's own standard input.
bool isStdin(QTextStream& in);

// One line straight from standard input, byte by byte: nothing after it is read ahead, and
// a pipe that stays open after the line does not keep the program waiting. nullopt at the end.
std::optional<QString> readStdinLine();

// One line of what the user types or a script sends: from standard input as above, from any
// other stream (the tests') as it comes.
std::optional<QString> readLine(QTextStream& in);

} // namespace dorva::admin

#pragma once

namespace dorva {

// Shows the program's first window. From a shop folder (or its build folder) that is the
// login window, as always. Installed system-wide, the program first moves into the user's
// shop folder, making it with a fresh database on the first start, and asks for a first
// operator while the file has none. False after telling the user why it cannot go on.
bool StartProgram();

} // namespace dorva

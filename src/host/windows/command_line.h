#pragma once

#include <string>
#include <vector>

namespace KelvuWindows {

// UTF-8 of a UTF-16 string; a null or invalid string gives "".
std::string wideToUtf8(const wchar_t *text);

// The process's arguments without the program's name, in order, as UTF-8; empty when the command line
// cannot be split.
std::vector<std::string> commandLineArgumentsUtf8();

} // namespace KelvuWindows

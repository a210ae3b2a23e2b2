// Stored texts made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace KhCli {

// Turns control characters into visible escapes, so that a stored text can neither
// break the line layout nor send commands to the terminal. In multi-line mode a line
// break continues the value on an indented line.
std::string printable(std::string_view text, bool multiLine);

}  // namespace KhCli

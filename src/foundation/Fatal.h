#pragma once
#include <string_view>

namespace orvella {

// Stops the program: a broken precondition or a missing part of the installation.
// Prints the message to standard error and aborts.
[[noreturn]] void fatal(std::string_view message);

} // namespace orvella

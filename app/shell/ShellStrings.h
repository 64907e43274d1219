#pragma once
// String resources of the shell by number, with the built-in text a caller
// gives for a missing one.
#include <string>

namespace tavro {

// The loaded table's text (Korean when loaded, else English), or fallback.
std::string ShellString(int id, const char *fallback = "");

// printf-style %s replaced by the argument (the first %s only).
std::string FormatShellString(const std::string &format, const std::string &arg);

}  // namespace tavro

#pragma once
// Data resources of the shell compiled into the program (UTF-8).
#include <string_view>

namespace tavro {

// The licence notices of the libraries the program links.
std::string_view AcknowledgementsText();
// The shortcut lists, an XML document with one list per language.
std::string_view AcceleratorListXml();

}  // namespace tavro

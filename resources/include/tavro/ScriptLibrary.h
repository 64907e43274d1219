#pragma once
// The library script that the script engine evaluates when it starts
// (resources/scripts/library.js, compiled in).
#include <string_view>

namespace tavro {

// UTF-8 text.
std::string_view ScriptLibraryText();

}  // namespace tavro

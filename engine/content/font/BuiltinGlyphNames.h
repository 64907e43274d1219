#pragma once
// The built-in glyph names' Unicode values, looked up in the static lists
// themselves: the glyph list is sorted by name, so nothing is built at start.
#include <cstdint>

namespace tavro {

// The value of a built-in glyph name: a Zapf Dingbats name, else a
// one-character name (its own character; not space or "["), else a glyph
// list name; 0 when the name is none of them.
uint32_t BuiltinGlyphNameUnicode(const char *name);

}  // namespace tavro

#pragma once
// The Unicode values of a glyph name by the standard rules, for names the
// font code's name list does not hold: the part before the first period,
// ligature components split at underscores, each a listed name, "uniXXXX"
// (groups of four hex digits) or "uXXXX" to "uXXXXXX".
#include <cstdint>

// Writes up to capacity values; the number written (0 when nothing maps).
// lookup gives a listed name's value, or 0.
int UnicodeFromGlyphName(const char *name, uint32_t (*lookup)(const char *), uint32_t *out, int capacity);

#pragma once
// One rendered glyph, as the font engine and the Type 3 cache hand it out.
#include <cstdint>

struct GlyphBitmap {
    int x = 0, y = 0;  // offset of the glyph origin inside the bitmap
    int w = 0, h = 0;
    bool aa = false;  // coverage bytes; otherwise 1 bit per pixel, MSB first
    uint8_t *data = nullptr;
    bool freeData = false;  // the record owns data (freed with free())
};

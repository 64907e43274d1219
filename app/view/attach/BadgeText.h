#pragma once
// Text as glyph outlines of the desktop's sans-serif face (the one
// fontconfig chooses for "sans-serif"), for counts drawn into pictures.
#include <string>

#include "gdiplus/GpPath.h"

namespace tavro {

// Appends the outlines of the text (UTF-8; one glyph per character, no
// shaping) at emSize pixels, its line's top-left corner at (x, y) and the
// baseline at the face's ascent below it. False when no face loads; the
// path is then unchanged.
bool AddSansSerifText(plat::GraphicsPath &path, const std::string &text, float emSize, float x, float y);
// The face's line height (ascent plus descent) at emSize pixels; 0 when no
// face loads.
float SansSerifLineHeight(float emSize);

}  // namespace tavro

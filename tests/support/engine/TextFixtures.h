#pragma once
// Text pages for rendering comparisons with the reference renderer: the
// standard fonts, an embedded TrueType program, spacing, render modes,
// rotation, a Type 3 font and pattern-filled text over 200 x 100 points.
#include <string>
#include <vector>

#include "support/ImageCompare.h"
#include "support/engine/RenderFixtures.h"

namespace tavro::test {

// DejaVu Sans Mono, embedded by the pages as F4.
extern const char *const kDejaVuMono;

// A page of 200 x 100 with fonts F1 Helvetica, F2 Times-Roman, F3 Courier,
// F4 DejaVu Sans Mono embedded, T3 a Type 3 font of two square glyphs: "a"
// through the cache (d1), "b" drawn directly (d0); their procedures paint
// in the current colour.
std::string TextPage(const std::string &content, const std::string &glyphA = "1000 0 0 0 800 800 d1 0 0 800 800 re f",
                     const std::string &glyphB = "1000 0 d0 100 100 600 600 re f");

// Text edges differ between two renderers' anti-aliasing and hinting;
// whole glyphs missing or misplaced exceed these.
ImageTolerance TextTolerance();

// The text pages, each a TextPage.
std::vector<RenderFixture> TextPages();

}  // namespace tavro::test

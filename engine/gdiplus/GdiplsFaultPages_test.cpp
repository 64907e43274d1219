// Pages real-world files showed to be drawn wrongly, each against the
// reference renderer at two resolutions.
#include <gtest/gtest.h>

#include "support/Require.h"
#include "support/engine/FaultPageCheck.h"
#include "support/engine/GdiplsPageRender.h"

using namespace tavro::test;

namespace {
class GdiplsFaultPagesReference : public FaultPagesTest {};
}  // namespace

// Glyph bitmaps are placed at whole pixels (the reference places them at
// fractions): text edges move by up to a pixel, mean up to 3.7.
TEST_F(GdiplsFaultPagesReference, MatchReference) {
    REQUIRE_TOOL("mutool", "gs", "opj_compress", "fonttools");
    constexpr double kWholePixelGlyphs = 1.8;
    ExpectFaultPagesMatchReference([](EngineDocument *d, int dpi) { return RenderPageGdiplus(d, 1, dpi); },
                                   "gdiplus-fault-", kWholePixelGlyphs, true);
}

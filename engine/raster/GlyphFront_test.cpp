#include "raster/GlyphFront.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/engine/GlyphFixtures.h"

namespace {

using tavro::test::CoverageGlyph;
using tavro::test::GlyphKeyOf;

// A shared record of a w x h coverage glyph of value under code's key.
tavro::RefPtr<SharedGlyph> Shared(int code, int w, int h, uint8_t value) {
    GlyphBitmap g = CoverageGlyph(w, h, value);
    return SharedGlyph::adopt(GlyphKeyOf(code), &g);
}

// Kept glyphs are the shared records themselves, found by their whole key;
// blanks are kept, large glyphs are not; a slot taken by another key never
// answers for the first.
TEST(GlyphFront, KeepsSharedGlyphsByWholeKey) {
    GlyphFront front;
    tavro::RefPtr<SharedGlyph> a = Shared(1, 3, 2, 200);
    front.put(a);
    EXPECT_EQ(front.find(GlyphKeyOf(1)), a.get());
    EXPECT_FALSE(front.find(GlyphKeyOf(1))->view().freeData);
    EXPECT_EQ(front.find(GlyphKeyOf(2)), nullptr);

    GlyphBitmap none;
    front.put(SharedGlyph::adopt(GlyphKeyOf(3), &none));
    ASSERT_NE(front.find(GlyphKeyOf(3)), nullptr);
    EXPECT_TRUE(front.find(GlyphKeyOf(3))->blank());

    front.put(Shared(4, 200, 200, 1));
    EXPECT_EQ(front.find(GlyphKeyOf(4)), nullptr);

    // Many more keys than slots: each answer is its own glyph or none.
    constexpr int kCodes = 4 * GlyphFront::kSlots;
    for (int code = 10; code < 10 + kCodes; ++code) front.put(Shared(code, 2, 2, static_cast<uint8_t>(code)));
    int found = 0;
    for (int code = 10; code < 10 + kCodes; ++code) {
        const SharedGlyph *g = front.find(GlyphKeyOf(code));
        if (!g) continue;
        ++found;
        EXPECT_EQ(g->view().data[3], static_cast<uint8_t>(code)) << code;
    }
    EXPECT_GT(found, GlyphFront::kSlots / 2);
    front.clear();
    EXPECT_EQ(front.find(GlyphKeyOf(1)), nullptr);
}

// A front holds at most kMaxBytes of glyph data: past it, it starts again
// with the glyph that passed it.
TEST(GlyphFront, StartsAgainPastItsByteLimit) {
    GlyphFront front;
    constexpr int kSide = 128;  // 16 KB a glyph
    constexpr int kFit = int(GlyphFront::kMaxBytes / (kSide * kSide));
    for (int code = 0; code < kFit; ++code) front.put(Shared(code, kSide, kSide, 1));
    int kept = 0;
    for (int code = 0; code < kFit; ++code) kept += front.find(GlyphKeyOf(code)) != nullptr;
    front.put(Shared(kFit, kSide, kSide, 1));
    int keptAfter = 0;
    for (int code = 0; code < kFit; ++code) keptAfter += front.find(GlyphKeyOf(code)) != nullptr;
    EXPECT_GT(kept, 0);
    EXPECT_EQ(keptAfter, 0);
    EXPECT_NE(front.find(GlyphKeyOf(kFit)), nullptr);
}

}  // namespace

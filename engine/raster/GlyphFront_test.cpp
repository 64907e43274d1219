#include "raster/GlyphFront.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/engine/GlyphFixtures.h"

namespace {

using tavro::test::CoverageGlyph;
using tavro::test::GlyphKeyOf;

// Kept glyphs are copies found by their whole key; blanks are kept, large
// glyphs are not; a slot taken by another key never answers for the first.
TEST(GlyphFront, KeepsCopiesByWholeKey) {
    GlyphFront front;
    GlyphBitmap g = CoverageGlyph(3, 2, 200);
    g.x = -1;
    g.y = 2;
    front.put(GlyphKeyOf(1), g);
    memset(g.data, 0, 6);
    GlyphBitmap out;
    ASSERT_TRUE(front.find(GlyphKeyOf(1), &out));
    EXPECT_FALSE(out.freeData);
    EXPECT_EQ(out.x, -1);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.w, 3);
    EXPECT_EQ(out.h, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.data[i], 200);
    EXPECT_FALSE(front.find(GlyphKeyOf(2), &out));
    free(g.data);

    front.put(GlyphKeyOf(3), GlyphBitmap{});
    ASSERT_TRUE(front.find(GlyphKeyOf(3), &out));
    EXPECT_EQ(out.w, 0);

    GlyphBitmap large = CoverageGlyph(100, 100, 1);
    front.put(GlyphKeyOf(4), large);
    EXPECT_FALSE(front.find(GlyphKeyOf(4), &out));
    free(large.data);

    // Many more keys than slots: each answer is its own glyph or none.
    constexpr int kCodes = 4 * GlyphFront::kSlots;
    for (int code = 10; code < 10 + kCodes; ++code) {
        GlyphBitmap c = CoverageGlyph(2, 2, static_cast<uint8_t>(code));
        front.put(GlyphKeyOf(code), c);
        free(c.data);
    }
    int found = 0;
    for (int code = 10; code < 10 + kCodes; ++code) {
        if (!front.find(GlyphKeyOf(code), &out)) continue;
        ++found;
        EXPECT_EQ(out.data[3], static_cast<uint8_t>(code)) << code;
    }
    EXPECT_GT(found, GlyphFront::kSlots / 2);
}

}  // namespace

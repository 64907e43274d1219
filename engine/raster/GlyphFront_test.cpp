#include "raster/GlyphFront.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

GlyphKey KeyOf(int code) {
    GlyphKey k;
    GlyphKeyWriter w(&k);
    for (int i = 0; i < 14; ++i) w.put32(i == 13 ? code : i);
    w.put16(1);
    w.put16(0);
    return k;
}

// A coverage glyph of w x h pixels, every byte value (owned by the caller).
GlyphBitmap Coverage(int w, int h, uint8_t value) {
    GlyphBitmap g;
    g.x = -1;
    g.y = 2;
    g.w = w;
    g.h = h;
    g.aa = true;
    g.data = static_cast<uint8_t *>(malloc(size_t(w) * h));
    memset(g.data, value, size_t(w) * h);
    return g;
}

// Kept glyphs are copies found by their whole key; blanks are kept, large
// glyphs are not; a slot taken by another key never answers for the first.
TEST(GlyphFront, KeepsCopiesByWholeKey) {
    GlyphFront front;
    GlyphBitmap g = Coverage(3, 2, 200);
    front.put(KeyOf(1), g);
    memset(g.data, 0, 6);
    GlyphBitmap out;
    ASSERT_TRUE(front.find(KeyOf(1), &out));
    EXPECT_FALSE(out.freeData);
    EXPECT_EQ(out.x, -1);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.w, 3);
    EXPECT_EQ(out.h, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.data[i], 200);
    EXPECT_FALSE(front.find(KeyOf(2), &out));
    free(g.data);

    front.put(KeyOf(3), GlyphBitmap{});
    ASSERT_TRUE(front.find(KeyOf(3), &out));
    EXPECT_EQ(out.w, 0);

    GlyphBitmap large = Coverage(100, 100, 1);
    front.put(KeyOf(4), large);
    EXPECT_FALSE(front.find(KeyOf(4), &out));
    free(large.data);

    // Many more keys than slots: each answer is its own glyph or none.
    constexpr int kCodes = 4 * GlyphFront::kSlots;
    for (int code = 10; code < 10 + kCodes; ++code) {
        GlyphBitmap c = Coverage(2, 2, static_cast<uint8_t>(code));
        front.put(KeyOf(code), c);
        free(c.data);
    }
    int found = 0;
    for (int code = 10; code < 10 + kCodes; ++code) {
        if (!front.find(KeyOf(code), &out)) continue;
        ++found;
        EXPECT_EQ(out.data[3], static_cast<uint8_t>(code)) << code;
    }
    EXPECT_GT(found, GlyphFront::kSlots / 2);
}

}  // namespace

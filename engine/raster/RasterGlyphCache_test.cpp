#include "raster/RasterGlyphCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "support/engine/GlyphFixtures.h"

namespace {

using tavro::test::CoverageGlyph;
using tavro::test::GlyphKeyOf;

TEST(GlyphKeyTest, FieldsFillSixtyBytesLittleEndian) {
    GlyphKey k;
    memset(k.bytes, 0xAA, sizeof k.bytes);
    GlyphKeyWriter w(&k);
    for (int i = 0; i < 14; ++i) w.put32(i == 0 ? -2 : 0x01020304);
    w.put16(3);
    w.put16(0x1234);
    EXPECT_EQ(w.written(), kGlyphKeyBytes);
    EXPECT_EQ(k.bytes[0], 0xFE);
    EXPECT_EQ(k.bytes[3], 0xFF);
    EXPECT_EQ(k.bytes[4], 0x04);
    EXPECT_EQ(k.bytes[56], 3);
    EXPECT_EQ(k.bytes[58], 0x34);
    EXPECT_EQ(k.bytes[59], 0x12);
}

TEST(RasterGlyphCacheTest, HitsHandOutSeparateCopies) {
    RasterGlyphCache cache(0x400000, 509);
    GlyphBitmap g = CoverageGlyph(3, 2, 200);
    g.x = -1;
    g.y = 7;
    cache.store(GlyphKeyOf(65), g);
    free(g.data);
    GlyphBitmap a, b;
    ASSERT_TRUE(cache.lookup(GlyphKeyOf(65), &a));
    ASSERT_TRUE(cache.lookup(GlyphKeyOf(65), &b));
    EXPECT_NE(a.data, b.data);
    EXPECT_TRUE(a.freeData);
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, 7);
    EXPECT_EQ(a.data[5], 200);
    a.data[0] = 1;
    EXPECT_EQ(b.data[0], 200);
    free(a.data);
    free(b.data);
    EXPECT_FALSE(cache.lookup(GlyphKeyOf(66), &a));
    EXPECT_EQ(cache.getBytesInUse(), 6 + 28);
}

TEST(RasterGlyphCacheTest, EvictsLeastRecentlyUsedPastTheLimit) {
    // Each entry is 100 + 28 bytes: the limit holds two.
    RasterGlyphCache cache(300, 7);
    GlyphBitmap g = CoverageGlyph(10, 10, 9);
    cache.store(GlyphKeyOf(1), g);
    cache.store(GlyphKeyOf(2), g);
    GlyphBitmap out;
    ASSERT_TRUE(cache.lookup(GlyphKeyOf(1), &out));  // 2 is now the oldest
    free(out.data);
    cache.store(GlyphKeyOf(3), g);
    EXPECT_EQ(cache.getEntryCount(), 2);
    EXPECT_FALSE(cache.lookup(GlyphKeyOf(2), &out));
    ASSERT_TRUE(cache.lookup(GlyphKeyOf(1), &out));
    free(out.data);
    // One entry stays even when it alone passes the limit.
    RasterGlyphCache tiny(10, 7);
    tiny.store(GlyphKeyOf(1), g);
    EXPECT_EQ(tiny.getEntryCount(), 1);
    tiny.clear();
    EXPECT_EQ(tiny.getEntryCount(), 0);
    EXPECT_EQ(tiny.getBytesInUse(), 0);
    free(g.data);
}

// find hands out the stored record itself, which outlives its eviction; a
// store of a record under a key already present leaves the first.
TEST(RasterGlyphCacheTest, FoundGlyphsOutliveEviction) {
    RasterGlyphCache cache(200, 7);  // one 100-byte entry
    GlyphBitmap g = CoverageGlyph(10, 10, 9);
    cache.store(SharedGlyph::adopt(GlyphKeyOf(1), &g));
    tavro::RefPtr<SharedGlyph> one = cache.find(GlyphKeyOf(1));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->view().data, g.data);
    GlyphBitmap other = CoverageGlyph(10, 10, 7);
    cache.store(SharedGlyph::adopt(GlyphKeyOf(1), &other));
    EXPECT_EQ(cache.find(GlyphKeyOf(1)).get(), one.get());
    GlyphBitmap two = CoverageGlyph(10, 10, 5);
    cache.store(SharedGlyph::adopt(GlyphKeyOf(2), &two));
    EXPECT_FALSE(cache.find(GlyphKeyOf(1)));
    EXPECT_EQ(one->view().data[99], 9);
    EXPECT_EQ(cache.getEntryCount(), 1);
}

// Several uses of the older entries before the next store: the one evicted
// is the least recently used, not the least recently stored.
TEST(RasterGlyphCacheTest, EvictionFollowsLastUseAmongManyEntries) {
    // Each entry is 100 + 28 bytes: the limit holds four.
    RasterGlyphCache cache(4 * 128, 7);
    GlyphBitmap g = CoverageGlyph(10, 10, 9);
    for (int code = 1; code <= 4; ++code) cache.store(GlyphKeyOf(code), g);
    GlyphBitmap out;
    for (int code : {3, 1, 4, 2, 1}) {  // 3 is now the least recently used, then 4
        ASSERT_TRUE(cache.lookup(GlyphKeyOf(code), &out));
        free(out.data);
    }
    cache.store(GlyphKeyOf(5), g);
    EXPECT_FALSE(cache.lookup(GlyphKeyOf(3), &out));
    cache.store(GlyphKeyOf(6), g);
    EXPECT_FALSE(cache.lookup(GlyphKeyOf(4), &out));
    for (int code : {1, 2, 5, 6}) {
        ASSERT_TRUE(cache.lookup(GlyphKeyOf(code), &out)) << code;
        free(out.data);
    }
    free(g.data);
}

// Render threads look glyphs up while others store and evict: every hit is
// the glyph stored under its key (a thread sanitizer build checks the
// locking).
TEST(RasterGlyphCacheTest, ThreadsLookUpWhileOthersStore) {
    RasterGlyphCache cache(40 * 128, 31);
    constexpr int kCodes = 64, kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&cache, &wrong, t] {
            for (int i = 0; i < kRounds; ++i) {
                const int code = (i * 7 + t * 13) % kCodes;
                GlyphBitmap out;
                if (cache.lookup(GlyphKeyOf(code), &out)) {
                    if (out.data[99] != code) ++wrong[size_t(t)];
                    free(out.data);
                } else {
                    GlyphBitmap g = CoverageGlyph(10, 10, static_cast<uint8_t>(code));
                    cache.store(GlyphKeyOf(code), g);
                    free(g.data);
                }
            }
        });
    for (std::thread &t : threads) t.join();
    for (int n : wrong) EXPECT_EQ(n, 0);
    EXPECT_LE(cache.getBytesInUse(), 40 * 128);
}

}  // namespace

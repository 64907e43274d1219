// The GDI+ image cache: keys, the use order and its limit, tile grids that
// keep their place, and the image number of values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/PDFValue.h"
#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/engine/GdiplsImageSources.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

std::unique_ptr<plat::Bitmap> SmallBitmap(plat::PixelFormat format = plat::PixelFormat24bppRGB) {
    return CreateGdipBitmap(3, 2, format);
}

std::unique_ptr<GdiplsImageCacheEntry> TileGrid(int tiles) {
    auto grid = std::make_unique<GdiplsImageCacheEntry>();
    grid->tileRows = tiles;
    grid->tileColumns = 1;
    for (int i = 0; i < tiles; ++i) {
        grid->tiles.push_back(std::make_unique<GdiplsImageCacheEntry>());
        grid->tiles.back()->bitmap = SmallBitmap();
    }
    return grid;
}

}  // namespace

TEST(GdiplsImageCache, KeysOfAnImageNumber) {
    EXPECT_EQ(GdiplsImageCache::imageKey(12), "img-12");
    EXPECT_EQ(GdiplsImageCache::maskKey(12), "imgm-12");
    EXPECT_EQ(GdiplsImageCache::composedKey(12), "imgm-12X");
    GdiplsImageCache cache;
    EXPECT_EQ(cache.findImage(12), "");
    cache.addImage("img-12", SmallBitmap(), nullptr);
    EXPECT_EQ(cache.findImage(12), "img-12");
    EXPECT_EQ(cache.findImage(1), "");
}

// An entry added whole takes its size and depth from the bitmap; a null
// bitmap stores nothing.
TEST(GdiplsImageCache, AddImageDescribesTheBitmap) {
    GdiplsImageCache cache;
    EXPECT_EQ(cache.addImage("none", nullptr, nullptr), nullptr);
    auto palette = std::make_unique<plat::ColorPalette>();
    palette->Entries = {0xFF000000, 0xFFFFFFFF};
    GdiplsImageCacheEntry *e = cache.addImage("img-1", SmallBitmap(plat::PixelFormat1bppIndexed), std::move(palette));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->width, 3);
    EXPECT_EQ(e->height, 2);
    EXPECT_EQ(e->bitsPerPixel, 1);
    EXPECT_STREQ(e->name, "img-1");
    EXPECT_EQ(cache.lookup("img-1"), e);
    EXPECT_EQ(cache.lookup("img-2"), nullptr);
    EXPECT_EQ(cache.getCount(), 1);
}

// The 21st listed entry drops the one used longest ago; a lookup saves a
// single bitmap from the next eviction but not a tile grid.
TEST(GdiplsImageCache, EvictsTheLeastRecentlyUsed) {
    GdiplsImageCache cache;
    cache.addEntry("grid", TileGrid(2));
    cache.addImage("img-0", SmallBitmap(), nullptr);
    for (int i = 1; i < GdiplsImageCache::kCapacity - 1; ++i)
        cache.addImage("img-" + std::to_string(i), SmallBitmap(), nullptr);
    EXPECT_EQ(cache.getCount(), GdiplsImageCache::kCapacity);
    ASSERT_NE(cache.lookup("grid"), nullptr);
    ASSERT_NE(cache.lookup("img-0"), nullptr);
    cache.addImage("img-new", SmallBitmap(), nullptr);
    EXPECT_EQ(cache.lookup("grid"), nullptr) << "a looked-up grid keeps its place";
    EXPECT_NE(cache.lookup("img-0"), nullptr);
    cache.addImage("img-newer", SmallBitmap(), nullptr);
    EXPECT_EQ(cache.lookup("img-1"), nullptr);
    EXPECT_NE(cache.lookup("img-0"), nullptr);
    EXPECT_EQ(cache.getCount(), GdiplsImageCache::kCapacity);
    EXPECT_EQ(cache.evict(), 0);
}

// An entry with neither bitmap nor tiles is never listed: it outlives any
// number of additions. A second entry under a name replaces the first.
TEST(GdiplsImageCache, UnlistedAndReplacedEntries) {
    GdiplsImageCache cache;
    GdiplsImageCacheEntry *empty = cache.addEntry("empty", std::make_unique<GdiplsImageCacheEntry>());
    ASSERT_NE(empty, nullptr);
    for (int i = 0; i < 2 * GdiplsImageCache::kCapacity; ++i)
        cache.addImage("img-" + std::to_string(i), SmallBitmap(), nullptr);
    EXPECT_EQ(cache.lookup("empty"), empty);
    EXPECT_EQ(cache.getCount(), GdiplsImageCache::kCapacity + 1);
    GdiplsImageCacheEntry *second = cache.addImage("img-39", SmallBitmap(plat::PixelFormat8bppIndexed), nullptr);
    EXPECT_EQ(cache.lookup("img-39"), second);
    EXPECT_EQ(second->bitsPerPixel, 8);
    EXPECT_EQ(cache.getCount(), GdiplsImageCache::kCapacity + 1);
}

TEST(GdiplsImageCache, ImageNumberOfValues) {
    PDFValue ref;
    ref.initRef(17, 0);
    EXPECT_EQ(GdiplsOutputDev::imageNumber(&ref), 17);
    PDFValue stream;
    stream.initStream(MakeMemStream("x", Dict({{"_RefNum_", Int(42)}})));
    EXPECT_EQ(GdiplsOutputDev::imageNumber(&stream), 42);
    stream.clear();
    PDFValue plain;
    plain.initStream(MakeMemStream("x", Dict({})));
    // Stable while the value exists.
    EXPECT_EQ(GdiplsOutputDev::imageNumber(&plain), GdiplsOutputDev::imageNumber(&plain));
    EXPECT_NE(GdiplsOutputDev::imageNumber(&plain), 0);
    plain.clear();
}

// Threads that share a device's cache convert, evict and use entries at
// once: an entry found under the lock stays whole while it is used.
TEST(GdiplsImageCache, ThreadsShareOneCache) {
    GdiplsImageCache cache;
    constexpr int kThreads = 4, kImages = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < kImages; ++i) {
                const int n = (i * (t + 1)) % kImages;
                TestImageSource image(std::string(64, char(n)), 8, 8, 8, csDeviceGray);
                const std::string key = cache.convertImage(&image.source, n);
                ASSERT_EQ(key, GdiplsImageCache::imageKey(n));
                std::lock_guard<std::recursive_mutex> hold(cache.getLock());
                if (GdiplsImageCacheEntry *e = cache.lookup(key)) {
                    plat::ARGB c = 0;
                    EXPECT_EQ(e->bitmap->GetPixel(7, 7, &c), plat::Ok);
                    EXPECT_EQ(c, 0xFF000000u | uint32_t(n) * 0x010101u);
                }
            }
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(cache.getCount(), GdiplsImageCache::kCapacity);
}

#include "book/CPageImageCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"

namespace {

std::unique_ptr<plat::Bitmap> Image(int w, int h = 1) { return plat::Bitmap::Create(w, h, plat::PixelFormat24bppRGB); }
// What one of them counts: four bytes a pixel.
int64_t Bytes(int w, int h) { return int64_t(w) * h * 4; }

// The byte total the entries' images add up to.
int64_t BytesHeld(CPageImageCache &cache) {
    std::vector<std::string> keys;
    cache.ListKeys("", &keys);
    int64_t sum = 0;
    for (const std::string &k : keys) {
        tavro::CachedImage image = cache.Lookup(k);
        if (image) sum += CPageImageCache::ImageBytes(*image.get());
    }
    return sum;
}

TEST(CPageImageCache, SizesCountTheBytesTheBitmapHolds) {
    struct Case {
        int w, h;
        plat::PixelFormat format;
        int64_t bytes;
    } const cases[] = {
        {1000, 1000, plat::PixelFormat24bppRGB, 4000000},  // drawn on at four bytes a pixel
        {1000, 1000, plat::PixelFormat32bppARGB, 4000000},
        {5, 2, plat::PixelFormat32bppRGB, 40},
        {1000, 1000, plat::PixelFormat1bppIndexed, 128000},  // rows padded to 4 bytes
    };
    for (const Case &c : cases) {
        auto image = plat::Bitmap::Create(c.w, c.h, c.format);
        ASSERT_TRUE(image);
        EXPECT_EQ(CPageImageCache::ImageBytes(*image), c.bytes) << c.w << " " << c.format;
    }
    // Straight pixels written through a lock are held beside the surface.
    auto argb = plat::Bitmap::Create(10, 10, plat::PixelFormat32bppARGB);
    ASSERT_EQ(argb->SetPixel(0, 0, 0x80102030), plat::Ok);
    EXPECT_GE(CPageImageCache::ImageBytes(*argb), 800);
}

TEST(CPageImageCache, EvictsTheLeastRecentlyUsedPastItsLimits) {
    CPageImageCache unlimited;
    unlimited.SetLimits(0, 0);
    for (int i = 0; i < 100; ++i) unlimited.Insert("k" + std::to_string(i), Image(100), false);
    EXPECT_EQ(unlimited.GetCount(), 100);

    CPageImageCache thumbnails;
    thumbnails.SetLimits(40, 0);
    for (int i = 0; i < 40; ++i) thumbnails.Insert("t" + std::to_string(i), Image(i + 1), false);
    thumbnails.Lookup("t0").release();  // now the most recently used
    thumbnails.Insert("t40", Image(1000), false);
    EXPECT_EQ(thumbnails.GetCount(), 40);
    EXPECT_TRUE(thumbnails.Lookup("t0"));
    EXPECT_FALSE(thumbnails.Lookup("t1"));

    CPageImageCache pages;
    pages.SetLimits(0, 3 * Bytes(10, 1));
    for (const char *k : {"a", "b", "c", "d"}) pages.Insert(k, Image(10), false);
    EXPECT_FALSE(pages.Lookup("a"));
    EXPECT_EQ(pages.GetCount(), 3);
    EXPECT_EQ(pages.GetByteTotal(), BytesHeld(pages));

    // Both limits at once: the count holds small images, the bytes large
    // ones, and a new capacity keeps the byte limit.
    CPageImageCache both;
    both.SetLimits(40, 3 * Bytes(10, 10));
    for (int i = 0; i < 50; ++i) both.Insert("s" + std::to_string(i), Image(1), false);
    EXPECT_EQ(both.GetCount(), 40);
    for (int i = 0; i < 5; ++i) both.Insert("b" + std::to_string(i), Image(10, 10), false);
    EXPECT_LE(both.GetByteTotal(), 3 * Bytes(10, 10));
    EXPECT_TRUE(both.Lookup("b4"));
    EXPECT_FALSE(both.Lookup("b1"));
    both.SetCapacity(100);
    for (int i = 5; i < 10; ++i) both.Insert("b" + std::to_string(i), Image(10, 10), false);
    EXPECT_LE(both.GetByteTotal(), 3 * Bytes(10, 10));
}

TEST(CPageImageCache, FindNearestTakesTheClosestNumberAfterThePrefix) {
    CPageImageCache cache;
    cache.SetLimits(0, 0);
    cache.Insert("000003-0-4800-A", Image(48), false);
    cache.Insert("000003-0-12000-A", Image(120), false);
    cache.Insert("000003-1-9600-A", Image(96), false);  // another layer state
    cache.Insert("000004-0-9600-A", Image(96), false);  // another page
    tavro::CachedImage nearest = cache.FindNearest("000003-0-", 9600);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->GetWidth(), 120);
    nearest.release();
    // On a tie the more recently used wins, and the order is not changed.
    cache.Insert("000003-0-7200-A", Image(72), false);
    cache.Lookup("000003-0-12000-A").release();
    tavro::CachedImage tie = cache.FindNearest("000003-0-", 9600);
    EXPECT_EQ(tie->GetWidth(), 120);
    tie.release();
    EXPECT_FALSE(cache.FindNearest("000005-0-", 9600));
}

TEST(CPageImageCache, InsertOfACachedKeyKeepsTheCachedImage) {
    CPageImageCache cache;
    cache.SetLimits(0, 0);
    tavro::CachedImage first = cache.Insert("k", Image(10), true);
    plat::Bitmap *kept = first.get();
    first.release();
    tavro::CachedImage second = cache.Insert("k", Image(20), true);
    EXPECT_EQ(second.get(), kept);
    second.release();
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(cache.GetByteTotal(), Bytes(10, 1));
    std::vector<std::string> keys;
    cache.ListKeys("", &keys);
    EXPECT_EQ(keys, std::vector<std::string>{"k"});
    EXPECT_FALSE(cache.Insert("n", nullptr, true));
    EXPECT_EQ(cache.GetCount(), 1);
}

TEST(CPageImageCache, LeasedImagesOutliveEvictionAndRemoval) {
    CPageImageCache cache;
    cache.SetLimits(0, Bytes(10, 1));
    // Larger than the limit by itself: kept while the caller holds it.
    tavro::CachedImage big = cache.Insert("big", Image(50), true);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->GetWidth(), 50);
    // This thread's own calls while it holds the lease spare it too.
    cache.Insert("small", Image(5), false);
    EXPECT_EQ(cache.RemoveByPrefix("b"), 1);
    EXPECT_EQ(big->GetWidth(), 50);
    plat::ARGB c;
    EXPECT_EQ(big->GetPixel(0, 0, &c), plat::Ok);
    big.release();
    big.release();  // a second release does nothing
    EXPECT_EQ(cache.GetByteTotal(), BytesHeld(cache));
    // The lock is free again: another thread gets in.
    std::thread other([&] { cache.Insert("other", Image(2), false); });
    other.join();
    EXPECT_TRUE(cache.Lookup("other"));
}

TEST(CPageImageCache, AMissLeavesTheLockFree) {
    CPageImageCache cache;
    EXPECT_FALSE(cache.Lookup("missing"));
    std::thread other([&] { cache.Insert("missing", Image(3), false); });
    other.join();
    EXPECT_TRUE(cache.Lookup("missing"));
}

// Two threads insert the same keys while a third looks up and draws what
// it finds; limits force eviction all the time.
TEST(CPageImageCache, ConcurrentInsertsAndDrawingStayConsistent) {
    CPageImageCache cache;
    cache.SetLimits(0, 6 * Bytes(8, 8));
    constexpr int kRounds = 10000, kKeys = 16;
    std::atomic<bool> done{false};
    auto inserter = [&] {
        for (int i = 0; i < kRounds; ++i) {
            const int k = i % kKeys;
            tavro::CachedImage held = cache.Insert("k" + std::to_string(k), Image(4 + k % 5, 8), (i & 1) != 0);
            if (held) {
                EXPECT_GT(held->GetWidth(), 0);
            }
        }
    };
    std::unique_ptr<plat::Bitmap> canvas = Image(16, 16);
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(canvas.get());
    std::thread a(inserter), b(inserter);
    std::thread drawer([&] {
        for (int i = 0; !done.load() || i < 100; ++i) {
            if (tavro::CachedImage image = cache.Lookup("k" + std::to_string(i % kKeys)))
                g->DrawImage(image.get(), 0.f, 0.f);
            if (tavro::CachedImage near = cache.FindNearest("k", i % kKeys)) g->DrawImage(near.get(), 1.f, 1.f);
        }
    });
    a.join();
    b.join();
    done = true;
    drawer.join();
    EXPECT_EQ(cache.GetByteTotal(), BytesHeld(cache));
    EXPECT_LE(cache.GetByteTotal(), 6 * Bytes(8, 8));
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(cache.GetByteTotal(), 0);
}

}  // namespace

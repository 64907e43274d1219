// JPEG 2000 images decoded straight into cache bitmaps: sample precision
// and sign, the choice between RGB and gray, sub-sampled components, the
// size rule, and damaged data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsImageCache.h"
#include "support/Require.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/JPXTestEncoder.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

// A JPXDecode stream over data (the filter chain owns its base stream).
std::unique_ptr<Stream> JPXStreamOver(const std::string &data) {
    return std::unique_ptr<Stream>(MakeChain(data, Dict({{"Filter", Name("JPXDecode")}})));
}

uint32_t Pixel(plat::Bitmap *b, int x, int y) {
    plat::ARGB c = 0;
    EXPECT_EQ(b->GetPixel(x, y, &c), plat::Ok);
    return c;
}

uint32_t Gray(int v) { return 0xFF000000u | uint32_t(v) * 0x010101u; }

}  // namespace

// Sample 0 of every case is the least value, sample 1 the largest.
TEST(GdiplsJPXReference, SamplesBecomeBytes) {
    REQUIRE_TOOL("opj_compress");
    const struct {
        JpxCase c;
        plat::PixelFormat format;
        uint32_t first, second;
    } cases[] = {
        {{"16-bit gray", 4, 4, 1, 16, false, {}, {}}, plat::PixelFormat8bppIndexed, Gray(0), Gray(255)},
        {{"signed 8-bit gray", 4, 4, 1, 8, true, {}, {}}, plat::PixelFormat8bppIndexed, Gray(0), Gray(255)},
        // Shallow samples are scaled to the full byte range.
        {{"4-bit gray", 4, 4, 1, 4, false, {}, {}}, plat::PixelFormat8bppIndexed, Gray(0), Gray(255)},
        {{"RGB", 4, 4, 3, 8, false, {}, {}}, plat::PixelFormat24bppRGB, 0xFF000000u, 0xFFFFFFFFu},
        // Four components: the first alone, as gray.
        {{"4 components", 4, 4, 4, 8, false, {}, {}}, plat::PixelFormat8bppIndexed, Gray(0), Gray(255)},
    };
    for (const auto &t : cases) {
        const std::vector<std::vector<int>> planes = MakeSamples(t.c, 3);
        const std::string data = Encode(t.c, planes, "jp2");
        ASSERT_FALSE(data.empty()) << t.c.name;
        std::unique_ptr<Stream> jpx = JPXStreamOver(data);
        std::unique_ptr<plat::Bitmap> b = DecodeJPXToBitmap(jpx.get());
        ASSERT_TRUE(b) << t.c.name;
        EXPECT_EQ(b->GetPixelFormat(), t.format) << t.c.name;
        EXPECT_EQ(b->GetWidth(), 4);
        EXPECT_EQ(Pixel(b.get(), 0, 0), t.first) << t.c.name;
        EXPECT_EQ(Pixel(b.get(), 1, 0), t.second) << t.c.name;
    }
}

// Chroma at half resolution still gives colour: each component is read at
// its own grid's nearest sample.
TEST(GdiplsJPX, SubsampledComponentsAreUpsampled) {
    const JpxCase c{"subsampled", 4, 4, 3, 8, false, {1, 2, 2}, {1, 2, 2}};
    std::vector<std::vector<int>> planes(3);
    for (int i = 0; i < 16; ++i) planes[0].push_back(i * 16);
    planes[1] = {10, 20, 30, 40};
    planes[2] = {50, 60, 70, 80};
    const std::string data = EncodeWithLibrary(c, planes, false, 2);
    ASSERT_FALSE(data.empty());
    std::unique_ptr<Stream> jpx = JPXStreamOver(data);
    std::unique_ptr<plat::Bitmap> b = DecodeJPXToBitmap(jpx.get());
    ASSERT_TRUE(b);
    ASSERT_EQ(b->GetPixelFormat(), plat::PixelFormat24bppRGB);
    EXPECT_EQ(Pixel(b.get(), 3, 2), plat::MakeARGB(255, 11 * 16, 40, 80));
    EXPECT_EQ(Pixel(b.get(), 1, 0), plat::MakeARGB(255, 16, 10, 50));
}

// Converted only when it fits one bitmap by the dictionary's size (2896 x
// 2896 gray does, 2897 x 2897 does not); damaged data gives nothing and
// says nothing.
TEST(GdiplsJPXReference, ConvertsWhatFitsOneBitmap) {
    REQUIRE_TOOL("opj_compress");
    const JpxCase c{"gray", 4, 4, 1, 8, false, {}, {}};
    const std::string data = Encode(c, MakeSamples(c, 1), "j2k");
    ASSERT_FALSE(data.empty());
    GdiplsImageCache cache;
    std::unique_ptr<Stream> jpx = JPXStreamOver(data);
    EXPECT_EQ(cache.convertJPXImage(jpx.get(), 3, 2897, 2897, true), "");
    EXPECT_EQ(cache.convertJPXImage(jpx.get(), 3, 1673, 1673, false), "") << "3 x 1673 x 1673 bytes";
    ASSERT_EQ(cache.convertJPXImage(jpx.get(), 3, 2896, 2896, true), "img-3");
    GdiplsImageCacheEntry *e = cache.lookup("img-3");
    ASSERT_TRUE(e && e->palette);
    EXPECT_EQ(e->bitsPerPixel, 8);
    EXPECT_EQ(e->palette->Entries[200], Gray(200));
    EXPECT_EQ(cache.convertJPXImage(nullptr, 3, 2896, 2896, true), "img-3") << "found before anything is read";

    EngineMessages messages;
    std::unique_ptr<Stream> damaged = JPXStreamOver(data.substr(0, data.size() / 2));
    EXPECT_EQ(cache.convertJPXImage(damaged.get(), 4, 4, 4, true), "");
    std::unique_ptr<Stream> notJPX = JPXStreamOver("not a JPEG 2000 file");
    EXPECT_EQ(cache.convertJPXImage(notJPX.get(), 5, 4, 4, true), "");
    EXPECT_TRUE(messages.all().empty()) << messages.joined();
}

#include "raster/RasterImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "raster/RasterBandRows.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterPixmap.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/MemoryCacheStream.h"
#include "support/engine/RasterTestSupport.h"

using tavro::kRasterBGR8;
using tavro::kRasterMono8;
using tavro::kRasterRGB8;
using tavro::TestRaster;

namespace {

// An image held in memory, delivered row by row (colours, then alpha).
struct MemImage {
    int w, h, comps;
    std::vector<uint8_t> colors, alpha;
    int row = 0;
    int rowsRead = 0;
    static bool next(void *data, uint8_t *c, uint8_t *a) {
        MemImage *m = static_cast<MemImage *>(data);
        if (m->row >= m->h) return false;
        memcpy(c, &m->colors[static_cast<size_t>(m->row) * m->w * m->comps], static_cast<size_t>(m->w) * m->comps);
        if (!m->alpha.empty()) memcpy(a, &m->alpha[static_cast<size_t>(m->row) * m->w], static_cast<size_t>(m->w));
        ++m->row;
        ++m->rowsRead;
        return true;
    }
    void rewind() { row = 0; }
};

MemImage Gray(int w, int h, std::vector<uint8_t> v) { return MemImage{w, h, 1, std::move(v), {}}; }

// A gray image whose rows are 0, 1, 2, ...: a pixel's value tells its row.
MemImage RowNumbered(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) memset(&v[static_cast<size_t>(y) * w], y * 6, static_cast<size_t>(w));
    return Gray(w, h, v);
}

TEST(RasterImage, RefusesModeMismatchAndSingularMatrices) {
    TestRaster r(8, 8, kRasterRGB8, false);
    r.fill(0, 0);
    MemImage img{1, 1, 3, {1, 2, 3}, {}};
    const double m[6] = {4, 0, 0, 4, 0, 0};
    EXPECT_EQ(r->drawImage(MemImage::next, &img, kRasterBGR8, false, 1, 1, m), RasterCore::resultModeMismatch);
    const double flat[6] = {0.0005, 0, 0, 0.001, 0, 0};  // |det| = 0.0000005
    EXPECT_EQ(r->drawImage(MemImage::next, &img, kRasterRGB8, false, 1, 1, flat), RasterCore::resultSingularMatrix);
    EXPECT_EQ(r.countDifferent(0), 0);
}

TEST(RasterImage, PlacesScaledAndFlippedImages) {
    {
        TestRaster r(20, 20, kRasterMono8, false);
        r.fill(0, 0);
        MemImage one = Gray(1, 1, {200});
        const double m[6] = {10, 0, 0, 10, 5.5, 5.5};
        ASSERT_EQ(r->drawImage(MemImage::next, &one, kRasterMono8, false, 1, 1, m), 0);
        EXPECT_EQ(r.countDifferent(0), 11 * 11);
        EXPECT_EQ(r.pixel(5, 5)[0], 200);
        EXPECT_EQ(r.pixel(15, 15)[0], 200);
        EXPECT_EQ(r.pixel(16, 15)[0], 0);
    }
    {
        // The first image row lands at the bottom of a flipped block.
        TestRaster r(20, 20, kRasterMono8, false);
        r.fill(0, 0);
        MemImage img = Gray(1, 2, {50, 100});
        const double m[6] = {10, 0, 0, -10, 0, 10};
        ASSERT_EQ(r->drawImage(MemImage::next, &img, kRasterMono8, false, 1, 2, m), 0);
        EXPECT_EQ(r.pixel(0, 9)[0], 50);
        EXPECT_EQ(r.pixel(0, 0)[0], 100);
        EXPECT_EQ(r.pixel(0, 10)[0], 0);  // an edge on a pixel boundary adds no row
    }
}

TEST(RasterImage, ShrinkAndGrowSteps) {
    // Three samples to one: (510 x (2^23 / 3)) >> 23.
    TestRaster r(4, 4, kRasterMono8, false);
    MemImage row = Gray(3, 1, {0, 255, 255});
    std::unique_ptr<RasterPixmap> p(
        RasterCore::resampleImage(MemImage::next, &row, kRasterMono8, 1, false, 3, 1, 1, 1));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getRow(0)[0], 169);
    // Two columns to five: steps 2 then 3; five rows to two: 2 then 3.
    MemImage two = Gray(2, 1, {10, 20});
    p = RasterCore::resampleImage(MemImage::next, &two, kRasterMono8, 1, false, 2, 1, 5, 1);
    EXPECT_EQ(std::vector<uint8_t>(p->getRow(0), p->getRow(0) + 5), (std::vector<uint8_t>{10, 10, 20, 20, 20}));
    MemImage five = Gray(1, 5, {0, 30, 60, 90, 120});
    p = RasterCore::resampleImage(MemImage::next, &five, kRasterMono8, 1, false, 1, 5, 1, 2);
    EXPECT_EQ(p->getRow(0)[0], 15);
    EXPECT_EQ(p->getRow(1)[0], 89);  // 270 through the truncated reciprocal
}

TEST(RasterImage, HugeMostlyClippedImageResamplesOnlyTheVisiblePart) {
    // Scaled to 4e6 x 4e6 device pixels: only the pixmap's 16 x 16 window is
    // ever made, and it shows the image's middle rows.
    TestRaster r(16, 16, kRasterMono8, false);
    MemImage img = RowNumbered(4, 20);
    const double m[6] = {4e6, 0, 0, 4e6, -2e6, -2e6};
    ASSERT_EQ(r->drawImage(MemImage::next, &img, kRasterMono8, false, 4, 20, m), 0);
    EXPECT_EQ(r.pixel(0, 0)[0], 60);
    EXPECT_EQ(r.pixel(15, 15)[0], 60);
    EXPECT_LE(img.rowsRead, 11);  // nothing below the visible row is read
}

TEST(RasterImage, ShortDataEndsTheReadingOfAHugeImage) {
    // Two rows of data under a claim of two billion: once the data ends the
    // source is not asked again, and the held row fills the rest.
    struct ShortImage {
        MemImage rows = Gray(2, 2, {40, 40, 80, 80});
        int calls = 0;
        static bool next(void *data, uint8_t *c, uint8_t *a) {
            ShortImage *s = static_cast<ShortImage *>(data);
            ++s->calls;
            return MemImage::next(&s->rows, c, a);
        }
    };
    ShortImage img;
    std::unique_ptr<RasterPixmap> p(
        RasterCore::resampleImage(ShortImage::next, &img, kRasterMono8, 1, false, 2, 2000000000, 2, 4));
    ASSERT_TRUE(p);
    EXPECT_EQ(img.calls, 3);
    EXPECT_EQ(p->getRow(3)[1], 80);
}

TEST(RasterImage, RotatedImageRunsAlongDeviceY) {
    // Image columns go down the device, image rows to the left.
    TestRaster r(10, 10, kRasterMono8, false);
    MemImage img = Gray(2, 2, {10, 20, 30, 40});
    const double m[6] = {0, 8, -8, 0, 9, 1};
    ASSERT_EQ(r->drawImage(MemImage::next, &img, kRasterMono8, false, 2, 2, m), 0);
    EXPECT_EQ(r.pixel(7, 2)[0], 10);  // row 0, column 0
    EXPECT_EQ(r.pixel(7, 7)[0], 20);  // row 0, column 1
    EXPECT_EQ(r.pixel(2, 2)[0], 30);  // row 1, column 0
}

TEST(RasterImage, NearlySingularShearsAreNotResampledWhole) {
    // Both columns of the matrix nearly parallel: the strip crosses the
    // pixmap's diagonal, but the inverse of what is visible spans about
    // 10,000 x 10,000 scaled pixels; that window is refused at once.
    tavro::test::EngineMessages messages;
    TestRaster r(64, 64, kRasterMono8, false);
    r.fill(0, 0);
    MemImage img = Gray(2, 2, {10, 20, 30, 40});
    const double m[6] = {10000, 10000, 10000, 10000.05, -5000, -5000};
    r->drawImage(MemImage::next, &img, kRasterMono8, false, 2, 2, m);
    EXPECT_TRUE(messages.has("Image matrix is too close to singular - image not drawn"));
    // An ordinary shear of the same image still draws.
    const double sheared[6] = {40, 0, 20, 40, 2, 2};
    ASSERT_EQ(r->drawImage(MemImage::next, &img, kRasterMono8, false, 2, 2, sheared), 0);
    EXPECT_EQ(messages.count("Image matrix is too close to singular - image not drawn"), 1);
}

TEST(RasterImage, ImageAlphaAndClipPathsShapeTheDraw) {
    TestRaster r(10, 10, kRasterRGB8, false);
    r.fill(0, 0);
    MemImage img{2, 1, 3, {255, 0, 0, 0, 0, 255}, {255, 0}};
    RasterVectorPath tri;
    tavro::AppendTriangle(tri, 0, 0, 10, 0, 0, 10);
    r->clipToPath(&tri, 0);
    const double m[6] = {10, 0, 0, 10, 0, 0};
    ASSERT_EQ(r->drawImage(MemImage::next, &img, kRasterRGB8, true, 2, 1, m), 0);
    EXPECT_EQ(r.pixel(1, 1), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(r.pixel(4, 8), (std::vector<uint8_t>{0, 0, 0}));  // outside the triangle
    EXPECT_EQ(r.pixel(6, 1), (std::vector<uint8_t>{0, 0, 0}));  // transparent half
}

TEST(RasterImageRegion, ReducedCopySizes) {
    const struct { int64_t side, expected; } cases[] = {{5000, 2022}, {3000, 2007}, {2048, 2048}};
    for (const auto &c : cases) {
        int64_t w = c.side, h = c.side;
        tavro::ReduceImageCopySize(w, h, 3);
        EXPECT_EQ(w, c.expected) << c.side;
        EXPECT_EQ(h, c.expected) << c.side;
    }
}

TEST(RasterImageRegion, HalfSizeMaskAreaFilterAndBoxAverage) {
    // A 2 x 2 block with one painting sample drawn at half size.
    const uint8_t lookup[2] = {0, 255};
    for (bool smooth : {true, false}) {
        tavro::test::MemoryCacheStream s;
        s.bytes = {0x80, 0x00};  // rows of 2 one-bit samples: (1, 0), (0, 0)
        ImageByteInput in(&s);
        ImageBand band = DecodeImageBand(
            in, {.width = 2, .height = 2, .tw = 1, .th = 1, .bits = 1, .lookup = lookup, .smooth = smooth});
        ASSERT_TRUE(band.data);
        EXPECT_EQ(band.data[0], smooth ? 64 : 63);
        free(band.data);
    }
}

// The area filter and the box average of grey samples (one-bit scans above
// all, whose boxes are counted by bits) give what the general loops give
// each channel of an RGB image, and a grey image drawn in RGB gets its grey
// thrice, for halved sizes, odd and large ratios and kept rectangles.
TEST(RasterImageRegion, GreyResamplersMatchEachChannelOfRGB) {
    const uint8_t greys[2][2] = {{20, 235}, {90, 200}};
    const uint8_t colour[6] = {20, 90, 20, 235, 200, 235}, greyRGB[6] = {20, 20, 20, 235, 235, 235};
    const struct {
        int w, h, tw, th, rx0, ry0, rx1, ry1;
    } cases[] = {
        {64, 48, 32, 24, 0, 0, 0, 0},     {301, 97, 150, 13, 0, 0, 0, 0},   {203, 211, 29, 31, 0, 0, 0, 0},
        {240, 90, 101, 89, 7, 3, 60, 80}, {17, 300, 16, 41, 0, 40, 16, 41}, {100, 100, 99, 12, 0, 0, 0, 0},
        {700, 90, 9, 10, 0, 0, 0, 0},     {333, 333, 4, 5, 1, 1, 3, 5},
    };
    uint32_t seed = 12345;
    for (const bool smooth : {true, false})
        for (const auto &c : cases) {
            const int rowBytes = (c.w + 7) / 8;
            std::vector<uint8_t> bits(size_t(rowBytes) * c.h);
            for (uint8_t &b : bits) {
                seed = seed * 1103515245 + 12345;
                b = uint8_t(seed >> 16);
            }
            auto decode = [&](const uint8_t *lookup, int comps) {
                tavro::test::MemoryCacheStream s;
                s.bytes = bits;
                ImageByteInput in(&s);
                ImageBand band = DecodeImageBand(in, {.width = c.w,
                                                      .height = c.h,
                                                      .tw = c.tw,
                                                      .th = c.th,
                                                      .outComponents = comps,
                                                      .bits = 1,
                                                      .lookup = lookup,
                                                      .rx0 = c.rx0,
                                                      .ry0 = c.ry0,
                                                      .rx1 = c.rx1,
                                                      .ry1 = c.ry1,
                                                      .smooth = smooth});
                EXPECT_TRUE(band.data) << c.w << "x" << c.h;
                return std::unique_ptr<uint8_t, decltype(&free)>(band.data, &free);
            };
            const auto grey0 = decode(greys[0], 1), grey1 = decode(greys[1], 1);
            const auto rgb = decode(colour, 3), replicated = decode(greyRGB, 3);
            ASSERT_TRUE(grey0 && grey1 && rgb && replicated);
            const int64_t n = int64_t((c.rx1 ? c.rx1 : c.tw) - c.rx0) * ((c.ry1 ? c.ry1 : c.th) - c.ry0);
            int differ = 0, mixed = 0;
            for (int64_t k = 0; k < n; ++k) {
                const uint8_t v = grey0.get()[k];
                mixed += v != greys[0][0] && v != greys[0][1];
                const uint8_t want[3] = {v, grey1.get()[k], v};
                for (int q = 0; q < 3; ++q)
                    differ += (rgb.get()[k * 3 + q] != want[q]) + (replicated.get()[k * 3 + q] != v);
            }
            EXPECT_EQ(differ, 0) << c.w << "x" << c.h << " to " << c.tw << "x" << c.th << " smooth " << smooth;
            EXPECT_GT(mixed, 0);  // the samples were averaged
        }
}

TEST(RasterImageRegion, RowsWiderThanTheInputLimitAreRefused) {
    // Two billion samples a row would need gigabytes of row buffers before
    // a byte is read: refused at once, and said so.
    tavro::test::EngineMessages messages;
    const uint8_t lookup[2] = {0, 255};
    tavro::test::MemoryCacheStream s;
    s.bytes = {0xff, 0xff, 0xff};
    ImageByteInput in(&s);
    const int kWide = 2000000000;
    const ImageBandRequest wide{.width = kWide, .height = 2, .tw = 1, .th = 1, .lookup = lookup, .rx1 = 1, .ry1 = 1};
    EXPECT_FALSE(DecodeImageBand(in, wide).data);
    EXPECT_FALSE(
        ReadCachedImageRegion(in, kWide, 2, 1, 1, 3, nullptr, 0, 0, 1, 1, false, nullptr, nullptr, nullptr, false)
            .data);
    // So are two billion rows, whose row index table alone would be 8 GB.
    const ImageBandRequest tall{.width = 2, .height = kWide, .tw = 1, .th = 1, .lookup = lookup, .rx1 = 1, .ry1 = 1};
    EXPECT_FALSE(DecodeImageBand(in, tall).data);
    EXPECT_EQ(messages.count("Image is too large to draw"), 3);
}

TEST(RasterImageRegion, BoxesOfMillionsOfSamplesAverageExactly) {
    // 2^25 white samples into one pixel: the box sum passes 32 bits.
    const int kW = 1 << 13, kH = 1 << 12;
    tavro::test::MemoryCacheStream s;
    s.bytes.assign(size_t(kW) * kH, 0xff);
    ImageByteInput in(&s);
    ImageBand band = DecodeImageBand(in, {.width = kW, .height = kH, .tw = 1, .th = 1, .rx1 = 1, .ry1 = 1});
    ASSERT_TRUE(band.data);
    EXPECT_EQ(band.data[0], 255);
    free(band.data);
}

TEST(RasterImageRegion, JPXReductionFromDisplayedWidth) {
    EXPECT_EQ(tavro::ChooseJPXReduction(4000, 3000, 900), 2);
    EXPECT_EQ(tavro::ChooseJPXReduction(4000, 3000, 1900), 1);
    EXPECT_EQ(tavro::ChooseJPXReduction(4000, 3000, 2100), 0);
    EXPECT_EQ(tavro::ChooseJPXReduction(16, 8, 1), 1);  // levels stop below 5 samples
}

TEST(RasterImageCached, CachesAtTheDisplayedSizeAndRefillsWhenZoomed) {
    RasterImageCache cache("images-test", 0);
    TestRaster r(64, 64, kRasterMono8, false);
    r.fill(0, 0);
    MemImage img = RowNumbered(40, 40);
    RasterImageCacheEntry *e = cache.lookup(1 << 8, 40, 40, 8);
    ASSERT_TRUE(e);
    const double small[6] = {20, 0, 0, 20, 0, 0};
    ASSERT_EQ(r->drawImageCached(MemImage::next, &img, kRasterMono8, false, 40, 40, small, e), 0);
    EXPECT_TRUE(e->filled);
    EXPECT_EQ(e->width, 20);
    EXPECT_EQ(e->height, 20);
    // The same size again draws from the entry alone.
    EXPECT_EQ(r->drawImageCached(nullptr, nullptr, kRasterMono8, false, 40, 40, small, e), 0);
    const double larger[6] = {30, 0, 0, 30, 0, 0};
    EXPECT_EQ(r->drawImageCached(nullptr, nullptr, kRasterMono8, false, 40, 40, larger, e),
              RasterCore::resultCacheUnusable);
    img.rewind();
    ASSERT_EQ(r->drawImageCached(MemImage::next, &img, kRasterMono8, false, 40, 40, larger, e), 0);
    EXPECT_EQ(e->width, 30);
    EXPECT_EQ(r.pixel(0, 0)[0], 0);
    EXPECT_EQ(r.pixel(0, 29)[0], 231);  // rows 38 and 39: (228 + 234) / 2
    EXPECT_EQ(r.pixel(0, 30)[0], 0);
    e->release();
}

TEST(RasterImageCached, EnlargedImagesAboveThirtyTwoSamplesAreInterpolated) {
    // Columns alternating 0 and 240, drawn three times their size with
    // anti-aliasing: values between the two appear only for 33 samples.
    for (int n : {32, 33}) {
        TestRaster r(100, 100, kRasterMono8, false, true);
        std::vector<uint8_t> v(static_cast<size_t>(n) * n);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i % n % 2 ? 240 : 0);
        MemImage img = Gray(n, n, v);
        const double m[6] = {3.0 * n, 0, 0, 3.0 * n, 0, 0};
        ASSERT_EQ(r->drawImageCached(MemImage::next, &img, kRasterMono8, false, n, n, m, nullptr), 0);
        int between = 0;
        for (int x = 0; x < 3 * n; ++x) between += r.pixel(x, 10)[0] != 0 && r.pixel(x, 10)[0] != 240;
        EXPECT_EQ(between > 0, n == 33) << n;
    }
}

TEST(RasterImageCached, HugeMostlyClippedImageDrawsWithoutWholeSizeTables) {
    // Scaled to 1.5e9 device pixels a side, of which the 16 x 16 pixmap
    // shows the middle: nothing is sized by the whole scaled image.
    RasterImageCache cache("images-test", 0);
    TestRaster r(16, 16, kRasterMono8, false);
    MemImage img = RowNumbered(4, 20);
    RasterImageCacheEntry *e = cache.lookup(1 << 8, 4, 20, 8);
    ASSERT_TRUE(e);
    const double m[6] = {1.5e9, 0, 0, 1.5e9, -7.5e8, -7.5e8};
    EXPECT_EQ(r->drawImageCached(MemImage::next, &img, kRasterMono8, false, 4, 20, m, e), 0);
    EXPECT_EQ(r.pixel(0, 0)[0], 60);
    EXPECT_EQ(r.pixel(15, 15)[0], 60);
    e->release();
}

TEST(RasterImageCached, RefusesWhatItCannotDraw) {
    TestRaster bgr(8, 8, kRasterBGR8, false);
    const double m[6] = {8, 0, 0, 8, 0, 0};
    EXPECT_EQ(bgr->drawImageCached(nullptr, nullptr, kRasterBGR8, false, 40, 40, m, nullptr),
              RasterCore::resultModeMismatch);
    TestRaster r(8, 8, kRasterMono8, false);
    const double sheared[6] = {0.1, 0.05, 0.05, 0.075, 0, 0};  // |det| = 0.005
    EXPECT_EQ(r->drawImageCached(nullptr, nullptr, kRasterMono8, false, 40, 40, sheared, nullptr),
              RasterCore::resultSingularMatrix);
}

TEST(RasterImageCached, MirroredAndTurnedImagesStartAtTheOriginPixel) {
    TestRaster r(10, 10, kRasterMono8, false);
    r.fill(0, 0);
    MemImage img = Gray(2, 1, {10, 20});
    const double m[6] = {-8, 0, 0, 8, 8, 0};
    ASSERT_EQ(r->drawImageCached(MemImage::next, &img, kRasterMono8, false, 2, 1, m, nullptr), 0);
    EXPECT_EQ(r.pixel(7, 0)[0], 10);
    EXPECT_EQ(r.pixel(0, 0)[0], 20);
    EXPECT_EQ(r.pixel(8, 0)[0], 0);
    // A quarter turn (image columns down the device, rows to the left) is
    // sampled from the same places as the general drawer samples it.
    TestRaster q(10, 10, kRasterMono8, false);
    q.fill(0, 0);
    MemImage quad = Gray(2, 2, {10, 20, 30, 40});
    const double turn[6] = {0, 8, -8, 0, 9, 1};
    ASSERT_EQ(q->drawImageCached(MemImage::next, &quad, kRasterMono8, false, 2, 2, turn, nullptr), 0);
    EXPECT_EQ(q.pixel(7, 2)[0], 10);
    EXPECT_EQ(q.pixel(7, 7)[0], 20);
    EXPECT_EQ(q.pixel(2, 2)[0], 30);
    EXPECT_EQ(q.pixel(2, 7)[0], 40);
    EXPECT_EQ(q.pixel(0, 0)[0], 0);
}

TEST(RasterBandRows, RowsShownOnceOrAgainAreTheBilinearAndNearestSamples) {
    // A 7 x 4 band of three components and alpha; device columns that
    // repeat band columns (enlarged), step through them (1:1), skip some
    // (reduced), meet the last column (no next one) and lie outside.
    const int bw = 7, bh = 4;
    std::vector<uint8_t> data(static_cast<size_t>(bw) * bh * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 73 + i / 5 * 31) & 255);
    ImageBand band;
    band.data = data.data();
    band.components = 3;
    band.hasAlpha = true;
    band.rx1 = bw;
    band.ry1 = bh;
    const std::vector<tavro::BandColumnTap> taps = {{0, 0, false, false}, {0, 10, true, true}, {0, 100, true, true},
                                                    {0, 250, true, true}, {1, 0, true, true},  {2, 256, true, true},
                                                    {3, 77, true, true},  {5, 3, true, true},  {6, 0, false, true},
                                                    {6, 0, false, true},  {6, 0, false, false}};
    auto expected = [&](int k, int r, int fy, int q) {
        const tavro::BandColumnTap &t = taps[static_cast<size_t>(k)];
        const int c = t.index;
        const uint8_t *p0 = q < 3 ? band.colorRow(r) + c * 3 + q : band.alphaRow(r) + c;
        const int right = q < 3 ? 3 : 1, down = q < 3 ? bw * 3 : bw;
        if (fy < 0 || !t.next) return int(p0[0]);
        const int fx = t.weight, w = (fx * fy) >> 8;
        return (p0[0] * (256 - fx - fy + w) + p0[right] * (fx - w) + p0[down] * (fy - w) + p0[down + right] * w) >> 8;
    };
    tavro::BandRowExpander<3> rows(band, taps, 3);
    ASSERT_EQ(rows.firstColumn(), 1);
    ASSERT_EQ(rows.lastColumn(), 9);
    struct Row {
        int r, fy;  // fy -1: nearest
        bool once;
    };
    // Split rows shown again, rows blended once, and back to split ones.
    const Row cases[] = {{0, -1, false},  {0, 0, false},   {0, 128, false}, {0, 256, false}, {1, 40, true},
                         {2, 200, false}, {2, 201, false}, {1, 7, true},    {2, 3, false},   {3, -1, false}};
    for (const Row &c : cases) {
        std::vector<uint8_t> colors(taps.size() * 3, 0xee), alphas(taps.size(), 0xee);
        if (c.fy < 0)
            rows.nearest(c.r, colors.data(), alphas.data());
        else
            rows.blend(c.r, c.fy, c.once, colors.data(), alphas.data());
        for (int k = rows.firstColumn(); k <= rows.lastColumn(); ++k) {
            for (int q = 0; q < 3; ++q)
                EXPECT_EQ(colors[static_cast<size_t>(k) * 3 + q], expected(k, c.r, c.fy, q))
                    << "row " << c.r << " fy " << c.fy << " column " << k;
            EXPECT_EQ(alphas[static_cast<size_t>(k)], expected(k, c.r, c.fy, 3)) << "row " << c.r << " column " << k;
        }
    }
}

TEST(RasterBandRows, ATurnedBandHasTheColumnsAsRows) {
    const int bw = 5, bh = 3;
    std::vector<uint8_t> data(static_cast<size_t>(bw) * bh * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    ImageBand band;
    band.data = data.data();
    band.components = 3;
    band.hasAlpha = true;
    band.rx0 = 10;
    band.rx1 = 10 + bw;
    band.ry1 = bh;
    std::vector<uint8_t> storage;
    const ImageBand t = tavro::TurnedBand(band, &storage);
    ASSERT_EQ(t.width(), bh);
    ASSERT_EQ(t.height(), bw);
    for (int r = 0; r < bh; ++r)
        for (int c = 0; c < bw; ++c) {
            for (int q = 0; q < 3; ++q) EXPECT_EQ(t.colorRow(c)[r * 3 + q], band.colorRow(r)[c * 3 + q]);
            EXPECT_EQ(t.alphaRow(c)[r], band.alphaRow(r)[c]);
        }
}

}  // namespace

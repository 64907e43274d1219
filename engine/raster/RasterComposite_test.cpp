#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"
#include "support/engine/RasterTestSupport.h"

using namespace tavro;

namespace {

// A w x h RGB pixmap whose pixel (x, y) is (x, y, 100) with alpha a.
std::unique_ptr<RasterPixmap> NumberedPixmap(int w, int h, int a) {
    auto p = std::make_unique<RasterPixmap>(w, h, 1, kRasterRGB8, a >= 0, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *px = p->getRow(y) + 3 * x;
            px[0] = static_cast<uint8_t>(x);
            px[1] = static_cast<uint8_t>(y);
            px[2] = 100;
            if (a >= 0) p->getAlphaRow(y)[x] = static_cast<uint8_t>(a);
        }
    return p;
}

}  // namespace

TEST(RasterComposite, ModeMismatchChangesNothing) {
    TestRaster r(4, 4, kRasterMono8, true);
    r.fill(9, 9);
    RasterPixmap src(4, 4, 1, kRasterRGB8, false, true);
    const auto before = r.data();
    EXPECT_EQ(r->compositePixmap(&src, 0, 0, 4, 4, false), RasterCore::resultModeMismatch);
    EXPECT_EQ(r->copyBackdrop(&src, 0, 0, 4, 4), RasterCore::resultModeMismatch);
    EXPECT_EQ(r.data(), before);
}

TEST(RasterComposite, FillOpacityRoundsToAlphaByte) {
    auto src = NumberedPixmap(2, 1, -1);
    for (double opacity : {0.001, 0.002}) {
        TestRaster r(2, 1, kRasterRGB8, true);
        r.fill(255, 255);
        r->state->fillAlpha = opacity;
        EXPECT_EQ(r->compositePixmap(src.get(), 0, 0, 2, 1, false), RasterCore::resultOk);
        // At alpha 1 a white pixel moves one step towards the source.
        EXPECT_EQ(r.pixel(1, 0)[2], opacity == 0.001 ? 255 : 254) << opacity;
        EXPECT_EQ(r->touchedXMax >= 0, opacity == 0.002);
    }
}

TEST(RasterComposite, ClippedGroupKeepsItsOffset) {
    TestRaster r(8, 8, kRasterRGB8, true);
    r.fill(200, 255);
    r->state->clip->clipToRect(2, 2, 6, 6);
    auto src = NumberedPixmap(6, 6, -1);
    r->compositePixmap(src.get(), -1, -1, 6, 6, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;  // clip and source overlap
            const std::vector<uint8_t> expect = inside ? std::vector<uint8_t>{uint8_t(x + 1), uint8_t(y + 1), 100}
                                                       : std::vector<uint8_t>{200, 200, 200};
            EXPECT_EQ(r.pixel(x, y), expect) << x << "," << y;
            EXPECT_EQ(r.alpha(x, y), 255);
        }
}

TEST(RasterComposite, OpaqueSourceReplacesThroughTransfer) {
    TestRaster r(3, 2, kRasterRGB8, true);
    r.fill(50, 0);
    for (int i = 0; i < 256; ++i) r->state->transferRed[i] = static_cast<uint8_t>(255 - i);
    auto src = NumberedPixmap(3, 2, -1);
    r->compositePixmap(src.get(), 0, 0, 3, 2, false);
    EXPECT_EQ(r.pixel(2, 1), (std::vector<uint8_t>{253, 1, 100}));
    EXPECT_EQ(r.alphaPlane(), std::vector<uint8_t>(6, 255));
}

// A source with alpha under a clip path: only pixels inside the path
// change, and the source alpha is the shape.
TEST(RasterComposite, ClipPathsAndSourceAlpha) {
    for (bool aa : {false, true}) {
        TestRaster r(8, 8, kRasterRGB8, true, aa);
        r.fill(0, 255);
        RasterVectorPath tri;
        AppendTriangle(tri, 0, 0, 8, 0, 0, 8);
        r->clipToPath(&tri, 0);
        auto src = NumberedPixmap(8, 8, 128);
        r->compositePixmap(src.get(), 0, 0, 8, 8, false);
        EXPECT_EQ(r.pixel(1, 1)[2], ScaleDown255(128 * 100)) << aa;  // well inside
        EXPECT_EQ(r.pixel(7, 7)[2], 0) << aa;                        // outside the triangle
    }
}

TEST(RasterComposite, FlattenOverColor) {
    TestRaster r(3, 1, kRasterRGB8, true);
    r.fill(0, 0);
    r.pixmap->alpha[1] = 128;
    r.pixmap->alpha[2] = 255;
    const uint8_t white[3] = {255, 255, 255};
    r->flattenOverColor(white);
    EXPECT_EQ(r.pixel(0, 0), (std::vector<uint8_t>{255, 255, 255}));
    EXPECT_EQ(r.pixel(1, 0), (std::vector<uint8_t>{127, 127, 127}));
    EXPECT_EQ(r.pixel(2, 0), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(r.alphaPlane(), std::vector<uint8_t>(3, 255));

    TestRaster bits(2, 1, kRasterMono1, true);
    bits.pixmap->data[0] = 0xC0;  // both set
    bits.pixmap->alpha[0] = 128;
    bits.pixmap->alpha[1] = 127;
    const uint8_t black[3] = {};
    bits->flattenOverColor(black);
    EXPECT_EQ(bits.pixel(0, 0)[0], 255);
    EXPECT_EQ(bits.pixel(1, 0)[0], 0);

    TestRaster opaque(1, 1, kRasterMono8, false);
    opaque.fill(7, 0);
    opaque->flattenOverColor(white);  // no alpha plane: nothing to do
    EXPECT_EQ(opaque.pixel(0, 0)[0], 7);
}

// Runs of untouched and of opaque pixels longer and shorter than a machine
// word, starting anywhere, flatten as every pixel does alone; untouched
// pixels holding the paper already and holding another colour both end as
// paper. Colour and grey pixmaps.
TEST(RasterComposite, FlattenRunsOfAnyLengthAndPlace) {
    constexpr int kWidth = 61;
    const uint8_t paper[3] = {250, 240, 230};
    for (const int mode : {kRasterRGB8, kRasterMono8}) {
        const int n = mode == kRasterRGB8 ? 3 : 1;
        for (const int pattern : {0, 1, 2, 3, 4}) {
            TestRaster r(kWidth, 1, mode, true);
            std::vector<std::vector<uint8_t>> expected;
            for (int x = 0; x < kWidth; ++x) {
                // Runs of 0, 255 and partial alpha whose lengths vary with the pattern.
                const int run = (x / (3 + 5 * pattern)) % 3;
                const int a = run == 0 ? 0 : run == 1 ? 255 : 1 + (x * 37) % 254;
                uint8_t *p = r.pixmap->getRow(0) + n * x;
                for (int k = 0; k < n; ++k) p[k] = pattern == 4 && a == 0 ? paper[k] : static_cast<uint8_t>(x * 4 + k);
                r.pixmap->alpha[x] = static_cast<uint8_t>(a);
                std::vector<uint8_t> want(n);
                for (int k = 0; k < n; ++k)
                    want[k] = static_cast<uint8_t>(ScaleDown255((255 - a) * paper[k] + p[k] * a));
                expected.push_back(want);
            }
            r->flattenOverColor(paper);
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(r.pixel(x, 0), expected[size_t(x)]) << mode << " " << pattern << " at " << x;
            EXPECT_EQ(r.alphaPlane(), std::vector<uint8_t>(kWidth, 255));
        }
    }
}

TEST(RasterComposite, CopyBackdrop) {
    RasterPixmap bits(16, 2, 1, kRasterMono1, false, true);
    memset(bits.data, 0, static_cast<size_t>(bits.rowSize) * 2);
    bits.getRow(1)[0] = 0x10;  // column 3 of row 1
    TestRaster group(4, 1, kRasterMono1, true);
    group.fill(0, 99);
    EXPECT_EQ(group->copyBackdrop(&bits, 3, 1, 4, 1), RasterCore::resultOk);
    EXPECT_EQ(group.pixmap->data[0] & 0xF0, 0x80);
    EXPECT_EQ(group.alphaPlane(), std::vector<uint8_t>(4, 0));

    auto page = NumberedPixmap(6, 6, 255);
    TestRaster rgb(3, 2, kRasterRGB8, true);
    rgb->copyBackdrop(page.get(), 2, 3, 3, 2);
    EXPECT_EQ(rgb.pixel(0, 0), (std::vector<uint8_t>{2, 3, 100}));
    EXPECT_EQ(rgb.pixel(2, 1), (std::vector<uint8_t>{4, 4, 100}));
    EXPECT_EQ(rgb.alphaPlane(), std::vector<uint8_t>(6, 0));
}

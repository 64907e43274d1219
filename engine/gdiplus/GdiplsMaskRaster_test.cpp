// The software mask rasteriser: footprint and reduction, softened edges,
// the colour blend, the graphics' clip, and tile grids.
#include "gdiplus/GdiplsMaskRaster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "support/DocumentTestUtil.h"
#include "support/GdiplsPageRender.h"
#include "support/ImageCompare.h"
#include "support/RenderFixtures.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// A w x h 1-bit mask with the bits of the filled rectangle set.
std::unique_ptr<plat::Bitmap> OneBitMask(int w, int h, const plat::Rect &filled) {
    auto m = plat::Bitmap::Create(w, h, plat::PixelFormat1bppIndexed);
    plat::BitmapData d;
    EXPECT_EQ(m->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat1bppIndexed, &d), plat::Ok);
    for (int y = filled.Y; y < filled.Y + filled.Height; ++y)
        for (int x = filled.X; x < filled.X + filled.Width; ++x)
            d.Scan0[size_t(y) * d.Stride + x / 8] |= 0x80 >> (x % 8);
    m->UnlockBits(&d);
    return m;
}

struct Page {
    std::unique_ptr<plat::Bitmap> bitmap;
    std::unique_ptr<plat::Graphics> g;
    Page(int w, int h, plat::ARGB fill = 0xFFFFFFFF) {
        bitmap = plat::Bitmap::Create(w, h, plat::PixelFormat32bppARGB);
        g = plat::Graphics::FromImage(bitmap.get());
        // As a page canvas: world coordinates are pixel corners.
        g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
        g->Clear(fill);
    }
    plat::ARGB at(int x, int y) const {
        plat::ARGB c = 0;
        bitmap->GetPixel(x, y, &c);
        return c;
    }
};

const plat::ARGB kRed = 0xFFFF0000;

}  // namespace

TEST(GdiplsMaskRaster, NearestIndexMapAndRows) {
    auto map = NearestIndexMap(10, 4);
    ASSERT_NE(map, nullptr);
    const int expected[10] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(map[i], expected[i]) << i;
    EXPECT_EQ(NearestIndexMap(0, 4), nullptr);
    auto mask = OneBitMask(10, 2, {1, 0, 2, 1});
    plat::BitmapData d;
    ASSERT_EQ(mask->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat1bppIndexed, &d), plat::Ok);
    uint8_t row[10];
    const uint8_t *r = UnpackMaskRow(d, 0, row);
    EXPECT_EQ(std::vector<uint8_t>(r, r + 4), (std::vector<uint8_t>{0, 255, 255, 0}));
    EXPECT_EQ(MaskCoverageAt(d, 2, 0), 255);
    EXPECT_EQ(MaskCoverageAt(d, 2, 1), 0);
    mask->UnlockBits(&d);
}

TEST(GdiplsMaskRaster, DownscaleByAreaAndByBoxes) {
    // A 1000 x 1000 mask with its left half set: reduced to 101 x 101
    // (quotients 9 x 9, boxes) and to 301 x 301 (3 x 3, area weights) the
    // left columns are full, the right ones empty, the one holding column
    // 505 of the mask between.
    auto mask = OneBitMask(1000, 1000, {0, 0, 505, 1000});
    plat::BitmapData d;
    ASSERT_EQ(mask->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat1bppIndexed, &d), plat::Ok);
    for (int side : {101, 301}) {
        SCOPED_TRACE(side);
        auto reduced = DownscaleBitmap(d, side, side);
        ASSERT_NE(reduced, nullptr);
        EXPECT_EQ(reduced->GetWidth(), side);
        EXPECT_EQ(reduced->GetPixelFormat(), plat::PixelFormat8bppIndexed);
        plat::BitmapData r;
        ASSERT_EQ(reduced->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat8bppIndexed, &r), plat::Ok);
        for (int y : {0, side / 2, side - 1}) {
            EXPECT_EQ(MaskCoverageAt(r, 2, y), 255);
            EXPECT_EQ(MaskCoverageAt(r, side - 3, y), 0);
        }
        const int middle = MaskCoverageAt(r, 505 * side / 1000, side / 2);
        EXPECT_GT(middle, 0);
        EXPECT_LT(middle, 255);
        reduced->UnlockBits(&r);
    }
    // A 32-bit source keeps four channels; averaging a uniform source keeps
    // its values.
    auto argb = plat::Bitmap::Create(40, 40, plat::PixelFormat32bppARGB);
    plat::BitmapData a;
    ASSERT_EQ(argb->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &a), plat::Ok);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) memcpy(a.Scan0 + size_t(y) * a.Stride + 4 * x, "\x10\x20\x30\x40", 4);
    argb->UnlockBits(&a);
    ASSERT_EQ(argb->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &a), plat::Ok);
    auto small = DownscaleBitmap(a, 13, 7);
    argb->UnlockBits(&a);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetPixelFormat(), plat::PixelFormat32bppARGB);
    plat::ARGB c = 0;
    small->GetPixel(6, 3, &c);
    EXPECT_EQ(c, 0x40302010u);
    // Growing is not reducing.
    EXPECT_EQ(DownscaleBitmap(d, 2000, 10), nullptr);
    mask->UnlockBits(&d);
}

TEST(GdiplsMaskRaster, PaintsSoftenedMaskInTheColour) {
    // A fully set 100 x 100 mask at its natural size: footprint 101 x 101,
    // no reduction. Inside pure red; a border pixel with 6 covered
    // neighbours gets 6 x 255 / 9 = 170 of red.
    Page page(120, 120);
    auto mask = OneBitMask(100, 100, {0, 0, 100, 100});
    const double m[6] = {100, 0, 0, -100, 10, 110};
    ASSERT_TRUE(RasterizeMask(page.bitmap.get(), page.g.get(), mask.get(), m, kRed, {10, 10, 101, 101}));
    EXPECT_EQ(page.at(50, 50), kRed);
    // Mask rows run up from device row 110 (row 0) to row 11 (row 99), so
    // device row 10 is the first outside: the pixel on row 11 sees 6.
    const plat::ARGB edge = page.at(50, 11);
    EXPECT_EQ(plat::AlphaOf(edge), 255);
    EXPECT_EQ(plat::RedOf(edge), 255);
    EXPECT_EQ(plat::GreenOf(edge), 255 - 170);
    // Transparent page pixels become opaque wherever coverage lands, and
    // stay as they were beyond the softened edge.
    Page clear(120, 120, 0);
    ASSERT_TRUE(RasterizeMask(clear.bitmap.get(), clear.g.get(), mask.get(), m, kRed, {10, 10, 101, 101}));
    EXPECT_EQ(clear.at(50, 11), 0xFFAA0000u);
    EXPECT_EQ(clear.at(50, 10), 0xFF550000u);
    EXPECT_EQ(clear.at(50, 9), 0u);
    // A colour of alpha 0 leaves the page unchanged; a degenerate matrix
    // is left to the caller.
    Page blank(120, 120);
    ASSERT_TRUE(RasterizeMask(blank.bitmap.get(), blank.g.get(), mask.get(), m, 0x00FF0000, {10, 10, 101, 101}));
    EXPECT_EQ(blank.at(50, 50), 0xFFFFFFFFu);
    const double flat[6] = {100, 0, 0, 0, 10, 110};
    EXPECT_FALSE(RasterizeMask(blank.bitmap.get(), blank.g.get(), mask.get(), flat, kRed, {10, 10, 101, 101}));
}

TEST(GdiplsMaskRaster, HonoursTheClipAndReducesLargeMasks) {
    // Clip to the left half (the clip is asked at each pixel's top-left
    // corner, and edges count as inside): right of it only the softening
    // of covered neighbours shows.
    Page page(120, 120);
    page.g->SetClip(plat::RectF{0, 0, 59.5f, 120}, plat::CombineModeReplace);
    auto mask = OneBitMask(100, 100, {0, 0, 100, 100});
    const double m[6] = {100, 0, 0, -100, 10, 110};
    ASSERT_TRUE(RasterizeMask(page.bitmap.get(), page.g.get(), mask.get(), m, kRed, {10, 10, 101, 101}));
    EXPECT_EQ(page.at(40, 50), kRed);
    EXPECT_EQ(plat::GreenOf(page.at(60, 50)), 255 - 85);  // 3 of 9 covered
    EXPECT_EQ(page.at(61, 50), 0xFFFFFFFFu);
    // A 1000 x 1000 mask into a 100 x 100 square: reduced, same picture.
    Page big(120, 120);
    auto large = OneBitMask(1000, 1000, {0, 0, 1000, 1000});
    ASSERT_TRUE(RasterizeMask(big.bitmap.get(), big.g.get(), large.get(), m, kRed, {10, 10, 101, 101}));
    EXPECT_EQ(big.at(50, 50), kRed);
    EXPECT_EQ(big.at(50, 5), 0xFFFFFFFFu);
}

TEST(GdiplsMaskRaster, TileGridsPaintAsOneMask) {
    // Four 50 x 50 tiles, only the top-left one set (mask rows 0..49 lie at
    // device rows 110 down to 61).
    std::vector<std::unique_ptr<plat::Bitmap>> owned;
    owned.push_back(OneBitMask(50, 50, {0, 0, 50, 50}));
    for (int i = 0; i < 3; ++i) owned.push_back(OneBitMask(50, 50, {0, 0, 0, 0}));
    plat::Bitmap *tiles[4] = {owned[0].get(), owned[1].get(), owned[2].get(), owned[3].get()};
    const double m[6] = {100, 0, 0, -100, 10, 110};
    for (double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        const double s[6] = {m[0] * scale, 0, 0, m[3] * scale, 10, 110};
        Page page(120, 120);
        const int side = int(100 * scale) + 1;
        ASSERT_TRUE(RasterizeTiledMask(page.bitmap.get(), page.g.get(), 2, 2, tiles, 100, 100, s, kRed,
                                       {10, 110 - side + 1, side, side}));
        EXPECT_EQ(page.at(10 + int(20 * scale), 110 - int(20 * scale)), kRed);
        EXPECT_EQ(page.at(10 + int(80 * scale), 110 - int(20 * scale)), 0xFFFFFFFFu);
        EXPECT_EQ(page.at(10 + int(20 * scale), 110 - int(80 * scale)), 0xFFFFFFFFu);
    }
}

TEST(GdiplsMaskRaster, NarrowTilesReadClearBeyondTheirEdge) {
    // The bottom-left tile is 20 pixels wide where its column is 50: the
    // mask columns 20..49 of its rows are clear, not read past the tile.
    std::vector<std::unique_ptr<plat::Bitmap>> owned;
    owned.push_back(OneBitMask(50, 50, {0, 0, 0, 0}));
    owned.push_back(OneBitMask(50, 50, {0, 0, 0, 0}));
    owned.push_back(OneBitMask(20, 50, {0, 0, 20, 50}));
    owned.push_back(OneBitMask(50, 50, {0, 0, 0, 0}));
    plat::Bitmap *tiles[4] = {owned[0].get(), owned[1].get(), owned[2].get(), owned[3].get()};
    const double m[6] = {100, 0, 0, -100, 10, 110};
    Page page(120, 120);
    ASSERT_TRUE(
        RasterizeTiledMask(page.bitmap.get(), page.g.get(), 2, 2, tiles, 100, 100, m, kRed, {10, 10, 101, 101}));
    EXPECT_EQ(page.at(20, 30), kRed);
    EXPECT_EQ(page.at(45, 30), 0xFFFFFFFFu);
}

TEST(GdiplsMaskRaster, TheSettingSendsPageMasksThroughTheRasteriser) {
    // A checkered 8 x 8 image mask on a page, drawn by the layer and by the
    // rasteriser: the same picture but for the softened edges.
    TempDir dir;
    auto doc = OpenPdfFile(dir,
                           PageDocument("1 0 0 rg q 160 0 0 160 20 20 cm BI /IM true /W 8 /H 8 /BPC 1 ID "
                                        "\xf0\xf0\xf0\xf0\x0f\x0f\x0f\x0f EI Q",
                                        200, 200, "", {}),
                           "mask.pdf");
    ASSERT_TRUE(doc->isOk());
    const RgbImage layer = RenderPageGdiplus(doc.get(), 1, 72);
    GdiplsSettings settings = ReadGdiplsSettings();
    settings.rasterizeMasks = true;
    WriteGdiplsSettings(settings);
    const RgbImage rasterised = RenderPageGdiplus(doc.get(), 1, 72);
    settings.rasterizeMasks = false;
    WriteGdiplsSettings(settings);
    const ImageDifference d = CompareImages(layer, rasterised, 64);
    EXPECT_TRUE(d.sameSize);
    EXPECT_GT(d.max, 0) << "the rasteriser was not used";
    // Only the softened edges differ: a pixel wide along the 16 edges of
    // 80 pixels, 3.2 % of the page.
    EXPECT_LT(d.outliers, 0.035);
    // Red in the middle of a painted quarter (clear bits paint) either way.
    const size_t at = (size_t(60) * layer.width + 140) * 3;
    ASSERT_LT(at + 2, rasterised.pixels.size());
    EXPECT_EQ(rasterised.pixels[at], 255);
    EXPECT_EQ(rasterised.pixels[at + 1], 0);
    EXPECT_EQ(layer.pixels[at + 1], 0);
}

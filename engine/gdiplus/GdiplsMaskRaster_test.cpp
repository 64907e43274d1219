// The software mask rasteriser: reduction by area and by boxes, softened
// edges, the colour blend, the graphics' clip, and tile grids.
#include "gdiplus/GdiplsMaskRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tavro;

namespace {

// A w x h 1-bit mask with the bits of the filled rectangle (cut to the
// mask) set.
std::unique_ptr<plat::Bitmap> OneBitMask(int w, int h, const plat::Rect &filled) {
    auto m = plat::Bitmap::Create(w, h, plat::PixelFormat1bppIndexed);
    plat::BitmapData d;
    EXPECT_EQ(m->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat1bppIndexed, &d), plat::Ok);
    for (int y = 0; y < h; ++y) memset(d.Scan0 + size_t(y) * d.Stride, 0, size_t((w + 7) / 8));
    for (int y = filled.Y; y < std::min(h, filled.Y + filled.Height); ++y)
        for (int x = filled.X; x < std::min(w, filled.X + filled.Width); ++x)
            d.Scan0[size_t(y) * d.Stride + x / 8] |= uint8_t(0x80 >> (x % 8));
    m->UnlockBits(&d);
    return m;
}

// A one-row 1-bit mask of the pattern ('1' set, '0' clear).
std::unique_ptr<plat::Bitmap> RowMask(const std::string &bits) {
    auto m = OneBitMask(int(bits.size()), 1, {0, 0, 0, 0});
    plat::BitmapData d;
    EXPECT_EQ(m->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat1bppIndexed, &d), plat::Ok);
    for (size_t x = 0; x < bits.size(); ++x)
        if (bits[x] == '1') d.Scan0[x / 8] |= uint8_t(0x80 >> (x % 8));
    m->UnlockBits(&d);
    return m;
}

std::vector<int> ReducedRow(plat::Bitmap *mask, int width, int height, int row) {
    plat::BitmapData d;
    EXPECT_EQ(mask->LockBits(nullptr, plat::ImageLockModeRead, mask->GetPixelFormat(), &d), plat::Ok);
    std::unique_ptr<plat::Bitmap> reduced = DownscaleBitmap(d, width, height);
    mask->UnlockBits(&d);
    if (!reduced) return {};
    plat::BitmapData r;
    EXPECT_EQ(reduced->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat8bppIndexed, &r), plat::Ok);
    std::vector<int> out;
    for (int x = 0; x < r.Width; ++x) out.push_back(MaskCoverageAt(r, x, row));
    reduced->UnlockBits(&r);
    return out;
}

struct Page {
    std::unique_ptr<plat::Bitmap> bitmap;
    std::unique_ptr<plat::Graphics> g;
    explicit Page(int w, int h, plat::ARGB fill = 0xFFFFFFFF) {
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

constexpr plat::ARGB kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;
// A 100 x 100 mask at its natural size: mask row 0 on device row 110,
// row 99 on row 11; footprint 101 x 101.
const double kNatural[6] = {100, 0, 0, -100, 10, 110};
const plat::Rect kNaturalRect{10, 10, 101, 101};

}  // namespace

TEST(GdiplsMaskRaster, MapsAndRows) {
    EXPECT_EQ(NearestIndexMap(10, 4), (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 3, 3, 3}));
    EXPECT_TRUE(NearestIndexMap(0, 4).empty());
    EXPECT_TRUE(NearestIndexMap(4, 0).empty());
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

// Quotient products below 64 split the source pixels on a boundary by
// area; from 64 on, nearest-pixel boxes are averaged.
TEST(GdiplsMaskRaster, ReductionByAreaOrByBoxes) {
    const struct {
        const char *bits;
        int width;
        std::vector<int> expected;
    } rows[] = {
        // 1.5 source pixels a target: the middle one is split in halves,
        // each target gets 1024 of 1536 parts.
        {"101", 2, {170, 170}},
        {"111", 2, {255, 255}},
        {"100100", 2, {85, 85}},
        // Boundaries on whole pixels split nothing.
        {"110000", 3, {255, 0, 0}},
        // 64 source pixels a target: boxes of the nearest map, which sends
        // columns 0..31 to target 0 and 32..127 (32 of them set) to 1.
        {"1111111111111111111111111111111111111111111111111111111111111111"
         "0000000000000000000000000000000000000000000000000000000000000000",
         2,
         {255, 85}},
    };
    for (const auto &c : rows) {
        auto mask = RowMask(c.bits);
        EXPECT_EQ(ReducedRow(mask.get(), c.width, 1, 0), c.expected) << c.bits;
    }
    // A 1000 x 1000 mask with its left half and five more columns set,
    // into 101 (quotients 9 x 9: boxes) and 301 (3 x 3: area) squares: full
    // on the left, empty on the right, the column holding the edge between.
    auto big = OneBitMask(1000, 1000, {0, 0, 505, 1000});
    for (int side : {101, 301}) {
        const std::vector<int> row = ReducedRow(big.get(), side, side, side / 2);
        ASSERT_EQ(int(row.size()), side);
        EXPECT_EQ(row[2], 255) << side;
        EXPECT_EQ(row[size_t(side - 3)], 0) << side;
        const int middle = row[size_t(505 * side / 1000)];
        EXPECT_GT(middle, 0) << side;
        EXPECT_LT(middle, 255) << side;
    }
    // A 32-bit source keeps four channels, and a uniform one its values;
    // growing is not reducing.
    auto argb = plat::Bitmap::Create(40, 40, plat::PixelFormat32bppARGB);
    plat::BitmapData a;
    ASSERT_EQ(argb->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &a), plat::Ok);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) memcpy(a.Scan0 + size_t(y) * a.Stride + 4 * x, "\x10\x20\x30\x40", 4);
    argb->UnlockBits(&a);
    ASSERT_EQ(argb->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &a), plat::Ok);
    auto small = DownscaleBitmap(a, 13, 7);
    EXPECT_EQ(DownscaleBitmap(a, 80, 10), nullptr);
    argb->UnlockBits(&a);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetPixelFormat(), plat::PixelFormat32bppARGB);
    plat::ARGB c = 0;
    small->GetPixel(6, 3, &c);
    EXPECT_EQ(c, 0x40302010u);
}

TEST(GdiplsMaskRaster, PaintsSoftenedMaskInTheColour) {
    // Inside pure red; a border pixel with 6 covered neighbours gets
    // 6 x 255 / 9 = 170 of red and is opaque.
    Page page(120, 120);
    auto mask = OneBitMask(100, 100, {0, 0, 100, 100});
    ASSERT_TRUE(RasterizeMask(page.bitmap.get(), *page.g, mask.get(), kNatural, kRed, kNaturalRect));
    EXPECT_EQ(page.at(50, 50), kRed);
    EXPECT_EQ(page.at(50, 11), 0xFFFF5555u);
    // Transparent page pixels become opaque wherever coverage lands, and
    // stay as they were beyond the softened edge.
    Page clear(120, 120, 0);
    ASSERT_TRUE(RasterizeMask(clear.bitmap.get(), *clear.g, mask.get(), kNatural, kRed, kNaturalRect));
    EXPECT_EQ(clear.at(50, 11), 0xFFAA0000u);
    EXPECT_EQ(clear.at(50, 10), 0xFF550000u);
    EXPECT_EQ(clear.at(50, 9), 0u);
    // Half-transparent colour: coverage times its alpha.
    Page half(120, 120);
    ASSERT_TRUE(RasterizeMask(half.bitmap.get(), *half.g, mask.get(), kNatural, 0x80FF0000, kNaturalRect));
    EXPECT_EQ(half.at(50, 50), 0xFFFF7F7Fu);
    // A colour of alpha 0 leaves the page unchanged; a degenerate matrix
    // is left to the caller.
    Page blank(120, 120);
    ASSERT_TRUE(RasterizeMask(blank.bitmap.get(), *blank.g, mask.get(), kNatural, 0x00FF0000, kNaturalRect));
    EXPECT_EQ(blank.at(50, 50), kWhite);
    const double flat[6] = {100, 0, 0, 0, 10, 110};
    EXPECT_FALSE(RasterizeMask(blank.bitmap.get(), *blank.g, mask.get(), flat, kRed, kNaturalRect));
}

TEST(GdiplsMaskRaster, HonoursTheClipAndReducesLargeMasks) {
    // Clipped to the left half: right of it only the softening of covered
    // neighbours shows.
    Page page(120, 120);
    page.g->SetClip(plat::RectF{0, 0, 59.5f, 120}, plat::CombineModeReplace);
    auto mask = OneBitMask(100, 100, {0, 0, 100, 100});
    ASSERT_TRUE(RasterizeMask(page.bitmap.get(), *page.g, mask.get(), kNatural, kRed, kNaturalRect));
    EXPECT_EQ(page.at(40, 50), kRed);
    EXPECT_EQ(plat::GreenOf(page.at(60, 50)), 255 - 85);  // 3 of 9 covered
    EXPECT_EQ(page.at(61, 50), kWhite);
    // A 1000 x 1000 mask into the same square: reduced, same picture.
    Page big(120, 120);
    auto large = OneBitMask(1000, 1000, {0, 0, 1000, 1000});
    ASSERT_TRUE(RasterizeMask(big.bitmap.get(), *big.g, large.get(), kNatural, kRed, kNaturalRect));
    EXPECT_EQ(big.at(50, 50), kRed);
    EXPECT_EQ(big.at(50, 5), kWhite);
}

// Tile grids: one tile set, at the natural size (read tile by tile) and
// reduced (one downscaled mask); narrow tiles read clear beyond their edge;
// grids that do not add up to the mask or are not 1-bit are refused.
TEST(GdiplsMaskRaster, TileGrids) {
    const plat::Rect none{0, 0, 0, 0}, all50{0, 0, 50, 50};
    struct TileSize {
        int width, height;
    };
    const struct {
        const char *name;
        TileSize sizes[4];
        int setTile;
        double scale;
        bool answer;
        // Device probes: inside the set tile, and inside a clear one.
        plat::Point red, white;
    } cases[] = {
        {"natural", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, 0, 1.0, true, {30, 90}, {90, 90}},
        {"natural, bottom-right set", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, 3, 1.0, true, {90, 30}, {30, 30}},
        {"reduced", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, 0, 0.5, true, {20, 100}, {50, 100}},
        // Bottom-left tile 20 wide in a column of 50: columns 20..49 of
        // its rows are clear.
        {"narrow tile", {{50, 50}, {50, 50}, {20, 50}, {50, 50}}, 2, 1.0, true, {20, 30}, {45, 30}},
        {"grid short of the mask", {{40, 50}, {40, 50}, {40, 50}, {40, 50}}, 0, 1.0, false, {0, 0}, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<plat::Bitmap>> owned;
        std::vector<plat::Bitmap *> tiles;
        for (int i = 0; i < 4; ++i) {
            owned.push_back(OneBitMask(c.sizes[i].width, c.sizes[i].height, i == c.setTile ? all50 : none));
            tiles.push_back(owned.back().get());
        }
        const double m[6] = {100 * c.scale, 0, 0, -100 * c.scale, 10, 110};
        const int side = int(100 * c.scale) + 1;
        Page page(120, 120);
        EXPECT_EQ(RasterizeTiledMask(page.bitmap.get(), *page.g, 2, 2, tiles.data(), 100, 100, m, kRed,
                                     {10, 110 - side + 1, side, side}),
                  c.answer);
        if (!c.answer) continue;
        EXPECT_EQ(page.at(c.red.X, c.red.Y), kRed);
        EXPECT_EQ(page.at(c.white.X, c.white.Y), kWhite);
    }
    // 8-bit tiles are not a 1-bit grid.
    auto grey = plat::Bitmap::Create(100, 100, plat::PixelFormat8bppIndexed);
    plat::Bitmap *one[1] = {grey.get()};
    Page page(120, 120);
    EXPECT_FALSE(RasterizeTiledMask(page.bitmap.get(), *page.g, 1, 1, one, 100, 100, kNatural, kRed, kNaturalRect));
}

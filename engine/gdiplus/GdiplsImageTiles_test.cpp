// The tile grids of images beyond one bitmap's limit: the grid sizes, the
// spans of rows and columns, and the writer that fills the tiles.
#include <gtest/gtest.h>

#include <vector>

#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsImageTiles.h"

using namespace tavro;

TEST(GdiplsImageTiles, GridSizes) {
    const struct {
        const char *name;
        int64_t estimate, bytesPerRow;
        int packedBits, rows, columns;
    } cases[] = {
        {"fits", GdiplsImageCache::kMaxBitmapBytes, 0, 0, 1, 1},
        {"one byte over", GdiplsImageCache::kMaxBitmapBytes + 1, 0, 0, 2, 1},
        {"3000 x 3000 RGB", int64_t(3000) * 3000 * 3, 0, 0, 2, 2},
        {"10000 x 10000 1-bit", int64_t(10000) * 10000 * 3, 1250, 1, 6, 6},
        // One-byte columns are refused; 11 bands would still be too large.
        {"8 x 4000000 1-bit", int64_t(8) * 4000000 * 3, 1, 1, 12, 1},
        {"4-bit, three bytes a row", int64_t(6) * 3000000 * 3, 3, 4, 7, 1},
        {"8-bit keeps narrow columns", int64_t(8) * 4000000 * 3, 8, 8, 4, 3},
    };
    for (const auto &c : cases) {
        const ImageTileGrid g = ChooseImageTileGrid(c.estimate, c.bytesPerRow, c.packedBits);
        EXPECT_EQ(g.rows, c.rows) << c.name;
        EXPECT_EQ(g.columns, c.columns) << c.name;
    }
}

// Tiles also stay within the drawing layer's bitmap sides.
TEST(GdiplsImageTiles, GridsFitBitmapSides) {
    const int side = plat::Bitmap::kMaxSide;
    ImageTileGrid g = FitTileGridToSides({12, 1}, 8, 4000000, 1);
    EXPECT_EQ(g.rows, (4000000 + side - 1) / side);
    EXPECT_EQ(g.columns, 1);
    g = FitTileGridToSides({1, 1}, 2 * side + 1, 1, 24);
    EXPECT_EQ(g.columns, 3);
    // Packed columns are whole bytes: 8 pixels a byte.
    g = FitTileGridToSides({1, 1}, 8 * (side / 8) * 2, 1, 1);
    EXPECT_EQ(g.columns, 2);
    g = FitTileGridToSides({2, 2}, 100, 100, 32);
    EXPECT_EQ(g.rows, 2);
    EXPECT_EQ(g.columns, 2);
}

TEST(GdiplsImageTiles, RowAndColumnSpans) {
    int a, b;
    TileRowSpan(10, 3, 1, &a, &b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 6);
    TileRowSpan(10, 3, 2, &a, &b);
    EXPECT_EQ(b, 10);
    // 1-bit columns of a 10000-pixel row (1250 bytes) in 6: on bytes.
    TileColumnSpan(10000, 1, 6, 1, &a, &b);
    EXPECT_EQ(a, 8 * 208);
    EXPECT_EQ(b, 8 * 416);
    TileColumnSpan(10000, 1, 6, 5, &a, &b);
    EXPECT_EQ(b, 10000);
    // 4-bit: two pixels a byte; a last odd pixel belongs to the last column.
    TileColumnSpan(7, 4, 2, 0, &a, &b);
    EXPECT_EQ(b, 4);
    TileColumnSpan(7, 4, 2, 1, &a, &b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 7);
    TileColumnSpan(10, 24, 3, 2, &a, &b);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 10);
}

namespace {

// The byte at column x, row y of a grid of 8-bit tiles.
int TileByte(GdiplsImageCacheEntry *grid, int x, int y) {
    for (int r = 0; r < grid->tileRows; ++r) {
        int y0, y1;
        TileRowSpan(grid->height, grid->tileRows, r, &y0, &y1);
        if (y < y0 || y >= y1) continue;
        for (int c = 0; c < grid->tileColumns; ++c) {
            int x0, x1;
            TileColumnSpan(grid->width, 8, grid->tileColumns, c, &x0, &x1);
            if (x < x0 || x >= x1) continue;
            GdiplsImageCacheEntry *tile = grid->tiles[size_t(r * grid->tileColumns + c)].get();
            if (!tile->bitmap) return -1;
            plat::BitmapData d;
            EXPECT_EQ(tile->bitmap->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat8bppIndexed, &d),
                      plat::Ok);
            const int v = d.Scan0[size_t(y - y0) * d.Stride + size_t(x - x0)];
            tile->bitmap->UnlockBits(&d);
            return v;
        }
    }
    return -2;
}

}  // namespace

// Rows split across the tiles of their band; bands the rows never reach
// get tiles without a bitmap; palettes are copied into every tile.
TEST(GdiplsImageTiles, WriterFillsTilesAndLeavesUnreachedBandsEmpty) {
    plat::ColorPalette palette;
    palette.Entries.assign(256, 0xFF112233);
    ImageGridWriter writer(5, 6, plat::PixelFormat8bppIndexed, {3, 2}, &palette);
    std::vector<uint8_t> row(8);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) row[size_t(x)] = uint8_t(10 * y + x);
        ASSERT_TRUE(writer.writeRow(y, row.data()));
    }
    std::unique_ptr<GdiplsImageCacheEntry> grid = writer.finish();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->bitmap, nullptr);
    EXPECT_EQ(grid->tileRows, 3);
    EXPECT_EQ(grid->tileColumns, 2);
    EXPECT_EQ(grid->bitsPerPixel, 8);
    ASSERT_EQ(grid->tiles.size(), 6u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(TileByte(grid.get(), x, y), 10 * y + x) << x << "," << y;
    EXPECT_EQ(TileByte(grid.get(), 0, 5), -1);
    EXPECT_EQ(grid->tiles[5]->height, 2);
    ASSERT_NE(grid->tiles[0]->palette, nullptr);
    EXPECT_EQ(grid->tiles[0]->palette->Entries[7], 0xFF112233u);

    ImageGridWriter single(5, 6, plat::PixelFormat8bppIndexed, {1, 1}, nullptr);
    EXPECT_EQ(single.finish(), nullptr) << "no row, no entry";
}

#pragma once
// How the image converters split an image too large for one bitmap into a
// grid of tiles, and the writer that fills such a grid (or one bitmap) row
// by row as the image rows stream by.
#include <cstdint>
#include <memory>
#include <vector>

#include "gdiplus/GpBitmap.h"

class GdiplsImageCacheEntry;

namespace tavro {

struct ImageTileGrid {
    int rows = 1;
    int columns = 1;
};

// The grid for an estimate of `estimate` bytes: rows and columns added in
// turn until a tile's share is at most GdiplsImageCache::kMaxBitmapBytes.
// packedBits 1 or 4 (with the row's byte count) keeps columns wider than
// one byte: such images get one column of bands instead.
ImageTileGrid ChooseImageTileGrid(int64_t estimate, int64_t bytesPerRow, int packedBits);

// Rows and columns added until no tile side exceeds what one bitmap of our
// drawing layer holds (plat::Bitmap::kMaxSide).
ImageTileGrid FitTileGridToSides(ImageTileGrid grid, int width, int height, int bitsPerPixel);

// Rows [y0, y1) of band r.
void TileRowSpan(int height, int rows, int r, int *y0, int *y1);
// Pixels [x0, x1) of column c; packed 1 and 4-bit columns start on a byte.
void TileColumnSpan(int width, int bitsPerPixel, int columns, int c, int *x0, int *x1);

// Fills a width x height image of one pixel format, a single bitmap or a
// grid of tiles, from whole rows in that format (packed bits most
// significant first, B G R, or B G R A). The tiles of a band are made and
// locked when its first row arrives and unlocked when the band is done, so
// a stream that ends early costs no memory for the rows it never had.
class ImageGridWriter {
public:
    // palette: copied into every bitmap of an indexed format (null: none).
    ImageGridWriter(int width, int height, plat::PixelFormat format, ImageTileGrid grid,
                    const plat::ColorPalette *palette);
    ~ImageGridWriter();
    ImageGridWriter(const ImageGridWriter &) = delete;
    ImageGridWriter &operator=(const ImageGridWriter &) = delete;

    // Whether the grid is a single bitmap.
    bool isSingle() const { return grid.rows == 1 && grid.columns == 1; }
    // Row y (rows come in order); false when a bitmap could not be made or
    // locked, after which the result is empty.
    bool writeRow(int y, const uint8_t *row);
    // The finished result: a single-bitmap entry (bitmap and palette set)
    // or a grid entry holding its tiles; null on failure or when no row was
    // written at all.
    std::unique_ptr<GdiplsImageCacheEntry> finish();

private:
    bool startBand(int band);
    void endBand();

    int width, height;
    plat::PixelFormat format;
    int bitsPerPixel;
    ImageTileGrid grid;
    const plat::ColorPalette *palette;
    std::vector<std::unique_ptr<GdiplsImageCacheEntry>> tiles;
    std::vector<plat::BitmapData> locks;
    int band = -1;
    int bandEnd = 0;
    int bandStart = 0;
    bool failed = false;
    bool wroteAny = false;
};

}  // namespace tavro

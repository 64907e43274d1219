#include "gdiplus/GdiplsImageTiles.h"

#include <algorithm>
#include <cstring>

#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsImageCache.h"

namespace {

constexpr int kBitsPerByte = 8;

bool IsPackedBits(int bits) { return bits == 1 || bits == 4; }

int64_t PackedRowBytes(int width, int bitsPerPixel) {
    return (int64_t(width) * bitsPerPixel + kBitsPerByte - 1) / kBitsPerByte;
}

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace

tavro::ImageTileGrid tavro::ChooseImageTileGrid(int64_t estimate, int64_t bytesPerRow, int packedBits) {
    constexpr int64_t limit = GdiplsImageCache::kMaxBitmapBytes;
    ImageTileGrid grid;
    if (estimate <= limit) return grid;
    for (int step = 1; estimate / (int64_t(grid.rows) * grid.columns) > limit; ++step) {
        if (step % 2)
            ++grid.rows;
        else
            ++grid.columns;
    }
    if (IsPackedBits(packedBits) && (bytesPerRow + grid.columns - 1) / grid.columns <= 1) {
        // Columns one byte wide would cost a bitmap per byte of each row:
        // bands of whole rows instead.
        grid.columns = 1;
        grid.rows = int(std::max<int64_t>(2, estimate / (limit + 1) + 1));
    }
    return grid;
}

tavro::ImageTileGrid tavro::FitTileGridToSides(ImageTileGrid grid, int width, int height, int bitsPerPixel) {
    constexpr int64_t side = plat::Bitmap::kMaxSide;
    grid.rows = int(std::max<int64_t>(grid.rows, CeilDiv(height, side)));
    // Packed columns are whole bytes: at most side / (pixels a byte) bytes.
    const int64_t columns = IsPackedBits(bitsPerPixel)
                                ? CeilDiv(PackedRowBytes(width, bitsPerPixel), side / (kBitsPerByte / bitsPerPixel))
                                : CeilDiv(width, side);
    grid.columns = int(std::max<int64_t>(grid.columns, columns));
    return grid;
}

void tavro::TileRowSpan(int height, int rows, int r, int *y0, int *y1) {
    *y0 = int(int64_t(r) * height / rows);
    *y1 = int(int64_t(r + 1) * height / rows);
}

void tavro::TileColumnSpan(int width, int bitsPerPixel, int columns, int c, int *x0, int *x1) {
    if (IsPackedBits(bitsPerPixel)) {
        const int64_t bytesPerRow = PackedRowBytes(width, bitsPerPixel);
        const int64_t pixelsPerByte = kBitsPerByte / bitsPerPixel;
        *x0 = int(pixelsPerByte * (c * bytesPerRow / columns));
        *x1 = int(std::min<int64_t>(width, pixelsPerByte * ((c + 1) * bytesPerRow / columns)));
        return;
    }
    *x0 = int(int64_t(c) * width / columns);
    *x1 = int(std::min<int64_t>(width, int64_t(c + 1) * width / columns));
}

tavro::ImageGridWriter::ImageGridWriter(int widthA, int heightA, plat::PixelFormat formatA, ImageTileGrid gridA,
                                        const plat::ColorPalette *paletteA)
    : width(widthA), height(heightA), format(formatA), bitsPerPixel(plat::GetPixelFormatSize(formatA)), grid(gridA),
      palette(paletteA) {
    if (width <= 0 || height <= 0 || grid.rows <= 0 || grid.columns <= 0 || bitsPerPixel <= 0) {
        failed = true;
        return;
    }
    tiles.resize(size_t(grid.rows) * size_t(grid.columns));
    locks.resize(size_t(grid.columns));
}

tavro::ImageGridWriter::~ImageGridWriter() { endBand(); }

bool tavro::ImageGridWriter::startBand(int b) {
    band = b;
    TileRowSpan(height, grid.rows, b, &bandStart, &bandEnd);
    for (int c = 0; c < grid.columns; ++c) {
        int x0, x1;
        TileColumnSpan(width, bitsPerPixel, grid.columns, c, &x0, &x1);
        auto tile = std::make_unique<GdiplsImageCacheEntry>();
        tile->width = x1 - x0;
        tile->height = bandEnd - bandStart;
        tile->bitsPerPixel = bitsPerPixel;
        // More bands or columns than rows or pixels leave empty tiles.
        const bool empty = tile->width <= 0 || tile->height <= 0;
        if (!empty) tile->bitmap = CreateGdipBitmap(tile->width, tile->height, format);
        plat::Bitmap *bitmap = tile->bitmap.get();
        tiles[size_t(b) * size_t(grid.columns) + size_t(c)] = std::move(tile);
        if (empty) continue;
        if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeWrite, format, &locks[size_t(c)]) != plat::Ok) {
            failed = true;
            return false;
        }
    }
    return true;
}

void tavro::ImageGridWriter::endBand() {
    if (band < 0) return;
    for (int c = 0; c < grid.columns; ++c) {
        GdiplsImageCacheEntry *tile = tiles[size_t(band) * size_t(grid.columns) + size_t(c)].get();
        if (!tile || !tile->bitmap || !locks[size_t(c)].Scan0) continue;
        tile->bitmap->UnlockBits(&locks[size_t(c)]);
        locks[size_t(c)] = plat::BitmapData();
        if (palette && plat::IsIndexedPixelFormat(format)) {
            tile->palette = std::make_unique<plat::ColorPalette>(*palette);
            tile->bitmap->SetPalette(*tile->palette);
        }
    }
    band = -1;
}

bool tavro::ImageGridWriter::writeRow(int y, const uint8_t *row) {
    if (failed || y < 0 || y >= height) return false;
    if (band < 0 || y >= bandEnd) {
        endBand();
        int b = 0;
        // The band holding y (a band may be empty when rows < bands).
        for (int y0, y1;; ++b) {
            TileRowSpan(height, grid.rows, b, &y0, &y1);
            if (y < y1) break;
        }
        if (!startBand(b)) return false;
    }
    for (int c = 0; c < grid.columns; ++c) {
        int x0, x1;
        TileColumnSpan(width, bitsPerPixel, grid.columns, c, &x0, &x1);
        // Packed columns start on a byte by construction.
        const size_t from = size_t(int64_t(x0) * bitsPerPixel / kBitsPerByte);
        const size_t count = size_t(PackedRowBytes(x1 - x0, bitsPerPixel));
        const plat::BitmapData &lock = locks[size_t(c)];
        if (!lock.Scan0) continue;
        memcpy(lock.Scan0 + size_t(y - bandStart) * size_t(lock.Stride), row + from, count);
    }
    wroteAny = true;
    return true;
}

std::unique_ptr<GdiplsImageCacheEntry> tavro::ImageGridWriter::finish() {
    endBand();
    if (failed || !wroteAny) return nullptr;
    if (isSingle()) return std::move(tiles[0]);
    auto entry = std::make_unique<GdiplsImageCacheEntry>();
    entry->width = width;
    entry->height = height;
    entry->bitsPerPixel = bitsPerPixel;
    entry->tileRows = grid.rows;
    entry->tileColumns = grid.columns;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i]) continue;
        // Rows the data never reached: a tile without a bitmap.
        const int r = int(i / size_t(grid.columns)), c = int(i % size_t(grid.columns));
        int x0, x1, y0, y1;
        TileColumnSpan(width, bitsPerPixel, grid.columns, c, &x0, &x1);
        TileRowSpan(height, grid.rows, r, &y0, &y1);
        tiles[i] = std::make_unique<GdiplsImageCacheEntry>();
        tiles[i]->width = x1 - x0;
        tiles[i]->height = y1 - y0;
        tiles[i]->bitsPerPixel = bitsPerPixel;
    }
    entry->tiles = std::move(tiles);
    return entry;
}

#pragma once
// Bitmaps the GDI+ device hands out and draws offscreen, and small pixel
// utilities of image drawing.
#include <cstdint>
#include <memory>

#include "gdiplus/GpBitmap.h"

// A new layer bitmap, or null when it cannot be made.
std::unique_ptr<plat::Bitmap> CreateGdipBitmap(int width, int height, plat::PixelFormat format);

// floor(x + 0.5) as an integer.
int RoundHalfUp(double x);

// A bitmap locked for as long as the holder lives (ok tells whether the
// lock was taken).
struct GdiplsLockedBits {
    plat::Bitmap *bitmap = nullptr;
    plat::BitmapData data;
    bool ok = false;
    GdiplsLockedBits(plat::Bitmap *b, const plat::Rect *rect, unsigned mode, plat::PixelFormat format) : bitmap(b) {
        ok = b && b->LockBits(rect, mode, format, &data) == plat::Ok;
    }
    ~GdiplsLockedBits() {
        if (ok) bitmap->UnlockBits(&data);
    }
    GdiplsLockedBits(const GdiplsLockedBits &) = delete;
    GdiplsLockedBits &operator=(const GdiplsLockedBits &) = delete;
};

class GdiplsBitmap {
public:
    enum Kind : int { kindGrey = 1, kindARGB = 2 };

    // Kind 1: 8-bit indices whose entry i is ARGB(i, i, i, i); kind 2:
    // 32-bit ARGB. Other kinds (or a failed bitmap) have no image.
    GdiplsBitmap(int width, int height, int kind);

    int width, height, kind;

    plat::Bitmap *getImage() const { return kind == kindGrey || kind == kindARGB ? image.get() : nullptr; }
    // Kind 2 only: one byte a pixel, rows of exactly width bytes, each 255
    // minus the mean of the colour bytes (black drawn on white gives its
    // coverage).
    void extractCoverage(uint8_t *buffer) const;

private:
    std::unique_ptr<plat::Bitmap> image;
};

// An ARGB bitmap of w x h pixels, each the mean of the s x s pixels of fine
// (premultiplied ARGB) it covers, pixel (0, 0) from fine's (ox, oy) on;
// fine's pixels beyond its edges count as transparent. Null on failure.
std::unique_ptr<GdiplsBitmap> AverageBlocks(plat::Bitmap *fine, int s, int ox, int oy, int w, int h);

// Reduces rows of a 1-bit mask to rows of 8-bit coverage by an integer
// factor k in both directions.
class MaskDownsampler {
public:
    MaskDownsampler(int k, int width, int height);
    // Adds one packed row (most significant bit first) of rowBytes bytes;
    // true when an output row has been completed (see getRow).
    bool addRow(const uint8_t *row, int rowBytes);
    // Completes a block row that got fewer than k rows, dividing by k x the
    // rows it got; false when there is none.
    bool flush();
    const uint8_t *getRow() const { return out.get(); }
    int getOutputWidth() const { return outWidth; }
    int getOutputHeight() const { return outHeight; }
    int getOutputStride() const { return outStride; }

private:
    int k, width, outWidth, outHeight, outStride;
    std::unique_ptr<uint8_t[]> out;
    std::unique_ptr<int[]> sums;
    int rowsAdded = 0;
};

#pragma once
// Bitmaps of the layer: 1, 4 and 8-bit indexed pixels with a palette
// (entries may carry alpha), 24-bit RGB, 32-bit RGB, 32-bit ARGB with
// straight alpha and 32-bit premultiplied ARGB. LockBits hands out a window
// of the pixels in any of the direct formats (and indexed pixels in their
// own format) and writes changes back on UnlockBits.
//
// Memory layout of locked rows, as on the original platform: 24-bit pixels
// are B, G, R bytes; 32-bit pixels are little-endian ARGB words (B, G, R, A
// bytes); indexed pixels are packed most significant bits first; rows are
// padded to 4 bytes.
//
// Direct-colour bitmaps are drawn on through a Cairo image surface
// (premultiplied); a 32-bit ARGB bitmap written through LockBits also keeps
// its straight pixels from then on, so what LockBits writes reads back
// unchanged (also after drawing, for the
// pixels the drawing did not change), and converts between the two only
// when the other side is used next, row by row: only the rows that are read
// or written are converted, and a lock of the whole bitmap in its own
// format hands its buffer over as the pixels without a conversion.
#include <cstdint>
#include <memory>
#include <vector>

#include "gdiplus/GpTypes.h"

typedef struct _cairo_surface cairo_surface_t;

namespace plat {

enum PixelFormat : int {
    PixelFormatUndefined = 0,
    PixelFormat1bppIndexed,
    PixelFormat4bppIndexed,
    PixelFormat8bppIndexed,
    PixelFormat24bppRGB,
    PixelFormat32bppRGB,
    PixelFormat32bppARGB,
    PixelFormat32bppPARGB,
};

// Bits per pixel (0 for an undefined format).
int GetPixelFormatSize(PixelFormat format);
bool IsIndexedPixelFormat(PixelFormat format);
// Bytes of a row of width pixels, padded to 4; -1 when it would overflow.
int64_t RowStride(int width, PixelFormat format);

enum PaletteFlags : uint32_t { PaletteFlagsHasAlpha = 1, PaletteFlagsGrayScale = 2, PaletteFlagsHalftone = 4 };

struct ColorPalette {
    uint32_t Flags = 0;
    std::vector<ARGB> Entries;
};

enum ImageLockMode : int { ImageLockModeRead = 1, ImageLockModeWrite = 2 };

// A locked window of a bitmap. Scan0 points to the first row; the buffer
// belongs to the lock.
struct BitmapData {
    int Width = 0, Height = 0, Stride = 0;
    PixelFormat Format = PixelFormatUndefined;
    uint8_t *Scan0 = nullptr;

    Rect lockRect;
    int lockMode = 0;
    std::vector<uint8_t> buffer;
};

class Bitmap {
public:
    // Sides are limited by what a Cairo image surface can hold, the area
    // to a gigabyte of 32-bit pixels.
    static constexpr int kMaxSide = 32767;
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    // A bitmap of transparent black pixels (index 0 for indexed formats);
    // null for a size of 0 or beyond the limits, an undefined format, or
    // when memory runs out. Indexed bitmaps start with a grey ramp of
    // 2, 16 or 256 entries.
    static std::unique_ptr<Bitmap> Create(int width, int height, PixelFormat format);
    // A bitmap holding a copy of the rows at scan0 (stride bytes apart,
    // negative for bottom-up rows) in the layout above.
    static std::unique_ptr<Bitmap> CreateFromScan0(int width, int height, int stride, PixelFormat format,
                                                   const uint8_t *scan0);
    ~Bitmap();
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    PixelFormat GetPixelFormat() const { return format; }
    // Bytes of pixels the bitmap holds now: its surface (four bytes a pixel
    // whatever the format) and its indexed or straight pixels.
    int64_t HeldBytes() const;

    // Indexed bitmaps only (InvalidParameter otherwise); a palette larger
    // than the format's index range is refused.
    Status SetPalette(const ColorPalette &palette);
    Status GetPalette(ColorPalette *palette) const;

    // rect null: the whole bitmap. Indexed formats lock only in the
    // bitmap's own format; a locked bitmap cannot be locked again
    // (WrongState) until unlocked.
    Status LockBits(const Rect *rect, int mode, PixelFormat lockFormat, BitmapData *data);
    Status UnlockBits(BitmapData *data);

    // 32-bit ARGB bitmaps only: every pixel becomes the straight colour
    // given, which must be transparent (alpha 0; its colour is what reads
    // back). Nothing is filled: the surface is cleared (a new bitmap's
    // already is) and no straight pixels are kept until the first write.
    Status ClearTransparent(ARGB color);

    // Straight ARGB of one pixel.
    Status GetPixel(int x, int y, ARGB *color);
    Status SetPixel(int x, int y, ARGB color);

    // The pixels of a direct-colour bitmap as Cairo holds them, up to date:
    // premultiplied 32-bit ARGB words (the top byte unused for the RGB
    // formats), rows stride bytes apart; null for indexed bitmaps. A window
    // shows them without a copy (a QImage of premultiplied ARGB32 over the
    // same memory); they stay valid as long as the bitmap, and drawing on
    // the bitmap changes them.
    const uint8_t *GetSurfacePixels(int *stride);

    // For the layer's graphics: the drawing surface of a direct-colour
    // bitmap, up to date (null for indexed bitmaps); call markDrawn after
    // drawing on it.
    cairo_surface_t *drawingSurface();
    void markDrawn();
    // A new premultiplied ARGB32 surface of the pixels (the caller destroys
    // it), each straight pixel first passed through `adjust` when given.
    // With `alphaWhereBlack`, indexed pixels whose colours are all black
    // (at any alpha) come as an A8 surface instead, which Cairo draws with
    // the same pixels: it takes a quarter of the memory but is slower to
    // sample, so it pays where the drawing is much smaller than the image.
    cairo_surface_t *makeSourceSurface(void (*adjust)(ARGB *row, int count, const void *data), const void *adjustData,
                                       bool alphaWhereBlack = false);

    // Straight ARGB pixels of row y from x, count of them.
    void readRow(int y, int x, int count, ARGB *out);

private:
    // Lets Create make a Bitmap with make_unique and no one else.
    struct Made {
        explicit Made() = default;
    };

public:
    explicit Bitmap(Made) {}

private:
    bool allocate();
    // Makes the straight pixels of a 32-bit ARGB bitmap (from the surface,
    // as rows are read); false when memory runs out.
    bool keepStraight();
    void writeRow(int y, int x, int count, const ARGB *in);
    // The surface's words from pixel x of row y, flushed for direct access.
    uint8_t *surfaceRow(int y, int x);
    // Converts the stale rows of y0..y1 - 1 (pixels to surface, or surface
    // to pixels).
    void syncSurface(int y0, int y1);
    void syncStraight(int y0, int y1);
    // Marks rows y0..y1 - 1 stale on one side.
    void markSurfaceStale(int y0, int y1);
    void markStraightStale(int y0, int y1);

    int width = 0, height = 0;
    PixelFormat format = PixelFormatUndefined;
    int stride = 0;
    // Indexed pixels, or the straight pixels of 32-bit ARGB (empty until
    // the first write).
    std::vector<uint8_t> pixels;
    // While the straight pixels are empty: what a transparent pixel of the
    // surface reads back as (the colour of the last ClearTransparent).
    ARGB blankStraight = 0;
    // The surface is all zero as made: no one has drawn on it (drawing
    // ends with markDrawn) or written into it since.
    bool surfaceUntouched = true;
    ColorPalette palette;
    cairo_surface_t *surface = nullptr;
    // Per row (1: stale) and how many are: rows whose pixels hold changes
    // the surface lacks, and rows whose surface holds changes the pixels
    // lack. No row is stale on both sides.
    std::vector<uint8_t> surfaceStaleRows, straightStaleRows;
    int surfaceStale = 0, straightStale = 0;
    bool locked = false;
};

}  // namespace plat

#include "gdiplus/GpBitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/LargeBuffer.h"
#include "gdiplus/GpPixels.h"

namespace plat {

int GetPixelFormatSize(PixelFormat format) {
    switch (format) {
        case PixelFormat1bppIndexed: return 1;
        case PixelFormat4bppIndexed: return 4;
        case PixelFormat8bppIndexed: return 8;
        case PixelFormat24bppRGB: return 24;
        case PixelFormat32bppRGB:
        case PixelFormat32bppARGB:
        case PixelFormat32bppPARGB: return 32;
        default: return 0;
    }
}

bool IsIndexedPixelFormat(PixelFormat format) {
    return format == PixelFormat1bppIndexed || format == PixelFormat4bppIndexed || format == PixelFormat8bppIndexed;
}

int64_t RowStride(int width, PixelFormat format) {
    const int bits = GetPixelFormatSize(format);
    if (width <= 0 || bits == 0 || width > Bitmap::kMaxSide) return -1;
    return (int64_t(width) * bits + 31) / 32 * 4;
}

namespace {

bool IsDirect(PixelFormat f) { return GetPixelFormatSize(f) >= 24; }

// Encodes straight ARGB pixels into a row of a direct format, and back.
void EncodeRow(const ARGB *in, int count, PixelFormat format, uint8_t *row) {
    for (int i = 0; i < count; ++i) {
        const ARGB c = in[i];
        switch (format) {
            case PixelFormat24bppRGB:
                row[3 * i] = BlueOf(c);
                row[3 * i + 1] = GreenOf(c);
                row[3 * i + 2] = RedOf(c);
                break;
            case PixelFormat32bppRGB: StoreWord(row + 4 * i, c | 0xFF000000u); break;
            case PixelFormat32bppARGB: StoreWord(row + 4 * i, c); break;
            default: StoreWord(row + 4 * i, Premultiply(c)); break;
        }
    }
}

void DecodeRow(const uint8_t *row, int count, PixelFormat format, ARGB *out) {
    for (int i = 0; i < count; ++i) {
        switch (format) {
            case PixelFormat24bppRGB: out[i] = MakeARGB(255, row[3 * i + 2], row[3 * i + 1], row[3 * i]); break;
            case PixelFormat32bppRGB: out[i] = LoadWord(row + 4 * i) | 0xFF000000u; break;
            case PixelFormat32bppARGB: out[i] = LoadWord(row + 4 * i); break;
            default: out[i] = Unpremultiply(LoadWord(row + 4 * i)); break;
        }
    }
}

// The word layout of the drawing surface for a direct format: opaque RGB
// words for the RGB formats, premultiplied ARGB otherwise.
PixelFormat SurfaceWordFormat(PixelFormat f) {
    return f == PixelFormat32bppRGB || f == PixelFormat24bppRGB ? PixelFormat32bppRGB : PixelFormat32bppPARGB;
}

int IndexAt(const uint8_t *row, int x, int bits) {
    if (bits == 8) return row[x];
    if (bits == 4) return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void SetIndexAt(uint8_t *row, int x, int bits, int index) {
    if (bits == 8) {
        row[x] = uint8_t(index);
    } else if (bits == 4) {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = uint8_t((row[x >> 1] & ~(0xF << shift)) | ((index & 0xF) << shift));
    } else {
        const int shift = 7 - (x & 7);
        row[x >> 3] = uint8_t((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
    }
}

constexpr int kBitsPerByte = 8;

// count indices from src at srcX to dst at dstX. Runs that start on a byte
// on both sides (a whole-row lock) copy their whole bytes; the indices of a
// last partial byte, or of shifted runs, go one by one.
void CopyIndices(uint8_t *dst, int dstX, const uint8_t *src, int srcX, int count, int bits) {
    const int perByte = kBitsPerByte / bits;
    int done = 0;
    if (srcX % perByte == 0 && dstX % perByte == 0) {
        done = count / perByte * perByte;
        memcpy(dst + dstX / perByte, src + srcX / perByte, size_t(done / perByte));
    }
    for (int x = done; x < count; ++x) SetIndexAt(dst, dstX + x, bits, IndexAt(src, srcX + x, bits));
}

// A row of indices looked up in table; with Bits a constant IndexAt's
// branches and shifts fold.
template <int Bits, typename T>
void ExpandIndices(const uint8_t *src, int width, const T *table, T *out) {
    for (int x = 0; x < width; ++x) out[x] = table[IndexAt(src, x, Bits)];
}

template <typename T>
void ExpandIndices(const uint8_t *src, int width, int bits, const T *table, T *out) {
    if (bits == 1)
        ExpandIndices<1>(src, width, table, out);
    else if (bits == 4)
        ExpandIndices<4>(src, width, table, out);
    else
        ExpandIndices<8>(src, width, table, out);
}

// A cleared image surface; a page-sized one lies in a large buffer of ours
// (cairo's own comes from calloc, faulted in a small page at a time).
cairo_surface_t *NewImageSurface(cairo_format_t format, int width, int height) {
    static const cairo_user_data_key_t kBufferKey = {};
    const int surfaceStride = cairo_format_stride_for_width(format, width);
    if (surfaceStride <= 0) return cairo_image_surface_create(format, width, height);
    auto buffer = std::make_unique<LargeBuffer>(size_t(surfaceStride) * size_t(height), true);
    if (!buffer->get() || !buffer->isMapped()) return cairo_image_surface_create(format, width, height);
    cairo_surface_t *out = cairo_image_surface_create_for_data(buffer->get(), format, width, height, surfaceStride);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) return out;
    // The surface owns the buffer from here.
    if (cairo_surface_set_user_data(out, &kBufferKey, buffer.get(),
                                    [](void *b) { delete static_cast<LargeBuffer *>(b); }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return cairo_image_surface_create(format, width, height);
    }
    buffer.release();
    return out;
}

constexpr uint32_t kColourBits = 0x00FFFFFF;
constexpr int kAlphaShift = 24;

// The source surface of indexed pixels whose indices take the premultiplied
// words given. Cairo reads a pixel of an A8 surface as the word of that
// alpha with no colour, so where every word has no colour (a mask in black
// at any opacity) an A8 surface draws exactly as the 32-bit one would, from
// a quarter of the memory. (An A1 surface would take less still, but pixman
// samples it through its slow general path.)
cairo_surface_t *IndexedSourceSurface(const uint8_t *pixels, int stride, int width, int height, int bits,
                                      const std::vector<uint32_t> &words, bool alphaWhereBlack) {
    const bool alphaOnly =
        alphaWhereBlack && std::all_of(words.begin(), words.end(), [](uint32_t w) { return (w & kColourBits) == 0; });
    const cairo_format_t surfaceFormat = alphaOnly ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t *out = NewImageSurface(surfaceFormat, width, height);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) return out;
    uint8_t *dst = cairo_image_surface_get_data(out);
    const int dstStride = cairo_image_surface_get_stride(out);
    if (alphaOnly) {
        std::vector<uint8_t> alphas(words.size());
        for (size_t i = 0; i < words.size(); ++i) alphas[i] = uint8_t(words[i] >> kAlphaShift);
        for (int y = 0; y < height; ++y)
            ExpandIndices(pixels + size_t(y) * stride, width, bits, alphas.data(), dst + size_t(y) * dstStride);
    } else {
        for (int y = 0; y < height; ++y)
            ExpandIndices(pixels + size_t(y) * stride, width, bits, words.data(),
                          reinterpret_cast<uint32_t *>(dst + size_t(y) * dstStride));
    }
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels ||
        GetPixelFormatSize(format) == 0)
        return nullptr;
    auto b = std::make_unique<Bitmap>(Made());
    b->width = width;
    b->height = height;
    b->format = format;
    if (!b->allocate()) return nullptr;
    return b;
}

int64_t Bitmap::HeldBytes() const {
    int64_t bytes = int64_t(pixels.capacity());
    if (surface) bytes += int64_t(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface);
    return bytes;
}

bool Bitmap::allocate() {
    stride = int(RowStride(width, format));
    const size_t bytes = size_t(stride) * size_t(height);
    if (IsIndexedPixelFormat(format)) {
        try {
            pixels.assign(bytes, 0);
        } catch (const std::bad_alloc &) {
            return false;
        }
        const int n = 1 << GetPixelFormatSize(format);
        palette.Flags = PaletteFlagsGrayScale;
        for (int i = 0; i < n; ++i) {
            const uint8_t v = uint8_t(i * 255 / (n - 1));
            palette.Entries.push_back(MakeARGB(255, v, v, v));
        }
        return true;
    }
    const bool opaque = format == PixelFormat24bppRGB || format == PixelFormat32bppRGB;
    surface = NewImageSurface(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        surface = nullptr;
        return false;
    }
    return true;
}

std::unique_ptr<Bitmap> Bitmap::CreateFromScan0(int width, int height, int rowStride, PixelFormat format,
                                                const uint8_t *scan0) {
    std::unique_ptr<Bitmap> b = Create(width, height, format);
    if (!b || !scan0) return b;
    const int64_t need = RowStride(width, format);
    if (rowStride < 0 ? -int64_t(rowStride) < need : rowStride < need) return nullptr;
    BitmapData data;
    if (b->LockBits(nullptr, ImageLockModeWrite, format, &data) != Ok) return nullptr;
    for (int y = 0; y < height; ++y)
        memcpy(data.Scan0 + int64_t(y) * data.Stride, scan0 + int64_t(y) * rowStride, size_t(need));
    b->UnlockBits(&data);
    return b;
}

Bitmap::~Bitmap() {
    if (surface) cairo_surface_destroy(surface);
}

Status Bitmap::SetPalette(const ColorPalette &p) {
    if (!IsIndexedPixelFormat(format) || p.Entries.empty() ||
        p.Entries.size() > size_t(1) << GetPixelFormatSize(format))
        return InvalidParameter;
    palette = p;
    return Ok;
}

Status Bitmap::GetPalette(ColorPalette *p) const {
    if (!p) return InvalidParameter;
    if (!IsIndexedPixelFormat(format)) return InvalidParameter;
    *p = palette;
    return Ok;
}

namespace {

// Sets the flags of rows y0..y1 - 1 to v; the change in the stale count.
int SetRowFlags(std::vector<uint8_t> &rows, int height, int y0, int y1, uint8_t v) {
    if (rows.empty()) rows.assign(size_t(height), 0);
    int changed = 0;
    for (int y = y0; y < y1; ++y) {
        changed += rows[size_t(y)] != v;
        rows[size_t(y)] = v;
    }
    return v ? changed : -changed;
}

}  // namespace

void Bitmap::markSurfaceStale(int y0, int y1) {
    if (surfaceStale < height) surfaceStale += SetRowFlags(surfaceStaleRows, height, y0, y1, 1);
}

// Every drawing marks the whole bitmap: once all rows are, it costs nothing.
void Bitmap::markStraightStale(int y0, int y1) {
    if (straightStale < height) straightStale += SetRowFlags(straightStaleRows, height, y0, y1, 1);
}

void Bitmap::syncSurface(int y0, int y1) {
    if (!surfaceStale || !surface) return;
    surfaceUntouched = false;
    cairo_surface_flush(surface);
    uint8_t *dst = cairo_image_surface_get_data(surface);
    const int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = y0; y < y1 && surfaceStale; ++y) {
        if (!surfaceStaleRows[size_t(y)]) continue;
        const uint8_t *src = pixels.data() + size_t(y) * stride;
        uint8_t *d = dst + size_t(y) * dstStride;
        for (int x = 0; x < width; ++x) StoreWord(d + 4 * x, Premultiply(LoadWord(src + 4 * x)));
        surfaceStaleRows[size_t(y)] = 0;
        --surfaceStale;
    }
    cairo_surface_mark_dirty(surface);
}

void Bitmap::syncStraight(int y0, int y1) {
    if (!straightStale || !surface) return;
    cairo_surface_flush(surface);
    const uint8_t *src = cairo_image_surface_get_data(surface);
    const int srcStride = cairo_image_surface_get_stride(surface);
    for (int y = y0; y < y1 && straightStale; ++y) {
        if (!straightStaleRows[size_t(y)]) continue;
        const uint8_t *s = src + size_t(y) * srcStride;
        uint8_t *d = pixels.data() + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            // Pixels the drawing left alone keep their exact straight value.
            const ARGB drawn = LoadWord(s + 4 * x);
            if (Premultiply(LoadWord(d + 4 * x)) != drawn) StoreWord(d + 4 * x, Unpremultiply(drawn));
        }
        straightStaleRows[size_t(y)] = 0;
        --straightStale;
    }
}

uint8_t *Bitmap::surfaceRow(int y, int x) {
    surfaceUntouched = false;
    cairo_surface_flush(surface);
    return cairo_image_surface_get_data(surface) + size_t(y) * cairo_image_surface_get_stride(surface) + 4 * size_t(x);
}

void Bitmap::readRow(int y, int x, int count, ARGB *out) {
    if (IsIndexedPixelFormat(format)) {
        const int bits = GetPixelFormatSize(format);
        const uint8_t *row = pixels.data() + size_t(y) * stride;
        for (int i = 0; i < count; ++i) {
            const size_t index = size_t(IndexAt(row, x + i, bits));
            out[i] = index < palette.Entries.size() ? palette.Entries[index] : 0;
        }
        return;
    }
    if (format == PixelFormat32bppARGB && !pixels.empty()) {
        syncStraight(y, y + 1);
        DecodeRow(pixels.data() + size_t(y) * stride + 4 * size_t(x), count, format, out);
        return;
    }
    if (format == PixelFormat32bppARGB) {
        // As the straight pixels would hold them: the blank colour where
        // nothing was drawn.
        const uint8_t *row = surfaceRow(y, x);
        for (int i = 0; i < count; ++i) {
            const ARGB drawn = LoadWord(row + 4 * i);
            out[i] = drawn == 0 ? blankStraight : Unpremultiply(drawn);
        }
        return;
    }
    DecodeRow(surfaceRow(y, x), count, SurfaceWordFormat(format), out);
}

bool Bitmap::keepStraight() {
    try {
        pixels.assign(size_t(stride) * size_t(height), 0);
    } catch (const std::bad_alloc &) {
        pixels.clear();
        return false;
    }
    if (blankStraight)
        for (size_t i = 0; i < pixels.size(); i += 4) StoreWord(pixels.data() + i, blankStraight);
    markStraightStale(0, height);
    return true;
}

void Bitmap::writeRow(int y, int x, int count, const ARGB *in) {
    // The straight pixels are kept from the first write on; until then the
    // surface alone holds the bitmap.
    if (format == PixelFormat32bppARGB && pixels.empty()) keepStraight();
    if (format == PixelFormat32bppARGB && !pixels.empty()) {
        syncStraight(y, y + 1);
        EncodeRow(in, count, format, pixels.data() + size_t(y) * stride + 4 * size_t(x));
        markSurfaceStale(y, y + 1);
        return;
    }
    EncodeRow(in, count, SurfaceWordFormat(format), surfaceRow(y, x));
    cairo_surface_mark_dirty(surface);
}

Status Bitmap::LockBits(const Rect *rect, int mode, PixelFormat lockFormat, BitmapData *data) {
    if (!data || !(mode & (ImageLockModeRead | ImageLockModeWrite))) return InvalidParameter;
    if (locked) return WrongState;
    const Rect r = rect ? *rect : Rect{0, 0, width, height};
    if (r.Width <= 0 || r.Height <= 0 || r.X < 0 || r.Y < 0 || r.X > width - r.Width || r.Y > height - r.Height)
        return InvalidParameter;
    const bool indexedLock = IsIndexedPixelFormat(lockFormat);
    if (indexedLock ? lockFormat != format : !IsDirect(lockFormat)) return InvalidParameter;
    // Direct pixels cannot be written back into indices.
    if (!indexedLock && IsIndexedPixelFormat(format) && (mode & ImageLockModeWrite)) return InvalidParameter;
    const int64_t lockStride = RowStride(r.Width, lockFormat);
    try {
        data->buffer.assign(size_t(lockStride) * size_t(r.Height), 0);
    } catch (const std::bad_alloc &) {
        return OutOfMemory;
    }
    data->Width = r.Width;
    data->Height = r.Height;
    data->Stride = int(lockStride);
    data->Format = lockFormat;
    data->Scan0 = data->buffer.data();
    data->lockRect = r;
    data->lockMode = mode;
    if (mode & ImageLockModeRead) {
        if (indexedLock) {
            const int bits = GetPixelFormatSize(format);
            for (int y = 0; y < r.Height; ++y) {
                const uint8_t *src = pixels.data() + size_t(r.Y + y) * stride;
                uint8_t *dst = data->Scan0 + size_t(y) * lockStride;
                CopyIndices(dst, 0, src, r.X, r.Width, bits);
            }
        } else {
            std::vector<ARGB> row(size_t(r.Width));
            for (int y = 0; y < r.Height; ++y) {
                readRow(r.Y + y, r.X, r.Width, row.data());
                EncodeRow(row.data(), r.Width, lockFormat, data->Scan0 + size_t(y) * lockStride);
            }
        }
    }
    locked = true;
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData *data) {
    if (!data || !locked) return WrongState;
    locked = false;
    const Rect r = data->lockRect;
    if (data->lockMode & ImageLockModeWrite) {
        if (IsIndexedPixelFormat(data->Format)) {
            const int bits = GetPixelFormatSize(format);
            for (int y = 0; y < r.Height; ++y) {
                const uint8_t *src = data->buffer.data() + size_t(y) * data->Stride;
                uint8_t *dst = pixels.data() + size_t(r.Y + y) * stride;
                CopyIndices(dst, r.X, src, 0, r.Width, bits);
            }
        } else if (format == PixelFormat32bppARGB && data->Format == format && r.X == 0 && r.Y == 0 &&
                   r.Width == width && r.Height == height && data->Stride == stride) {
            // The whole bitmap in its own format: the buffer is the straight
            // pixels now, which the surface lacks everywhere.
            pixels.swap(data->buffer);
            straightStale = 0;
            straightStaleRows.clear();
            markSurfaceStale(0, height);
        } else {
            std::vector<ARGB> row(size_t(r.Width));
            for (int y = 0; y < r.Height; ++y) {
                DecodeRow(data->buffer.data() + size_t(y) * data->Stride, r.Width, data->Format, row.data());
                writeRow(r.Y + y, r.X, r.Width, row.data());
            }
        }
    }
    data->buffer.clear();
    data->Scan0 = nullptr;
    return Ok;
}

Status Bitmap::ClearTransparent(ARGB color) {
    if (format != PixelFormat32bppARGB || !surface || AlphaOf(color) != 0) return InvalidParameter;
    if (locked) return WrongState;
    if (!surfaceUntouched) {
        cairo_surface_flush(surface);
        memset(cairo_image_surface_get_data(surface), 0,
               size_t(cairo_image_surface_get_stride(surface)) * size_t(height));
        cairo_surface_mark_dirty(surface);
        surfaceUntouched = true;
    }
    std::vector<uint8_t>().swap(pixels);
    surfaceStaleRows.clear();
    straightStaleRows.clear();
    surfaceStale = straightStale = 0;
    blankStraight = color;
    return Ok;
}

Status Bitmap::GetPixel(int x, int y, ARGB *color) {
    if (!color || x < 0 || y < 0 || x >= width || y >= height) return InvalidParameter;
    readRow(y, x, 1, color);
    return Ok;
}

Status Bitmap::SetPixel(int x, int y, ARGB color) {
    if (x < 0 || y < 0 || x >= width || y >= height || IsIndexedPixelFormat(format)) return InvalidParameter;
    writeRow(y, x, 1, &color);
    return Ok;
}

cairo_surface_t *Bitmap::drawingSurface() {
    if (!surface) return nullptr;
    syncSurface(0, height);
    return surface;
}

const uint8_t *Bitmap::GetSurfacePixels(int *rowStride) {
    cairo_surface_t *s = drawingSurface();
    if (!s) return nullptr;
    cairo_surface_flush(s);
    if (rowStride) *rowStride = cairo_image_surface_get_stride(s);
    return cairo_image_surface_get_data(s);
}

void Bitmap::markDrawn() {
    surfaceUntouched = false;
    if (format != PixelFormat32bppARGB || pixels.empty()) return;
    // Drawing starts from drawingSurface, which leaves no row surface-stale.
    syncSurface(0, height);
    markStraightStale(0, height);
}

cairo_surface_t *Bitmap::makeSourceSurface(void (*adjust)(ARGB *, int, const void *), const void *adjustData,
                                           bool alphaWhereBlack) {
    if (IsIndexedPixelFormat(format)) {
        // Each index is coloured once (through the palette, the adjustment
        // and premultiplication) and looked up per pixel.
        const int bits = GetPixelFormatSize(format);
        std::vector<ARGB> colours(size_t(1) << bits, 0);
        for (size_t i = 0; i < colours.size() && i < palette.Entries.size(); ++i) colours[i] = palette.Entries[i];
        if (adjust) adjust(colours.data(), int(colours.size()), adjustData);
        std::vector<uint32_t> words(colours.size());
        EncodeRow(colours.data(), int(colours.size()), PixelFormat32bppPARGB,
                  reinterpret_cast<uint8_t *>(words.data()));
        return IndexedSourceSurface(pixels.data(), stride, width, height, bits, words, alphaWhereBlack);
    }
    cairo_surface_t *out = NewImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) return out;
    uint8_t *dst = cairo_image_surface_get_data(out);
    const int dstStride = cairo_image_surface_get_stride(out);
    std::vector<ARGB> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        readRow(y, 0, width, row.data());
        if (adjust) adjust(row.data(), width, adjustData);
        EncodeRow(row.data(), width, PixelFormat32bppPARGB, dst + size_t(y) * dstStride);
    }
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace plat

// BMP files: uncompressed rows of 1, 4, 8, 16, 24 or 32 bits, with a
// palette or bit-field masks, bottom-up or top-down. Run-length compressed
// files are not read (UnknownImageFormat).
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdiplus/GpImageCodec.h"

namespace plat {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // the oldest header: 16-bit sizes, 3-byte palette entries
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0, kCompressionBitFields = 3;

uint32_t U32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

// The value of a masked field scaled to 0..255 (255 when the mask is 0).
struct Field {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    explicit Field(uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint8_t get(uint32_t v, uint8_t absent) const {
        if (!mask) return absent;
        const uint32_t x = (v & mask) >> shift;
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return uint8_t(uint64_t(x) * 255 / max);
    }
};

// The bitmap format for rows of bpp bits; 16-bit rows widen to 24-bit RGB.
PixelFormat FormatOf(int bpp, bool alphaMask) {
    switch (bpp) {
        case 1: return PixelFormat1bppIndexed;
        case 4: return PixelFormat4bppIndexed;
        case 8: return PixelFormat8bppIndexed;
        case 32: return alphaMask ? PixelFormat32bppARGB : PixelFormat32bppRGB;
        default: return alphaMask ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    }
}

}  // namespace

std::unique_ptr<Bitmap> DecodeBmp(const uint8_t *data, size_t size, Status *status) {
    *status = GenericError;
    if (size < kFileHeaderSize + 4) return nullptr;
    const uint32_t pixelOffset = U32(data + 10);
    const uint8_t *h = data + kFileHeaderSize;
    const uint32_t headerSize = U32(h);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return nullptr;
    if (size < kFileHeaderSize + size_t(headerSize)) return nullptr;
    int64_t width, height;
    int bpp;
    uint32_t compression = kCompressionNone, colorsUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        width = U16(h + 4);
        height = int16_t(U16(h + 6));
        bpp = U16(h + 10);
    } else {
        width = int32_t(U32(h + 4));
        height = int32_t(U32(h + 8));
        bpp = U16(h + 14);
        compression = U32(h + 16);
        colorsUsed = U32(h + 32);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (compression != kCompressionNone && compression != kCompressionBitFields) {
        *status = UnknownImageFormat;
        return nullptr;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;

    // Masks: given after an info header (or inside a larger one), else the
    // defaults of the bit depth.
    uint32_t masks[4] = {0, 0, 0, 0};
    static const uint32_t masks16[3] = {0x7C00, 0x03E0, 0x001F}, masks32[3] = {0xFF0000, 0xFF00, 0xFF};
    if (bpp == 16 || bpp == 32) memcpy(masks, bpp == 16 ? masks16 : masks32, sizeof masks16);
    bool alphaMask = false;
    if (compression == kCompressionBitFields) {
        if (bpp != 16 && bpp != 32) return nullptr;
        const size_t at = kFileHeaderSize + kInfoHeaderSize;
        const int count = headerSize >= kInfoHeaderSize + 16 ? 4 : 3;
        if (size < at + 4 * size_t(count)) return nullptr;
        for (int i = 0; i < count; ++i) masks[i] = U32(data + at + 4 * i);
        alphaMask = count == 4 && masks[3] != 0;
    }

    const bool indexed = bpp <= 8;
    const PixelFormat format = FormatOf(bpp, alphaMask);
    if (width <= 0 || height <= 0) return nullptr;
    const int64_t rowBytes = (width * bpp + 31) / 32 * 4;
    if (pixelOffset > size || (size - pixelOffset) / uint64_t(rowBytes) < uint64_t(height)) return nullptr;
    std::unique_ptr<Bitmap> bitmap = NewDecodedBitmap(width, height, format, status);
    if (!bitmap) return nullptr;
    *status = GenericError;

    if (indexed) {
        const size_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
        const size_t maxEntries = size_t(1) << bpp;
        size_t entries = colorsUsed && colorsUsed < maxEntries ? colorsUsed : maxEntries;
        const size_t at = kFileHeaderSize + headerSize + (compression == kCompressionBitFields ? 12 : 0);
        if (at > size) return nullptr;
        entries = std::min(entries, (size - at) / entrySize);
        if (entries == 0) return nullptr;
        ColorPalette palette;
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t *e = data + at + i * entrySize;
            palette.Entries.push_back(MakeARGB(255, e[2], e[1], e[0]));
        }
        bitmap->SetPalette(palette);
    }

    BitmapData locked;
    if (bitmap->LockBits(nullptr, ImageLockModeWrite, format, &locked) != Ok) return nullptr;
    const Field fields[4] = {Field(masks[0]), Field(masks[1]), Field(masks[2]), Field(alphaMask ? masks[3] : 0)};
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t *src = data + pixelOffset + size_t(topDown ? y : height - 1 - y) * size_t(rowBytes);
        uint8_t *dst = locked.Scan0 + size_t(y) * locked.Stride;
        if (indexed || bpp == 24) {
            memcpy(dst, src, size_t(std::min<int64_t>(rowBytes, locked.Stride)));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t v = bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
            const uint8_t r = fields[0].get(v, 0), g = fields[1].get(v, 0), b = fields[2].get(v, 0);
            if (format == PixelFormat24bppRGB) {
                dst[3 * x] = b;
                dst[3 * x + 1] = g;
                dst[3 * x + 2] = r;
            } else {
                const ARGB c = MakeARGB(fields[3].get(v, 255), r, g, b);
                memcpy(dst + 4 * x, &c, 4);
            }
        }
    }
    bitmap->UnlockBits(&locked);
    *status = Ok;
    return bitmap;
}

}  // namespace plat

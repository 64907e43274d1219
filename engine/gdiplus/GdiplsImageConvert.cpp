// The converters of the GDI+ image cache for plain images: packed samples
// of one-component images copied into indexed bitmaps (colour through the
// palette), everything else into 24-bit RGB; tiled beyond one bitmap's
// limit. Also the helpers the other converters share.
#include "gdiplus/GdiplsImageConvert.h"

#include <algorithm>
#include <cstring>

#include "content/ImageColorLookup.h"
#include "core/ImageSampleReader.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "gdiplus/GdiplsImageCache.h"

namespace {

constexpr int kBitsPerByte = 8;
constexpr int kRGBBytes = 3;
constexpr int kMaxByte = 255;
constexpr uint8_t kOpaque = 255;
constexpr int kRGBBits = 24;
// Colour modes: 0 and 1 gray, 2 red-green-blue, 3 blue-green-red.
constexpr int kModeMonoGray = 0, kModeGray = 1, kModeRGB = 2, kModeBGR = 3;

// Bytes per index-table entry of a colour mode (0 for modes without one).
int TableEntryBytes(int colorMode) {
    return colorMode == kModeMonoGray || colorMode == kModeGray ? 1
           : colorMode == kModeRGB || colorMode == kModeBGR     ? kRGBBytes
                                                                : 0;
}

// Blue, green and red of table entry i.
void TableBGR(const uint8_t *table, int tableMode, int i, uint8_t *out) {
    if (TableEntryBytes(tableMode) == 1) {
        out[0] = out[1] = out[2] = table[i];
        return;
    }
    const uint8_t *e = table + size_t(i) * kRGBBytes;
    const bool rgb = tableMode == kModeRGB;
    out[0] = rgb ? e[2] : e[0];
    out[1] = e[1];
    out[2] = rgb ? e[0] : e[2];
}

void LookupRGBBytes(ImageColorLookup *lookup, const uint8_t *pixel, uint8_t *rgb) {
    RGBValue c;
    lookup->getRGB(pixel, &c);
    rgb[0] = tavro::ColorCompToByte(c.r);
    rgb[1] = tavro::ColorCompToByte(c.g);
    rgb[2] = tavro::ColorCompToByte(c.b);
}

// The colour of one pixel in the layout of a colour mode that has one
// (TableEntryBytes): one gray byte, or red, green, blue (blue, green, red
// in mode 3).
void LookupModeBytes(ImageColorLookup *lookup, const uint8_t *pixel, int colorMode, uint8_t *out) {
    if (TableEntryBytes(colorMode) == 1) {
        FixedColorComp gray;
        lookup->getGray(pixel, &gray);
        out[0] = tavro::ColorCompToByte(gray);
        return;
    }
    LookupRGBBytes(lookup, pixel, out);
    if (colorMode == kModeBGR) std::swap(out[0], out[2]);
}

// Packs unpacked samples (one byte each) of `bits` bits most significant
// first.
void PackSamples(const uint8_t *line, int width, int bits, uint8_t *out) {
    const size_t bytes = size_t((int64_t(width) * bits + kBitsPerByte - 1) / kBitsPerByte);
    memset(out, 0, bytes);
    const int perByte = kBitsPerByte / bits;
    for (int x = 0; x < width; ++x) {
        const int shift = kBitsPerByte - bits * (x % perByte + 1);
        out[x / perByte] |= uint8_t(line[x] << shift);
    }
}

}  // namespace

ColorSpaceKind tavro::ImageBaseSpaceKind(const GfxColorSpace *space) {
    if (!space) return csPattern;
    if (space->getKind() == csICCBased) {
        const GfxColorSpace *alt = static_cast<const GfxICCBasedColorSpace *>(space)->getAlt();
        return alt ? alt->getKind() : csICCBased;
    }
    return space->getKind();
}

bool tavro::IsGrayKind(ColorSpaceKind kind) { return kind == csDeviceGray || kind == csCalGray; }
bool tavro::IsRGBKind(ColorSpaceKind kind) { return kind == csDeviceRGB || kind == csCalRGB; }

int64_t tavro::MaxConvertedBytes() { return tavro::kMaxInputAllocation; }

namespace {
// Converters hold a few whole rows of the image: wider images (no real
// image is) are left to the drawing side, which keeps those buffers small.
constexpr int kMaxConvertedWidth = 1 << 20;
}  // namespace

bool tavro::GridForEstimate(int64_t estimate, int width, int height, int bitsPerPixel, bool byteColumns,
                            ImageTileGrid *grid) {
    if (estimate < 0 || estimate > MaxConvertedBytes() || width <= 0 || height <= 0 || width > kMaxConvertedWidth)
        return false;
    const int64_t rowBytes = (int64_t(width) * bitsPerPixel + kBitsPerByte - 1) / kBitsPerByte;
    *grid = ChooseImageTileGrid(estimate, rowBytes, byteColumns ? bitsPerPixel : 0);
    *grid = FitTileGridToSides(*grid, width, height, bitsPerPixel);
    return true;
}

plat::PixelFormat tavro::PackedSampleFormat(int bits) {
    switch (bits) {
        case 1: return plat::PixelFormat1bppIndexed;
        case 4: return plat::PixelFormat4bppIndexed;
        case kBitsPerByte: return plat::PixelFormat8bppIndexed;
        default: return plat::PixelFormat24bppRGB;
    }
}

int tavro::ReadFully(Stream *stream, uint8_t *out, int count) {
    int n = 0;
    while (n < count) {
        const int got = stream->readBlock(reinterpret_cast<char *>(out) + n, count - n);
        if (got <= 0) break;
        n += got;
    }
    return n;
}

uint8_t tavro::Unmatte(int c, int m, int a) { return uint8_t(std::clamp(m + (c - m) * kMaxByte / a, 0, kMaxByte)); }

bool tavro::HasRawColorSamples(ImageColorLookup *lookup, bool *gray) {
    if (!lookup || lookup->getBits() != kBitsPerByte) return false;
    const ColorSpaceKind kind = ImageBaseSpaceKind(lookup->getColorSpace());
    const bool isGray = IsGrayKind(kind);
    if (!isGray && !IsRGBKind(kind)) return false;
    const int comps = lookup->getComponentCount();
    if (comps != (isGray ? 1 : kRGBBytes)) return false;
    // A Decode array other than [0 1 ...] changes the colours.
    for (int i = 0; i < comps; ++i)
        if (lookup->getDecodeLow(i) != 0 || lookup->getDecodeRange(i) != 1) return false;
    if (gray) *gray = isGray;
    return true;
}

bool tavro::IsRawRGB(ImageColorLookup *lookup) {
    bool gray = false;
    return HasRawColorSamples(lookup, &gray) && !gray;
}

void tavro::RGBToBGR(const uint8_t *in, int width, uint8_t *out, int outStep) {
    for (int x = 0; x < width; ++x) {
        const uint8_t *p = in + size_t(x) * kRGBBytes;
        const uint8_t red = p[0], green = p[1], blue = p[2];
        uint8_t *o = out + size_t(x) * outStep;
        o[0] = blue;
        o[1] = green;
        o[2] = red;
    }
}

void tavro::ImageRowToBGR(ImageColorLookup *lookup, const uint8_t *table, int tableMode, const uint8_t *line, int width,
                          uint8_t *out, int outStep) {
    const int comps = lookup->getComponentCount();
    if (comps == 1 && table && TableEntryBytes(tableMode)) {
        for (int x = 0; x < width; ++x) TableBGR(table, tableMode, line[x], out + size_t(x) * outStep);
        return;
    }
    if (IsRawRGB(lookup)) {
        RGBToBGR(line, width, out, outStep);
        return;
    }
    uint8_t rgb[kRGBBytes];
    for (int x = 0; x < width; ++x) {
        LookupRGBBytes(lookup, line + size_t(x) * comps, rgb);
        uint8_t *o = out + size_t(x) * outStep;
        o[0] = rgb[2];
        o[1] = rgb[1];
        o[2] = rgb[0];
    }
}

int tavro::NearestSample(int size, int outSize, int i) {
    return int(std::min<int64_t>(int64_t(i) * size / outSize, size - 1));
}

std::vector<int> tavro::NearestSampleMap(int size, int outSize) {
    std::vector<int> map(size_t(std::max(outSize, 0)));
    for (int i = 0; i < outSize; ++i) map[size_t(i)] = NearestSample(size, outSize, i);
    return map;
}

bool GdiplsImageSource::readRGBRow(uint8_t *out) {
    if (!reader || !colorLookup || rowsRead >= height) return false;
    const uint8_t *line = reader->readLine();
    if (!line) return false;
    ++rowsRead;
    const int entryBytes = TableEntryBytes(colorMode);
    if (!entryBytes) return true;
    const int comps = colorLookup->getComponentCount();
    for (int x = 0; x < width; ++x) {
        uint8_t *o = out + size_t(x) * entryBytes;
        if (indexTable && comps == 1)
            memcpy(o, indexTable + size_t(line[x]) * entryBytes, size_t(entryBytes));
        else
            LookupModeBytes(colorLookup, line + size_t(x) * comps, colorMode, o);
        if (transfer) {
            // Gray bytes take the red table (one function serves all).
            const bool bgr = colorMode == 3;
            for (int i = 0; i < entryBytes; ++i) o[i] = transfer[bgr ? 2 - i : i][o[i]];
        }
    }
    return true;
}

std::unique_ptr<uint8_t[]> BuildIndexColorTable(ImageColorLookup *lookup, int colorMode) {
    const int entryBytes = TableEntryBytes(colorMode);
    if (!lookup || lookup->getComponentCount() != 1 || !entryBytes) return nullptr;
    // Deeper samples arrive as their high byte: 256 entries.
    const int entries = lookup->getMaxPixel() + 1;
    auto table = std::make_unique<uint8_t[]>(size_t(entries) * size_t(entryBytes));
    for (int i = 0; i < entries; ++i) {
        const uint8_t sample = uint8_t(i);
        LookupModeBytes(lookup, &sample, colorMode, table.get() + size_t(i) * size_t(entryBytes));
    }
    return table;
}

bool ColorKeyToRGBRange(const int32_t *colorKey, ImageColorLookup *lookup, uint32_t *out) {
    if (!colorKey || !lookup || !out) return false;
    const int comps = lookup->getComponentCount();
    for (int end = 0; end < 2; ++end) {
        uint8_t pixel[kMaxColorComps];
        // Samples are bytes at most the largest sample value.
        for (int i = 0; i < comps; ++i) pixel[i] = uint8_t(std::clamp(colorKey[2 * i + end], 0, lookup->getMaxPixel()));
        uint8_t rgb[kRGBBytes];
        LookupRGBBytes(lookup, pixel, rgb);
        out[end] = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
    }
    return true;
}

std::string GdiplsImageCache::convertImage(GdiplsImageSource *source, intptr_t n) {
    const std::string key = imageKey(n);
    if (lookup(key)) return key;
    if (!source || !source->colorLookup || !source->reader) return std::string();
    ImageColorLookup *colors = source->colorLookup;
    const int width = source->width, height = source->height;
    const int comps = colors->getComponentCount(), bits = colors->getBits();
    const bool indexed = comps == 1 && plat::IsIndexedPixelFormat(tavro::PackedSampleFormat(bits));
    const plat::PixelFormat format = indexed ? tavro::PackedSampleFormat(bits) : plat::PixelFormat24bppRGB;
    const int bpp = indexed ? bits : kRGBBits;
    tavro::ImageTileGrid grid;
    // Estimated as 24-bit pixels whatever the format.
    const int64_t estimate = tavro::CheckedMul(tavro::CheckedMul(width, height), kRGBBytes);
    if (!tavro::GridForEstimate(estimate, width, height, bpp, true, &grid)) return std::string();

    plat::ColorPalette palette;
    std::unique_ptr<uint8_t[]> ownTable;
    const uint8_t *table = source->indexTable;
    int tableMode = source->colorMode;
    if (comps == 1 && !table) {
        ownTable = BuildIndexColorTable(colors, kModeBGR);
        table = ownTable.get();
        tableMode = kModeBGR;
    }
    if (indexed) {
        palette.Entries.resize(size_t(1) << bits);
        for (size_t i = 0; i < palette.Entries.size(); ++i) {
            uint8_t bgr[kRGBBytes] = {0, 0, 0};
            if (table) TableBGR(table, tableMode, int(i), bgr);
            palette.Entries[i] = plat::MakeARGB(kOpaque, bgr[2], bgr[1], bgr[0]);
        }
    }
    tavro::ImageGridWriter writer(width, height, format, grid, indexed ? &palette : nullptr);
    // Whole rows, wider than one tile may be.
    const int packedBytes = int((int64_t(width) * bpp + kBitsPerByte - 1) / kBitsPerByte);
    std::vector<uint8_t> row(static_cast<size_t>(packedBytes));
    // Packed rows straight from the stream where the samples are stored as
    // the bitmap wants them.
    const bool raw = source->rawStream && (indexed || tavro::IsRawRGB(colors));
    for (int y = 0; y < height; ++y) {
        if (raw) {
            if (tavro::ReadFully(source->rawStream, row.data(), packedBytes) != packedBytes) break;
            // Red, green, blue as stored; the bitmap holds blue, green, red.
            if (!indexed) tavro::RGBToBGR(row.data(), width, row.data(), kRGBBytes);
        } else {
            const uint8_t *line = source->reader->readLine();
            if (!line) break;
            if (indexed)
                PackSamples(line, width, bits, row.data());
            else
                tavro::ImageRowToBGR(colors, table, tableMode, line, width, row.data(), kRGBBytes);
        }
        ++source->rowsRead;
        if (!writer.writeRow(y, row.data())) break;
    }
    std::unique_ptr<GdiplsImageCacheEntry> entry = writer.finish();
    if (!entry) return std::string();
    return storeConversion(key, std::move(entry));
}

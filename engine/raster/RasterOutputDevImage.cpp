// Images on the raster device: the route for each image (the raster's
// direct routes, the cached drawer, the general drawer, stencil fills), the
// row sources that turn samples into device colours, and the masks of
// masked and soft-masked images.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/ImageColorLookup.h"
#include "core/BitCount.h"
#include "core/BitExpansion.h"
#include "core/EngineError.h"
#include "core/ImageSampleReader.h"
#include "core/Memory.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "raster/RasterBlend.h"
#include "raster/RasterBoxResample.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"

namespace {

// Fast row conversions of 8-bit colour images (see chooseFastConversion).
enum FastConversion : int { fastNone = 0, fastRGB = 1, fastInvertedRGB = 2, fastCMYK = 3, fastInvertedCMYK = 4 };
// Bit in a cache key's low byte: drawn anti-aliased through clip paths.
constexpr int kKeyClipPaths = 0x10;
// Bit in a cache key's low byte: the image's own samples (lookup route).
constexpr int kKeyRawSamples = 0x20;

using tavro::ColorCompToByte;

// The image matrix: the unit square with image row 0 at its top edge.
void ImageMatrix(const GfxDrawState *state, double *m) {
    const double *c = state->getCTM();
    m[0] = c[0];
    m[1] = c[1];
    m[2] = -c[2];
    m[3] = -c[3];
    m[4] = c[2] + c[4];
    m[5] = c[3] + c[5];
}

ColorSpaceKind BaseKind(const GfxColorSpace *space) {
    if (!space) return csPattern;
    if (space->getKind() == csICCBased) {
        const GfxColorSpace *alt = static_cast<const GfxICCBasedColorSpace *>(space)->getAlt();
        return alt ? alt->getKind() : csICCBased;
    }
    return space->getKind();
}

// 0 when the image has no object number to key the cache with.
int32_t ImageCacheKey(const PDFValue *stream, int low) {
    const int32_t num = stream->isReference() ? stream->getRefNum() : 0;
    if (num <= 0 || num > (INT32_MAX >> 8)) return 0;
    return (num << 8) | low;
}

using EntryRef = tavro::RefPtr<RasterImageCacheEntry>;

EntryRef LookupEntry(RasterImageCache *cache, const PDFValue *stream, int low, int w, int h, int bpp) {
    if (!cache) return nullptr;
    const int32_t key = ImageCacheKey(stream, low);
    return EntryRef(key ? cache->lookup(key, w, h, bpp) : nullptr);
}

// Whether the entry holds pixels, read under its lock: another render job
// may be filling it.
bool IsFilled(RasterImageCacheEntry *entry) {
    if (!entry) return false;
    ImageEntryLock lock(entry);
    return entry->filled;
}

// Device colours of every one-byte sample of a one-component image.
std::vector<uint8_t> BuildColorLookupTable(const ImageColorLookup *colors, int mode) {
    const int bits = colors->getBits();
    const int n = bits <= 8 ? 1 << bits : 256;
    const bool mono = mode == tavro::kRasterMono1 || mode == tavro::kRasterMono8;
    std::vector<uint8_t> table(static_cast<size_t>(n) * (mono ? 1 : 3));
    for (int i = 0; i < n; ++i) {
        const uint8_t pixel = static_cast<uint8_t>(std::min(i, colors->getMaxPixel()));
        if (mono) {
            FixedColorComp gray;
            colors->getGray(&pixel, &gray);
            table[static_cast<size_t>(i)] = ColorCompToByte(gray);
        } else {
            RGBValue rgb;
            colors->getRGB(&pixel, &rgb);
            uint8_t *p = &table[static_cast<size_t>(i) * 3];
            p[0] = ColorCompToByte(rgb.r);
            p[1] = ColorCompToByte(rgb.g);
            p[2] = ColorCompToByte(rgb.b);
        }
    }
    return table;
}

// Gray bytes of each sample of a soft mask.
std::vector<uint8_t> BuildMaskTable(const ImageColorLookup *mask) {
    return BuildColorLookupTable(mask, tavro::kRasterMono8);
}

// What every row source shares: the sample reader and the conversion of a
// line of samples into device colours.
struct RowConverter {
    ImageSampleReader *reader = nullptr;
    const ImageColorLookup *colorMap = nullptr;
    const uint8_t *lookup = nullptr;
    int mode = 0;
    int width = 0, height = 0, row = 0;
    int fast = fastNone;
    bool mono() const { return mode == tavro::kRasterMono1 || mode == tavro::kRasterMono8; }
    int comps() const { return colorMap->getComponentCount(); }
    void convert(const uint8_t *line, uint8_t *out) const {
        const int n = comps();
        if (lookup) {
            if (mono())
                for (int x = 0; x < width; ++x) out[x] = lookup[line[x]];
            else
                for (int x = 0; x < width; ++x) memcpy(out + 3 * x, lookup + 3 * line[x], 3);
            return;
        }
        if (fast != fastNone) {
            convertFast(line, out);
            return;
        }
        for (int x = 0; x < width; ++x) convertPixel(line + x * n, out + (mono() ? x : 3 * x));
    }
    void convertPixel(const uint8_t *pixel, uint8_t *out) const {
        if (lookup) {
            if (mono())
                out[0] = lookup[pixel[0]];
            else
                memcpy(out, lookup + 3 * pixel[0], 3);
        } else if (mono()) {
            FixedColorComp gray;
            colorMap->getGray(pixel, &gray);
            out[0] = ColorCompToByte(gray);
        } else {
            RGBValue rgb;
            colorMap->getRGB(pixel, &rgb);
            out[0] = ColorCompToByte(rgb.r);
            out[1] = ColorCompToByte(rgb.g);
            out[2] = ColorCompToByte(rgb.b);
        }
    }
    void convertFast(const uint8_t *line, uint8_t *out) const {
        switch (fast) {
            case fastRGB:
                if (mono())
                    RgbToGrayRow(line, out, width);
                else
                    memcpy(out, line, static_cast<size_t>(width) * 3);
                break;
            case fastInvertedRGB:
                if (mono())
                    InvertedRgbToGrayRow(line, out, width);
                else
                    for (int i = 0; i < width * 3; ++i) out[i] = static_cast<uint8_t>(255 - line[i]);
                break;
            case fastCMYK:
                if (mono())
                    CmykToGrayRow(line, out, width);
                else
                    convertCMYKRowToRGB(line, out, width);
                break;
            case fastInvertedCMYK:
                if (mono())
                    InvertedCmykToGrayRow(line, out, width);
                else
                    InvertedCmykToRgbRow(line, out, width);
                break;
            default: break;
        }
    }
    // One-bit single-component samples through a byte lookup (masks above
    // all) go from the packed line straight to the looked-up bytes.
    bool expandsBits() {
        if (bitsChecked) return bits.has_value();
        bitsChecked = true;
        if (reader && reader->getBits() == 1 && lookup && mono() && comps() == 1) bits.emplace(lookup[0], lookup[1]);
        return bits.has_value();
    }
    // The next line converted from its packed samples (expandsBits()), false
    // at the end.
    bool nextExpandedLine(uint8_t *out) {
        if (row >= height || !reader) return false;
        const uint8_t *line = reader->readPackedLine();
        if (!line) return false;
        ++row;
        bits->expandRow(line, width, out);
        return true;
    }
    // The next line of samples, or null at the end.
    const uint8_t *nextLine() {
        if (row >= height || !reader) return nullptr;
        const uint8_t *line = reader->readLine();
        if (line) ++row;
        return line;
    }

private:
    std::optional<tavro::BitExpansion> bits;
    bool bitsChecked = false;
};

struct StencilRowContext {
    ImageSampleReader *reader;
    uint8_t flip;
    int width, height, row;
};

struct ImageRowContext : RowConverter {
    const int32_t *maskColors = nullptr;
};

struct StencilMaskedRowContext : RowConverter {
    RasterPixmap *mask = nullptr;
    int maskBits = 1;
};

struct SoftMaskedRowContext : RowConverter {
    ImageSampleReader *maskReader = nullptr;
    bool hasMatte = false;
    uint8_t matte[3] = {};
    const uint8_t *maskTable = nullptr;
    // A one-bit mask goes from its packed line through the table's two bytes.
    std::optional<tavro::BitExpansion> maskBits;
};

bool ReadStencilRow(void *data, uint8_t *row) {
    StencilRowContext *c = static_cast<StencilRowContext *>(data);
    if (c->row >= c->height) return false;
    const uint8_t *line = c->reader->readLine();
    if (!line) return false;
    ++c->row;
    for (int x = 0; x < c->width; ++x) row[x] = line[x] ^ c->flip;
    return true;
}

bool ReadImageRow(void *data, uint8_t *colors, uint8_t *) {
    ImageRowContext *c = static_cast<ImageRowContext *>(data);
    if (c->expandsBits()) return c->nextExpandedLine(colors);
    const uint8_t *line = c->nextLine();
    if (!line) return false;
    c->convert(line, colors);
    return true;
}

bool ReadColorKeyedRow(void *data, uint8_t *colors, uint8_t *alpha) {
    ImageRowContext *c = static_cast<ImageRowContext *>(data);
    const uint8_t *line = c->nextLine();
    if (!line) return false;
    const int n = c->comps();
    for (int x = 0; x < c->width; ++x) {
        bool keyed = true;
        for (int k = 0; k < n && keyed; ++k) {
            const int v = line[x * n + k];
            keyed = v >= c->maskColors[2 * k] && v <= c->maskColors[2 * k + 1];
        }
        alpha[x] = keyed ? 0 : 255;
    }
    c->convert(line, colors);
    return true;
}

bool ReadStencilMaskedRow(void *data, uint8_t *colors, uint8_t *alpha) {
    StencilMaskedRowContext *c = static_cast<StencilMaskedRowContext *>(data);
    const int y = c->row;
    const uint8_t *line = c->nextLine();
    if (!line) return false;
    const uint8_t *maskRow = c->mask->getRow(std::min(y, c->mask->height - 1));
    for (int x = 0; x < c->width; ++x)
        alpha[x] = c->maskBits == 1 ? (tavro::Mono1Bit(maskRow, x) ? 255 : 0) : maskRow[x];
    c->convert(line, colors);
    return true;
}

// m + (c - m) x 255 / alpha, held to a byte.
inline uint8_t Unmatte(int c, int m, int a) { return static_cast<uint8_t>(std::clamp(m + (c - m) * 255 / a, 0, 255)); }

bool ReadSoftMaskedRow(void *data, uint8_t *colors, uint8_t *alpha) {
    SoftMaskedRowContext *c = static_cast<SoftMaskedRowContext *>(data);
    const int pc = c->mono() ? 1 : 3;
    const bool packedImage = c->expandsBits();
    const uint8_t *line = packedImage ? nullptr : c->nextLine();
    const bool imageRow = packedImage ? c->nextExpandedLine(colors) : line != nullptr;
    const uint8_t *maskLine = nullptr;
    if (imageRow && c->maskReader) maskLine = c->maskBits ? c->maskReader->readPackedLine() : c->maskReader->readLine();
    if (!imageRow || !maskLine) {
        memset(colors, 0, static_cast<size_t>(c->width) * pc);
        memset(alpha, 0, static_cast<size_t>(c->width));
        return false;
    }
    if (c->maskBits)
        c->maskBits->expandRow(maskLine, c->width, alpha);
    else
        for (int x = 0; x < c->width; ++x) alpha[x] = c->maskTable[maskLine[x]];
    // Row conversions cost less than skipping the hidden pixels of a huge
    // mask one by one; only the general conversion goes pixel by pixel.
    const bool wholeRow = packedImage || c->lookup || c->fast != fastNone;
    if (!packedImage && wholeRow) c->convert(line, colors);
    const int n = c->comps();
    for (int x = 0; x < c->width; ++x) {
        uint8_t *out = colors + x * pc;
        const int a = alpha[x];
        if (a == 0) {
            memset(out, 0, static_cast<size_t>(pc));
            continue;
        }
        if (!wholeRow) c->convertPixel(line + x * n, out);
        if (c->hasMatte)
            for (int k = 0; k < pc; ++k) out[k] = Unmatte(out[k], c->matte[k], a);
    }
    return true;
}

// Adds to sum the N looked-up colours (a value's at lut + step x value) of
// the samples in [x0, x1) of image whose bit in shown is set: a whole byte
// of bits at once inside the range, bit by bit at its ends and in mixed
// bytes.
template <int N>
void SumShownSamples(const uint8_t *lut, int step, const uint8_t *image, const uint8_t *shown, int x0, int x1,
                     uint64_t *sum) {
    uint64_t acc[N] = {};
    auto add = [&](int x) {
        const uint8_t *c = lut + step * image[x];
        for (int q = 0; q < N; ++q) acc[q] += c[q];
    };
    int x = x0;
    while (x < x1) {
        const unsigned b = shown[x >> 3];
        if ((x & 7) == 0 && x + 8 <= x1) {
            if (b == 0xff)
                for (int i = 0; i < 8; ++i) add(x + i);
            else if (b)
                for (int i = 0; i < 8; ++i)
                    if (b & (0x80u >> i)) add(x + i);
            x += 8;
        } else {
            if (b & (0x80u >> (x & 7))) add(x);
            ++x;
        }
    }
    for (int q = 0; q < N; ++q) sum[q] += acc[q];
}

// A one-component image through a lookup under a one-bit soft mask, shrunk
// while it is read: each output pixel is the box average the drawer's
// resampler would make of it (the same boxes, sums and rounding). A one-bit
// image is counted from the packed bits instead of expanded sample by
// sample, so a scan's huge mask costs its bytes, not its samples; other
// depths sum the looked-up colours the mask shows straight into the drawn
// grid, never making the full-size rows. The drawer gets rows of the size
// it draws, which it then copies as they are.
struct ShrunkSoftMaskRows : RowConverter {
    // One table for both row sources, made when first used.
    static const tavro::BitCounter &Bits() {
        static const tavro::BitCounter bits;
        return bits;
    }
    SoftMaskedRowContext *src = nullptr;
    int pc = 3;
    std::optional<tavro::ResampleColumns> cols;
    tavro::ResampleAxis rows{1, 1, false};
    int64_t srcRow = 0;
    // Per output column over the rows of its box: set image bits, set mask
    // bits and both.
    std::vector<uint64_t> imageOnes, maskOnes, both;
    std::vector<uint8_t> meet;  // a row of image AND mask bits
    // Images of more than one bit: per output column the sums of each
    // colour (one when every colour of the lookup is a gray) over the
    // samples shown, and a row of the mask bits whose value is not zero.
    bool packedImage = true;
    int sums = 3;
    std::vector<uint64_t> colourSums;
    std::vector<uint8_t> shown;

    // Whether src's image is of this kind.
    static bool Fits(const SoftMaskedRowContext &c) {
        return !c.hasMatte && c.maskBits && c.maskReader && c.lookup && c.reader && c.reader->getBits() >= 1 &&
               c.reader->getBits() <= 8 && c.comps() == 1;
    }
    void start(SoftMaskedRowContext *source, int outWidth, int outHeight) {
        src = source;
        pc = source->mono() ? 1 : 3;
        mode = source->mode;
        width = outWidth;
        height = outHeight;
        cols.emplace(tavro::ResampleAxis{source->width, outWidth, false}, 0, outWidth);
        rows = tavro::ResampleAxis{source->height, outHeight, false};
        const size_t rowBytes = static_cast<size_t>((source->width + 7) / 8);
        packedImage = source->reader->getBits() == 1;
        if (packedImage) {
            meet.assign(rowBytes, 0);
        } else {
            shown.assign(rowBytes, 0);
            sums = pc;
            const int values = 1 << source->reader->getBits();
            bool gray = pc == 3;
            for (int v = 0; v < values && gray; ++v) {
                const uint8_t *c = source->lookup + 3 * v;
                gray = c[0] == c[1] && c[1] == c[2];
            }
            if (gray) sums = 1;
        }
        restart();
    }
    void restart() {
        srcRow = 0;
        row = 0;
    }

    static bool next(void *data, uint8_t *out, uint8_t *outAlpha) {
        const tavro::BitCounter &kBits = Bits();
        ShrunkSoftMaskRows *r = static_cast<ShrunkSoftMaskRows *>(data);
        SoftMaskedRowContext *s = r->src;
        const int pc = r->pc, w = r->width;
        int64_t first = 0;
        int count = 0;
        if (r->row < r->height) r->rows.range(r->row, first, count);
        r->imageOnes.assign(static_cast<size_t>(w), 0);
        r->maskOnes.assign(static_cast<size_t>(w), 0);
        r->both.assign(static_cast<size_t>(w), 0);
        // Boxes of a shrinking axis follow each other: rows before the box
        // are none, its rows are read in turn.
        std::vector<uint8_t> &meet = r->meet;
        int got = 0;
        for (; got < count && r->srcRow < s->height; ++got, ++r->srcRow) {
            const uint8_t *image = s->reader->readPackedLine();
            const uint8_t *mask = image ? s->maskReader->readPackedLine() : nullptr;
            if (!mask) break;
            for (size_t b = 0; b < meet.size(); ++b) meet[b] = image[b] & mask[b];
            const int *firsts = r->cols->first.data(), *counts = r->cols->count.data();
            uint64_t *imageOnes = r->imageOnes.data(), *maskOnes = r->maskOnes.data(), *both = r->both.data();
            const uint8_t *meets = meet.data();
            for (int k = 0; k < w; ++k) {
                imageOnes[k] += kBits.count(image, firsts[k], counts[k]);
                maskOnes[k] += kBits.count(mask, firsts[k], counts[k]);
                both[k] += kBits.count(meets, firsts[k], counts[k]);
            }
        }
        if (got == 0) {
            memset(out, 0, static_cast<size_t>(w) * pc);
            memset(outAlpha, 0, static_cast<size_t>(w));
            return false;
        }
        ++r->row;
        const uint8_t m0 = s->maskTable[0], m1 = s->maskTable[1];
        const uint8_t *lut0 = s->lookup, *lut1 = s->lookup + pc;
        for (int k = 0; k < w; ++k) {
            // A box cut short by the data's end counts its missing rows as
            // empty, as the resampler does.
            const uint64_t n = static_cast<uint64_t>(r->cols->count[static_cast<size_t>(k)]) * count;
            const uint64_t ni = r->imageOnes[static_cast<size_t>(k)], nm = r->maskOnes[static_cast<size_t>(k)];
            const uint64_t c11 = r->both[static_cast<size_t>(k)];
            // Samples by (image bit, mask bit); colours count only where the
            // mask's value is not zero, as in ReadSoftMaskedRow.
            const uint64_t ones = (m1 ? c11 : 0) + (m0 ? ni - c11 : 0);
            const uint64_t zeros = (m1 ? nm - c11 : 0) + (m0 ? n - ni - nm + c11 : 0);
            outAlpha[k] = tavro::BoxAverage(nm * m1 + (n - nm) * m0, n);
            uint8_t *o = out + static_cast<size_t>(k) * pc;
            for (int q = 0; q < pc; ++q) o[q] = tavro::BoxAverage(ones * lut1[q] + zeros * lut0[q], n);
        }
        return true;
    }

    // The row source for images of more than one bit (next() is that of
    // one-bit images).
    static bool nextSummed(void *data, uint8_t *out, uint8_t *outAlpha) {
        return static_cast<ShrunkSoftMaskRows *>(data)->summedRow(out, outAlpha);
    }
    bool summedRow(uint8_t *out, uint8_t *outAlpha) {
        const tavro::BitCounter &kBits = Bits();
        SoftMaskedRowContext *s = src;
        const int w = width, ns = sums;
        int64_t first = 0;
        int count = 0;
        if (row < height) rows.range(row, first, count);
        maskOnes.assign(static_cast<size_t>(w), 0);
        colourSums.assign(static_cast<size_t>(w) * ns, 0);
        const uint8_t m0 = s->maskTable[0], m1 = s->maskTable[1];
        const uint8_t show1 = m1 ? 0xff : 0, show0 = m0 ? 0xff : 0;
        const uint8_t *lut = s->lookup;
        const int *firsts = cols->first.data(), *counts = cols->count.data();
        int got = 0;
        for (; got < count && srcRow < s->height; ++got, ++srcRow) {
            const uint8_t *image = s->reader->readLine();
            const uint8_t *mask = image ? s->maskReader->readPackedLine() : nullptr;
            if (!mask) break;
            // Colours count only where the mask's value is not zero, as in
            // ReadSoftMaskedRow.
            for (size_t b = 0; b < shown.size(); ++b)
                shown[b] = static_cast<uint8_t>((mask[b] & show1) | (~mask[b] & show0));
            const uint8_t *vis = shown.data();
            for (int k = 0; k < w; ++k) {
                maskOnes[static_cast<size_t>(k)] += kBits.count(mask, firsts[k], counts[k]);
                uint64_t *sum = &colourSums[static_cast<size_t>(k) * ns];
                const int x0 = firsts[k], x1 = x0 + counts[k];
                // pc is 1, or 3 equal colours: the first is all of them.
                if (ns == 1)
                    SumShownSamples<1>(lut, pc, image, vis, x0, x1, sum);
                else
                    SumShownSamples<3>(lut, 3, image, vis, x0, x1, sum);
            }
        }
        if (got == 0) {
            memset(out, 0, static_cast<size_t>(w) * pc);
            memset(outAlpha, 0, static_cast<size_t>(w));
            return false;
        }
        ++row;
        for (int k = 0; k < w; ++k) {
            // A box cut short by the data's end counts its missing rows as
            // empty, as the resampler does.
            const uint64_t n = static_cast<uint64_t>(counts[k]) * count;
            const uint64_t nm = maskOnes[static_cast<size_t>(k)];
            outAlpha[k] = tavro::BoxAverage(nm * m1 + (n - nm) * m0, n);
            const uint64_t *sum = &colourSums[static_cast<size_t>(k) * ns];
            uint8_t *o = out + static_cast<size_t>(k) * pc;
            for (int q = 0; q < pc; ++q) o[q] = tavro::BoxAverage(sum[ns == 1 ? 0 : q], n);
        }
        return true;
    }
};

// Reads and drops what is left of an inline image so that the content
// stream goes on after its data.
void DrainRows(RowConverter &c) {
    while (c.nextLine()) {}
}

// The sample reader of an image and what it reads from, for one draw.
struct ImageReader {
    OpenImageStream stream;
    std::unique_ptr<ImageSampleReader> reader;
    ImageReader(XRefTable *xref, const PDFValue *object, int width, int comps, int bits) : stream(xref, object) {
        if (stream.get()) reader = std::make_unique<ImageSampleReader>(stream.get(), width, comps, bits);
    }
};

// A drawImage failure would otherwise go unseen: say so.
void ReportImageFailure(int result) {
    if (result != RasterCore::resultOk)
        EmitEngineError(errSyntaxError, -1, "Image could not be drawn (error {0:d})", result);
}

// The cached drawer with the entry, else (or when it declines) the general
// drawer. A route that declined after reading rows calls restart first, so
// the general drawer reads the image from its start.
void DrawImageRoutes(RasterCore *raster, ImageRowSource source, RowConverter &ctx, int srcMode, bool hasAlpha,
                     const double *mat, RasterImageCacheEntry *entry, const std::function<void()> &restart) {
    if (entry && raster->drawImageCached(source, &ctx, srcMode, hasAlpha, ctx.width, ctx.height, mat, entry) == 0)
        return;
    if (ctx.row > 0 && restart) {
        restart();
        ctx.row = 0;
    }
    ReportImageFailure(raster->drawImage(source, &ctx, srcMode, hasAlpha, ctx.width, ctx.height, mat));
}

void FillRowConverter(RowConverter &ctx, ImageSampleReader *reader, const ImageColorLookup *colors,
                      const std::vector<uint8_t> &table, int mode, int width, int height) {
    ctx.reader = reader;
    ctx.colorMap = colors;
    ctx.lookup = table.empty() ? nullptr : table.data();
    ctx.mode = mode;
    ctx.width = width;
    ctx.height = height;
    ctx.fast = ctx.lookup ? fastNone : RasterOutputDev::chooseFastConversion(colors, mode);
}

void DrainStencil(StencilRowContext &ctx) {
    if (!ctx.reader) return;
    while (ctx.row < ctx.height && ctx.reader->readLine()) ++ctx.row;
}

}  // namespace

int RasterOutputDev::chooseFastConversion(const ImageColorLookup *colors, int mode) {
    if (mode < tavro::kRasterMono1 || mode > tavro::kRasterBGR8 || colors->getBits() != 8) return fastNone;
    const int n = colors->getComponentCount();
    const ColorSpaceKind kind = BaseKind(colors->getColorSpace());
    auto decodeIs = [&](double low, double high) {
        for (int i = 0; i < n; ++i)
            if (colors->getDecodeLow(i) != low || colors->getDecodeLow(i) + colors->getDecodeRange(i) != high)
                return false;
        return true;
    };
    if (n == 3 && (kind == csDeviceRGB || kind == csCalRGB)) {
        if (decodeIs(0, 1)) return fastRGB;
        if (decodeIs(1, 0)) return fastInvertedRGB;
    }
    if (n == 4 && kind == csDeviceCMYK) {
        if (decodeIs(0, 1)) return fastCMYK;
        if (decodeIs(1, 0)) return fastInvertedCMYK;
    }
    return fastNone;
}

bool RasterOutputDev::acceptImage(GfxDrawState *, GfxXObject *) { return true; }

void RasterOutputDev::paintImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                                 const int32_t *maskColors, bool inlineImage) {
    double mat[6];
    ImageMatrix(state, mat);
    if (!inlineImage && !raster->isImageVisible(mat)) return;
    const int comps = colors->getComponentCount(), bits = colors->getBits();
    const int srcMode = colorMode == tavro::kRasterMono1 ? tavro::kRasterMono8 : colorMode;
    const bool useCache = colorMode != tavro::kRasterMono1 && !inlineImage;
    const bool clipPaths = raster->vectorAntialias && raster->state->clip->pathCount > 0;
    EntryRef entry = useCache ? LookupEntry(imageCache.get(), stream, colorMode | (clipPaths ? kKeyClipPaths : 0),
                                            width, height, comps * 8)
                              : nullptr;
    const ColorSpaceKind kind = BaseKind(colors->getColorSpace());
    bool identity = true;
    for (int i = 0; i < comps; ++i)
        identity = identity && colors->getDecodeLow(i) == 0 && colors->getDecodeLow(i) + colors->getDecodeRange(i) == 1;
    if (useCache && !maskColors && !clipPaths && bits == 8 &&
        (colorMode == tavro::kRasterRGB8 || colorMode == tavro::kRasterBGR8) && (comps == 3 || comps == 4) &&
        identity && kind <= csDeviceCMYK) {
        Function *transfer[4] = {state->getTransfer(0), state->getTransfer(1), state->getTransfer(2),
                                 state->getTransfer(3)};
        if (raster->drawDirectColorImage(xref, stream, width, height, mat, comps, transfer, entry.get()) == 0) return;
    }
    std::vector<uint8_t> table;
    if (comps == 1) table = BuildColorLookupTable(colors, colorMode);
    if (useCache && !maskColors && !clipPaths && comps == 1 && (bits == 1 || bits == 4 || bits == 8) &&
        kind < csSeparation) {
        // The raw samples are kept apart from the cached drawer's copy of
        // the same image, which holds device colours at the displayed size.
        EntryRef samples = LookupEntry(imageCache.get(), stream, colorMode | kKeyRawSamples, width, height, bits);
        if (raster->drawCachedLookupImage(xref, stream, width, height, mat, srcMode, table.data(), bits,
                                          samples.get()) == 0)
            return;
    }
    const bool hasAlpha = maskColors != nullptr;
    if (IsFilled(entry.get()) &&
        raster->drawImageCached(nullptr, nullptr, srcMode, hasAlpha, width, height, mat, entry.get()) == 0)
        return;
    std::unique_ptr<ImageReader> in = std::make_unique<ImageReader>(xref, stream, width, comps, bits);
    // An image whose data cannot be read draws nothing (not a black box).
    if (!in->reader) return;
    ImageRowContext ctx;
    FillRowConverter(ctx, in->reader.get(), colors, table, colorMode, width, height);
    ctx.maskColors = maskColors;
    // An inline image's rows cannot be read again.
    std::function<void()> restart;
    if (!inlineImage)
        restart = [&] {
            in = std::make_unique<ImageReader>(xref, stream, width, comps, bits);
            ctx.reader = in->reader.get();
        };
    DrawImageRoutes(raster.get(), maskColors ? ReadColorKeyedRow : ReadImageRow, ctx, srcMode, hasAlpha, mat,
                    entry.get(), restart);
    if (inlineImage) DrainRows(ctx);
}

void RasterOutputDev::paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                     bool inlineImage) {
    double mat[6];
    ImageMatrix(state, mat);
    if (!inlineImage && !raster->isImageVisible(mat)) return;
    if (!inlineImage && state->getFillColorSpace() && state->getFillColorSpace()->isNonMarking()) return;
    const bool useCache = colorMode != tavro::kRasterMono1 && !inlineImage && !t3DrawStack &&
                          width >= tavro::kImageCacheMinSide && height >= tavro::kImageCacheMinSide;
    if (useCache) {
        EntryRef entry = LookupEntry(imageCache.get(), stream, 0, width, height, 1);
        if (entry && raster->drawCachedStencil(xref, stream, width, height, mat, invert, entry.get()) == 0) return;
    }
    ImageReader in(xref, stream, width, 1, 1);
    StencilRowContext ctx{in.reader.get(), static_cast<uint8_t>(invert ? 0 : 1), width, height, 0};
    if (ctx.reader)
        ReportImageFailure(raster->fillImageMask(ReadStencilRow, &ctx, width, height, mat, t3DrawStack != nullptr));
    if (inlineImage) DrainStencil(ctx);
}

void RasterOutputDev::maskFromImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                        bool inlineImage) {
    double mat[6];
    ImageMatrix(state, mat);
    ImageReader in(xref, stream, width, 1, 1);
    StencilRowContext ctx{in.reader.get(), static_cast<uint8_t>(invert ? 0 : 1), width, height, 0};
    auto mask =
        std::make_unique<RasterPixmap>(bitmap->getWidth(), bitmap->getHeight(), 1, tavro::kRasterMono8, false, true);
    if (ctx.reader && mask->isValid()) {
        RasterCore maskRaster(mask.get(), 1, static_cast<const RasterHalftoneParams *>(nullptr), nullptr, nullptr);
        const uint8_t zero[3] = {0, 0, 0}, full[3] = {255, 255, 255};
        maskRaster.clear(zero);
        maskRaster.setFillColor(full);
        maskRaster.fillImageMask(ReadStencilRow, &ctx, width, height, mat, false);
    }
    if (!mask->isValid()) mask.reset();
    raster->setSoftMask(std::move(mask));
    if (inlineImage) DrainStencil(ctx);
}

void RasterOutputDev::paintMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                       ImageColorLookup *colors, PDFValue *maskStream, int maskWidth, int maskHeight,
                                       bool maskInvert) {
    double mat[6];
    ImageMatrix(state, mat);
    if (!raster->isImageVisible(mat)) return;
    if (!(maskWidth <= width && maskHeight <= height && width <= bitmap->getWidth() && height <= bitmap->getHeight())) {
        // The mask as a one-bit soft mask through DeviceGray.
        PDFValue decode, v;
        decode.initArray(xref);
        decode.arrayAppend(*v.initInt(maskInvert ? 0 : 1));
        decode.arrayAppend(*v.initInt(maskInvert ? 1 : 0));
        ImageColorLookup maskColors(1, &decode,
                                    tavro::ColorSpacePtr(GfxColorSpace::getDeviceSpace(xref, csDeviceGray)));
        decode.clear();
        if (maskColors.isOk())
            paintSoftMaskedImage(state, stream, width, height, colors, maskStream, maskWidth, maskHeight, &maskColors,
                                 nullptr);
        return;
    }
    const int comps = colors->getComponentCount(), bits = colors->getBits();
    const int srcMode = colorMode == tavro::kRasterMono1 ? tavro::kRasterMono8 : colorMode;
    const bool useCache =
        colorMode != tavro::kRasterMono1 && width >= tavro::kImageCacheMinSide && height >= tavro::kImageCacheMinSide;
    EntryRef entry = useCache ? LookupEntry(imageCache.get(), stream, colorMode, width, height, comps * 8) : nullptr;
    if (IsFilled(entry.get()) &&
        raster->drawImageCached(nullptr, nullptr, srcMode, true, width, height, mat, entry.get()) == 0)
        return;
    // The mask at the image's resolution.
    std::unique_ptr<RasterPixmap> mask(RasterPixmap::create(width, height, 1, tavro::kRasterMono1, false, true));
    if (!mask) return;
    {
        RasterCore maskRaster(mask.get(), 0, static_cast<const RasterHalftoneParams *>(nullptr), abortCheck,
                              abortCheckData);
        const uint8_t zero[3] = {0, 0, 0}, full[3] = {255, 255, 255};
        maskRaster.clear(zero);
        maskRaster.setFillColor(full);
        const double maskMat[6] = {double(width), 0, 0, double(height), 0, 0};
        EntryRef maskEntry =
            useCache ? LookupEntry(imageCache.get(), maskStream, 0, maskWidth, maskHeight, 1) : nullptr;
        if (!maskEntry || maskRaster.drawCachedStencil(xref, maskStream, maskWidth, maskHeight, maskMat, maskInvert,
                                                       maskEntry.get()) != 0) {
            ImageReader maskIn(xref, maskStream, maskWidth, 1, 1);
            StencilRowContext mctx{maskIn.reader.get(), static_cast<uint8_t>(maskInvert ? 0 : 1), maskWidth, maskHeight,
                                   0};
            if (mctx.reader) maskRaster.fillImageMask(ReadStencilRow, &mctx, maskWidth, maskHeight, maskMat, false);
        }
    }
    std::vector<uint8_t> table;
    if (comps == 1) table = BuildColorLookupTable(colors, colorMode);
    std::unique_ptr<ImageReader> in = std::make_unique<ImageReader>(xref, stream, width, comps, bits);
    if (!in->reader) return;
    StencilMaskedRowContext ctx;
    FillRowConverter(ctx, in->reader.get(), colors, table, colorMode, width, height);
    ctx.mask = mask.get();
    ctx.maskBits = 1;
    DrawImageRoutes(raster.get(), ReadStencilMaskedRow, ctx, srcMode, true, mat, entry.get(), [&] {
        in = std::make_unique<ImageReader>(xref, stream, width, comps, bits);
        ctx.reader = in->reader.get();
    });
}

void RasterOutputDev::paintSoftMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                           ImageColorLookup *colors, PDFValue *maskStream, int maskWidth,
                                           int maskHeight, ImageColorLookup *maskColors, const double *matte) {
    double mat[6];
    ImageMatrix(state, mat);
    if (!raster->isImageVisible(mat)) return;
    const int comps = colors->getComponentCount(), bits = colors->getBits();
    const int srcMode = colorMode == tavro::kRasterMono1 ? tavro::kRasterMono8 : colorMode;
    const bool useCache = imageCache && width >= tavro::kImageCacheMinSide && height >= tavro::kImageCacheMinSide &&
                          colorMode != tavro::kRasterMono1;
    const std::vector<uint8_t> maskTable = BuildMaskTable(maskColors);
    std::vector<uint8_t> table;
    if (comps == 1) table = BuildColorLookupTable(colors, colorMode);
    const bool sameSize = maskWidth == width && maskHeight == height;
    // The image's mask replaces the state's own for this image only: the
    // state's comes back afterwards.
    std::unique_ptr<ImageReader> in = std::make_unique<ImageReader>(xref, stream, width, comps, bits);
    if (!in->reader) return;
    raster->saveState();
    if (sameSize) raster->setSoftMask(nullptr);
    auto maskReader = [&] {
        return std::make_unique<ImageReader>(xref, maskStream, maskWidth, 1, maskColors->getBits());
    };
    if (sameSize && colorMode != tavro::kRasterMono1 && !matte && width < tavro::kImageCacheMinSide &&
        height < tavro::kImageCacheMinSide) {
        // Small: the mask as per-pixel alpha at the image's resolution.
        std::unique_ptr<RasterPixmap> alpha(RasterPixmap::create(width, height, 1, tavro::kRasterMono8, false, true));
        if (alpha) {
            memset(alpha->getData(), 0, static_cast<size_t>(alpha->getRowSize()) * height);
            std::unique_ptr<ImageReader> m = maskReader();
            for (int y = 0; y < height && m->reader; ++y) {
                const uint8_t *line = m->reader->readLine();
                if (!line) break;
                uint8_t *row = alpha->getRow(y);
                for (int x = 0; x < width; ++x) row[x] = maskTable[line[x]];
            }
            StencilMaskedRowContext ctx;
            FillRowConverter(ctx, in->reader.get(), colors, table, colorMode, width, height);
            ctx.mask = alpha.get();
            ctx.maskBits = 8;
            ReportImageFailure(raster->drawImage(ReadStencilMaskedRow, &ctx, srcMode, true, width, height, mat));
        }
    } else if (sameSize) {
        EntryRef entry =
            useCache ? LookupEntry(imageCache.get(), stream, colorMode, width, height, comps * 8) : nullptr;
        if (!(IsFilled(entry.get()) &&
              raster->drawImageCached(nullptr, nullptr, srcMode, true, width, height, mat, entry.get()) == 0)) {
            std::unique_ptr<ImageReader> m = maskReader();
            SoftMaskedRowContext ctx;
            FillRowConverter(ctx, in->reader.get(), colors, table, colorMode, width, height);
            ctx.maskReader = m->reader.get();
            ctx.maskTable = maskTable.data();
            if (maskColors->getBits() == 1) ctx.maskBits.emplace(maskTable[0], maskTable[1]);
            if (matte) {
                ColorValue mc = {};
                for (int i = 0; i < comps && i < kMaxColorComps; ++i) mc.c[i] = tavro::DoubleToColorComp(matte[i]);
                tavro::ColorToRasterBytes(colors->getColorSpace(), &mc, colorMode, ctx.matte);
                ctx.hasMatte = true;
            }
            auto restart = [&] {
                in = std::make_unique<ImageReader>(xref, stream, width, comps, bits);
                m = maskReader();
                ctx.reader = in->reader.get();
                ctx.maskReader = m->reader.get();
            };
            int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            const bool upright = mat[1] == 0 && mat[2] == 0 && mat[0] > 0;
            if (upright) RasterCore::uprightImageBox(mat, &x0, &y0, &x1, &y1);
            if (upright && x1 - x0 < width && y1 - y0 < height && ShrunkSoftMaskRows::Fits(ctx)) {
                ShrunkSoftMaskRows shrunk;
                shrunk.start(&ctx, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
                const ImageRowSource rowsOf =
                    shrunk.packedImage ? ShrunkSoftMaskRows::next : ShrunkSoftMaskRows::nextSummed;
                DrawImageRoutes(raster.get(), rowsOf, shrunk, srcMode, true, mat, entry.get(), [&] {
                    restart();
                    shrunk.restart();
                });
            } else {
                DrawImageRoutes(raster.get(), ReadSoftMaskedRow, ctx, srcMode, true, mat, entry.get(), restart);
            }
        }
    } else {
        // Different sizes: the mask drawn under the image matrix into a soft
        // mask of the bitmap's size.
        std::unique_ptr<RasterPixmap> softMask =
            RasterPixmap::create(bitmap->getWidth(), bitmap->getHeight(), 1, tavro::kRasterMono8, false, true);
        if (softMask) {
            memset(softMask->getData(), 0, static_cast<size_t>(softMask->getRowSize()) * softMask->getHeight());
            {
                RasterCore maskRaster(softMask.get(), vectorAntialias ? 1 : 0,
                                      static_cast<const RasterHalftoneParams *>(nullptr), abortCheck, abortCheckData);
                EntryRef maskEntry =
                    useCache ? LookupEntry(imageCache.get(), maskStream, 1, maskWidth, maskHeight, 8) : nullptr;
                if (!(IsFilled(maskEntry.get()) &&
                      maskRaster.drawImageCached(nullptr, nullptr, tavro::kRasterMono8, false, maskWidth, maskHeight,
                                                 mat, maskEntry.get()) == 0)) {
                    std::unique_ptr<ImageReader> m = maskReader();
                    ImageRowContext mctx;
                    FillRowConverter(mctx, m->reader.get(), maskColors, maskTable, tavro::kRasterMono8, maskWidth,
                                     maskHeight);
                    DrawImageRoutes(&maskRaster, ReadImageRow, mctx, tavro::kRasterMono8, false, mat, maskEntry.get(),
                                    [&] {
                                        m = maskReader();
                                        mctx.reader = m->reader.get();
                                    });
                }
            }
            raster->setSoftMask(std::move(softMask));
            EntryRef entry = useCache ? LookupEntry(imageCache.get(), stream, srcMode | kKeyClipPaths, width, height,
                                                    srcMode == tavro::kRasterMono8 ? 8 : 24)
                                      : nullptr;
            if (!aborted() &&
                !(IsFilled(entry.get()) &&
                  raster->drawImageCached(nullptr, nullptr, srcMode, false, width, height, mat, entry.get()) == 0)) {
                ImageRowContext ctx;
                FillRowConverter(ctx, in->reader.get(), colors, table, colorMode, width, height);
                DrawImageRoutes(raster.get(), ReadImageRow, ctx, srcMode, false, mat, entry.get(), [&] {
                    in = std::make_unique<ImageReader>(xref, stream, width, comps, bits);
                    ctx.reader = in->reader.get();
                });
            }
        }
    }
    raster->restoreState();
}

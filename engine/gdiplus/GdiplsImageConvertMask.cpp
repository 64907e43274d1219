// The converters of the GDI+ image cache for masks: masks alone (1 or 8-bit
// bitmaps without a palette of their own, so one serves every fill colour)
// and images composed with their stencil or soft mask into 32-bit ARGB.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "content/ImageColorLookup.h"
#include "core/BitCount.h"
#include "core/ImageSampleReader.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsImageConvert.h"

namespace {

constexpr int kBitsPerByte = 8;
constexpr int kRGBBytes = 3;
constexpr int kARGBBytes = 4;
constexpr int kARGBBits = 32;
constexpr int kMaxByte = 255;
constexpr int kMaskBits = 8;
// Blocks of more bits than this would overflow the downsampler's sums.
constexpr int kMaxDownsampleFactor = 2048;

int PackedBytes(int width) { return int((int64_t(width) + kBitsPerByte - 1) / kBitsPerByte); }

// Colour rows of an image in blue, green, red, read in order.
class ColorRows {
public:
    virtual ~ColorRows() = default;
    // The next row into bgr (width x 3 bytes); false at the end.
    virtual bool next(uint8_t *bgr) = 0;
    // Gray rows can be read one byte a sample (nextGray) instead.
    virtual bool gray() const { return false; }
    virtual bool nextGray(uint8_t *) { return false; }
};

// Rows of a GdiplsImageSource: raw bytes for 8-bit RGB, else unpacked
// samples through the index table or the colour lookup.
class SourceColorRows : public ColorRows {
public:
    explicit SourceColorRows(GdiplsImageSource *s) : source(s) {
        // A one-component image of at most 8 bits whose every sample is a
        // gray reads as gray bytes through a table of its samples.
        ImageColorLookup *colors = s->colorLookup;
        if (!s->reader || !colors || colors->getComponentCount() != 1 || s->reader->getBits() > kMaskBits) return;
        const int values = 1 << s->reader->getBits();
        const size_t count = static_cast<size_t>(values);
        std::vector<uint8_t> samples(count), bgr(count * kRGBBytes);
        for (int v = 0; v < values; ++v) samples[size_t(v)] = uint8_t(v);
        tavro::ImageRowToBGR(colors, s->indexTable, s->colorMode, samples.data(), values, bgr.data(), kRGBBytes);
        for (int v = 0; v < values; ++v) {
            const uint8_t *c = bgr.data() + size_t(v) * kRGBBytes;
            if (c[0] != c[1] || c[1] != c[2]) return;
        }
        grayOf.resize(count);
        for (int v = 0; v < values; ++v) grayOf[size_t(v)] = bgr[size_t(v) * kRGBBytes];
    }
    bool gray() const override { return !grayOf.empty(); }
    bool nextGray(uint8_t *g) override {
        if (source->rowsRead >= source->height) return false;
        const uint8_t *line = source->reader->readLine();
        if (!line) return false;
        for (int x = 0; x < source->width; ++x) g[x] = grayOf[line[x]];
        ++source->rowsRead;
        return true;
    }
    bool next(uint8_t *bgr) override {
        if (source->rowsRead >= source->height) return false;
        ImageColorLookup *colors = source->colorLookup;
        if (source->rawStream && tavro::IsRawRGB(colors)) {
            const int bytes = source->width * kRGBBytes;
            if (tavro::ReadFully(source->rawStream, bgr, bytes) != bytes) return false;
            tavro::RGBToBGR(bgr, source->width, bgr, kRGBBytes);
        } else {
            const uint8_t *line = source->reader->readLine();
            if (!line) return false;
            tavro::ImageRowToBGR(colors, source->indexTable, source->colorMode, line, source->width, bgr, kRGBBytes);
        }
        ++source->rowsRead;
        return true;
    }

private:
    GdiplsImageSource *source;
    std::vector<uint8_t> grayOf;  // gray of each sample value, or empty
};

// Raw 8-bit gray or RGB rows of an image stream, rewound here and closed
// when done.
class RawColorRows : public ColorRows {
public:
    RawColorRows(Stream *s, int w, bool g) : stream(s), width(w), isGray(g), row(size_t(w) * (g ? 1 : kRGBBytes)) {
        stream->rewind();
    }
    ~RawColorRows() override { stream->close(); }
    bool gray() const override { return isGray; }
    bool nextGray(uint8_t *g) override { return tavro::ReadFully(stream, g, int(row.size())) == int(row.size()); }
    bool next(uint8_t *bgr) override {
        if (tavro::ReadFully(stream, row.data(), int(row.size())) != int(row.size())) return false;
        for (int x = 0; x < width; ++x) {
            uint8_t *o = bgr + size_t(x) * kRGBBytes;
            const uint8_t *p = row.data() + size_t(x) * (isGray ? 1 : kRGBBytes);
            o[0] = isGray ? p[0] : p[2];
            o[1] = isGray ? p[0] : p[1];
            o[2] = p[0];
        }
        return true;
    }

private:
    Stream *stream;
    int width;
    bool isGray;
    std::vector<uint8_t> row;
};

// The grid an image (width x height) and its mask are composed on: the
// larger of the two in each direction, but a mask larger than the image is
// taken no further than maxWidth x maxHeight (the size it is drawn at), so
// the work follows the drawn area.
void ComposedSize(int width, int height, int maskWidth, int maskHeight, int maxWidth, int maxHeight, int *outW,
                  int *outH) {
    *outW = std::max(width, std::min(maskWidth, std::max(1, maxWidth)));
    *outH = std::max(height, std::min(maskHeight, std::max(1, maxHeight)));
    // A composition larger than one bitmap of the cache (a huge image under
    // its mask) is averaged down to the drawn size where it exceeds it.
    if (int64_t(*outW) * *outH * kARGBBytes > GdiplsImageCache::kMaxBitmapBytes) {
        *outW = std::min(*outW, std::max(1, maxWidth));
        *outH = std::min(*outH, std::max(1, maxHeight));
        // Averaged, the image covers every cell.
        if (*outW < width || *outH < height) {
            *outW = std::min(*outW, width);
            *outH = std::min(*outH, height);
        }
    }
}

// Whether the grid of outW x outH is smaller than the image in some
// direction, so that ComposeAveraged composes them.
bool AveragesImage(int width, int height, int outW, int outH) { return outW < width || outH < height; }

// The key of a composition: the plain key at full size, with the size
// added when the mask was reduced.
std::string ComposedKey(const std::string &key, int width, int height, int maskWidth, int maskHeight, int outW,
                        int outH) {
    if (outW == std::max(width, maskWidth) && outH == std::max(height, maskHeight)) return key;
    return key + "@" + std::to_string(outW) + "x" + std::to_string(outH);
}

// The columns (or rows) a cell of outSize cells over size samples averages,
// size at least outSize: cell k takes span[k] samples from first[k], sample
// x falling in cell x * outSize / size.
void CellSpans(int size, int outSize, std::vector<int> *first, std::vector<int> *span) {
    first->assign(size_t(outSize), 0);
    span->assign(size_t(outSize), 0);
    for (int x = size - 1; x >= 0; --x) {
        const size_t k = size_t(int64_t(x) * outSize / size);
        (*first)[k] = x;
        ++(*span)[k];
    }
}

// Mask rows on a grid of outW x outH: each cell the nearest sample when the
// mask is no larger in that direction, else the average of the samples it
// covers (a 1-bit mask becomes coverage instead of a pattern of dropouts).
class MaskGridRows {
public:
    MaskGridRows(tavro::MaskRows &rows, int maskWidth, int maskHeight, int outWA, int outHA)
        : mask(rows), maskW(maskWidth), maskH(maskHeight), outW(outWA), outH(outHA), sums(size_t(outWA)),
          counts(size_t(outWA)), cell(size_t(outWA)), alpha(size_t(maskWidth)) {
        if (maskW <= outWA) {
            nearest = tavro::NearestSampleMap(maskW, outWA);
        } else {
            bin.resize(size_t(maskW));
            for (int x = 0; x < maskW; ++x) bin[size_t(x)] = int(int64_t(x) * outWA / maskW);
            if (rows.packed()) {
                // Each cell's columns follow each other: it counts their set
                // bits from the packed row (255 each) in place of expanding.
                CellSpans(maskW, outWA, &first, &span);
                bits.resize(size_t((int64_t(maskW) + 7) / 8));
            }
        }
    }
    // Row y of the grid, rows asked in order; null when the mask ended.
    const uint8_t *row(int y) {
        const int last = maskH <= outH ? tavro::NearestSample(maskH, outH, y)
                                       : std::max(read, int((int64_t(y) + 1) * maskH / outH) - 1);
        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(counts.begin(), counts.end(), 0u);
        bool fresh = false;
        while (read < last) {
            const uint8_t *a = bits.empty() ? mask.readAlpha() : mask.readRaw();
            if (!a) return nullptr;
            if (bits.empty())
                memcpy(alpha.data(), a, alpha.size());
            else
                memcpy(bits.data(), a, bits.size());
            ++read;
            if (maskH > outH) add();
            fresh = true;
        }
        if (maskH <= outH || !fresh) add();
        for (int x = 0; x < outW; ++x)
            cell[size_t(x)] =
                uint8_t(counts[size_t(x)] ? (sums[size_t(x)] + counts[size_t(x)] / 2) / counts[size_t(x)] : 0);
        return cell.data();
    }

private:
    // Adds the row last read to the cells' sums.
    void add() {
        if (!nearest.empty()) {
            for (int x = 0; x < outW; ++x) {
                sums[size_t(x)] += alpha[size_t(nearest[size_t(x)])];
                ++counts[size_t(x)];
            }
            return;
        }
        if (!bits.empty()) {
            static const tavro::BitCounter kBits;
            for (int x = 0; x < outW; ++x) {
                if (!span[size_t(x)]) continue;
                sums[size_t(x)] += kMaxByte * kBits.count(bits.data(), first[size_t(x)], span[size_t(x)]);
                counts[size_t(x)] += uint32_t(span[size_t(x)]);
            }
            return;
        }
        for (int x = 0; x < maskW; ++x) {
            sums[size_t(bin[size_t(x)])] += alpha[size_t(x)];
            ++counts[size_t(bin[size_t(x)])];
        }
    }

    tavro::MaskRows &mask;
    int maskW, maskH, outW, outH;
    int read = -1;
    std::vector<int> nearest, bin;
    std::vector<int> first, span;  // a packed mask's cells: first column, columns
    std::vector<uint32_t> sums, counts;
    std::vector<uint8_t> cell, alpha, bits;  // bits: the last packed row
};

// The image (width x height) and its mask (maskWidth x maskHeight) on the
// grid of outW x outH, the image sampled at its nearest point, as straight
// ARGB; matte (red, green, blue) undoes pre-blended colours. Null when the
// result is too large or no bitmap could be made.
std::unique_ptr<GdiplsImageCacheEntry> Compose(ColorRows &image, int width, int height, tavro::MaskRows &mask,
                                               int maskWidth, int maskHeight, int outW, int outH, const uint8_t *matte,
                                               tavro::ImageTileGrid grid) {
    // Columns are mapped through tables (widths are bounded), rows one at a
    // time (a tall image would make a large table).
    const std::vector<int> imageX = tavro::NearestSampleMap(width, outW);
    MaskGridRows maskRows(mask, maskWidth, maskHeight, outW, outH);
    tavro::ImageGridWriter writer(outW, outH, plat::PixelFormat32bppARGB, grid, nullptr);
    std::vector<uint8_t> colour(size_t(width) * kRGBBytes), out(size_t(outW) * kARGBBytes);
    // A source row is read once and kept while the map repeats it.
    int imageRow = -1;
    for (int y = 0; y < outH; ++y) {
        bool ended = false;
        while (imageRow < tavro::NearestSample(height, outH, y) && !ended) {
            ended = !image.next(colour.data());
            ++imageRow;
        }
        const uint8_t *alpha = ended ? nullptr : maskRows.row(y);
        // Rows past either stream's data stay transparent.
        if (!alpha) break;
        for (int x = 0; x < outW; ++x) {
            const uint8_t *c = colour.data() + size_t(imageX[size_t(x)]) * kRGBBytes;
            const int a = alpha[size_t(x)];
            uint8_t *o = out.data() + size_t(x) * kARGBBytes;
            if (!matte) {
                memcpy(o, c, kRGBBytes);
            } else if (a == 0) {
                o[0] = o[1] = o[2] = 0;
            } else {
                o[0] = tavro::Unmatte(c[0], matte[2], a);
                o[1] = tavro::Unmatte(c[1], matte[1], a);
                o[2] = tavro::Unmatte(c[2], matte[0], a);
            }
            o[3] = uint8_t(a);
        }
        if (!writer.writeRow(y, out.data())) break;
    }
    return writer.finish();
}

// The image (width x height) and its mask averaged onto outW x outH, no
// larger than the image either way: a cell's alpha is the mean of the mask
// at its image samples (the mask's nearest sample to each), its colour the
// mean of those samples weighted by that alpha, as drawing the whole image
// filtered would weigh them; matte (red, green, blue) undoes pre-blended
// colours sample by sample first. Rows past either stream's data stay
// transparent.
std::unique_ptr<GdiplsImageCacheEntry> ComposeAveraged(ColorRows &image, int width, int height, tavro::MaskRows &mask,
                                                       int maskWidth, int maskHeight, int outW, int outH,
                                                       const uint8_t *matte, tavro::ImageTileGrid grid) {
    // Each cell's columns follow each other (outW is at most width).
    std::vector<int> first, span;
    CellSpans(width, outW, &first, &span);
    // The mask at the image's columns, remade for each mask row read.
    const bool sameWidth = maskWidth == width;
    const std::vector<int> maskX = sameWidth ? std::vector<int>() : tavro::NearestSampleMap(maskWidth, width);
    std::vector<uint8_t> spread(sameWidth ? 0 : size_t(width));
    // With a matte each sample is unmatted as it would be drawn, through a
    // table of every colour byte and alpha per channel (blue, green, red
    // against the matte's red, green, blue).
    std::vector<uint8_t> unmatted(matte ? size_t(kRGBBytes) * 256 * 256 : 0);
    for (int q = 0; matte && q < kRGBBytes; ++q)
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                unmatted[(size_t(q) * 256 + size_t(a)) * 256 + size_t(c)] = a ? tavro::Unmatte(c, matte[2 - q], a) : 0;
    auto table = [&](int q, uint32_t a) { return unmatted.data() + (size_t(q) * 256 + a) * 256; };
    const bool gray = image.gray() && (!matte || (matte[0] == matte[1] && matte[1] == matte[2]));
    const int channels = gray ? 1 : kRGBBytes;
    tavro::ImageGridWriter writer(outW, outH, plat::PixelFormat32bppARGB, grid, nullptr);
    std::vector<uint8_t> colour(size_t(width) * size_t(channels)), out(size_t(outW) * kARGBBytes);
    // Per cell: alpha, and colour weighted by alpha.
    const size_t cells = static_cast<size_t>(outW);
    std::vector<uint64_t> alphaSum(cells), colourSum(cells * kRGBBytes);
    const uint8_t *alpha = nullptr;
    int imageRow = 0, maskRow = -1;
    for (int y = 0; y < outH; ++y) {
        std::fill(alphaSum.begin(), alphaSum.end(), 0);
        std::fill(colourSum.begin(), colourSum.end(), 0);
        const int last = int((int64_t(y) + 1) * height / outH);
        const int rows = last - imageRow;
        bool ended = false;
        for (; imageRow < last && !ended; ++imageRow) {
            const int wanted = tavro::NearestSample(maskHeight, height, imageRow);
            bool fresh = false;
            while (maskRow < wanted && !ended) {
                alpha = mask.readAlpha();
                ended = !alpha;
                ++maskRow;
                fresh = true;
            }
            if (ended || !(gray ? image.nextGray(colour.data()) : image.next(colour.data()))) {
                ended = true;
                break;
            }
            if (!sameWidth && fresh)
                for (int x = 0; x < width; ++x) spread[size_t(x)] = alpha[size_t(maskX[size_t(x)])];
            const uint8_t *a = sameWidth ? alpha : spread.data();
            for (size_t k = 0; k < cells; ++k) {
                const int x0 = first[k], x1 = x0 + span[k];
                uint64_t sa = 0, s0 = 0, s1 = 0, s2 = 0;
                if (gray) {
                    for (int x = x0; x < x1; ++x) {
                        const uint32_t w = a[x];
                        const uint8_t c = colour[size_t(x)];
                        sa += w;
                        s0 += w * (matte ? table(0, w)[c] : c);
                    }
                    s1 = s2 = s0;
                } else {
                    for (int x = x0; x < x1; ++x) {
                        const uint32_t w = a[x];
                        const uint8_t *c = colour.data() + size_t(x) * kRGBBytes;
                        sa += w;
                        if (matte) {
                            s0 += w * table(0, w)[c[0]];
                            s1 += w * table(1, w)[c[1]];
                            s2 += w * table(2, w)[c[2]];
                        } else {
                            s0 += w * c[0];
                            s1 += w * c[1];
                            s2 += w * c[2];
                        }
                    }
                }
                alphaSum[k] += sa;
                uint64_t *sum = colourSum.data() + k * kRGBBytes;
                sum[0] += s0;
                sum[1] += s1;
                sum[2] += s2;
            }
        }
        if (ended) break;
        for (size_t k = 0; k < cells; ++k) {
            const uint64_t n = uint64_t(span[k]) * uint64_t(rows), a = alphaSum[k];
            const uint64_t *sum = colourSum.data() + k * kRGBBytes;
            uint8_t *o = out.data() + k * kARGBBytes;
            for (int q = 0; q < kRGBBytes; ++q) o[q] = uint8_t(a ? (sum[q] + a / 2) / a : 0);
            o[3] = uint8_t(n ? (a + n / 2) / n : 0);
        }
        if (!writer.writeRow(y, out.data())) break;
    }
    return writer.finish();
}

// Whether source is a one-bit one-component image with a one-bit mask of
// its own size and no matte, both larger than maxWidth x maxHeight in some
// direction: ComposeShrunkBits averages them from their packed bits.
bool ShrinksPackedPair(const GdiplsImageSource *s, int maskWidth, int maskHeight, int maskBits, const uint8_t *matte,
                       int maxWidth, int maxHeight) {
    return !matte && maskBits == 1 && s->reader && s->reader->getBits() == 1 && s->colorLookup &&
           s->colorLookup->getComponentCount() == 1 && s->width == maskWidth && s->height == maskHeight &&
           (s->width > maxWidth || s->height > maxHeight);
}

// The image and its mask (ShrinksPackedPair) averaged onto outW x outH, no
// larger than they: a cell's alpha is the mean of its mask samples, its
// colour the mean of the image samples the mask shows (as drawing the whole
// image filtered would weigh them), counted from the packed bits.
std::unique_ptr<GdiplsImageCacheEntry> ComposeShrunkBits(GdiplsImageSource *source, tavro::MaskRows &mask, int outW,
                                                         int outH, tavro::ImageTileGrid grid) {
    static const tavro::BitCounter kBits;
    const int width = source->width, height = source->height;
    // The colours of samples 0 and 1 through the source's own conversion.
    const uint8_t samples[2] = {0, 1};
    uint8_t lut[2 * kRGBBytes];
    tavro::ImageRowToBGR(source->colorLookup, source->indexTable, source->colorMode, samples, 2, lut, kRGBBytes);
    std::vector<int> first, span;
    CellSpans(width, outW, &first, &span);
    tavro::ImageGridWriter writer(outW, outH, plat::PixelFormat32bppARGB, grid, nullptr);
    std::vector<uint8_t> meet(size_t(PackedBytes(width))), out(size_t(outW) * kARGBBytes);
    const size_t cells = size_t(outW);
    std::vector<uint64_t> shown(cells), both(cells);
    int read = 0;
    for (int y = 0; y < outH; ++y) {
        const int last = int((int64_t(y) + 1) * height / outH);
        std::fill(shown.begin(), shown.end(), 0);
        std::fill(both.begin(), both.end(), 0);
        const int rows = last - read;
        bool ended = false;
        for (; read < last && !ended; ++read) {
            const uint8_t *image = source->reader->readPackedLine();
            const uint8_t *m = image ? mask.readRaw() : nullptr;
            if (!m) {
                ended = true;
                break;
            }
            ++source->rowsRead;
            for (size_t b = 0; b < meet.size(); ++b) meet[b] = image[b] & m[b];
            for (int k = 0; k < outW; ++k) {
                shown[size_t(k)] += kBits.count(m, first[size_t(k)], span[size_t(k)]);
                both[size_t(k)] += kBits.count(meet.data(), first[size_t(k)], span[size_t(k)]);
            }
        }
        // Rows past either stream's data stay transparent.
        if (ended) break;
        for (int k = 0; k < outW; ++k) {
            const uint64_t n = uint64_t(span[size_t(k)]) * uint64_t(rows), nm = shown[size_t(k)];
            const uint64_t c1 = both[size_t(k)], c0 = nm - c1;
            uint8_t *o = out.data() + size_t(k) * kARGBBytes;
            for (int q = 0; q < kRGBBytes; ++q)
                o[q] = uint8_t(nm ? (c0 * lut[q] + c1 * lut[kRGBBytes + q] + nm / 2) / nm : 0);
            o[3] = uint8_t((nm * kMaxByte + n / 2) / n);
        }
        if (!writer.writeRow(y, out.data())) break;
    }
    return writer.finish();
}

// The grid of an image composed with its mask at outW x outH; false when
// either is empty or the result too large.
bool ComposedGrid(int width, int height, int maskWidth, int maskHeight, int outW, int outH,
                  tavro::ImageTileGrid *grid) {
    if (width <= 0 || height <= 0 || maskWidth <= 0 || maskHeight <= 0) return false;
    const int64_t estimate = tavro::CheckedMul(tavro::CheckedMul(outW, outH), kARGBBytes);
    return tavro::GridForEstimate(estimate, outW, outH, kARGBBits, false, grid);
}

// Clears the bits past width in the last byte of a packed row.
void ClearPadding(uint8_t *row, int width) {
    if (width % kBitsPerByte) row[width / kBitsPerByte] &= uint8_t(0xFF << (kBitsPerByte - width % kBitsPerByte));
}

}  // namespace

tavro::MaskRows::MaskRows(Stream *s, int w, int b, bool polarity)
    : stream(s), width(w), bits(b), flip(polarity ? 0 : kMaxByte) {
    stream->rewind();
    if (width <= 0) return;
    if (bits == 1 || bits == kMaskBits) {
        raw.resize(size_t(bits == 1 ? PackedBytes(width) : width));
    } else {
        reader = std::make_unique<ImageSampleReader>(stream, width, 1, bits);
        // 16-bit samples arrive as their high byte.
        maxSample = bits > kMaskBits ? kMaxByte : (1 << bits) - 1;
    }
}

tavro::MaskRows::~MaskRows() { stream->close(); }

const uint8_t *tavro::MaskRows::readRaw() {
    if (reader) return readAlpha();
    if (raw.empty() || ReadFully(stream, raw.data(), int(raw.size())) != int(raw.size())) return nullptr;
    for (uint8_t &b : raw) b ^= flip;
    return raw.data();
}

const uint8_t *tavro::MaskRows::readAlpha() {
    // Made at the first use: a caller of readRaw alone needs none.
    if (alpha.empty()) alpha.resize(size_t(width));
    if (reader) {
        const uint8_t *line = reader->readLine();
        if (!line) return nullptr;
        for (int x = 0; x < width; ++x) alpha[size_t(x)] = uint8_t(line[x] * kMaxByte / maxSample) ^ flip;
        return alpha.data();
    }
    const uint8_t *row = readRaw();
    if (!row) return nullptr;
    if (bits != 1) return row;
    // Whole bytes through a table of their eight alpha bytes.
    static const std::array<std::array<uint8_t, kBitsPerByte>, 256> kSpread = [] {
        std::array<std::array<uint8_t, kBitsPerByte>, 256> t{};
        for (int v = 0; v < 256; ++v)
            for (int i = 0; i < kBitsPerByte; ++i) t[size_t(v)][size_t(i)] = (v >> (7 - i)) & 1 ? kMaxByte : 0;
        return t;
    }();
    const int whole = width / kBitsPerByte;
    for (int b = 0; b < whole; ++b)
        memcpy(alpha.data() + size_t(b) * kBitsPerByte, kSpread[row[b]].data(), kBitsPerByte);
    for (int x = whole * kBitsPerByte; x < width; ++x)
        alpha[size_t(x)] = (row[x / kBitsPerByte] >> (kBitsPerByte - 1 - x % kBitsPerByte)) & 1 ? kMaxByte : 0;
    return alpha.data();
}

std::unique_ptr<plat::Bitmap> DownsampleMask(Stream *stream, int width, int height, bool polarity) {
    if (!stream || width <= 0 || height <= 0) return nullptr;
    int f = kBitsPerByte;
    while (f <= kMaxDownsampleFactor &&
           (int64_t(height) + f - 1) * ((int64_t(width) + f - 1) / f) / f > GdiplsImageCache::kMaxBitmapBytes)
        f += kBitsPerByte;
    if (f > kMaxDownsampleFactor) return nullptr;
    MaskDownsampler sampler(f, width, height);
    std::unique_ptr<plat::Bitmap> bitmap =
        CreateGdipBitmap(sampler.getOutputWidth(), sampler.getOutputHeight(), plat::PixelFormat8bppIndexed);
    plat::BitmapData data;
    if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat8bppIndexed, &data) != plat::Ok)
        return nullptr;
    tavro::MaskRows rows(stream, width, 1, polarity);
    std::vector<uint8_t> row(size_t(PackedBytes(width)));
    int outRow = 0;
    auto emit = [&] {
        memcpy(data.Scan0 + size_t(outRow++) * size_t(data.Stride), sampler.getRow(), size_t(data.Width));
    };
    for (int y = 0; y < height; ++y) {
        const uint8_t *in = rows.readRaw();
        if (!in) break;
        memcpy(row.data(), in, row.size());
        ClearPadding(row.data(), width);
        if (sampler.addRow(row.data(), int(row.size()))) emit();
    }
    if (sampler.flush() && outRow < data.Height) emit();
    bitmap->UnlockBits(&data);
    return bitmap;
}

std::string GdiplsImageCache::convertMask(Stream *maskStream, intptr_t n, int width, int height, bool polarity,
                                          int bits) {
    const std::string key = maskKey(n);
    if (lookup(key)) return key;
    if (!maskStream || width <= 0 || height <= 0) return std::string();
    const bool oneBit = bits == 1;
    const int64_t estimate = tavro::CheckedMul(height, oneBit ? PackedBytes(width) : width);
    tavro::ImageTileGrid grid;
    if (!tavro::GridForEstimate(estimate, width, height, oneBit ? 1 : kMaskBits, true, &grid)) {
        // Too large to keep whole: a 1-bit mask shows as coverage.
        if (!oneBit || estimate < 0) return std::string();
        return storeConversion(key, DownsampleMask(maskStream, width, height, polarity), nullptr);
    }
    std::unique_ptr<GdiplsImageCacheEntry> entry;
    {
        tavro::MaskRows rows(maskStream, width, bits, polarity);
        tavro::ImageGridWriter writer(
            width, height, oneBit ? plat::PixelFormat1bppIndexed : plat::PixelFormat8bppIndexed, grid, nullptr);
        for (int y = 0; y < height; ++y) {
            const uint8_t *row = rows.readRaw();
            if (!row || !writer.writeRow(y, row)) break;
        }
        entry = writer.finish();
    }
    if (!entry) return std::string();
    return storeConversion(key, std::move(entry));
}

std::string GdiplsImageCache::convertMaskedImage(GdiplsImageSource *source, intptr_t n, Stream *maskStream,
                                                 int maskWidth, int maskHeight, bool maskPolarity, int maskBits,
                                                 const uint8_t *matte, int maxWidth, int maxHeight) {
    if (!source) return std::string();
    int outW, outH;
    const bool shrunk = ShrinksPackedPair(source, maskWidth, maskHeight, maskBits, matte, maxWidth, maxHeight);
    ComposedSize(source->width, source->height, maskWidth, maskHeight, maxWidth, maxHeight, &outW, &outH);
    if (shrunk) {
        outW = std::min(source->width, std::max(1, maxWidth));
        outH = std::min(source->height, std::max(1, maxHeight));
    }
    const std::string key = ComposedKey(imageKey(n), source->width, source->height, maskWidth, maskHeight, outW, outH);
    if (lookup(key)) return key;
    tavro::ImageTileGrid grid;
    if (!source->reader || !source->colorLookup || !maskStream ||
        !ComposedGrid(source->width, source->height, maskWidth, maskHeight, outW, outH, &grid))
        return std::string();
    SourceColorRows image(source);
    tavro::MaskRows mask(maskStream, maskWidth, maskBits, maskPolarity);
    std::unique_ptr<GdiplsImageCacheEntry> entry =
        shrunk ? ComposeShrunkBits(source, mask, outW, outH, grid)
        : AveragesImage(source->width, source->height, outW, outH)
            ? ComposeAveraged(image, source->width, source->height, mask, maskWidth, maskHeight, outW, outH, matte,
                              grid)
            : Compose(image, source->width, source->height, mask, maskWidth, maskHeight, outW, outH, matte, grid);
    if (!entry) return std::string();
    return storeConversion(key, std::move(entry));
}

std::string GdiplsImageCache::convertMaskedImageRaw(Stream *imageStream, intptr_t n, int width, int height, bool gray,
                                                    Stream *maskStream, int maskWidth, int maskHeight,
                                                    bool maskPolarity, int maskBits, const uint8_t *matte, int maxWidth,
                                                    int maxHeight) {
    int outW, outH;
    ComposedSize(width, height, maskWidth, maskHeight, maxWidth, maxHeight, &outW, &outH);
    const std::string key = ComposedKey(composedKey(n), width, height, maskWidth, maskHeight, outW, outH);
    if (lookup(key)) return key;
    tavro::ImageTileGrid grid;
    if (!imageStream || !maskStream || !ComposedGrid(width, height, maskWidth, maskHeight, outW, outH, &grid))
        return std::string();
    std::unique_ptr<GdiplsImageCacheEntry> entry;
    {
        RawColorRows image(imageStream, width, gray);
        tavro::MaskRows mask(maskStream, maskWidth, maskBits, maskPolarity);
        entry = AveragesImage(width, height, outW, outH)
                    ? ComposeAveraged(image, width, height, mask, maskWidth, maskHeight, outW, outH, matte, grid)
                    : Compose(image, width, height, mask, maskWidth, maskHeight, outW, outH, matte, grid);
    }
    if (!entry) return std::string();
    return storeConversion(key, std::move(entry));
}

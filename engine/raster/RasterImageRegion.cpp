// The region resamplers: an image reduced to a target size (box average or
// an area filter in 10-bit fixed point), of which only a rectangle is kept,
// into memory or row by row into a stream of the image cache.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "core/BitCount.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "raster/ImageCacheStore.h"
#include "raster/RasterImage.h"
#include "raster/RasterPaintPipe.h"

using tavro::FreeDeleter;

namespace {

// An image whose buffers would pass the limit for sizes from input is
// reported, then left out.
ImageBand RefuseImageSize() {
    EmitEngineError(errSyntaxError, -1, "Image is too large to draw");
    return ImageBand();
}

// The area filter's fixed-point unit.
constexpr int kAreaOne = 1024;
// Above this many source pixels per target pixel the box average is used.
constexpr int kAreaMaxRatio = 64;

template <typename T>
using Buffer = std::unique_ptr<T[], FreeDeleter>;

template <typename T>
Buffer<T> TryBuffer(int64_t count) {
    return Buffer<T>(static_cast<T *>(tavro::TryAllocArray(std::max<int64_t>(count, 1), sizeof(T))));
}

// One source row at a time, already in the bytes that are averaged
// (components + alpha).
class RegionRows {
public:
    virtual ~RegionRows() = default;
    // False when no row came (the buffers keep what they held).
    virtual bool next(uint8_t *colors, uint8_t *alpha) = 0;
    virtual void skip(int rows) {
        for (int i = 0; i < rows; ++i)
            if (!next(scratchColors(), scratchAlpha())) return;
    }
    virtual uint8_t *scratchColors() = 0;
    virtual uint8_t *scratchAlpha() = 0;
    // Whether the rows are packed one-bit samples standing for values[0]
    // and values[1]; then nextPacked gives each row's bytes to out (false,
    // and out as it was, when no row came).
    virtual bool oneBit(uint8_t *values) { return false; }
    virtual bool nextPacked(uint8_t *out) { return false; }
};

struct RegionParams {
    int w, h, tw, th;
    int comps;     // averaged components
    int outComps;  // components written (3 for averaged CMYK)
    bool hasAlpha;
    int rx0, ry0, rx1, ry1;
    tavro::ImageCacheStream *out;
    ImageAbortCheck abortCheck;
    void *abortData;
    bool useArea;
};

// Finished target rows go to the band buffer or the stream.
class RegionWriter {
public:
    RegionWriter(const RegionParams &pA, ImageBand &bandA) : p(pA), band(bandA) {
        kw = pA.rx1 - pA.rx0;
        kh = pA.ry1 - pA.ry0;
        if (pA.comps != pA.outComps) converted = TryBuffer<uint8_t>(int64_t(kw) * pA.outComps);
    }
    bool ok() const { return p.comps == p.outComps || converted; }
    // False when writing must stop (stream error or abort).
    bool write(const uint8_t *colors, const uint8_t *alpha) {
        const uint8_t *c = colors;
        if (p.comps == 1 && p.outComps == 3) {
            uint8_t *out = converted.get();
            for (int i = 0; i < kw; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = colors[i];
            c = converted.get();
        } else if (p.comps != p.outComps) {
            convertCMYKRowToRGB(colors, converted.get(), kw);
            c = converted.get();
        }
        const int64_t colorBytes = int64_t(kw) * p.outComps;
        if (p.out) {
            if (p.out->write(c, colorBytes) != colorBytes) return false;
            if (p.hasAlpha && p.out->write(alpha, kw) != kw) return false;
            if (p.out->getErrorCode() != 0) return false;
        } else if (written < kh) {
            memcpy(band.data + written * colorBytes, c, static_cast<size_t>(colorBytes));
            if (p.hasAlpha) memcpy(band.data + int64_t(kh) * colorBytes + int64_t(written) * kw, alpha, kw);
        }
        ++written;
        if (p.abortCheck) {
            counter += kw;
            if (counter > tavro::kImageAbortInterval) {
                if (p.abortCheck(p.abortData)) return false;
                counter = 0;
            }
        }
        return true;
    }
    int rowsWritten() const { return written; }

private:
    const RegionParams &p;
    ImageBand &band;
    Buffer<uint8_t> converted;
    int kw, kh;
    int written = 0;
    int counter = 0;
};

// Source indices [first, end) whose table entries fall in [lo, hi).
void TableRange(const int *table, int n, int lo, int hi, int &first, int &end) {
    first = static_cast<int>(std::lower_bound(table, table + n, lo) - table);
    end = static_cast<int>(std::lower_bound(table, table + n, hi) - table);
}

bool ResampleSameSize(RegionRows &rows, const RegionParams &p, RegionWriter &writer, uint8_t *line, uint8_t *lineA) {
    rows.skip(p.ry0);
    const int kw = p.rx1 - p.rx0;
    std::vector<uint8_t> alphaPart(static_cast<size_t>(kw));
    for (int r = p.ry0; r < p.ry1; ++r) {
        rows.next(line, lineA);
        if (p.hasAlpha) memcpy(alphaPart.data(), lineA + p.rx0, static_cast<size_t>(kw));
        if (!writer.write(line + int64_t(p.rx0) * p.comps, alphaPart.data())) return false;
    }
    return true;
}

// The box average of packed one-bit rows standing for two values: each
// box's samples are its set bits, counted a byte at a time, and the rest;
// the sums, and so the averages, are those of the byte-wise loop below.
bool ResampleBoxBits(RegionRows &rows, const RegionParams &p, RegionWriter &writer, const uint8_t *values,
                     const int *xs, const int *ys) {
    static const tavro::BitCounter kBits;
    const int kw = p.rx1 - p.rx0;
    int colFirst, colEnd, rowFirst, rowEnd;
    TableRange(xs, p.w, p.rx0, p.rx1, colFirst, colEnd);
    TableRange(ys, p.h, p.ry0, p.ry1, rowFirst, rowEnd);
    // The index table rises, so each target column's samples are one run.
    std::vector<int> colCount(static_cast<size_t>(kw), 0), colStart(static_cast<size_t>(kw), 0);
    for (int j = colEnd - 1; j >= colFirst; --j) {
        const size_t k = static_cast<size_t>(xs[j] - p.rx0);
        ++colCount[k];
        colStart[k] = j;
    }
    std::vector<uint8_t> bits(static_cast<size_t>((int64_t(p.w) + 7) / 8), 0);
    std::vector<uint64_t> ones(static_cast<size_t>(kw));
    std::vector<uint8_t> outRow(static_cast<size_t>(kw)), outA(static_cast<size_t>(kw));
    const int64_t low = values[0], step = int64_t(values[1]) - values[0];
    rows.skip(rowFirst);
    int i = rowFirst;
    bool more = true, held = false;
    for (int tr = p.ry0; tr < p.ry1; ++tr) {
        std::fill(ones.begin(), ones.end(), 0);
        int n = 0, added = 0;
        for (; i < rowEnd && ys[i] == tr; ++i, ++n) {
            if (more) {
                more = rows.nextPacked(bits.data());
                held = held || more;
            }
            if (!held) continue;
            ++added;
            for (size_t k = 0; k < static_cast<size_t>(kw); ++k)
                if (colCount[k]) ones[k] += kBits.count(bits.data(), colStart[k], colCount[k]);
        }
        for (size_t k = 0; k < static_cast<size_t>(kw); ++k) {
            const int64_t box = int64_t(colCount[k]) * n;
            const int64_t sum = low * colCount[k] * added + step * static_cast<int64_t>(ones[k]);
            outRow[k] = static_cast<uint8_t>(box ? static_cast<uint64_t>(sum) / static_cast<uint64_t>(box) : 0);
        }
        if (!writer.write(outRow.data(), outA.data())) return false;
    }
    return true;
}

bool ResampleBox(RegionRows &rows, const RegionParams &p, RegionWriter &writer, uint8_t *line, uint8_t *lineA,
                 const int *xs, const int *ys) {
    uint8_t values[2];
    if (p.comps == 1 && !p.hasAlpha && rows.oneBit(values)) return ResampleBoxBits(rows, p, writer, values, xs, ys);
    const int kw = p.rx1 - p.rx0, c = p.comps;
    int colFirst, colEnd, rowFirst, rowEnd;
    TableRange(xs, p.w, p.rx0, p.rx1, colFirst, colEnd);
    TableRange(ys, p.h, p.ry0, p.ry1, rowFirst, rowEnd);
    std::vector<int> colCount(static_cast<size_t>(kw), 0);
    for (int j = colFirst; j < colEnd; ++j) ++colCount[static_cast<size_t>(xs[j] - p.rx0)];
    // Sums in 64 bits: one box may hold more than 2^24 samples.
    std::vector<uint64_t> sums(static_cast<size_t>(kw) * c), asums(static_cast<size_t>(kw));
    std::vector<uint8_t> outRow(static_cast<size_t>(kw) * c), outA(static_cast<size_t>(kw));
    rows.skip(rowFirst);
    int i = rowFirst;
    // Once the source runs out it is not asked again, up to a height the
    // file may have made up: the last row read fills the rest, as in the
    // other resamplers.
    bool more = true;
    bool held = false;
    for (int tr = p.ry0; tr < p.ry1; ++tr) {
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(asums.begin(), asums.end(), 0);
        int n = 0;
        for (; i < rowEnd && ys[i] == tr; ++i, ++n) {
            if (more) {
                more = rows.next(line, lineA);
                held = held || more;
            }
            if (!held) continue;
            for (int j = colFirst; j < colEnd; ++j) {
                const size_t k = static_cast<size_t>(xs[j] - p.rx0);
                for (int q = 0; q < c; ++q) sums[k * c + q] += line[int64_t(j) * c + q];
                if (p.hasAlpha) asums[k] += lineA[j];
            }
        }
        for (size_t k = 0; k < static_cast<size_t>(kw); ++k) {
            const uint64_t box = static_cast<uint64_t>(colCount[k]) * static_cast<uint64_t>(n);
            for (int q = 0; q < c; ++q) outRow[k * c + q] = static_cast<uint8_t>(box ? sums[k * c + q] / box : 0);
            outA[k] = static_cast<uint8_t>(box ? asums[k] / box : 0);
        }
        if (!writer.write(outRow.data(), outA.data())) return false;
    }
    return true;
}

// Weights of the area filter along one axis: -1 for a source sample inside
// one target sample, else the share (of kAreaOne) that goes to the next one.
std::vector<int> AreaWeights(int count, float k) {
    std::vector<int> weights(static_cast<size_t>(count));
    float t = k - 1;
    for (int m = 0; m < count; ++m) {
        if (t > m) {
            weights[static_cast<size_t>(m)] = -1;
        } else {
            weights[static_cast<size_t>(m)] = static_cast<int>((m - t) * kAreaOne);
            t += k;
        }
    }
    return weights;
}

// The area filter of one averaged byte a sample (grey, and one-bit images
// through their grey table), with the same sums as the general one below,
// faster. Rows inside one target row (weight -1) are weighed linearly and
// without rounding, so they are summed per column first and weighed once,
// before the next row that ends a target row; the target column and weight
// of each source column are worked out once.
bool ResampleAreaGray(RegionRows &rows, const RegionParams &p, RegionWriter &writer, uint8_t *line, uint8_t *lineA,
                      int colFirst, int D, int rowFirst, int R, const std::vector<int> &colW,
                      const std::vector<int> &rowW, int J) {
    const int kw = p.rx1 - p.rx0, kh = p.ry1 - p.ry0;
    const int half = J / 2;
    // Per source column: the target column it is in and the next one (both
    // held to the accumulator's kw + 1 cells), as the general loop counts.
    std::vector<int> colK(static_cast<size_t>(D)), colK1(static_cast<size_t>(D));
    int k = 0, boundaries = 0;
    for (int m = 0; m < D; ++m) {
        colK[static_cast<size_t>(m)] = std::min(k, kw - 1);
        colK1[static_cast<size_t>(m)] = std::min(k + 1, kw);
        if (colW[static_cast<size_t>(m)] >= 0) {
            ++boundaries;
            if (k < kw) ++k;
        }
    }
    const int lastK = std::min(k, kw - 1);
    std::vector<int32_t> accA(static_cast<size_t>(kw) + 1, 0), accB(static_cast<size_t>(kw) + 1, 0);
    std::vector<int32_t> colSum(static_cast<size_t>(D), 0);
    int32_t *cur = accA.data(), *nxt = accB.data();
    std::vector<uint8_t> outRow(static_cast<size_t>(kw)), outA(static_cast<size_t>(kw));
    auto finish = [&](int t) {
        outRow[static_cast<size_t>(t)] = static_cast<uint8_t>(std::clamp((cur[t] + half) / J, 0, 255));
    };
    bool pending = false;
    auto weighPending = [&] {
        if (!pending) return;
        for (int m = 0; m < D; ++m) {
            const int32_t v = colSum[static_cast<size_t>(m)];
            const int W = colW[static_cast<size_t>(m)];
            const int kk = colK[static_cast<size_t>(m)];
            if (W < 0) {
                cur[kk] += kAreaOne * v;
            } else {
                cur[kk] += (kAreaOne - W) * v;
                cur[colK1[static_cast<size_t>(m)]] += W * v;
            }
        }
        std::fill(colSum.begin(), colSum.end(), 0);
        pending = false;
    };
    rows.skip(rowFirst);
    int rowsOut = 0;
    for (int r = 0; r < R && rowsOut < kh; ++r) {
        rows.next(line, lineA);
        const uint8_t *src = line + colFirst;
        const int P = rowW[static_cast<size_t>(r)];
        if (P < 0) {
            for (int m = 0; m < D; ++m) colSum[static_cast<size_t>(m)] += src[m];
            pending = true;
            continue;
        }
        weighPending();
        const int S = kAreaOne - P;
        for (int m = 0; m < D; ++m) {
            const int v = src[m];
            const int W = colW[static_cast<size_t>(m)];
            const int kk = colK[static_cast<size_t>(m)];
            if (W < 0) {
                cur[kk] += S * v;
                nxt[kk] += P * v;
            } else {
                const int k1 = colK1[static_cast<size_t>(m)];
                cur[kk] += (S * (kAreaOne - W) * v) >> 10;
                nxt[kk] += (P * (kAreaOne - W) * v) >> 10;
                cur[k1] += (S * W * v) >> 10;
                nxt[k1] = (P * W * v) >> 10;
                finish(kk);
            }
        }
        if (boundaries < kw) finish(lastK);
        if (!writer.write(outRow.data(), outA.data())) return false;
        ++rowsOut;
        cur[0] = 0;
        std::swap(cur, nxt);
    }
    weighPending();
    if (rowsOut < kh && !(p.abortCheck && p.abortCheck(p.abortData))) {
        for (int t = 0; t < kw; ++t) finish(t);
        if (!writer.write(outRow.data(), outA.data())) return false;
    }
    return true;
}

bool ResampleArea(RegionRows &rows, const RegionParams &p, RegionWriter &writer, uint8_t *line, uint8_t *lineA,
                  const int *xs, const int *ys) {
    const int kw = p.rx1 - p.rx0, kh = p.ry1 - p.ry0, c = p.comps;
    const int cell = c + (p.hasAlpha ? 1 : 0);
    int colFirst, colEnd, rowFirst, rowEnd;
    TableRange(xs, p.w, p.rx0, p.rx1, colFirst, colEnd);
    TableRange(ys, p.h, p.ry0, p.ry1, rowFirst, rowEnd);
    const int D = colEnd - colFirst, R = rowEnd - rowFirst;
    const float kx = static_cast<float>(D) / kw, ky = static_cast<float>(R) / kh;
    const int J = std::max(1, static_cast<int>(kx * static_cast<float>(kAreaOne) * ky));
    const int half = J / 2;
    const std::vector<int> colW = AreaWeights(D, kx), rowW = AreaWeights(R, ky);
    if (cell == 1) return ResampleAreaGray(rows, p, writer, line, lineA, colFirst, D, rowFirst, R, colW, rowW, J);
    const size_t cells = static_cast<size_t>(kw + 1) * cell;
    std::vector<int32_t> accA(cells, 0), accB(cells, 0);
    int32_t *cur = accA.data(), *nxt = accB.data();
    std::vector<uint8_t> outRow(static_cast<size_t>(kw) * c), outA(static_cast<size_t>(kw));
    auto finish = [&](int k) {
        if (k >= kw) return;
        for (int q = 0; q < cell; ++q) {
            const int v = std::clamp((cur[k * cell + q] + half) / J, 0, 255);
            if (q < c)
                outRow[static_cast<size_t>(k) * c + q] = static_cast<uint8_t>(v);
            else
                outA[static_cast<size_t>(k)] = static_cast<uint8_t>(v);
        }
    };
    rows.skip(rowFirst);
    int rowsOut = 0;
    for (int r = 0; r < R && rowsOut < kh; ++r) {
        rows.next(line, lineA);
        const int P = rowW[static_cast<size_t>(r)];
        const int S = kAreaOne - P;
        int k = 0, finished = 0;
        for (int m = 0; m < D; ++m) {
            const int col = colFirst + m;
            const int W = colW[static_cast<size_t>(m)];
            const int kk = std::min(k, kw - 1), k1 = std::min(k + 1, kw);
            for (int q = 0; q < cell; ++q) {
                const int v = q < c ? line[int64_t(col) * c + q] : lineA[col];
                if (P < 0) {
                    if (W < 0) {
                        cur[kk * cell + q] += kAreaOne * v;
                    } else {
                        cur[kk * cell + q] += (kAreaOne - W) * v;
                        cur[k1 * cell + q] += W * v;
                    }
                } else if (W < 0) {
                    cur[kk * cell + q] += S * v;
                    nxt[kk * cell + q] += P * v;
                } else {
                    cur[kk * cell + q] += (S * (kAreaOne - W) * v) >> 10;
                    nxt[kk * cell + q] += (P * (kAreaOne - W) * v) >> 10;
                    cur[k1 * cell + q] += (S * W * v) >> 10;
                    nxt[k1 * cell + q] = (P * W * v) >> 10;
                }
            }
            if (W >= 0) {
                if (P >= 0) {
                    finish(kk);
                    ++finished;
                }
                if (k < kw) ++k;
            }
        }
        if (P >= 0) {
            if (finished < kw) finish(std::min(k, kw - 1));
            if (!writer.write(outRow.data(), outA.data())) return false;
            ++rowsOut;
            for (int q = 0; q < cell; ++q) cur[q] = 0;
            std::swap(cur, nxt);
        }
    }
    if (rowsOut < kh && !(p.abortCheck && p.abortCheck(p.abortData))) {
        for (int k = 0; k < kw; ++k) finish(k);
        if (!writer.write(outRow.data(), outA.data())) return false;
    }
    return true;
}

// The shared frame of the three resamplers.
ImageBand ResampleRegion(RegionRows &rows, RegionParams p) {
    ImageBand band;
    if (p.w <= 0 || p.h <= 0 || p.tw <= 0 || p.th <= 0) return band;
    p.tw = std::min(p.tw, p.w);
    p.th = std::min(p.th, p.h);
    if (p.rx0 == p.rx1 || p.ry0 == p.ry1) {
        p.rx0 = p.ry0 = 0;
        p.rx1 = p.tw;
        p.ry1 = p.th;
    } else {
        p.rx0 = std::clamp(p.rx0, 0, p.tw);
        p.rx1 = std::clamp(p.rx1, 0, p.tw);
        p.ry0 = std::clamp(p.ry0, 0, p.th);
        p.ry1 = std::clamp(p.ry1, 0, p.th);
    }
    const int kw = p.rx1 - p.rx0, kh = p.ry1 - p.ry0;
    if (kw <= 0 || kh <= 0) return band;
    // The index tables hold an entry per source column and row (sizes from
    // the file), bounded like every buffer from input.
    if (!tavro::SizeFits(p.w, sizeof(int)) || !tavro::SizeFits(p.h, sizeof(int))) return RefuseImageSize();
    band.components = p.outComps;
    band.hasAlpha = p.hasAlpha;
    band.rx0 = p.rx0;
    band.ry0 = p.ry0;
    band.rx1 = p.rx1;
    band.ry1 = p.ry1;
    if (!p.out) {
        // The band is at most the target size, itself at most the device's
        // footprint of the image: bounded like every buffer from input.
        const int64_t bytes = tavro::CheckedMul(int64_t(kw) * kh, p.outComps + (p.hasAlpha ? 1 : 0));
        if (bytes < 0 || !tavro::SizeFits(bytes, 1)) return ImageBand();
        band.data = static_cast<uint8_t *>(tavro::TryAllocArray(bytes, 1));
        if (!band.data) return ImageBand();
        memset(band.data, 0, static_cast<size_t>(bytes));
    }
    RegionWriter writer(p, band);
    Buffer<uint8_t> line = TryBuffer<uint8_t>(int64_t(p.w) * p.comps), lineA = TryBuffer<uint8_t>(p.w);
    bool done = false;
    if (writer.ok() && line && lineA) {
        memset(line.get(), 0, static_cast<size_t>(p.w) * p.comps);
        memset(lineA.get(), 0, static_cast<size_t>(p.w));
        if (p.tw == p.w && p.th == p.h) {
            done = ResampleSameSize(rows, p, writer, line.get(), lineA.get());
        } else {
            Buffer<int> xs(MakeIndexTable(p.w, p.tw, true)), ys(MakeIndexTable(p.h, p.th, true));
            done = p.useArea && (p.w / p.tw) * (p.h / p.th) < kAreaMaxRatio
                       ? ResampleArea(rows, p, writer, line.get(), lineA.get(), xs.get(), ys.get())
                       : ResampleBox(rows, p, writer, line.get(), lineA.get(), xs.get(), ys.get());
        }
    }
    const bool aborted = p.abortCheck && p.abortCheck(p.abortData);
    if (!done || aborted || p.out) {
        free(band.data);
        return ImageBand();
    }
    return band;
}

// Rows from an ImageRowSource.
class SourceRows : public RegionRows {
public:
    SourceRows(ImageRowSource sourceA, void *dataA, int wA, int comps)
        : source(sourceA), data(dataA), scratch(static_cast<size_t>(wA) * (comps + 1)), w(wA) {}
    bool next(uint8_t *colors, uint8_t *alpha) override { return source(data, colors, alpha); }
    uint8_t *scratchColors() override { return scratch.data(); }
    uint8_t *scratchAlpha() override { return scratch.data() + scratch.size() - static_cast<size_t>(w); }

private:
    ImageRowSource source;
    void *data;
    std::vector<uint8_t> scratch;
    int w;
};

// Rows of packed bytes: colours (and alpha) stored one byte a sample, or
// bits-per-sample samples mapped through a lookup table.
class PackedRows : public RegionRows {
public:
    PackedRows(ImageByteInput &inputA, int wA, int compsA, int bitsA, bool hasAlphaA, const uint8_t *lookupA,
               int lookupCompsA, const uint8_t (*transferA)[256])
        : input(inputA), w(wA), comps(compsA), bits(bitsA), hasAlpha(hasAlphaA), lookup(lookupA),
          lookupComps(lookupCompsA), transfer(transferA) {
        rowBytes = bitsA == 8 ? int64_t(wA) * compsA : (int64_t(wA) * bitsA + 7) / 8;
        packed.resize(static_cast<size_t>(rowBytes) + (hasAlphaA ? static_cast<size_t>(wA) : 0));
        samples.resize(static_cast<size_t>((wA + 7) & ~7) + 8);
        scratch.resize(static_cast<size_t>(wA) * (std::max(compsA, lookupCompsA) + 1));
        // One-bit grey rows are spread eight samples a byte through a
        // table of the two values.
        if (bitsA == 1 && compsA == 1 && !hasAlphaA && (!lookupA || lookupCompsA == 1)) {
            value[0] = lookupA ? lookupA[0] : 0;
            value[1] = lookupA ? lookupA[1] : 1;
            spread.resize(256 * 8);
            for (int b = 0; b < 256; ++b)
                for (int i = 0; i < 8; ++i) spread[static_cast<size_t>(b * 8 + i)] = value[(b >> (7 - i)) & 1];
        }
    }
    bool oneBit(uint8_t *values) override {
        if (spread.empty()) return false;
        values[0] = value[0];
        values[1] = value[1];
        return true;
    }
    bool nextPacked(uint8_t *out) override {
        if (input.read(packed.data(), rowBytes) < rowBytes) return false;
        memcpy(out, packed.data(), static_cast<size_t>(rowBytes));
        return true;
    }
    bool next(uint8_t *colors, uint8_t *alpha) override {
        if (!spread.empty()) {
            if (input.read(packed.data(), rowBytes) < rowBytes) return false;
            const int whole = w / 8;
            for (int i = 0; i < whole; ++i) memcpy(colors + i * 8, &spread[size_t(packed[size_t(i)]) * 8], 8);
            if (w % 8) memcpy(colors + whole * 8, &spread[size_t(packed[size_t(whole)]) * 8], size_t(w % 8));
            return true;
        }
        if (bits == 8 && !lookup) {
            const int64_t total = static_cast<int64_t>(packed.size());
            if (input.read(packed.data(), total) < total) return false;
            memcpy(colors, packed.data(), static_cast<size_t>(rowBytes));
            if (hasAlpha) memcpy(alpha, packed.data() + rowBytes, static_cast<size_t>(w));
            if (transfer)
                for (int64_t i = 0; i < rowBytes; ++i) colors[i] = transfer[i % comps][colors[i]];
            return true;
        }
        if (!ReadUnpackedLine(input, packed.data(), static_cast<int>(rowBytes), bits, w, samples.data())) return false;
        for (int x = 0; x < w; ++x) {
            const uint8_t s = samples[static_cast<size_t>(x)];
            if (!lookup)
                colors[x] = s;
            else if (lookupComps == 1)
                colors[x] = lookup[s];
            else
                memcpy(colors + int64_t(x) * 3, lookup + 3 * s, 3);
        }
        return true;
    }
    void skip(int rows) override { input.skip(int64_t(rows) * static_cast<int64_t>(packed.size())); }
    uint8_t *scratchColors() override { return scratch.data(); }
    uint8_t *scratchAlpha() override { return scratch.data() + scratch.size() - static_cast<size_t>(w); }

private:
    ImageByteInput &input;
    int w, comps, bits;
    bool hasAlpha;
    const uint8_t *lookup;
    int lookupComps;
    const uint8_t (*transfer)[256];
    int64_t rowBytes;
    std::vector<uint8_t> packed, samples, scratch, spread;
    uint8_t value[2] = {0, 0};
};

// Byte tables of the transfer functions, when all `count` are usable.
bool BuildTransferTables(Function *const *transfer, int count, uint8_t (*tables)[256]) {
    if (!transfer) return false;
    for (int i = 0; i < count; ++i) {
        const Function *f = transfer[i];
        if (!f || f->getType() == -1 || f->getInputCount() != 1 || f->getOutputCount() != 1) return false;
    }
    for (int i = 0; i < count; ++i)
        for (int v = 0; v < 256; ++v) {
            double in = v / 255.0, out = 0;
            transfer[i]->transform(&in, &out);
            tables[i][v] = static_cast<uint8_t>(std::clamp(RasterRound(out * 255), 0, 255));
        }
    return true;
}

}  // namespace

OpenImageStream::OpenImageStream(XRefTable *xref, const PDFValue *object) {
    if (object->isStream()) {
        str = object->getStream();
    } else {
        value = std::make_unique<PDFValue>();
        object->resolve(xref, value.get());
        if (value->isStream()) str = value->getStream();
    }
    if (str) str->rewind();
}

OpenImageStream::~OpenImageStream() {
    if (str) str->close();
    if (value) value->clear();
}

bool OpenImageStream::failed() const { return !str || str->getErrorCode() != 0; }

int64_t ImageByteInput::read(uint8_t *buffer, int64_t count) {
    if (cache) {
        const int64_t n = cache->readBlock(buffer, count);
        position += n > 0 ? n : 0;
        return n;
    }
    int64_t done = 0;
    while (done < count) {
        const int n = pdf->readBlock(reinterpret_cast<char *>(buffer + done),
                                     static_cast<int>(std::min<int64_t>(count - done, INT32_MAX)));
        if (n <= 0) break;
        done += n;
    }
    return done;
}

void ImageByteInput::skip(int64_t count) {
    if (count <= 0) return;
    if (cache) {
        position += count;
        cache->seekTo(position);
        return;
    }
    uint8_t buf[4096];
    while (count > 0) {
        const int64_t n = read(buf, std::min<int64_t>(count, sizeof buf));
        if (n <= 0) return;
        count -= n;
    }
}

void tavro::ReduceImageCopySize(int64_t &w, int64_t &h, int bytesPerPixel) {
    while ((w > kImageCopySide || h > kImageCopySide) && w * h * bytesPerPixel > kImageCopyLimit) {
        w -= w / 40;
        h -= h / 40;
    }
}

int IndexTableEntry(int64_t i, int n, int m, bool rounded) {
    if (i == n - 1) return m - 1;
    const double r = static_cast<double>(m) / n;
    const int v = rounded ? RasterRound(double(i) * r) : RasterFloor(double(i) * r);
    return std::clamp(v, 0, m - 1);
}

double PositionTableEntry(int64_t i, int n, int m) {
    if (i == n - 1) return m - 1;
    return double(i) * (static_cast<double>(m) / n);
}

int *MakeIndexTable(int n, int m, bool rounded) {
    int *t = static_cast<int *>(AllocArray(std::max(n, 1), sizeof(int)));
    for (int i = 0; i < n; ++i) t[i] = IndexTableEntry(i, n, m, rounded);
    return t;
}

uint8_t *ReadUnpackedLine(ImageByteInput &input, uint8_t *packed, int bytes, int bits, int count, uint8_t *output) {
    if (input.read(packed, bytes) < bytes) return nullptr;
    if (bits == 8) {
        memcpy(output, packed, static_cast<size_t>(count));
    } else if (bits == 1) {
        for (int i = 0; i < (count + 7) / 8; ++i) {
            const uint8_t b = packed[i];
            for (int k = 0; k < 8; ++k) output[i * 8 + k] = (b >> (7 - k)) & 1;
        }
    } else {
        uint32_t acc = 0;
        int have = 0, next = 0;
        const uint32_t mask = (1u << bits) - 1;
        for (int i = 0; i < count; ++i) {
            while (have < bits) {
                acc = (acc << 8) | packed[next++];
                have += 8;
            }
            have -= bits;
            output[i] = static_cast<uint8_t>((acc >> have) & mask);
        }
    }
    return output;
}

namespace {

// Whether the row buffers of PackedRows or SourceRows (a packed row, its
// samples and a converted row: under 2 x (components + 2) bytes a column)
// fit the limit for sizes from input; the width comes from the file.
bool RowBuffersFit(int width, int components) { return tavro::SizeFits(width, 2 * (int64_t(components) + 2)); }

// Whether every RGB entry of the lookup of bits-per-sample samples is grey;
// their grey values go to out.
bool GreyOfLookup(const uint8_t *lookup, int bits, uint8_t *out) {
    for (int i = 0; i < (1 << bits); ++i) {
        const uint8_t *e = lookup + 3 * i;
        if (e[0] != e[1] || e[0] != e[2]) return false;
        out[i] = e[0];
    }
    return true;
}

}  // namespace

ImageBand DecodeImageRegion(ImageRowSource source, void *data, int width, int height, int tw, int th, int components,
                            int rx0, int ry0, int rx1, int ry1, bool hasAlpha, tavro::ImageCacheStream *out,
                            ImageAbortCheck abortCheck, void *abortData, bool smooth) {
    if (!RowBuffersFit(width, components)) return RefuseImageSize();
    SourceRows rows(source, data, width, components);
    const bool area = smooth && (components == 1 || components == 3);
    return ResampleRegion(rows, {width, height, tw, th, components, components, hasAlpha, rx0, ry0, rx1, ry1, out,
                                 abortCheck, abortData, area});
}

ImageBand ReadCachedImageRegion(ImageByteInput &input, int width, int height, int tw, int th, int components,
                                Function *const *transfer, int rx0, int ry0, int rx1, int ry1, bool hasAlpha,
                                tavro::ImageCacheStream *out, ImageAbortCheck abortCheck, void *abortData,
                                bool smooth) {
    if (components != 1 && components != 3 && components != 4) return ImageBand();
    if (!RowBuffersFit(width, components)) return RefuseImageSize();
    uint8_t tables[4][256];
    const bool useTransfer = BuildTransferTables(transfer, components, tables);
    PackedRows rows(input, width, components, 8, hasAlpha, nullptr, components, useTransfer ? tables : nullptr);
    return ResampleRegion(rows, {width, height, tw, th, components, components == 4 ? 3 : components, hasAlpha, rx0,
                                 ry0, rx1, ry1, out, abortCheck, abortData, smooth});
}

ImageBand DecodeImageBand(ImageByteInput &input, const ImageBandRequest &r) {
    if (r.bits < 1 || r.bits > 8 || (r.outComponents != 1 && r.outComponents != 3)) return ImageBand();
    // Three components need the table that makes them.
    if (r.outComponents == 3 && !r.lookup) return ImageBand();
    if (!RowBuffersFit(r.width, r.outComponents)) return RefuseImageSize();
    // A grey image drawn in RGB (a scan on a colour page) has equal
    // channels: it is averaged once, as grey, and each pixel written thrice.
    uint8_t grey[256];
    if (r.outComponents == 3 && GreyOfLookup(r.lookup, r.bits, grey)) {
        PackedRows rows(input, r.width, 1, r.bits, false, grey, 1, nullptr);
        return ResampleRegion(rows, {r.width, r.height, r.tw, r.th, 1, 3, false, r.rx0, r.ry0, r.rx1, r.ry1, r.out,
                                     r.abortCheck, r.abortData, r.smooth});
    }
    PackedRows rows(input, r.width, 1, r.bits, false, r.lookup, r.outComponents, nullptr);
    return ResampleRegion(rows, {r.width, r.height, r.tw, r.th, r.outComponents, r.outComponents, false, r.rx0, r.ry0,
                                 r.rx1, r.ry1, r.out, r.abortCheck, r.abortData, r.smooth});
}

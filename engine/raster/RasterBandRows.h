#pragma once
// The device rows of an unsheared, unswapped band drawing, where each device
// row reads one band row (and the next, to interpolate) and each device
// column one band column (and the next). A row is expanded to the device
// columns once: the device rows that read the same band row (and weight)
// show it again, nearest-neighbour runs are filled by span, and a pair of
// band rows is split once into the terms that leave one multiply-add per
// device row and sample.
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/RasterImage.h"

// GCC vectorises loops at -O2 only where no remainder loop is needed;
// clang vectorises them there anyway (and has no such attribute).
#if defined(__GNUC__) && !defined(__clang__)
#define TAVRO_VECTORISED __attribute__((optimize("tree-vectorize")))
#else
#define TAVRO_VECTORISED
#endif

namespace tavro {

// The band turned a quarter: its columns as rows (with the alpha plane,
// when it has one), in storage, which is sized here.
inline ImageBand TurnedBand(const ImageBand &band, std::vector<uint8_t> *storage) {
    ImageBand t;
    const int w = band.width(), h = band.height(), comps = band.components;
    const size_t colorBytes = static_cast<size_t>(w) * h * comps;
    storage->resize(colorBytes + (band.hasAlpha ? static_cast<size_t>(w) * h : 0));
    t.data = storage->data();
    t.components = comps;
    t.hasAlpha = band.hasAlpha;
    t.rx1 = h;
    t.ry1 = w;
    for (int r = 0; r < h; ++r) {
        const uint8_t *in = band.colorRow(r);
        for (int c = 0; c < w; ++c)
            for (int q = 0; q < comps; ++q)
                t.data[(static_cast<size_t>(c) * h + r) * comps + q] = in[static_cast<size_t>(c) * comps + q];
        if (band.hasAlpha) {
            const uint8_t *a = band.alphaRow(r);
            for (int c = 0; c < w; ++c) t.data[colorBytes + static_cast<size_t>(c) * h + r] = a[c];
        }
    }
    return t;
}

// The band column a device column reads.
struct BandColumnTap {
    int index;   // its column in the band
    int weight;  // of the next column, 0 to 256
    bool next;   // there is a next column to interpolate with
    bool inside;
};

template <int Comps>
class BandRowExpander {
public:
    // taps: one per device column from the first; comps the band's
    // components (Comps when not 0).
    BandRowExpander(const ImageBand &bandA, const std::vector<BandColumnTap> &taps, int compsA)
        : band(bandA), comps(Comps ? Comps : compsA), bw(bandA.width()) {
        const int n = static_cast<int>(taps.size());
        for (int k = 0; k < n; ++k) {
            const BandColumnTap &t = taps[static_cast<size_t>(k)];
            if (!t.inside) continue;
            if (first < 0) first = k;
            last = k;
            columns.push_back({k, t.index, t.weight, t.next});
            Run *run = runs.empty() ? nullptr : &runs.back();
            if (run && run->k0 + run->len == k && run->len == 1 &&
                (t.index == run->index || t.index == run->index + 1)) {
                run->repeat = t.index == run->index;
                ++run->len;
            } else if (run && run->k0 + run->len == k &&
                       t.index == (run->repeat ? run->index : run->index + run->len)) {
                ++run->len;
            } else {
                runs.push_back({k, 1, t.index, false});
            }
        }
    }

    // The first and last device columns (from the first tap) read; first is
    // -1 when none is.
    int firstColumn() const { return first; }
    int lastColumn() const { return last; }

    // Device columns of band row r, by the nearest sample.
    void nearest(int r, uint8_t *colors, uint8_t *alphas) const {
        const uint8_t *row = band.colorRow(r);
        const uint8_t *alpha = band.hasAlpha ? band.alphaRow(r) : nullptr;
        for (const Run &run : runs) {
            uint8_t *out = colors + static_cast<size_t>(run.k0) * comps;
            const uint8_t *p = row + static_cast<size_t>(run.index) * comps;
            if (run.repeat) {
                for (int j = 0; j < run.len; ++j, out += comps) {
#pragma GCC unroll 4
                    for (int q = 0; q < comps; ++q) out[q] = p[q];
                }
                if (alpha) memset(alphas + run.k0, alpha[run.index], static_cast<size_t>(run.len));
            } else {
                memcpy(out, p, static_cast<size_t>(run.len) * comps);
                if (alpha) memcpy(alphas + run.k0, alpha + run.index, static_cast<size_t>(run.len));
            }
        }
    }

    // Device columns between band rows r and r + 1 at the weight fy (0 to
    // 256) of row r + 1: the bilinear blend of the sample, its right, lower
    // and lower right neighbours, exactly as
    //   (p00 w00 + p10 w10 + p01 w01 + p11 w11) >> 8
    // with t = fx fy >> 8, w00 = 256 - fx - fy + t, w10 = fx - t,
    // w01 = fy - t, w11 = t; which is
    //   (256 p00 + fx (p10 - p00) + fy (p01 - p00) + t (p00 - p10 - p01 + p11)) >> 8.
    // A column without a next one takes its sample as it is.
    // once: no other device row reads rows r and r + 1, which are then
    // blended straight from the band.
    void blend(int r, int fy, bool once, uint8_t *colors, uint8_t *alphas) {
        if (once && r != splitRow) {
            blendOnce<Comps>(band.colorRow(r), static_cast<size_t>(bw) * comps, comps, fy, colors);
            if (band.hasAlpha) blendOnce<1>(band.alphaRow(r), static_cast<size_t>(bw), 1, fy, alphas);
            return;
        }
        if (r != splitRow) split(r);
        if (first < 0) return;
        const size_t n = static_cast<size_t>(last - first + 1);
        Blend(colorTerms, n * comps, fy, colors + static_cast<size_t>(first) * comps);
        if (band.hasAlpha) Blend(alphaTerms, n, fy, alphas + first);
    }

private:
    struct Run {
        int k0, len;  // device columns from the first tap
        int index;    // band column of the first
        bool repeat;  // one sample for all, else consecutive ones
    };
    struct Column {
        int k, index, weight;
        bool next;
    };
    // Per sample of the device columns from the first read: its column's
    // fx, 256 p00 + fx (p10 - p00), p01 - p00 and p00 - p10 - p01 + p11.
    // Columns without a next one keep fx and the last two at 0.
    struct Terms {
        std::vector<int32_t> fx, base;
        std::vector<int16_t> down, cross;
    };

    // One device row: one multiply-add pair per sample, over the samples
    // in one run (fx is kept per sample so that the loop has no columns).
    TAVRO_VECTORISED static void Blend(const Terms &t, size_t samples, int fy, uint8_t *out) {
        const int32_t *fx = t.fx.data(), *base = t.base.data();
        const int16_t *down = t.down.data(), *cross = t.cross.data();
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<uint8_t>((base[i] + fy * down[i] + ((fx[i] * fy) >> 8) * cross[i]) >> 8);
    }

    template <int C>
    void blendOnce(const uint8_t *row0, size_t stride, int c, int fy, uint8_t *out) const {
        const int n = C ? C : c;
        for (const Column &col : columns) {
            const uint8_t *p0 = row0 + static_cast<size_t>(col.index) * n, *p1 = p0 + stride;
            uint8_t *o = out + static_cast<size_t>(col.k) * n;
            if (!col.next) {
#pragma GCC unroll 4
                for (int q = 0; q < n; ++q) o[q] = p0[q];
                continue;
            }
            const int fx = col.weight, t = (fx * fy) >> 8;
            const int w00 = 256 - fx - fy + t, w10 = fx - t, w01 = fy - t;
#pragma GCC unroll 4
            for (int q = 0; q < n; ++q)
                o[q] = static_cast<uint8_t>((p0[q] * w00 + p0[q + n] * w10 + p1[q] * w01 + p1[q + n] * t) >> 8);
        }
    }

    // The terms of band rows r and r + 1 for the device columns of a
    // component count c, from rows of `stride` bytes.
    template <int C>
    void splitRows(Terms &t, const uint8_t *row0, size_t stride, int c) const {
        const int n = C ? C : c;
        int32_t *base = t.base.data();
        int16_t *down = t.down.data(), *cross = t.cross.data();
        for (const Column &col : columns) {
            const size_t i = static_cast<size_t>(col.k - first) * n;
            const uint8_t *p0 = row0 + static_cast<size_t>(col.index) * n, *p1 = p0 + stride;
            if (!col.next) {
#pragma GCC unroll 4
                for (int q = 0; q < n; ++q) base[i + q] = 256 * p0[q];
                continue;
            }
#pragma GCC unroll 4
            for (int q = 0; q < n; ++q) {
                const int p00 = p0[q], p10 = p0[q + n], p01 = p1[q], p11 = p1[q + n];
                base[i + q] = 256 * p00 + col.weight * (p10 - p00);
                down[i + q] = static_cast<int16_t>(p01 - p00);
                cross[i + q] = static_cast<int16_t>(p00 - p10 - p01 + p11);
            }
        }
    }

    static void Size(Terms &t, size_t columns, int comps) {
        t.fx.assign(columns * comps, 0);
        t.base.assign(columns * comps, 0);
        t.down.assign(columns * comps, 0);
        t.cross.assign(columns * comps, 0);
    }

    void split(int r) {
        splitRow = r;
        if (first < 0) return;
        if (colorTerms.fx.empty()) {
            const size_t n = static_cast<size_t>(last - first + 1);
            Size(colorTerms, n, comps);
            if (band.hasAlpha) Size(alphaTerms, n, 1);
            for (const Column &col : columns) {
                const int w = col.next ? col.weight : 0;
                const size_t k = static_cast<size_t>(col.k - first);
                for (int q = 0; q < comps; ++q) colorTerms.fx[k * comps + q] = w;
                if (band.hasAlpha) alphaTerms.fx[k] = w;
            }
        }
        splitRows<Comps>(colorTerms, band.colorRow(r), static_cast<size_t>(bw) * comps, comps);
        if (band.hasAlpha) splitRows<1>(alphaTerms, band.alphaRow(r), static_cast<size_t>(bw), 1);
    }

    const ImageBand &band;
    const int comps, bw;
    int first = -1, last = -1;
    std::vector<Column> columns;
    std::vector<Run> runs;
    int splitRow = -1;
    Terms colorTerms, alphaTerms;
};

}  // namespace tavro

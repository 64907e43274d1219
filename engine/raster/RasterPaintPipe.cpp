// The pixel pipes: the general compositing painter, the specialised painters
// for the common cases, and the anti-aliased row and clip helpers.
//
// Every painter is a template over the pixmap's colour mode, so the mode is
// decided once when the pipe is set up; the specialised painters have no
// per-pixel test of state flags.
#include "raster/RasterPaintPipe.h"

#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterHalftone.h"
#include "raster/RasterPixmap.h"

using tavro::kRasterBGR8;
using tavro::kRasterMono1;
using tavro::kRasterMono8;
using tavro::kRasterRGB8;

namespace {

template <int Mode>
constexpr int kComponents = Mode == kRasterRGB8 || Mode == kRasterBGR8 ? 3 : 1;

// Alpha of two layers over each other.
inline int Union(int a, int b) { return a + b - ScaleDown255(a * b); }
// From c towards s by a.
inline int Mix(int a, int c, int s) { return ScaleDown255((255 - a) * c + a * s); }
// Colour of a source (alpha a, colour s) over c when the result alpha is r >= 1.
inline int Over(int r, int a, int c, int s) { return ((r - a) * c + a * s) / r; }

inline void Touch(RasterCore &r, int x, int y) {
    if (x < r.touchedXMin) r.touchedXMin = x;
    if (x > r.touchedXMax) r.touchedXMax = x;
    if (y < r.touchedYMin) r.touchedYMin = y;
    if (y > r.touchedYMax) r.touchedYMax = y;
}

// Destination colour of column x in red-green-blue order.
template <int Mode>
inline void ReadColor(const uint8_t *row, int x, int *c) {
    if constexpr (Mode == kRasterMono1) {
        c[0] = tavro::Mono1Bit(row, x) ? 255 : 0;
    } else if constexpr (Mode == kRasterMono8) {
        c[0] = row[x];
    } else if constexpr (Mode == kRasterRGB8) {
        const uint8_t *p = row + 3 * x;
        c[0] = p[0];
        c[1] = p[1];
        c[2] = p[2];
    } else {
        const uint8_t *p = row + 3 * x;
        c[0] = p[2];
        c[1] = p[1];
        c[2] = p[0];
    }
}

// Writes c (red-green-blue order) to column x, through the transfer tables
// unless raw (a result alpha of 0 writes its zeros untransferred).
template <int Mode>
inline void WriteColor(const RasterDrawParams *st, uint8_t *row, int x, int y, const int *c, bool raw = false) {
    if constexpr (Mode == kRasterMono1) {
        const int g = raw ? c[0] : st->transferGray[c[0]];
        tavro::SetMono1Bit(row, x, g >= st->halftone->threshold(x, y));
    } else if constexpr (Mode == kRasterMono8) {
        row[x] = static_cast<uint8_t>(raw ? c[0] : st->transferGray[c[0]]);
    } else {
        const uint8_t r = static_cast<uint8_t>(raw ? c[0] : st->transferRed[c[0]]);
        const uint8_t g = static_cast<uint8_t>(raw ? c[1] : st->transferGreen[c[1]]);
        const uint8_t b = static_cast<uint8_t>(raw ? c[2] : st->transferBlue[c[2]]);
        uint8_t *p = row + 3 * x;
        if constexpr (Mode == kRasterRGB8) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        } else {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

template <int Mode>
inline void LoadSource(const uint8_t *src, int *c) {
    c[0] = src[0];
    if constexpr (kComponents<Mode> == 3) {
        c[1] = src[1];
        c[2] = src[2];
    }
}

// The leading run of zero shape bytes, with the colour source kept in step.
inline void SkipZeroShape(int &x0, int x1, const uint8_t *&shape, const uint8_t *&colors, int colorStep) {
    while (x0 <= x1 && *shape == 0) {
        ++x0;
        ++shape;
        colors += colorStep;
    }
}

void BlendInPlace(RasterBlendFunc blend, const int *src, const int *dest, int *out, int n, int mode) {
    if (blend == BlendMultiply) {
        for (int k = 0; k < n; ++k) out[k] = ScaleDown255(src[k] * dest[k]);
    } else if (blend == BlendScreen) {
        for (int k = 0; k < n; ++k) out[k] = src[k] + dest[k] - ScaleDown255(src[k] * dest[k]);
    } else if (blend == BlendOverlay) {
        for (int k = 0; k < n; ++k)
            out[k] = dest[k] < 128 ? ScaleDown255(2 * src[k] * dest[k])
                                   : 255 - 2 * ScaleDown255((255 - src[k]) * (255 - dest[k]));
    } else {
        uint8_t s[3] = {}, d[3] = {}, b[3] = {};
        for (int k = 0; k < n; ++k) s[k] = static_cast<uint8_t>(src[k]), d[k] = static_cast<uint8_t>(dest[k]);
        blend(s, d, b, mode);
        for (int k = 0; k < n; ++k) out[k] = b[k];
    }
}

// The full compositing rule, for every state and pixmap.
template <int Mode>
void PaintGeneral(RasterCore &r, const RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                  const uint8_t *colors) {
    constexpr int n = kComponents<Mode>;
    const uint8_t *src = colors ? colors : pipe->sourceColor;
    const int srcStep = colors ? n : 0;
    if (shape) SkipZeroShape(x0, x1, shape, src, srcStep);
    if (x0 > x1) return;
    Touch(r, x0, y);

    const RasterDrawParams *st = r.state.get();
    const RasterPixmap *bm = r.bitmap;
    uint8_t *row = bm->getRow(y);
    uint8_t *alpha = bm->alpha ? bm->getAlphaRow(y) + x0 : nullptr;
    const uint8_t *mask = st->softMask ? st->softMask->getRow(y) + x0 : nullptr;
    const RasterPixmap *backdrop = r.groupBackdrop;
    const int bx = x0 + r.groupBackdropX, by = y + r.groupBackdropY;
    const bool knockout = st->knockoutGroup != 0;
    // A knockout group without a backdrop pixmap (a caller error) composites
    // over its own pixels instead of reading through a null pointer.
    const uint8_t *knockRow = knockout && backdrop ? backdrop->getRow(by) : nullptr;
    const uint8_t *backAlpha =
        st->nonIsolatedGroup && backdrop && backdrop->alpha ? backdrop->getAlphaRow(by) + bx : nullptr;
    const RasterBlendFunc blend = st->blendFunction;
    const bool opaqueCopy = pipe->opaque && !blend;
    const int rule = pipe->resultRule;
    int last = x0;

    for (int x = x0, i = 0; x <= x1; ++x, ++i, src += srcStep) {
        const int s = shape ? shape[i] : 255;
        if (s == 0) continue;
        const int m = mask ? mask[i] : 255;
        if (m == 0) continue;
        last = x;
        int cSrc[3] = {};
        LoadSource<Mode>(src, cSrc);
        if (opaqueCopy) {
            WriteColor<Mode>(st, row, x, y, cSrc);
            if (alpha) alpha[i] = 255;
            continue;
        }
        const int aDest = alpha ? alpha[i] : 255;
        int aSrc = pipe->sourceAlpha;
        if (mask) aSrc = ScaleDown255(aSrc * m);
        if (shape) aSrc = ScaleDown255(aSrc * s);
        int aGroup, aResult, aBack;
        if (pipe->opaque) {
            aGroup = aResult = 255;
            aBack = aDest;
        } else if (!backAlpha) {
            if (!knockout) {
                aGroup = aResult = Union(aSrc, aDest);
                aBack = aDest;
            } else {
                aGroup = aResult = aSrc;
                aBack = 0;
            }
        } else {
            const int a0 = backAlpha[i];
            if (!knockout) {
                aGroup = Union(aSrc, aDest);
                aResult = Union(a0, aGroup);
                aBack = Union(a0, aDest);
            } else {
                aGroup = aSrc;
                aResult = Union(a0, aSrc);
                aBack = a0;
            }
        }
        int cDest[3] = {};
        if (knockRow)
            ReadColor<Mode>(knockRow, bx + i, cDest);
        else
            ReadColor<Mode>(row, x, cDest);
        if (pipe->compositesNonIsolated && s != 255) {
            // A non-isolated group started on the pixel it composes with,
            // and that backdrop comes off its colour: this bitmap's own
            // pixel, or in a knockout group the initial backdrop (cDest).
            const int aUnder = knockRow ? (backAlpha ? backAlpha[i] : 255) : aDest;
            const int t = (aUnder * 255) / s - aUnder;
            for (int k = 0; k < n; ++k) {
                const int v = cSrc[k] + ((cSrc[k] - cDest[k]) * t) / 255;
                cSrc[k] = v < 0 ? 0 : (v > 255 ? 255 : v);
            }
        }
        int cBlend[3] = {cSrc[0], cSrc[1], cSrc[2]};
        if (blend) BlendInPlace(blend, cSrc, cDest, cBlend, n, Mode);

        int c[3] = {};
        bool zero = false;
        if (rule == OpaqueBlendMono || rule == OpaqueBlendRGB) {
            for (int k = 0; k < n; ++k) c[k] = Mix(aDest, cSrc[k], cBlend[k]);
        } else if (aResult == 0) {
            zero = true;
        } else if (rule == AlphaMono || rule == AlphaRGB) {
            for (int k = 0; k < n; ++k) {
                if (aResult == aSrc)
                    c[k] = cSrc[k];
                else if (aResult == 255)
                    c[k] = Mix(aSrc, cDest[k], cSrc[k]);
                else
                    c[k] = Over(aResult, aSrc, cDest[k], cSrc[k]);
            }
        } else {
            for (int k = 0; k < n; ++k) {
                const int cMix = Mix(aBack, cSrc[k], cBlend[k]);
                if (aResult == aSrc)
                    c[k] = cMix;
                else if (aResult == 255 && aBack == 255)
                    c[k] = Mix(aSrc, cDest[k], cBlend[k]);
                else
                    c[k] = Over(aResult, aSrc, cDest[k], cMix);
            }
        }
        WriteColor<Mode>(st, row, x, y, c, zero);
        if (alpha) alpha[i] = static_cast<uint8_t>(aGroup);
    }
    Touch(r, last, y);
}

// Fills count pixels of a byte-per-component row from column x0 with one
// pixel already in the row's byte order (mono: px[0]).
template <int Mode>
inline void FillRun(uint8_t *row, int x0, size_t count, const uint8_t *px) {
    constexpr int n = kComponents<Mode>;
    uint8_t *p = row + static_cast<size_t>(n) * x0;
    if (n == 1 || (px[0] == px[1] && px[1] == px[2])) {
        memset(p, px[0], n * count);
        return;
    }
    for (size_t i = 0; i < count; ++i, p += 3) memcpy(p, px, 3);
}

// Opaque paint without shape: a transfer-table copy.
template <int Mode>
void PaintOpaque(RasterCore &r, const RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t * /*shape*/,
                 const uint8_t *colors) {
    if (x0 > x1) return;
    Touch(r, x0, y);
    Touch(r, x1, y);
    constexpr int n = kComponents<Mode>;
    const RasterDrawParams *st = r.state.get();
    const RasterPixmap *bm = r.bitmap;
    uint8_t *row = bm->getRow(y);
    const size_t count = static_cast<size_t>(x1 - x0 + 1);
    if constexpr (Mode == kRasterMono1) {
        const RasterHalftone *ht = st->halftone;
        for (int x = x0; x <= x1; ++x) {
            const int g = st->transferGray[colors ? colors[x - x0] : pipe->sourceColor[0]];
            tavro::SetMono1Bit(row, x, g >= ht->threshold(x, y));
        }
    } else if (!colors) {
        int c[3] = {};
        LoadSource<Mode>(pipe->sourceColor, c);
        if constexpr (n == 1) {
            const uint8_t px[1] = {st->transferGray[c[0]]};
            FillRun<Mode>(row, x0, count, px);
        } else {
            uint8_t px[3] = {st->transferRed[c[0]], st->transferGreen[c[1]], st->transferBlue[c[2]]};
            if constexpr (Mode == kRasterBGR8) std::swap(px[0], px[2]);
            FillRun<Mode>(row, x0, count, px);
        }
    } else {
        for (int x = x0; x <= x1; ++x, colors += n) {
            int c[3] = {};
            LoadSource<Mode>(colors, c);
            WriteColor<Mode>(st, row, x, y, c);
        }
    }
    if (bm->alpha) memset(bm->getAlphaRow(y) + x0, 255, count);
}

// Which alpha a specialised painter gives the source of one pixel.
enum class SourceAlphaKind {
    shape,       // opaque paint: the shape itself
    shapeAlpha,  // constant alpha times shape
    mask,        // soft mask times shape
    maskAlpha,   // constant alpha times (soft mask times shape)
};

// Painters with a shape row over a pixmap with an alpha plane, or over an
// opaque one without (mono 1-bit always; a page drawn straight onto the
// paper): there each pixel comes out opaque, as the general painter gives
// it. The source alpha comes from Kind.
// WithRow: a colour row is given (else the pipe's constant colour).
template <int Mode, SourceAlphaKind Kind, bool WithRow, bool Plane>
void PaintShapedRow(RasterCore &r, const RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                    const uint8_t *colors) {
    constexpr int n = kComponents<Mode>;
    constexpr bool usesMask = Kind == SourceAlphaKind::mask || Kind == SourceAlphaKind::maskAlpha;
    const uint8_t *src = WithRow ? colors : pipe->sourceColor;
    constexpr int srcStep = WithRow ? n : 0;
    SkipZeroShape(x0, x1, shape, src, srcStep);
    if (x0 > x1) return;
    Touch(r, x0, y);
    const RasterDrawParams *st = r.state.get();
    const RasterPixmap *bm = r.bitmap;
    uint8_t *row = bm->getRow(y);
    uint8_t *alpha = Plane ? bm->getAlphaRow(y) + x0 : nullptr;
    const uint8_t *mask = usesMask ? st->softMask->getRow(y) + x0 : nullptr;
    const int sourceAlpha = pipe->sourceAlpha;
    // A constant paint is transferred once; fully covered pixels take it as is.
    int constant[3] = {};
    if constexpr (!WithRow) {
        const int c[3] = {pipe->sourceColor[0], pipe->sourceColor[1], pipe->sourceColor[2]};
        constant[0] = n == 1 ? st->transferGray[c[0]] : st->transferRed[c[0]];
        constant[1] = st->transferGreen[c[1]];
        constant[2] = st->transferBlue[c[2]];
    }
    auto writeSource = [&](int x, const int *cSrc) {
        if constexpr (WithRow)
            WriteColor<Mode>(st, row, x, y, cSrc);
        else
            WriteColor<Mode>(st, row, x, y, constant, true);
    };
    // Opaque constant paint: a run of full coverage takes the transferred
    // colour and full alpha whatever lies beneath, so it is filled at once.
    constexpr bool fillsRuns = Kind == SourceAlphaKind::shape && !WithRow;
    uint8_t runPixel[3] = {};
    if constexpr (fillsRuns && Mode != kRasterMono1) {
        for (int k = 0; k < n; ++k) runPixel[k] = static_cast<uint8_t>(constant[k]);
        if constexpr (Mode == kRasterBGR8) std::swap(runPixel[0], runPixel[2]);
    }
    int last = x0;
    for (int x = x0, i = 0; x <= x1; ++x, ++i, src += srcStep) {
        const int s = shape[i];
        if (s == 0) continue;
        if constexpr (fillsRuns) {
            if (s == 255) {
                int end = i + 1;
                while (x + (end - i) <= x1 && shape[end] == 255) ++end;
                const int count = end - i;
                if constexpr (Mode == kRasterMono1) {
                    for (int k = 0; k < count; ++k) writeSource(x + k, constant);
                } else {
                    FillRun<Mode>(row, x, static_cast<size_t>(count), runPixel);
                    if constexpr (Plane) memset(alpha + i, 255, static_cast<size_t>(count));
                }
                last = x + count - 1;
                // The loop's own step moves past the run's last pixel.
                x += count - 1;
                i += count - 1;
                continue;
            }
        }
        int aSrc;
        if constexpr (usesMask) {
            const int m = mask[i];
            if (m == 0) continue;
            aSrc = ScaleDown255(m * s);
            if constexpr (Kind == SourceAlphaKind::maskAlpha) aSrc = ScaleDown255(sourceAlpha * aSrc);
        } else if constexpr (Kind == SourceAlphaKind::shapeAlpha) {
            aSrc = ScaleDown255(sourceAlpha * s);
        } else {
            aSrc = s;
        }
        last = x;
        int cSrc[3] = {};
        LoadSource<Mode>(src, cSrc);
        if constexpr (!Plane) {
            // No alpha plane: the result is opaque.
            if (aSrc == 255) {
                writeSource(x, cSrc);
                continue;
            }
            int cDest[3] = {};
            ReadColor<Mode>(row, x, cDest);
            int c[3] = {};
            for (int k = 0; k < n; ++k) c[k] = Mix(aSrc, cDest[k], cSrc[k]);
            WriteColor<Mode>(st, row, x, y, c);
            continue;
        } else {
            const int aDest = alpha[i];
            const int aResult = Union(aSrc, aDest);
            alpha[i] = static_cast<uint8_t>(aResult);
            if (aResult == 0) {
                const int zero[3] = {};
                WriteColor<Mode>(st, row, x, y, zero, true);
                continue;
            }
            if (aResult == aSrc) {
                writeSource(x, cSrc);
                continue;
            }
            int cDest[3] = {};
            ReadColor<Mode>(row, x, cDest);
            int c[3] = {};
            // The BGR painters divide by 255 also at full result alpha.
            if (aResult == 255 && Mode != kRasterBGR8) {
                for (int k = 0; k < n; ++k) c[k] = Mix(aSrc, cDest[k], cSrc[k]);
            } else {
                for (int k = 0; k < n; ++k) c[k] = Over(aResult, aSrc, cDest[k], cSrc[k]);
            }
            WriteColor<Mode>(st, row, x, y, c);
        }
    }
    Touch(r, last, y);
}

#if defined(__SSE2__)
constexpr bool kMixesWords = true;
// The source colour's bytes under the 24 bytes of eight pixels, in three
// rows of eight 16-bit lanes.
struct WordSources {
    __m128i c0, c1, c2;
};
inline WordSources WordSourcesOf(int s0, int s1, int s2) {
    return {_mm_setr_epi16(s0, s1, s2, s0, s1, s2, s0, s1), _mm_setr_epi16(s2, s0, s1, s2, s0, s1, s2, s0),
            _mm_setr_epi16(s1, s2, s0, s1, s2, s0, s1, s2)};
}
// ScaleDown255((255 - e) * d + e * c) in each 16-bit lane, exactly as the
// scalar mix: no lane overflows, the sum being at most 255 * 255 and 382
// more when scaled down.
inline __m128i MixLanes(__m128i d, __m128i e, __m128i c) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), e), d), _mm_mullo_epi16(e, c));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(128)), 8);
}
// Eight RGB pixels at p mixed towards the source by their shape bytes.
inline void MixWordRGB(uint8_t *p, const uint8_t *shape, const WordSources &c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(shape)), zero);
    // Each pixel's shape under its three bytes: s0 s0 s0 s1 s1 s1 s2 s2 |
    // s2 s3 s3 s3 s4 s4 s4 s5 | s5 s5 s6 s6 s6 s7 s7 s7.
    const __m128i low = _mm_unpacklo_epi64(s16, s16), high = _mm_unpackhi_epi64(s16, s16);
    const __m128i e0 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(low, _MM_SHUFFLE(1, 0, 0, 0)), _MM_SHUFFLE(2, 2, 1, 1));
    const __m128i e1 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 2)), _MM_SHUFFLE(1, 0, 0, 0));
    const __m128i e2 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, _MM_SHUFFLE(2, 2, 1, 1)), _MM_SHUFFLE(3, 3, 3, 2));
    const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i back = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 16));
    const __m128i d0 = MixLanes(_mm_unpacklo_epi8(front, zero), e0, c.c0);
    const __m128i d1 = MixLanes(_mm_unpackhi_epi8(front, zero), e1, c.c1);
    const __m128i d2 = MixLanes(_mm_unpacklo_epi8(back, zero), e2, c.c2);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(d0, d1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p + 16), _mm_packus_epi16(d2, d2));
}
#else
constexpr bool kMixesWords = false;
struct WordSources {};
inline WordSources WordSourcesOf(int, int, int) { return {}; }
inline void MixWordRGB(uint8_t *, const uint8_t *, const WordSources &) {}
#endif

// Opaque constant paint through a shape row onto a byte-per-component
// pixmap without an alpha plane (text drawn straight onto the paper): the
// same pixels as PaintShapedRow gives, with the empty stretches between
// glyphs skipped a word at a time and no per-pixel state.
template <int Mode>
void PaintShapedConstantOpaque(RasterCore &r, const RasterPaintPipe *pipe, int x0, int x1, int y,
                               const uint8_t *shape) {
    constexpr int n = kComponents<Mode>;
    const int count = x1 - x0 + 1;
    int i = 0;
    auto skipZeros = [&] {
        for (uint64_t w; i + 8 <= count; i += 8) {
            memcpy(&w, shape + i, sizeof w);
            if (w) break;
        }
        while (i < count && shape[i] == 0) ++i;
    };
    skipZeros();
    if (i >= count) return;
    Touch(r, x0 + i, y);
    const RasterDrawParams *st = r.state.get();
    uint8_t *row = r.bitmap->getRow(y) + static_cast<size_t>(n) * x0;
    // Per byte of a pixel: its transfer table and source component, kept
    // in locals (stores of pixel bytes could alias arrays of them).
    const uint8_t *t0 = n == 1 ? st->transferGray : Mode == kRasterBGR8 ? st->transferBlue : st->transferRed;
    const uint8_t *t1 = st->transferGreen;
    const uint8_t *t2 = Mode == kRasterBGR8 ? st->transferRed : st->transferBlue;
    const int s0 = pipe->sourceColor[Mode == kRasterBGR8 ? 2 : 0], s1 = pipe->sourceColor[1],
              s2 = pipe->sourceColor[Mode == kRasterBGR8 ? 0 : 2];
    const uint8_t f0 = t0[s0], f1 = n == 1 ? 0 : t1[s1], f2 = n == 1 ? 0 : t2[s2];
    const bool grey = n == 1 || (f0 == f1 && f1 == f2);
    // Runs at least this long are filled by memset.
    constexpr int kLongRun = 16;
    int last = i;
    if (pipe->identityTransfer) {
        // Without transfer, mixing by the shape gives the pixel back where
        // the shape is 0 and the colour where it is 255: eight pixels with
        // any coverage are mixed alike, with no test of each pixel's shape
        // (whose mispredicted branches cost more than the mixing).
        constexpr int kWord = 8;
        const WordSources sources = WordSourcesOf(s0, s1, s2);
        for (uint64_t w; i + kWord <= count; i += kWord) {
            memcpy(&w, shape + i, sizeof w);
            if (w == 0) continue;
            uint8_t *p = row + static_cast<size_t>(n) * i;
            if (w == ~uint64_t(0)) {
                for (int j = 0; j < kWord; ++j, p += n) {
                    p[0] = f0;
                    if constexpr (n == 3) p[1] = f1, p[2] = f2;
                }
            } else if constexpr (n == 3 && kMixesWords) {
                MixWordRGB(p, shape + i, sources);
            } else {
                for (int j = 0; j < kWord; ++j, p += n) {
                    const int s = shape[i + j], a = 255 - s;
                    p[0] = static_cast<uint8_t>(ScaleDown255(a * p[0] + s * s0));
                    if constexpr (n == 3) {
                        p[1] = static_cast<uint8_t>(ScaleDown255(a * p[1] + s * s1));
                        p[2] = static_cast<uint8_t>(ScaleDown255(a * p[2] + s * s2));
                    }
                }
            }
            // The last pixel with coverage in the word (bytes in memory order).
            int top = kWord - 1;
            while (shape[i + top] == 0) --top;
            last = i + top;
        }
    }
    while (i < count) {
        const int s = shape[i];
        uint8_t *p = row + static_cast<size_t>(n) * i;
        if (s == 255) {
            int end = i + 1;
            while (end < count && shape[end] == 255) ++end;
            const int run = end - i;
            if (grey && run >= kLongRun) {
                memset(p, f0, static_cast<size_t>(n) * run);
            } else {
                for (int j = 0; j < run; ++j, p += n) {
                    p[0] = f0;
                    if constexpr (n == 3) p[1] = f1, p[2] = f2;
                }
            }
            last = end - 1;
            i = end;
        } else if (s != 0) {
            const int a = 255 - s;
            p[0] = t0[ScaleDown255(a * p[0] + s * s0)];
            if constexpr (n == 3) {
                p[1] = t1[ScaleDown255(a * p[1] + s * s1)];
                p[2] = t2[ScaleDown255(a * p[2] + s * s2)];
            }
            last = i++;
        } else {
            skipZeros();
        }
    }
    Touch(r, x0 + last, y);
}

template <int Mode, SourceAlphaKind Kind, bool Plane>
void PaintShapedOver(RasterCore &r, const RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                     const uint8_t *colors) {
    if constexpr (Kind == SourceAlphaKind::shape && !Plane && Mode != kRasterMono1) {
        if (!colors) return PaintShapedConstantOpaque<Mode>(r, pipe, x0, x1, y, shape);
    }
    if (colors)
        PaintShapedRow<Mode, Kind, true, Plane>(r, pipe, x0, x1, y, shape, colors);
    else
        PaintShapedRow<Mode, Kind, false, Plane>(r, pipe, x0, x1, y, shape, colors);
}

template <int Mode, SourceAlphaKind Kind>
void PaintShaped(RasterCore &r, const RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                 const uint8_t *colors) {
    if (Mode != kRasterMono1 && r.bitmap->alpha)
        PaintShapedOver<Mode, Kind, Mode != kRasterMono1>(r, pipe, x0, x1, y, shape, colors);
    else
        PaintShapedOver<Mode, Kind, false>(r, pipe, x0, x1, y, shape, colors);
}

// Set bits of the high and of the low nibble of a byte.
constexpr std::array<uint8_t, 256> NibbleCounts(bool high) {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const int v = high ? b >> 4 : b & 15;
        t[b] = static_cast<uint8_t>((v & 1) + ((v >> 1) & 1) + ((v >> 2) & 1) + ((v >> 3) & 1));
    }
    return t;
}
constexpr std::array<uint8_t, 256> kHighNibbleCount = NibbleCounts(true);
constexpr std::array<uint8_t, 256> kLowNibbleCount = NibbleCounts(false);

// Covered samples (0..16) of pixel x in the four rows of a coverage buffer.
inline int CoverageCount(const uint8_t *r0, const uint8_t *r1, const uint8_t *r2, const uint8_t *r3, int x) {
    const int b = x >> 1;
    const uint8_t b0 = r0[b], b1 = r1[b], b2 = r2[b], b3 = r3[b];
    if ((b0 & b1 & b2 & b3) == 0xFF) return 16;
    const std::array<uint8_t, 256> &t = (x & 1) ? kLowNibbleCount : kHighNibbleCount;
    return t[b0] + t[b1] + t[b2] + t[b3];
}

inline void ZeroShape(uint8_t *shapeRow, int a, int b) {
    if (a <= b) memset(shapeRow + a, 0, static_cast<size_t>(b - a + 1));
}

// Whether every transfer table of the state maps each value to itself.
bool IsIdentityTransfer(const RasterDrawParams &st) {
    static const std::array<uint8_t, 256> kIdentity = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
        return t;
    }();
    for (const uint8_t *table : {st.transferRed, st.transferGreen, st.transferBlue, st.transferGray})
        if (memcmp(table, kIdentity.data(), kIdentity.size()) != 0) return false;
    return true;
}

}  // namespace

void RasterCore::initPaintPipe(RasterPaintPipe *pipe, const uint8_t *color, uint8_t sourceAlpha, bool usesShape,
                               bool compositesNonIsolated) {
    if (color) memcpy(pipe->sourceColor, color, 3);
    pipe->sourceAlpha = sourceAlpha;
    const RasterDrawParams *st = state.get();
    const bool plain =
        sourceAlpha == 255 && !st->softMask && !st->nonIsolatedGroup && !st->knockoutGroup && !compositesNonIsolated;
    pipe->opaque = plain && !usesShape;
    pipe->opaqueShaped = plain && usesShape;
    const int mode = bitmap->mode;
    const bool mono = mode == kRasterMono1 || mode == kRasterMono8;
    const RasterBlendFunc blend = st->blendFunction;
    if (pipe->opaque)
        pipe->resultRule = mono ? OpaqueBlendMono : OpaqueBlendRGB;
    else if (blend)
        pipe->resultRule = mono ? AlphaBlendMono : AlphaBlendRGB;
    else
        pipe->resultRule = mono ? AlphaMono : AlphaRGB;
    pipe->compositesNonIsolated = compositesNonIsolated;

    // The first row of the choice whose state condition holds decides; a
    // 1-bit pixmap with an alpha plane keeps the general painter (the
    // others paint with or without one).
    const bool hasAlpha = bitmap->alpha != nullptr;
    const bool mono1 = mode == kRasterMono1;
    auto pick = [&](RasterSpanPainter m1, RasterSpanPainter m8, RasterSpanPainter rgb, RasterSpanPainter bgr) {
        RasterSpanPainter p = mode == kRasterMono1 ? m1 : mode == kRasterMono8 ? m8 : mode == kRasterRGB8 ? rgb : bgr;
        if (p && !(mono1 && hasAlpha)) pipe->run = p;
    };
    // Only the opaque shaped painters without an alpha plane read it.
    pipe->identityTransfer = pipe->opaqueShaped && !hasAlpha && !mono1 && IsIdentityTransfer(*st);
    pipe->run = mode == kRasterMono1   ? &RasterCore::paintSpanMono1
                : mode == kRasterMono8 ? &RasterCore::paintSpanMono8
                : mode == kRasterRGB8  ? &RasterCore::paintSpanRGB
                                       : &RasterCore::paintSpanBGR;
    if (blend) return;
    if (pipe->opaque) {
        pick(&RasterCore::paintSpanOpaqueMono1, &RasterCore::paintSpanOpaqueMono8, &RasterCore::paintSpanOpaqueRGB,
             &RasterCore::paintSpanOpaqueBGR);
    } else if (pipe->opaqueShaped) {
        pick(&RasterCore::paintSpanShapedMono1, &RasterCore::paintSpanShapedMono8, &RasterCore::paintSpanShapedRGB,
             &RasterCore::paintSpanShapedBGR);
    } else if (usesShape && !st->knockoutGroup && !compositesNonIsolated &&
               !(st->nonIsolatedGroup && groupBackdrop && groupBackdrop->alpha)) {
        if (!st->softMask) {
            pick(&RasterCore::paintSpanShapedAlphaMono1, &RasterCore::paintSpanShapedAlphaMono8,
                 &RasterCore::paintSpanShapedAlphaRGB, &RasterCore::paintSpanShapedAlphaBGR);
        } else if (!hasAlpha) {
            // The general painter rounds mask, alpha and shape in its own order.
        } else if (sourceAlpha == 255) {
            pick(nullptr, &RasterCore::paintSpanSoftMaskMono8, &RasterCore::paintSpanSoftMaskRGB, nullptr);
        } else {
            pick(nullptr, &RasterCore::paintSpanSoftMaskAlphaMono8, &RasterCore::paintSpanSoftMaskAlphaRGB, nullptr);
        }
    }
}

#define TAVRO_PAINTER(name, call)                                                                                      \
    void RasterCore::name(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors) { \
        call;                                                                                                          \
    }
TAVRO_PAINTER(paintSpanMono1, PaintGeneral<kRasterMono1>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanMono8, PaintGeneral<kRasterMono8>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanRGB, PaintGeneral<kRasterRGB8>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanBGR, PaintGeneral<kRasterBGR8>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanOpaqueMono1, PaintOpaque<kRasterMono1>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanOpaqueMono8, PaintOpaque<kRasterMono8>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanOpaqueRGB, PaintOpaque<kRasterRGB8>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanOpaqueBGR, PaintOpaque<kRasterBGR8>(*this, pipe, x0, x1, y, shape, colors))
TAVRO_PAINTER(paintSpanShapedMono1,
              (PaintShaped<kRasterMono1, SourceAlphaKind::shape>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanShapedMono8,
              (PaintShaped<kRasterMono8, SourceAlphaKind::shape>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanShapedRGB,
              (PaintShaped<kRasterRGB8, SourceAlphaKind::shape>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanShapedBGR,
              (PaintShaped<kRasterBGR8, SourceAlphaKind::shape>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanShapedAlphaMono1,
              (PaintShaped<kRasterMono1, SourceAlphaKind::shapeAlpha>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanShapedAlphaMono8,
              (PaintShaped<kRasterMono8, SourceAlphaKind::shapeAlpha>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanShapedAlphaRGB,
              (PaintShaped<kRasterRGB8, SourceAlphaKind::shapeAlpha>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanShapedAlphaBGR,
              (PaintShaped<kRasterBGR8, SourceAlphaKind::shapeAlpha>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanSoftMaskMono8,
              (PaintShaped<kRasterMono8, SourceAlphaKind::mask>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanSoftMaskRGB,
              (PaintShaped<kRasterRGB8, SourceAlphaKind::mask>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanSoftMaskAlphaMono8,
              (PaintShaped<kRasterMono8, SourceAlphaKind::maskAlpha>(*this, pipe, x0, x1, y, shape, colors)))
TAVRO_PAINTER(paintSpanSoftMaskAlphaRGB,
              (PaintShaped<kRasterRGB8, SourceAlphaKind::maskAlpha>(*this, pipe, x0, x1, y, shape, colors)))
#undef TAVRO_PAINTER

void RasterCore::paintCoverageRow(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shapes) {
    if (x0 > x1) return;
    const uint8_t *table = shapes ? shapes : coverageAlpha;
    const RasterPixmap *buf = coverageBuffer.get();
    const uint8_t *r0 = buf->data, *r1 = r0 + buf->rowSize, *r2 = r1 + buf->rowSize, *r3 = r2 + buf->rowSize;
    // Sixteen pixels (a 64-bit word of each coverage row) fully covered or
    // fully empty in all four rows are set at once: the inside and the
    // outside of a large shape.
    constexpr int kWordPixels = 16;
    const uint8_t full = table[tavro::kAASize * tavro::kAASize], empty = table[0];
    int x = x0;
    while (x <= x1 && (x & (kWordPixels - 1))) {
        rowShape[x] = table[CoverageCount(r0, r1, r2, r3, x)];
        ++x;
    }
    for (; x + kWordPixels - 1 <= x1; x += kWordPixels) {
        const int b = x >> 1;
        uint64_t w0, w1, w2, w3;
        memcpy(&w0, r0 + b, sizeof w0);
        memcpy(&w1, r1 + b, sizeof w1);
        memcpy(&w2, r2 + b, sizeof w2);
        memcpy(&w3, r3 + b, sizeof w3);
        if ((w0 & w1 & w2 & w3) == ~uint64_t(0)) {
            memset(rowShape + x, full, kWordPixels);
        } else if ((w0 | w1 | w2 | w3) == 0) {
            memset(rowShape + x, empty, kWordPixels);
        } else {
            for (int i = x; i < x + kWordPixels; ++i) rowShape[i] = table[CoverageCount(r0, r1, r2, r3, i)];
        }
    }
    for (; x <= x1; ++x) rowShape[x] = table[CoverageCount(r0, r1, r2, r3, x)];
    (this->*pipe->run)(pipe, x0, x1, y, rowShape + x0, nullptr);
}

bool RasterCore::clipCoverageRow(uint8_t *shapeRow, int y, int x0, int x1) {
    const RasterClipRegion *clip = state->clip;
    if (x1 < clip->pixelXMin || x0 > clip->pixelXMax || y < clip->pixelYMin || y > clip->pixelYMax) {
        ZeroShape(shapeRow, x0, x1);
        return false;
    }
    if (x0 > x1) return false;
    // Only the bytes of the span take part in the clip.
    RasterPixmap *buf = coverageBuffer.get();
    const int b0 = x0 >> 1, b1 = x1 >> 1;
    for (int r = 0; r < 4; ++r) memset(buf->data + static_cast<ptrdiff_t>(r) * buf->rowSize + b0, 0xFF, b1 - b0 + 1);
    int cx0 = x0, cx1 = x1;
    clip->maskCoverageRow(buf, cx0, cx1, y);
    if (cx0 < x0) cx0 = x0;
    if (cx1 > x1) cx1 = x1;
    if (cx0 > x1 + 1) cx0 = x1 + 1;
    ZeroShape(shapeRow, x0, cx0 - 1);
    ZeroShape(shapeRow, cx1 + 1 > x0 ? cx1 + 1 : x0, x1);
    const uint8_t *r0 = buf->data, *r1 = r0 + buf->rowSize, *r2 = r1 + buf->rowSize, *r3 = r2 + buf->rowSize;
    bool any = false;
    for (int x = cx0; x <= cx1; ++x) {
        const int count = CoverageCount(r0, r1, r2, r3, x);
        if (count == 0) {
            shapeRow[x] = 0;
            continue;
        }
        const int g = coverageAlpha[count];
        if (g != 255) shapeRow[x] = static_cast<uint8_t>(shapeRow[x] == 255 ? g : ScaleDown255(shapeRow[x] * g));
        any = true;
    }
    return any;
}

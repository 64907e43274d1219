// Pixel pipes and the raster operations on top of them: every specialised
// span painter against the general painter of its mode, solid, anti-aliased,
// constant-alpha and soft-masked fills, glyph blits, image masks and group
// compositing. Rates are in megapixels (or glyphs) per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/Memory.h"
#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterCore.h"
#include "raster/RasterFont.h"
#include "raster/RasterGlyphCache.h"
#include "raster/RasterPixmap.h"
#include "support/engine/RasterTestSupport.h"

using namespace tavro;

namespace {

constexpr int kPageW = 1240, kPageH = 1754;  // A4 at 150 dpi

void SetPixelRate(benchmark::State &state, int64_t pixelsPerIteration) {
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(pixelsPerIteration) * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

struct PainterCase {
    const char *name;
    int mode;
    bool alpha;
    bool softMask;
    uint8_t sourceAlpha;
    bool usesShape;
};
const PainterCase kPainterCases[] = {
    {"OpaqueRGB", kRasterRGB8, true, false, 255, false},     {"OpaqueMono8", kRasterMono8, true, false, 255, false},
    {"OpaqueMono1", kRasterMono1, false, false, 255, false}, {"ShapedRGB", kRasterRGB8, true, false, 255, true},
    {"ShapedBGR", kRasterBGR8, true, false, 255, true},      {"ShapedAlphaRGB", kRasterRGB8, true, false, 128, true},
    {"SoftMaskRGB", kRasterRGB8, true, true, 255, true},     {"SoftMaskAlphaRGB", kRasterRGB8, true, true, 128, true},
    {"SoftMaskMono8", kRasterMono8, true, true, 255, true},
};

RasterSpanPainter GeneralPainter(int mode) {
    return mode == kRasterMono1   ? &RasterCore::paintSpanMono1
           : mode == kRasterMono8 ? &RasterCore::paintSpanMono8
           : mode == kRasterRGB8  ? &RasterCore::paintSpanRGB
                                  : &RasterCore::paintSpanBGR;
}

// One painter (range 0: the case, range 1: 1 for the general painter) over
// full rows of a page, with anti-aliased-looking shape rows: mostly 255,
// edges of partial coverage.
void BM_PainterSpans(benchmark::State &state) {
    const PainterCase &c = kPainterCases[state.range(0)];
    const bool general = state.range(1) != 0;
    constexpr int kRows = 64;
    TestRaster r(kPageW, kRows, c.mode, c.alpha);
    r.fill(200, 255);
    if (c.softMask) {
        auto mask = std::make_unique<RasterPixmap>(kPageW, kRows, 1, kRasterMono8, false, true);
        memset(mask->data, 180, static_cast<size_t>(kPageW) * kRows);
        r->setSoftMask(std::move(mask));
    }
    std::vector<uint8_t> shape(kPageW, 255);
    for (int x = 0; x < kPageW; x += 40) shape[x] = 90, shape[x + 1] = 30;
    RasterPaintPipe pipe;
    const uint8_t color[3] = {20, 120, 220};
    r->initPaintPipe(&pipe, color, c.sourceAlpha, c.usesShape, false);
    if (general) pipe.run = GeneralPainter(c.mode);
    const uint8_t *shapeRow = c.usesShape ? shape.data() : nullptr;
    for (auto _ : state) {
        for (int y = 0; y < kRows; ++y) (r.core.get()->*pipe.run)(&pipe, 0, kPageW - 1, y, shapeRow, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(c.name) + (general ? " general" : " specialised"));
    SetPixelRate(state, int64_t(kPageW) * kRows);
}
BENCHMARK(BM_PainterSpans)->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}});

// A full-page opaque rectangle without anti-aliasing: the transfer copy.
void BM_SolidOpaqueFill(benchmark::State &state) {
    TestRaster r(kPageW, kPageH, kRasterRGB8, true, false);
    RasterVectorPath p;
    AppendRect(p, 0, 0, kPageW, kPageH);
    const uint8_t color[3] = {20, 120, 220};
    r->setFillColor(color);
    for (auto _ : state) {
        r->fillPath(&p, 0);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, int64_t(kPageW) * kPageH);
}
BENCHMARK(BM_SolidOpaqueFill)->Unit(benchmark::kMillisecond);

// An anti-aliased ellipse covering most of the page (range 0: fill alpha in
// percent, range 1: with a soft mask).
void BM_AntialiasedFill(benchmark::State &state) {
    TestRaster r(kPageW, kPageH, kRasterRGB8, true, true);
    r.fill(255, 255);
    RasterVectorPath p;
    AppendEllipse(p, kPageW / 2.0, kPageH / 2.0, 550, 800);
    const uint8_t color[3] = {20, 120, 220};
    r->setFillColor(color);
    r->setFillAlpha(static_cast<double>(state.range(0)) / 100);
    if (state.range(1)) {
        auto mask = std::make_unique<RasterPixmap>(kPageW, kPageH, 1, kRasterMono8, false, true);
        for (int y = 0; y < kPageH; ++y) memset(mask->getRow(y), y * 255 / kPageH, kPageW);
        r->setSoftMask(std::move(mask));
    }
    for (auto _ : state) {
        r->fillPath(&p, 0);
        benchmark::ClobberMemory();
    }
    // The ellipse's area.
    SetPixelRate(state, static_cast<int64_t>(3.14159265 * 550 * 800));
}
BENCHMARK(BM_AntialiasedFill)
    ->Args({100, 0})
    ->Args({50, 0})
    ->Args({100, 1})
    ->Args({50, 1})
    ->Unit(benchmark::kMillisecond);

// A page of 12 x 14 glyphs, anti-aliased (range 0 = 1) or one-bit; the
// glyphs per second are the rate.
void BM_GlyphBlits(benchmark::State &state) {
    const bool aa = state.range(0) != 0;
    TestRaster r(kPageW, kPageH, kRasterRGB8, true, true);
    r.fill(255, 255);
    const uint8_t black[3] = {};
    r->setFillColor(black);
    constexpr int kGw = 12, kGh = 14;
    std::vector<uint8_t> data(kGw * kGh);
    std::mt19937 rng(3);
    for (auto &v : data) v = aa ? static_cast<uint8_t>(rng() % 4 == 0 ? rng() : (rng() & 1) * 255) : rng();
    GlyphBitmap g;
    g.w = kGw;
    g.h = kGh;
    g.aa = aa;
    g.data = data.data();
    int glyphs = 0;
    for (auto _ : state) {
        glyphs = 0;
        for (int y = 20; y + kGh < kPageH; y += 18)
            for (int x = 10; x + kGw < kPageW; x += 9, ++glyphs) r->drawGlyphBitmap(x, y, &g);
        benchmark::ClobberMemory();
    }
    state.counters["glyphs/s"] = benchmark::Counter(glyphs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GlyphBlits)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A font whose every glyph is one anti-aliased 12 x 14 box, handed out as a
// fresh copy by its glyph cache.
class BoxFont : public RasterFont {
public:
    BoxFont() {
        antialias = true;
        glyphCache = &cache;
        glyphCellWidth = 16;
        glyphCellHeight = 16;
        xMax = 12;
        yMin = -14;
    }
    bool renderGlyph(int, int, int, GlyphBitmap *out) override {
        out->x = 0;
        out->y = 14;
        out->w = 12;
        out->h = 14;
        out->aa = true;
        out->data = static_cast<uint8_t *>(AllocMem(12 * 14));
        memset(out->data, 160, 12 * 14);
        out->freeData = true;
        return true;
    }
    std::unique_ptr<RasterVectorPath> glyphOutline(int) override { return nullptr; }

private:
    static constexpr int64_t kCacheBytes = 1 << 20;
    static constexpr int kCacheBuckets = 64;
    RasterGlyphCache cache{kCacheBytes, kCacheBuckets};
};

// Lines of text through fillChar: glyphs merge into one mask per line,
// painted over an alpha plane (range 0 = 1) or straight onto the paper (0).
void BM_GlyphBatchLines(benchmark::State &state) {
    TestRaster r(kPageW, kPageH, kRasterRGB8, state.range(0) != 0, true);
    r.fill(255, 255);
    BoxFont font;
    int glyphs = 0;
    for (auto _ : state) {
        glyphs = 0;
        for (double y = 30; y < kPageH; y += 18) {
            for (double x = 10; x + 12 < kPageW; x += 8.7, ++glyphs) r->fillChar(x, y, 1, &font);
            r->flushGlyphBatch();
        }
        benchmark::ClobberMemory();
    }
    state.counters["glyphs/s"] = benchmark::Counter(glyphs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GlyphBatchLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The page over its paper colour at the end: a page of text lines (range
// 0 = 1; glyph boxes with gaps between them) and a blank page (0).
void BM_FlattenPage(benchmark::State &state) {
    TestRaster r(kPageW, kPageH, kRasterRGB8, true, true);
    r.fill(255, 0);
    BoxFont font;
    if (state.range(0)) {
        for (double y = 30; y < kPageH; y += 18) {
            for (double x = 10; x + 12 < kPageW; x += 20) r->fillChar(x, y, 1, &font);
            r->flushGlyphBatch();
        }
    }
    const std::vector<uint8_t> data = r.data(), alpha = r.alphaPlane();
    const uint8_t paper[3] = {255, 255, 255};
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(r.pixmap->data, data.data(), data.size());
        memcpy(r.pixmap->alpha, alpha.data(), alpha.size());
        state.ResumeTiming();
        r->flattenOverColor(paper);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, int64_t(kPageW) * kPageH);
}
BENCHMARK(BM_FlattenPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

struct MaskSource {
    int width;
    int row = 0;
    static bool read(void *data, uint8_t *out) {
        auto *m = static_cast<MaskSource *>(data);
        for (int x = 0; x < m->width; ++x) out[x] = ((x >> 3) + (m->row >> 3)) & 1;
        ++m->row;
        return true;
    }
};

// A 300 x 300 one-bit mask drawn over most of the page: upright (range 0 = 0)
// and turned by a small angle through the general transform.
void BM_ImageMask(benchmark::State &state) {
    TestRaster r(kPageW, kPageH, kRasterRGB8, true, true);
    r.fill(255, 255);
    const double upright[6] = {1000, 0, 0, 1400, 100, 150};
    const double turned[6] = {990, 140, -200, 1380, 250, 100};
    const double *m = state.range(0) ? turned : upright;
    for (auto _ : state) {
        MaskSource src{300};
        r->fillImageMask(&MaskSource::read, &src, 300, 300, m, false);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, int64_t(1000) * 1400);
}
BENCHMARK(BM_ImageMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A transparency group of half the page composited back (with alpha plane).
void BM_CompositePixmap(benchmark::State &state) {
    TestRaster r(kPageW, kPageH, kRasterRGB8, true, false);
    r.fill(255, 255);
    RasterPixmap group(kPageW / 2, kPageH / 2, 1, kRasterRGB8, true, true);
    memset(group.data, 90, static_cast<size_t>(group.rowSize) * group.height);
    for (int i = 0; i < group.width * group.height; ++i) group.alpha[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        r->compositePixmap(&group, 100, 100, group.width, group.height, false);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, int64_t(group.width) * group.height);
}
BENCHMARK(BM_CompositePixmap)->Unit(benchmark::kMillisecond);

}  // namespace

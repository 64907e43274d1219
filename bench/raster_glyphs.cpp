// Glyphs through the font engine: a glyph-cache hit (lookup and copy) and a
// miss that renders through FreeType, for a 12-pixel body-text glyph; and a
// page of body text painted straight onto the paper.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/DynString.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterCore.h"
#include "raster/RasterFTFont.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterGlyphCache.h"
#include "raster/RasterPixmap.h"
#include "raster/SharedFontEngine.h"
#include "support/engine/RasterTestSupport.h"

namespace {

const char *const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kBodyTextPixels = 12;  // 9 pt at 96 dpi

// An engine with DejaVu Sans at body-text size.
struct GlyphBench {
    explicit GlyphBench(double pixels = kBodyTextPixels) : engine(new SharedFontEngine(true, true)) {
        auto key = std::make_unique<FontFileKey>();
        key->objectNumber = 1;
        file = RasterFTFontFile::load(engine->getFreeType(), std::move(key),
                                      std::unique_ptr<DynString>(DynString::fromCStr(kFontPath)), false, 0, nullptr, 0,
                                      true, false)
                   .release();
        if (!file) return;
        double t[4] = {pixels, 0, 0, pixels};
        const double c[4] = {1, 0, 0, -1};
        font = engine->getFont(file, t, c);
        gid = static_cast<int>(FT_Get_Char_Index(file->face, 'e'));
    }
    ~GlyphBench() {
        if (font) engine->releaseFont(font);
        if (file) file->release();
        engine->release();
    }
    SharedFontEngine *engine;
    RasterFTFontFile *file = nullptr;
    RasterFont *font = nullptr;
    int gid = 0;
};

void BM_GlyphCacheHit(benchmark::State &state) {
    GlyphBench b;
    if (!b.font) {
        state.SkipWithError("DejaVu Sans not installed");
        return;
    }
    GlyphBitmap g;
    if (b.font->fetchGlyph(b.gid, 0, 0, &g)) free(g.data);
    for (auto _ : state) {
        if (b.font->fetchGlyph(b.gid, 0, 0, &g)) free(g.data);
        benchmark::DoNotOptimize(g.data);
    }
}
BENCHMARK(BM_GlyphCacheHit);

void BM_GlyphCacheMissThroughFreeType(benchmark::State &state) {
    GlyphBench b;
    if (!b.font) {
        state.SkipWithError("DejaVu Sans not installed");
        return;
    }
    GlyphBitmap g;
    for (auto _ : state) {
        b.engine->getGlyphCache()->clear();
        if (b.font->fetchGlyph(b.gid, 0, 0, &g)) free(g.data);
        benchmark::DoNotOptimize(g.data);
    }
}
BENCHMARK(BM_GlyphCacheMissThroughFreeType);

// A letter page at 150 dpi of fifty lines of 10-point words drawn in black
// through fillChar onto white paper without an alpha plane, as a text
// page's glyphs are drawn; glyphs per second are the rate.
void BM_TextPageOnPaper(benchmark::State &state) {
    constexpr int kPageW = 1275, kPageH = 1650, kLines = 50;
    constexpr double kTenPoints = 10 * 150 / 72.0, kLineStep = 12 * 150 / 72.0;
    GlyphBench b(kTenPoints);
    if (!b.font) {
        state.SkipWithError("DejaVu Sans not installed");
        return;
    }
    const char *const kText = "render page glyph stream object table font image path colour shade record cache ";
    tavro::TestRaster r(kPageW, kPageH, tavro::kRasterRGB8, false, true);
    r.fill(255, 255);
    const uint8_t black[3] = {0, 0, 0};
    r->setFillColor(black);
    int glyphs = 0;
    for (auto _ : state) {
        glyphs = 0;
        for (int line = 0; line < kLines; ++line) {
            double x = 150;
            const double y = 150 + line * kLineStep;
            for (const char *c = kText + line % 7; *c && x < kPageW - 150; ++c, ++glyphs) {
                const int gid = static_cast<int>(FT_Get_Char_Index(b.file->face, static_cast<FT_ULong>(*c)));
                if (*c != ' ') r->fillChar(x, y, gid, b.font);
                x += kTenPoints * (*c == ' ' ? 0.32 : 0.55);
            }
            r->flushGlyphBatch();
        }
        benchmark::ClobberMemory();
    }
    state.counters["glyphs/s"] = benchmark::Counter(glyphs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TextPageOnPaper)->Unit(benchmark::kMillisecond);

}  // namespace

// Glyphs through the font engine: a glyph-cache hit (lookup and copy) and a
// miss that renders through FreeType, for a 12-pixel body-text glyph.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/DynString.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterFTFont.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterGlyphCache.h"
#include "raster/SharedFontEngine.h"

namespace {

const char *const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kBodyTextPixels = 12;  // 9 pt at 96 dpi

// An engine with DejaVu Sans at body-text size.
struct GlyphBench {
    GlyphBench() : engine(new SharedFontEngine(true, true)) {
        auto key = std::make_unique<FontFileKey>();
        key->objectNumber = 1;
        file = RasterFTFontFile::load(engine->getFreeType(), std::move(key),
                                      std::unique_ptr<DynString>(DynString::fromCStr(kFontPath)), false, 0, nullptr, 0,
                                      true, false)
                   .release();
        if (!file) return;
        double t[4] = {kBodyTextPixels, 0, 0, kBodyTextPixels};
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

}  // namespace

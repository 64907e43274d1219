// A full page of body text: 60 lines of 10-point Times at 150 dpi through
// the raster device (glyphs from the shared glyph cache after the first
// page), and the same page's words through the text device (with the bytes
// they hold in the page text cache).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/EngineConfig.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "raster/SharedFontEngine.h"
#include "raster/T3GlyphCache.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/RenderFixtures.h"
#include "text/TextOutputDev.h"
#include "text/TextPageCache.h"

namespace {

constexpr int kLines = 60;
constexpr double kDpi = 150;
// US Letter.
constexpr int kPageWidth = 612, kPageHeight = 792;

std::string BodyTextPage() {
    const std::string line =
        "(The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.) Tj";
    std::string content = "BT /F1 10 Tf 12 TL 50 760 Td ";
    for (int i = 0; i < kLines; ++i) content += line + " T* ";
    content += "ET";
    return tavro::test::PageDocument(content, kPageWidth, kPageHeight, "/Font << /F1 5 0 R >>",
                                     {"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"});
}

struct BodyText {
    BodyText() {
        config = new EngineConfig(nullptr);
        config->addSystemFontDirs(nullptr);
        tavro::SetEngineConfig(config);
        doc = tavro::test::OpenPdfBytes(BodyTextPage());
    }
    ~BodyText() {
        doc.reset();
        tavro::SetEngineConfig(nullptr);
        delete config;
    }
    EngineConfig *config;
    std::unique_ptr<EngineDocument> doc;
};

void BM_BodyTextPageRaster(benchmark::State &state) {
    BodyText page;
    // The document's devices share one font engine, as render jobs do.
    auto *engine = new SharedFontEngine(true, true);
    auto *caches = new T3CacheList();
    const uint8_t white[3] = {255, 255, 255};
    for (auto _ : state) {
        RasterOutputDev dev(tavro::kRasterRGB8, white, true, true);
        dev.startDocument(page.doc->getXRef(), engine, caches);
        page.doc->getCatalog()->getPage(1)->display(&dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, kDpi, kDpi);
        benchmark::DoNotOptimize(dev.takeBitmap());
    }
    caches->release();
    engine->release();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BodyTextPageRaster)->Unit(benchmark::kMillisecond);

void BM_BodyTextPageWords(benchmark::State &state) {
    BodyText page;
    TextOutputDev dev;
    for (auto _ : state) {
        page.doc->getCatalog()->getPage(1)->display(&dev, 0, 0, false, 1, 0, 0, nullptr, nullptr, 72, 72);
        benchmark::DoNotOptimize(dev.takeTextLayout());
    }
    state.SetItemsProcessed(state.iterations());
    // What the page's text holds in the page text cache.
    page.doc->getCatalog()->getPage(1)->display(&dev, 0, 0, false, 1, 0, 0, nullptr, nullptr, 72, 72);
    const CTextPageCacheEntry entry(dev.takeTextLayout(), 1);
    state.counters["cached_KB"] = double(entry.HeldBytes()) / 1024;
}
BENCHMARK(BM_BodyTextPageWords)->Unit(benchmark::kMillisecond);

}  // namespace

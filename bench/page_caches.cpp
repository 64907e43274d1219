// How the document's operator-list and function caches fill up to their
// byte limits: the pages of a long document (each with its own content
// stream and shading function) drawn in order through one raster device,
// with the entries and bytes each cache holds after the pages and the bytes
// per page drawn as counters (falling once a limit is reached). Also the
// peak resident size of the process so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "content/EngineConfig.h"
#include "content/Function.h"
#include "content/GfxOpList.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/ManyPagesDoc.h"
#include "support/engine/DocumentTestUtil.h"

namespace {

// Small pages: the caches, not the pixels, are measured.
constexpr double kDpi = 18;
constexpr int kDocumentPages = 500;
// The operator-list mode of the viewer's screen renders: record and cache.
constexpr int kRecordLists = 1;

void BM_PageCachesGrowth(benchmark::State &state) {
    const int pages = static_cast<int>(state.range(0));
    auto *config = new EngineConfig(nullptr);
    config->addSystemFontDirs(nullptr);
    tavro::SetEngineConfig(config);
    const std::string bytes = tavro::test::ManyPagesDocument(kDocumentPages);
    for (auto _ : state) {
        std::unique_ptr<EngineDocument> doc = tavro::test::OpenPdfBytes(bytes);
        const uint8_t white[3] = {255, 255, 255};
        RasterOutputDev dev(tavro::kRasterRGB8, white, true, true);
        dev.startDocument(doc->getXRef(), nullptr, nullptr);
        for (int n = 1; n <= pages; ++n) {
            doc->getCatalog()->getPage(n)->display(&dev, 0, 0, false, 1, 1, kRecordLists, nullptr, nullptr, kDpi, kDpi);
            benchmark::DoNotOptimize(dev.takeBitmap());
        }
        XRefTable *xref = doc->getXRef();
        state.counters["oplists"] = double(GfxOpList::cacheOf(xref)->getCount());
        state.counters["oplist_KB"] = double(GfxOpList::cacheOf(xref)->getByteTotal()) / 1024;
        state.counters["functions"] = double(Function::cacheOf(xref)->getCount());
        state.counters["function_KB"] = double(Function::cacheOf(xref)->getByteTotal()) / 1024;
        state.counters["bytes_per_page"] =
            double(GfxOpList::cacheOf(xref)->getByteTotal() + Function::cacheOf(xref)->getByteTotal()) / pages;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024;
    }
    tavro::SetEngineConfig(nullptr);
    delete config;
}
BENCHMARK(BM_PageCachesGrowth)->Arg(100)->Arg(250)->Arg(kDocumentPages)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

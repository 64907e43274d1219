// Pages of one document drawn on eight threads at once, each thread with
// its own raster device, as the application's render jobs draw: every page
// equals the one drawn alone. `make tsan` runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/Corpus.h"
#include "support/Require.h"
#include "support/SharedPagesDoc.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/PageRender.h"
#include "support/engine/SystemFontsTest.h"

using namespace tavro;
using namespace tavro::test;

namespace {

constexpr int kPages = 12;
constexpr int kThreads = 8;
constexpr double kDpi = 72;

using RasterParallelPages = SystemFontsTest;
using RasterParallelPagesCorpus = SystemFontsTest;

// Draws rounds x the pages of doc on kThreads threads, each with its own
// device over the first one's font engine and Type 3 caches, thread t
// starting at page 3t + 1; each page drawn must equal expected's.
void ExpectThreadsDrawThePages(EngineDocument *doc, const std::vector<RgbImage> &expected, int rounds, double dpi,
                               int opListMode) {
    const int pages = int(expected.size());
    // The document's lock over its objects, as the viewer installs it.
    std::recursive_mutex documentLock;
    doc->getXRef()->setFetchLock(&documentLock);
    const uint8_t white[3] = {255, 255, 255};
    RasterOutputDev first(kRasterRGB8, white, true, true);
    first.startDocument(doc->getXRef(), nullptr, nullptr);
    const int draws = rounds * pages;
    std::vector<RgbImage> drawn(size_t(kThreads) * draws);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            RasterOutputDev own(kRasterRGB8, white, true, true);
            own.startDocument(doc->getXRef(), first.getFontEngine(), first.getT3Caches());
            for (int i = 0; i < draws; ++i) {
                const int n = (t * 3 + i) % pages + 1;
                doc->getCatalog()->getPage(n)->display(&own, 0, 0, false, 1, 1, opListMode, nullptr, nullptr, dpi, dpi);
                drawn[size_t(t) * draws + i] = ToRgbImage(*own.takeBitmap());
            }
        });
    for (std::thread &t : threads) t.join();
    doc->getXRef()->setFetchLock(nullptr);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < draws; ++i) {
            const int n = (t * 3 + i) % pages + 1;
            EXPECT_EQ(drawn[size_t(t) * draws + i].pixels, expected[size_t(n - 1)].pixels)
                << "thread " << t << " page " << n;
        }
}

// Both with the recorded operator lists (the first round records them while
// other threads replay) and without them.
TEST_F(RasterParallelPages, ThreadsDrawThePagesDrawnAlone) {
    for (const int opListMode : {0, -1}) {
        SCOPED_TRACE(opListMode);
        std::unique_ptr<EngineDocument> alone = OpenPdfBytes(SharedResourcesDocument(kPages));
        ASSERT_TRUE(alone && alone->isOk());
        std::vector<RgbImage> expected;
        for (int n = 1; n <= kPages; ++n) expected.push_back(RenderPageRgb(alone.get(), n, kDpi, opListMode));

        std::unique_ptr<EngineDocument> sharedDoc = OpenPdfBytes(SharedResourcesDocument(kPages));
        ASSERT_TRUE(sharedDoc && sharedDoc->isOk());
        // Two rounds over all pages.
        ExpectThreadsDrawThePages(sharedDoc.get(), expected, 2, kDpi, opListMode);
    }
}

// A real document's embedded fonts: threads draw the same glyphs of one font
// file at once, on faces of their own, and find them again in their fronts.
TEST_F(RasterParallelPagesCorpus, ThreadsDrawAPdflatexDocumentsPagesDrawnAlone) {
    REQUIRE_CORPUS();
    constexpr int kCorpusPages = 16;
    constexpr double kCorpusDpi = 100;
    const std::string path = CorpusFolder() + "/py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf";
    auto open = [&] {
        return std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    };
    std::unique_ptr<EngineDocument> alone = open();
    ASSERT_TRUE(alone->isOk());
    const int pages = std::min(kCorpusPages, alone->getCatalog()->getPageCount());
    std::vector<RgbImage> expected;
    for (int n = 1; n <= pages; ++n) expected.push_back(RenderPageRgb(alone.get(), n, kCorpusDpi));
    std::unique_ptr<EngineDocument> sharedDoc = open();
    ASSERT_TRUE(sharedDoc->isOk());
    ExpectThreadsDrawThePages(sharedDoc.get(), expected, 1, kCorpusDpi, 0);
}

}  // namespace

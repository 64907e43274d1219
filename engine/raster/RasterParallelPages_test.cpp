// Pages of one document drawn on several threads at once, each thread with
// its own raster device, as the application's render jobs draw: every page
// equals the one drawn alone. `make tsan` runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/SharedPagesDoc.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/PageRender.h"
#include "support/engine/SystemFontsTest.h"

using namespace tavro;
using namespace tavro::test;

namespace {

constexpr int kPages = 12;
constexpr int kThreads = 4;
constexpr double kDpi = 72;

using RasterParallelPages = SystemFontsTest;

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
        const uint8_t white[3] = {255, 255, 255};
        RasterOutputDev first(kRasterRGB8, white, true, true);
        first.startDocument(sharedDoc->getXRef(), nullptr, nullptr);
        // Two rounds over all pages; each thread starts at another page.
        constexpr int kDraws = 2 * kPages;
        std::vector<RgbImage> drawn(size_t(kThreads) * kDraws);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                RasterOutputDev own(kRasterRGB8, white, true, true);
                own.startDocument(sharedDoc->getXRef(), first.getFontEngine(), first.getT3Caches());
                for (int i = 0; i < kDraws; ++i) {
                    const int n = (t * 3 + i) % kPages + 1;
                    sharedDoc->getCatalog()->getPage(n)->display(&own, 0, 0, false, 1, 1, opListMode, nullptr, nullptr,
                                                                 kDpi, kDpi);
                    drawn[size_t(t) * kDraws + i] = ToRgbImage(*own.takeBitmap());
                }
            });
        for (std::thread &t : threads) t.join();
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kDraws; ++i) {
                const int n = (t * 3 + i) % kPages + 1;
                EXPECT_EQ(drawn[size_t(t) * kDraws + i].pixels, expected[size_t(n - 1)].pixels)
                    << "thread " << t << " page " << n;
            }
    }
}

}  // namespace

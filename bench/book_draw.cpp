// A book in a headless window as the viewer shows it: the time from open to
// the first page bitmap, the frames per second of Draw while scrolling from
// cached bitmaps (single page and one column, the generated 100-page
// document and the corpus's 117-page one), and the peak resident size over
// a 1,000-page scroll and at 1,000, 5,000 and 10,000 pages of a 10,000-page
// scroll with the render workers on, which stays flat once the caches are
// full.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "book/BookPaint.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/CPageImageCache.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/Corpus.h"
#include "support/ManyPagesDoc.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;
constexpr int kScrollPages = 100;
constexpr int kLongDocumentPages = 1000;
// The scroll that shows the caches flat: the figures at each mark.
constexpr int kVeryLongDocumentPages = 10000;
constexpr int kPageMarks[] = {1000, 5000, 10000};
// Small enough that every page of a 100-page document stays in the cache.
constexpr int kCachedZoom = 30;
constexpr int kScrollStep = 120;  // pixels per frame, a wheel notch
const char kCorpusFile[] = "/py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf";

double PeakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The resident size now (what the peak hides once memory is given back).
double CurrentRssMB() {
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// The document of a run: 0 the generated pages, 1 the corpus file (empty
// when there is no corpus).
std::string DocumentPath(tavro::test::TempDir &dir, int which, int pages) {
    if (which == 1) {
        const std::string corpus = tavro::test::CorpusFolder();
        return corpus.empty() ? std::string() : corpus + kCorpusFile;
    }
    return dir.writeFile("pages.pdf", tavro::test::ManyPagesDocument(pages));
}

// The engine as the application starts it: render workers need its
// reference-count lock.
struct EngineScope {
    EngineScope() { InitEngineGlobals(nullptr, nullptr); }
    ~EngineScope() { ShutdownEngineGlobals(); }
    plat::test::TestUi ui;  // first: the engine reads the profile
};

// A book shown in a window, painted as the view paints it.
struct ShownBook {
    ShownBook(const std::string &path, int mode, int zoom) : window(plat::ui::Rect{0, 0, kWidth, kHeight}) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(path) != 1) {
            book.reset();
            return;
        }
        book->m_bookView->Attach(&window);
        book->m_viewMode = mode;
        book->InitPageRange(book->m_bookView.get(), 1);
        book->SetZoom(zoom);
        pixels.assign(size_t(kWidth) * kHeight, 0);
        buffer = {reinterpret_cast<uint8_t *>(pixels.data()), kWidth, kHeight, kWidth * 4};
        book->m_bookView->LendPixels(buffer);
        book->LayoutPages(book->m_bookView.get());
    }
    ~ShownBook() { book.reset(); }

    void paint() { tavro::PaintBookWindow(*book, buffer); }
    // Paints, lets the workers finish, and paints their bitmaps.
    void paintSettled() {
        paint();
        book->WaitRenderJobs();
        window.drain();
        paint();
    }
    // As the view scrolls: the current page follows.
    void scrollTo(int y) {
        window.setScrollPosition({0, y});
        book->UpdateCurrentPage(book->m_bookView->GetClientRect());
    }
    // Frame i of a scroll through the whole book: a page in single-page
    // mode, a wheel notch in one column. False past the end.
    bool show(int i) {
        if (tavro::IsPageMode(book->m_viewMode)) {
            if (i >= book->m_pageCount) return false;
            book->SetCurrentPage(i + 1, true);
            return true;
        }
        const int y = i * kScrollStep;
        if (y > book->m_layoutHeight - kHeight) return false;
        scrollTo(y);
        return true;
    }

    plat::test::TestWindow window;
    std::unique_ptr<CPDFBook> book;
    std::vector<uint32_t> pixels;
    tavro::PixelBuffer buffer;
};

void BM_OpenToFirstPageBitmap(benchmark::State &state) {
    EngineScope engine;
    tavro::test::TempDir dir;
    const std::string path = DocumentPath(dir, int(state.range(0)), kScrollPages);
    if (path.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    for (auto _ : state) {
        ShownBook shown(path, tavro::kViewModeSinglePage, 100);
        if (!shown.book) {
            state.SkipWithError("the document does not open");
            return;
        }
        shown.paintSettled();
        benchmark::DoNotOptimize(shown.book->m_pageBitmapCache->GetCount());
    }
}
BENCHMARK(BM_OpenToFirstPageBitmap)->ArgName("corpus")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Args: document (0 generated, 1 corpus), view mode (1 or 3).
void BM_DrawScrollingCached(benchmark::State &state) {
    EngineScope engine;
    tavro::test::TempDir dir;
    const std::string path = DocumentPath(dir, int(state.range(0)), kScrollPages);
    if (path.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    ShownBook shown(path, int(state.range(1)), kCachedZoom);
    if (!shown.book) {
        state.SkipWithError("the document does not open");
        return;
    }
    for (int i = 0; shown.show(i); ++i) shown.paintSettled();  // fills the caches
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; shown.show(i); ++i) {
            shown.paint();
            ++frames;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["jobs_left"] = shown.book->GetRenderJobCount();
}
BENCHMARK(BM_DrawScrollingCached)
    ->ArgNames({"corpus", "mode"})
    ->Args({0, 1})
    ->Args({0, 3})
    ->Args({1, 1})
    ->Args({1, 3})
    ->Unit(benchmark::kMillisecond);

// The peak resident size at each quarter of a scroll through 1,000 pages,
// the workers rendering what each frame shows.
void BM_ScrollThousandPagesMemory(benchmark::State &state) {
    EngineScope engine;
    tavro::test::TempDir dir;
    const std::string path = DocumentPath(dir, 0, kLongDocumentPages);
    for (auto _ : state) {
        ShownBook shown(path, tavro::kViewModeOneColumn, 100);  // tiles
        if (!shown.book) {
            state.SkipWithError("the document does not open");
            return;
        }
        const int frames = (shown.book->m_layoutHeight - kHeight) / kHeight + 1;
        int quarter = 1;
        for (int i = 0; i < frames; ++i) {
            shown.scrollTo(i * kHeight);
            shown.paintSettled();
            if (i + 1 >= frames * quarter / 4) {
                state.counters["peak_RSS_MB_at_" + std::to_string(quarter * 25) + "%"] = PeakRssMB();
                ++quarter;
            }
        }
        state.counters["page_cache_MB"] = double(shown.book->m_pageBitmapCache->GetByteTotal()) / (1024 * 1024);
    }
}
BENCHMARK(BM_ScrollThousandPagesMemory)->Iterations(1)->Unit(benchmark::kSecond);

// A scroll through 10,000 pages as above: the peak and current resident
// sizes once the view passed 1,000, 5,000 and 10,000 pages, and the
// document caches' figures at the end.
void BM_ScrollTenThousandPagesMemory(benchmark::State &state) {
    EngineScope engine;
    tavro::test::TempDir dir;
    const std::string path = DocumentPath(dir, 0, kVeryLongDocumentPages);
    for (auto _ : state) {
        ShownBook shown(path, tavro::kViewModeOneColumn, 100);
        if (!shown.book) {
            state.SkipWithError("the document does not open");
            return;
        }
        const int frames = (shown.book->m_layoutHeight - kHeight) / kHeight + 1;
        size_t mark = 0;
        for (int i = 0; i < frames && mark < std::size(kPageMarks); ++i) {
            shown.scrollTo(i * kHeight);
            shown.paintSettled();
            // The last frame shows the last page.
            if (shown.book->m_currentPage >= kPageMarks[mark] || i == frames - 1) {
                const std::string at = "_at_" + std::to_string(kPageMarks[mark]);
                state.counters["peak_RSS_MB" + at] = PeakRssMB();
                state.counters["RSS_MB" + at] = CurrentRssMB();
                ++mark;
            }
        }
        state.counters["page_cache_MB"] = double(shown.book->m_pageBitmapCache->GetByteTotal()) / (1024 * 1024);
    }
}
BENCHMARK(BM_ScrollTenThousandPagesMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

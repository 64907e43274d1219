// The real page view on Qt's offscreen platform: frames per second while
// scrolling from cached page bitmaps (single page, where a step turns the
// page, and one column), on the generated 100-page document and the
// corpus's 117-page one, and the time from a zoom command to a page
// rendered sharp at the new zoom (the settle pass painted, no job left).
#include <benchmark/benchmark.h>

#include <string>

#include "support/Corpus.h"
#include "support/ManyPagesDoc.h"
#include "support/TempDir.h"
#include "support/ui/qt/ShownView.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/ZoomControls.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;
constexpr int kPages = 100;
// Small enough that every page of a 100-page document stays cached.
constexpr int kCachedZoom = 30;
constexpr int kStep = 120;  // pixels per frame in one column
constexpr int kSettleMs = 20000;
// The zooms the zoom benchmark walks through (percent).
constexpr int kFirstZoom = 101, kLastZoom = 299, kZoomStep = 3;
const char kCorpusFile[] = "/py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf";

std::string DocumentPath(tavro::test::TempDir &dir, int which) {
    if (which == 1) {
        const std::string corpus = tavro::test::CorpusFolder();
        return corpus.empty() ? std::string() : corpus + kCorpusFile;
    }
    return dir.writeFile("pages.pdf", tavro::test::ManyPagesDocument(kPages));
}

using tavro::test::ShownView;

// One frame: a step down (or the next page), painted at once.
void Step(ShownView &shown, int mode) {
    tavro::PageView &core = shown.view->core();
    if (mode == tavro::kViewModeSinglePage) {
        if (!core.OnCmdMsg(tavro::kCmdNextPage) || shown.book->m_currentPage == shown.book->m_pageCount)
            core.OnCmdMsg(tavro::kCmdFirstPage);
    } else if (!core.OnScrollBy(0, kStep, true)) {
        core.ScrollToPosition(0, 0);
    }
    shown.Repaint();
}

void BM_ViewScrollCached(benchmark::State &state) {
    tavro::test::TempDir dir;
    const std::string path = DocumentPath(dir, int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    const int mode = int(state.range(1));
    ShownView shown(path, mode, kWidth, kHeight, kSettleMs);
    if (!shown.ok) {
        state.SkipWithError("the document did not show");
        return;
    }
    shown.view->setZoom(kCachedZoom);
    // One pass renders every page; later passes draw from the cache.
    for (int i = 0; i < shown.book->m_pageCount * 4; ++i) {
        Step(shown, mode);
        shown.book->WaitRenderJobs();
        ShownView::ProcessEvents();
    }
    int64_t frames = 0;
    for (auto _ : state) {
        Step(shown, mode);
        ++frames;
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewScrollCached)
    ->ArgsProduct({{0, 1}, {tavro::kViewModeSinglePage, tavro::kViewModeOneColumn}})
    ->ArgNames({"corpus", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ViewZoomToSharp(benchmark::State &state) {
    tavro::test::TempDir dir;
    const std::string path = DocumentPath(dir, int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    ShownView shown(path, tavro::kViewModeOneColumn, kWidth, kHeight, kSettleMs);
    if (!shown.ok) {
        state.SkipWithError("the document did not show");
        return;
    }
    int zoom = kFirstZoom;
    for (auto _ : state) {
        // A new zoom each time, so no bitmap of it is cached yet.
        zoom = zoom >= kLastZoom ? kFirstZoom : zoom + kZoomStep;
        shown.view->core().OnZoomCombo(tavro::ZoomBoxText(zoom));
        if (!shown.Settle()) state.SkipWithError("the page did not settle");
    }
}
BENCHMARK(BM_ViewZoomToSharp)->Arg(0)->Arg(1)->ArgName("corpus")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    return tavro::test::RunWithQt(argc, argv, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
}

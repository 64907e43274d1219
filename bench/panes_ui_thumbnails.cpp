// The page and search panes on Qt's offscreen platform over a 2,000-page
// generated document: the time from showing the page pane to its first
// screen of sharp thumbnails, frames per second while the thumbnail grid
// scrolls, and the longest turn of the event loop (the window's stall)
// while a search for a common word adds its rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "support/ManyPagesDoc.h"
#include "support/TempDir.h"
#include "support/ui/qt/ShownPanes.h"

namespace {

constexpr int kPages = 2000;
constexpr int kWidth = 400, kHeight = 900;
constexpr int kSharpMs = 60000;
constexpr int kSearchMs = 600000;
constexpr int kStep = 40;  // pixels per frame

using tavro::test::ShownPanes;

// Made once: writing 2,000 pages takes a while.
const std::string &DocumentPath() {
    static tavro::test::TempDir dir;
    static const std::string path = dir.writeFile("pages.pdf", tavro::test::ManyPagesDocument(kPages));
    return path;
}

void BM_ThumbnailsFirstSharpScreen(benchmark::State &state) {
    for (auto _ : state) {
        ShownPanes shown(DocumentPath(), kWidth, kHeight);
        if (!shown.ok) {
            state.SkipWithError("the document did not open");
            return;
        }
        // From showing the pane to the last visible thumbnail drawn.
        const auto start = std::chrono::steady_clock::now();
        if (!shown.ShowThumbnails(kSharpMs)) state.SkipWithError("the thumbnails did not all come");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ThumbnailsFirstSharpScreen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ThumbnailsScroll(benchmark::State &state) {
    ShownPanes shown(DocumentPath(), kWidth, kHeight);
    if (!shown.ok || !shown.ShowThumbnails(kSharpMs)) {
        state.SkipWithError("the thumbnails did not show");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        shown.ScrollThumbnails(kStep);
        ++frames;
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThumbnailsScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchLongestStall(benchmark::State &state) {
    ShownPanes shown(DocumentPath(), kWidth, kHeight);
    if (!shown.ok) {
        state.SkipWithError("the document did not open");
        return;
    }
    double longest = 0;
    int rows = 0;
    for (auto _ : state) {
        longest = shown.SearchLongestStall(u"page", kSearchMs, &rows);
        if (longest < 0) state.SkipWithError("the search did not complete");
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchLongestStall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    return tavro::test::RunWithQt(argc, argv, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
}

// Union of a page of search hits (text-line quads) into one redaction
// region, as the page edit session builds it.
#include <benchmark/benchmark.h>

#include "pageedit/PolygonOps.h"

namespace {

void BM_UnionOfQuads(benchmark::State &state) {
    const int quads = static_cast<int>(state.range(0));
    constexpr int kPerLine = 10;
    for (auto _ : state) {
        std::unique_ptr<TPathList> region;
        for (int q = 0; q < quads; ++q) {
            // Words of a line touch or overlap their neighbours a little.
            double x = 50 + (q % kPerLine) * 50.0, y = 50 + (q / kPerLine) * 7.0;
            TPathList area;
            area.MoveTo(x, y);
            area.LineTo(x + 52, y);
            area.LineTo(x + 52, y + 9);
            area.LineTo(x, y + 9);
            area.ClosePath();
            area.GetBounds();
            area.SplitSelfCrossings();
            area.XorOverlaps();
            if (!region) {
                region = std::make_unique<TPathList>();
                region->Assign(area);
            } else {
                region = UnionPathLists(*region, area);
            }
        }
        state.counters["outlines"] = region->count();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_UnionOfQuads)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

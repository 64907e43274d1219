// The span scanner on a large filled path and a wide stroke: adding,
// finishing, and walking the rows as the fill loop does.
#include <benchmark/benchmark.h>

#include "PageShapes.h"
#include "geometry/RasterVectorPath.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"

namespace {

using tavro::bench::kPageH;
using tavro::bench::kPageW;
const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

void Star(RasterVectorPath &p, int spikes) {
    tavro::bench::TraceStar(p, spikes);
    p.close(0);
}

void BM_ScanLargeFill(benchmark::State &state) {
    const int aa = static_cast<int>(state.range(0));
    RasterVectorPath p;
    Star(p, 200);
    RasterPixmap cov(4 * kPageW, 4, 1, tavro::kRasterMono1, false, true);
    for (auto _ : state) {
        RasterSpanScanner s(0, aa, 0, kPageH - 1, 0, kPageW - 1);
        s.addPath(&p, 1, kIdentity);
        s.finish();
        int x0, x1;
        long sum = 0;
        for (int y = 0; y < kPageH; ++y) {
            if (aa) {
                s.fillCoverageRow(&cov, x0, x1, y);
                sum += x1 - x0;
            } else {
                while (s.nextSpan(y, x0, x1)) sum += x1 - x0;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPageH);
}
BENCHMARK(BM_ScanLargeFill)->Arg(0)->Arg(1);

void BM_ScanWideStroke(benchmark::State &state) {
    RasterVectorPath p;
    p.moveTo(50, 50);
    for (int i = 1; i <= 400; ++i) p.lineTo(50 + (i % 2) * 1100 + 0.3 * i, 50 + i * 4.1);
    const int join = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RasterSpanScanner s(0, 1, 0, kPageH - 1, 0, kPageW - 1);
        s.addStroke(&p, kIdentity, join == 1 ? 1 : 0, join, 0, 1, 3, 10);
        s.finish();
        benchmark::DoNotOptimize(s.intersectionCount);
    }
}
BENCHMARK(BM_ScanWideStroke)->Arg(0)->Arg(1)->Arg(2);  // miter, round, bevel

// A round cap far wider than the clip: a disk of a million pixels whose
// arcs cross a small clip.
void BM_ScanHugeRoundCap(benchmark::State &state) {
    RasterVectorPath p;
    p.moveTo(-400000, 100);
    p.lineTo(-399990, 130);
    for (auto _ : state) {
        RasterSpanScanner s(0, 1, 0, 199, 0, 199);
        s.addStroke(&p, kIdentity, 1, 1, 0, 1, 1e6, 10);
        s.finish();
        benchmark::DoNotOptimize(s.intersectionCount);
    }
}
BENCHMARK(BM_ScanHugeRoundCap);

}  // namespace

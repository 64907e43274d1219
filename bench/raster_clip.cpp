// Clip regions: clipping to paths, rectangle tests, and per-row trimming of
// spans and anti-aliased coverage rows against a clip path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"
#include "support/engine/RasterTestSupport.h"

namespace {

constexpr int kPageW = 1240, kPageH = 1754;
const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

void Ellipse(RasterVectorPath &p) { tavro::AppendEllipse(p, kPageW / 2.0, kPageH / 2.0, 550, 800); }

void BM_ClipToPath(benchmark::State &state) {
    const int aa = static_cast<int>(state.range(0));
    RasterVectorPath p;
    Ellipse(p);
    for (auto _ : state) {
        RasterClipRegion c(aa, 0, 0, kPageW, kPageH);
        c.clipToPath(&p, kIdentity, 0, 1);
        benchmark::DoNotOptimize(c.pixelXMax);
    }
}
BENCHMARK(BM_ClipToPath)->Arg(0)->Arg(1);

void BM_ClassifyRect(benchmark::State &state) {
    RasterClipRegion c(1, 0, 0, kPageW, kPageH);
    c.clipToRect(10.5, 20.5, 1200.25, 1700.75);
    int x = 0;
    for (auto _ : state) {
        x = (x + 37) & 1023;
        benchmark::DoNotOptimize(c.classifyRect(x, x, x + 40, x + 12));
    }
}
BENCHMARK(BM_ClassifyRect);

void BM_TrimSpanRows(benchmark::State &state) {
    RasterVectorPath p;
    Ellipse(p);
    RasterClipRegion c(0, 0, 0, kPageW, kPageH);
    c.clipToPath(&p, kIdentity, 0, 1);
    std::vector<uint8_t> shape(kPageW);
    for (auto _ : state) {
        int kept = 0;
        for (int y = 0; y < kPageH; ++y) {
            memset(shape.data(), 255, kPageW);
            kept += c.trimSpan(shape.data(), y, 0, kPageW - 1);
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * kPageH);
}
BENCHMARK(BM_TrimSpanRows);

void BM_MaskCoverageRows(benchmark::State &state) {
    RasterVectorPath p;
    Ellipse(p);
    RasterClipRegion c(1, 0, 0, kPageW, kPageH);
    c.clipToPath(&p, kIdentity, 0, 1);
    RasterPixmap cov(4 * kPageW, 4, 1, tavro::kRasterMono1, false, true);
    for (auto _ : state) {
        for (int y = 0; y < kPageH; ++y) {
            memset(cov.data, 0xFF, static_cast<size_t>(cov.rowSize) * 4);
            int x0 = 0, x1 = kPageW - 1;
            c.maskCoverageRow(&cov, x0, x1, y);
            benchmark::DoNotOptimize(x1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPageH);
}
BENCHMARK(BM_MaskCoverageRows);

}  // namespace

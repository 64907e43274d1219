// Page clears, path building, state save/restore, screen builds and the
// decoded-image cache.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterCore.h"
#include "raster/RasterHalftone.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterPixmap.h"

namespace {

// An A4 page at 150 dpi.
constexpr int kPageW = 1240, kPageH = 1754;

void BM_ClearPage(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0));
    RasterPixmap page(kPageW, kPageH, 4, mode, true, true);
    RasterCore core(&page, 1, nullptr, nullptr, nullptr);
    const uint8_t paper[3] = {255, 250, 240};
    for (auto _ : state) {
        core.clear(paper);
        benchmark::DoNotOptimize(page.data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(page.rowSize) * kPageH);
}
BENCHMARK(BM_ClearPage)->Arg(tavro::kRasterMono8)->Arg(tavro::kRasterRGB8)->Arg(tavro::kRasterBGR8);

void BM_BuildPath(benchmark::State &state) {
    for (auto _ : state) {
        RasterVectorPath path;
        for (int i = 0; i < 1000; ++i) {
            path.moveTo(i, 0);
            path.lineTo(i + 1, 0);
            path.curveTo(i + 1, 1, i, 1, i, 2);
            path.close(0);
        }
        benchmark::DoNotOptimize(path.points);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BuildPath);

void BM_SaveRestore(benchmark::State &state) {
    RasterPixmap page(64, 64, 1, tavro::kRasterRGB8, false, true);
    RasterCore core(&page, 1, nullptr, nullptr, nullptr);
    const double dash[2] = {3, 2};
    core.setLineDash(0, dash, 2);
    for (auto _ : state) {
        core.saveState();
        core.state->lineWidth = 2;
        core.restoreState();
    }
}
BENCHMARK(BM_SaveRestore);

void BM_BuildScreen(benchmark::State &state) {
    RasterHalftoneParams p;
    p.kind = static_cast<int>(state.range(0));
    p.size = static_cast<int>(state.range(1));
    for (auto _ : state) {
        RasterHalftone h(&p);
        benchmark::DoNotOptimize(h.matrix);
    }
}
BENCHMARK(BM_BuildScreen)->Args({0, 64})->Args({1, 64})->Args({2, 32})->Unit(benchmark::kMicrosecond);

// One decoded 300 x 300 RGB image: store it, then read it back as a later
// rendering does.
void BM_ImageCacheStoreAndRead(benchmark::State &state) {
    RasterImageCache cache("bench.pdf", 0);
    std::vector<uint8_t> rows(900 * 300, 128), back(900);
    int key = 0;
    for (auto _ : state) {
        RasterImageCacheEntry *e = cache.lookup(++key % 40, 300, 300, 24);
        e->store(rows.data(), 0, 0, 0);
        tavro::ImageCacheStream *s = e->lockStream();
        for (int y = 0; y < 300; ++y) s->readBlock(back.data(), 900);
        e->unlockStream();
        e->release();
    }
    state.SetBytesProcessed(state.iterations() * 2 * int64_t(rows.size()));
}
BENCHMARK(BM_ImageCacheStoreAndRead);

}  // namespace

// Curve flattening into edge tables and flattened paths, and dashing.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterCore.h"
#include "raster/RasterEdgeTable.h"
#include "raster/RasterPixmap.h"

namespace {

// A ring of `n` cubic arcs, as glyph outlines and circles are drawn.
void Ring(RasterVectorPath &p, int n, double r, double cx, double cy) {
    const double step = 2 * M_PI / n, k = 4.0 / 3.0 * std::tan(step / 4) * r;
    p.moveTo(cx + r, cy);
    for (int i = 0; i < n; ++i) {
        const double a0 = i * step, a1 = (i + 1) * step;
        p.curveTo(cx + r * std::cos(a0) - k * std::sin(a0), cy + r * std::sin(a0) + k * std::cos(a0),
                  cx + r * std::cos(a1) + k * std::sin(a1), cy + r * std::sin(a1) - k * std::cos(a1),
                  cx + r * std::cos(a1), cy + r * std::sin(a1));
    }
    p.close(0);
}

const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

void BM_EdgeTableCurves(benchmark::State &state) {
    RasterVectorPath p;
    for (int i = 0; i < 100; ++i) Ring(p, 4, 10.0 + i * 5, 600, 800);
    for (auto _ : state) {
        RasterEdgeTable t(&p, kIdentity, state.range(0) / 10.0);
        benchmark::DoNotOptimize(t.count);
    }
    state.SetItemsProcessed(state.iterations() * p.curveCount);
}
BENCHMARK(BM_EdgeTableCurves)->Arg(10)->Arg(2);  // flatness 1 and 0.2

void BM_FlattenCurves(benchmark::State &state) {
    RasterPixmap pix(1240, 1754, 4, tavro::kRasterRGB8, false, true);
    RasterCore core(&pix, 1, nullptr, nullptr, nullptr);
    RasterVectorPath p;
    for (int i = 0; i < 100; ++i) Ring(p, 4, 10.0 + i * 5, 600, 800);
    for (auto _ : state) {
        std::unique_ptr<RasterVectorPath> f = core.flattenCurves(&p, 1, kIdentity);
        benchmark::DoNotOptimize(f->length);
    }
    state.SetItemsProcessed(state.iterations() * p.curveCount);
}
BENCHMARK(BM_FlattenCurves);

void BM_DashLongPolyline(benchmark::State &state) {
    RasterPixmap pix(1240, 1754, 4, tavro::kRasterRGB8, false, true);
    RasterCore core(&pix, 1, nullptr, nullptr, nullptr);
    const double dash[2] = {state.range(0) / 10.0, state.range(0) / 10.0};
    core.setLineDash(0, dash, 2);
    core.state->lineWidth = 1;
    RasterVectorPath p;
    p.moveTo(0, 0);
    for (int i = 1; i <= 200; ++i) p.lineTo(i % 2 ? 1240 : 0, i * 8.5);
    for (auto _ : state) {
        std::unique_ptr<RasterVectorPath> d = core.buildDashedPath(&p);
        benchmark::DoNotOptimize(d->length);
    }
}
BENCHMARK(BM_DashLongPolyline)->Arg(40)->Arg(5)->Arg(1);  // dashes of 4, 0.5 and 0.1 px

}  // namespace

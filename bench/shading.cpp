// Shadings drawn by the raster device on a full Letter page: a function
// shading whose function is an expensive calculator program (bounded by the
// subdivision depth, not by the page size), axial and radial fills, a large
// triangle mesh, and the solid triangle spans all of them paint with.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "raster/RasterCore.h"
#include "support/engine/PageRender.h"
#include "support/engine/RasterTestSupport.h"
#include "support/engine/ShadingTestDoc.h"

using namespace tavro;
using namespace tavro::test;

namespace {

ShadingPdfSpec LetterPage(const std::string &shading, const std::string *data = nullptr) {
    ShadingPdfSpec spec = ShadingSpec(shading, data);
    spec.width = 612;
    spec.height = 792;
    spec.content = "/S0 sh";
    return spec;
}

void RenderLoop(benchmark::State &state, const ShadingPdfSpec &spec) {
    const double dpi = static_cast<double>(state.range(0));
    auto doc = OpenPdfBytes(spec.build());
    for (auto _ : state) {
        RgbImage image = RenderPageRgb(doc.get(), 1, dpi);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void BM_CalculatorFunctionShading(benchmark::State &state) {
    ShadingPdfSpec spec = LetterPage("/ShadingType 1 /ColorSpace /DeviceRGB /Matrix [612 0 0 792 0 0] "
                                     "/Function 6 0 R");
    // Rings and stripes: every cell's corners differ, so every cell splits
    // to the depth limit.
    spec.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
                   "{2 copy 0.5 sub dup mul exch 0.5 sub dup mul add sqrt 3000 mul sin 1 add 2 div "
                   "3 1 roll 1000 mul cos 1 add 2 div exch 700 mul sin 1 add 2 div}");
    RenderLoop(state, spec);
}
BENCHMARK(BM_CalculatorFunctionShading)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_AxialShading(benchmark::State &state) {
    RenderLoop(state, LetterPage("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 792] /Function << "
                                 "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true]"));
}
BENCHMARK(BM_AxialShading)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RadialShading(benchmark::State &state) {
    RenderLoop(state, LetterPage("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [306 396 10 306 396 400] /Function "
                                 "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
                                 "/Extend [true true]"));
}
BENCHMARK(BM_RadialShading)->Arg(300)->Unit(benchmark::kMillisecond);

// A lattice of 300 x 300 vertices: about 180000 triangles of random colours.
void BM_TriangleMesh(benchmark::State &state) {
    constexpr int kSide = 300;
    std::mt19937 rng(3);
    std::string data;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            const int x = c * 65535 / (kSide - 1), y = r * 65535 / (kSide - 1);
            for (int v : {x >> 8, x & 255, y >> 8, y & 255}) data.push_back(char(v));
            for (int k = 0; k < 3; ++k) data.push_back(char(rng() & 255));
        }
    }
    RenderLoop(state, LetterPage("/ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                                 "/VerticesPerRow 300 /Decode [0 612 0 792 0 1 0 1 0 1]",
                                 &data));
}
BENCHMARK(BM_TriangleMesh)->Arg(150)->Unit(benchmark::kMillisecond);

// Solid triangles straight into a raster: a fan of 1000 thin triangles.
void BM_TriangleSpans(benchmark::State &state) {
    TestRaster r(1275, 1650, kRasterRGB8, false);
    const uint8_t color[3] = {20, 120, 220};
    r->setFillColor(color);
    std::vector<double> tris;
    for (int i = 0; i < 1000; ++i) {
        const double a0 = 2 * M_PI * i / 1000, a1 = 2 * M_PI * (i + 1) / 1000;
        for (double v : {637.0, 825.0, 637 + 600 * std::cos(a0), 825 + 600 * std::sin(a0), 637 + 600 * std::cos(a1),
                         825 + 600 * std::sin(a1)})
            tris.push_back(v);
    }
    for (auto _ : state) r->fillTriangles(tris.data(), 1000, nullptr);
}
BENCHMARK(BM_TriangleSpans)->Unit(benchmark::kMillisecond);

}  // namespace

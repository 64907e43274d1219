// Blend functions and colour row conversions over page-sized rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "raster/RasterBlend.h"

namespace {

constexpr int kWidth = 1240;  // an A4 row at 150 dpi

std::vector<uint8_t> Pattern(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    uint32_t s = seed;
    for (auto &b : v) {
        s = s * 1103515245u + 12345u;
        b = static_cast<uint8_t>(s >> 16);
    }
    return v;
}

void BM_BlendRow(benchmark::State &state) {
    const RasterBlendFunc f = tavro::BlendFunctionForMode(static_cast<int>(state.range(0)));
    const std::vector<uint8_t> src = Pattern(3 * kWidth, 1), dst = Pattern(3 * kWidth, 2);
    std::vector<uint8_t> out(3 * kWidth);
    for (auto _ : state) {
        for (int x = 0; x < kWidth; ++x) f(&src[3 * x], &dst[3 * x], &out[3 * x], 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
// Multiply, SoftLight, Hue, Luminosity: the cheapest and the costliest of each family.
BENCHMARK(BM_BlendRow)->Arg(1)->Arg(9)->Arg(12)->Arg(15);

template <void (*Convert)(const uint8_t *, uint8_t *, int), int In, int Out>
void BM_RowConversion(benchmark::State &state) {
    const std::vector<uint8_t> src = Pattern(In * kWidth, 3);
    std::vector<uint8_t> out(Out * kWidth);
    for (auto _ : state) {
        Convert(src.data(), out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_RowConversion<RgbToGrayRow, 3, 1>)->Name("BM_RgbToGrayRow");
BENCHMARK(BM_RowConversion<CmykToGrayRow, 4, 1>)->Name("BM_CmykToGrayRow");
BENCHMARK(BM_RowConversion<InvertedCmykToRgbRow, 4, 3>)->Name("BM_InvertedCmykToRgbRow");

// Flat colour runs, as in scanned CMYK images: the repeat shortcut applies.
void BM_InvertedCmykToRgbRowFlat(benchmark::State &state) {
    std::vector<uint8_t> src(4 * kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const uint8_t v = static_cast<uint8_t>((x / 64) * 13);
        src[4 * x] = v, src[4 * x + 1] = 200, src[4 * x + 2] = 255, src[4 * x + 3] = 240;
    }
    std::vector<uint8_t> out(3 * kWidth);
    for (auto _ : state) {
        InvertedCmykToRgbRow(src.data(), out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_InvertedCmykToRgbRowFlat);

}  // namespace

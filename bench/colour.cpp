// Per-pixel colour work of the output devices: image samples through their
// colour lookup (plain, Indexed and Separation shortcuts, CMYK) and the
// CMYK row conversion.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/ImageColorLookup.h"
#include "support/engine/ResourceTestDoc.h"

namespace {

constexpr int kPixels = 4096;

tavro::ColorSpacePtr Space(const std::string &text) {
    PDFValue v = tavro::test::ParseObjectText(text);
    tavro::ColorSpacePtr cs = GfxColorSpace::parse(&v, nullptr, 0);
    v.clear();
    return cs;
}

void BM_ImageLookupRGB(benchmark::State &state, const char *space, int comps) {
    ImageColorLookup lookup(8, nullptr, Space(space));
    std::vector<uint8_t> pixels(size_t(kPixels) * size_t(comps));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    for (auto _ : state) {
        RGBValue rgb;
        int64_t sum = 0;
        for (int i = 0; i < kPixels; ++i) {
            lookup.getRGB(&pixels[size_t(i) * size_t(comps)], &rgb);
            sum += rgb.r;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK_CAPTURE(BM_ImageLookupRGB, DeviceRGB, "/DeviceRGB", 3);
BENCHMARK_CAPTURE(BM_ImageLookupRGB, DeviceCMYK, "/DeviceCMYK", 4);
BENCHMARK_CAPTURE(BM_ImageLookupRGB, Indexed, "[/Indexed /DeviceRGB 2 <ff000000ff000000ff>]", 1);
BENCHMARK_CAPTURE(BM_ImageLookupRGB, Separation,
                  "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                  "/C1 [0 1 0.5 0] /N 1 >>]",
                  1);
BENCHMARK_CAPTURE(BM_ImageLookupRGB, Lab, "[/Lab << /WhitePoint [0.9505 1 1.089] >>]", 3);

void BM_CMYKRowToRGB(benchmark::State &state) {
    std::vector<uint8_t> src(size_t(kPixels) * 4), dst(size_t(kPixels) * 3);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 13);
    for (auto _ : state) {
        convertCMYKRowToRGB(src.data(), dst.data(), kPixels);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_CMYKRowToRGB);

}  // namespace

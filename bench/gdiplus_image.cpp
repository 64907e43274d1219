// The GDI+ image cache's converters on a 2400 x 2400 image (beyond one
// bitmap: a grid of 2 x 2 tiles): 8-bit RGB taken raw, CMYK through the
// colour lookup, 8-bit gray kept indexed, and RGB composed with a soft
// mask of half the size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gdiplus/GdiplsImageCache.h"
#include "support/engine/GdiplsImageSources.h"

using namespace tavro::test;

namespace {

constexpr int kSide = 2400;

std::string Samples(int comps) {
    std::string s(size_t(kSide) * kSide * comps, 0);
    for (size_t i = 0; i < s.size(); ++i) s[i] = char(i * 7 % 251);
    return s;
}

void Convert(benchmark::State &state, ColorSpaceKind kind, bool masked) {
    const int comps = kind == csDeviceGray ? 1 : kind == csDeviceRGB ? 3 : 4;
    const std::string samples = Samples(comps), mask = std::string(size_t(kSide / 2) * (kSide / 2), '\x80');
    for (auto _ : state) {
        TestImageSource image(std::unique_ptr<Stream>(MemOver(samples)), kSide, kSide, 8, kind);
        std::unique_ptr<Stream> maskStream(MemOver(mask));
        GdiplsImageSource &source = image.source;
        GdiplsImageCache cache;
        const std::string key =
            masked ? cache.convertMaskedImage(&source, 1, maskStream.get(), kSide / 2, kSide / 2, true, 8, nullptr)
                   : cache.convertImage(&source, 1);
        if (key.empty()) state.SkipWithError("nothing converted");
        benchmark::DoNotOptimize(key);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_ConvertRGBRaw(benchmark::State &state) { Convert(state, csDeviceRGB, false); }
void BM_ConvertCMYKLookup(benchmark::State &state) { Convert(state, csDeviceCMYK, false); }
void BM_ConvertGrayIndexed(benchmark::State &state) { Convert(state, csDeviceGray, false); }
void BM_ComposeRGBSoftMask(benchmark::State &state) { Convert(state, csDeviceRGB, true); }

}  // namespace

BENCHMARK(BM_ConvertRGBRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertCMYKLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertGrayIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeRGBSoftMask)->Unit(benchmark::kMillisecond);

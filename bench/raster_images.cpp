// Image drawing: the general scaler shrinking and growing, the region
// resampler's box average against its area filter, JPEG 2000 decoded whole
// against at a reduced resolution, and 20,000 x 20,000 sample images drawn
// on a page at 72 dpi (peak memory as a counter: run that one alone, with
// --benchmark_filter=Huge, to read the process's own peak).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raster/RasterCore.h"
#include "raster/RasterImage.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterPixmap.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/engine/ImageFixtures.h"
#include "support/engine/ImageTestPage.h"
#include "support/engine/RasterTestSupport.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// A procedural RGB image: rows are made as they are read.
struct Procedural {
    int w, h, row = 0;
    static bool next(void *data, uint8_t *colors, uint8_t *) {
        auto *p = static_cast<Procedural *>(data);
        if (p->row >= p->h) return false;
        for (int x = 0; x < p->w; ++x) {
            colors[3 * x] = static_cast<uint8_t>(x ^ p->row);
            colors[3 * x + 1] = static_cast<uint8_t>(x + p->row);
            colors[3 * x + 2] = static_cast<uint8_t>(x * 3);
        }
        ++p->row;
        return true;
    }
};

void SetPixelRate(benchmark::State &state, int64_t pixels) {
    state.counters["Mpix/s"] =
        benchmark::Counter(static_cast<double>(pixels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Source side and device side of a drawImage.
void BM_DrawImageScaling(benchmark::State &state) {
    const int src = static_cast<int>(state.range(0)), dst = static_cast<int>(state.range(1));
    TestRaster r(dst, dst, kRasterRGB8, false, true);
    const double m[6] = {double(dst), 0, 0, double(dst), 0, 0};
    for (auto _ : state) {
        Procedural p{src, src};
        r->drawImage(Procedural::next, &p, kRasterRGB8, false, src, src, m);
        benchmark::DoNotOptimize(r.pixmap->data);
    }
    // Pixels of the larger side: samples read when shrinking, pixels made when
    // growing.
    const int64_t side = std::max(src, dst);
    SetPixelRate(state, side * side);
}
BENCHMARK(BM_DrawImageScaling)->Args({2000, 500})->Args({2000, 1400})->Args({200, 1000})->Args({500, 2000});

// The region resampler reducing 2000 x 2000 to 700 x 700: box average
// (smooth off) against the area filter (smooth on).
void BM_RegionResampler(benchmark::State &state) {
    const bool area = state.range(0) != 0;
    for (auto _ : state) {
        Procedural p{2000, 2000};
        ImageBand band = DecodeImageRegion(Procedural::next, &p, 2000, 2000, 700, 700, 3, 0, 0, 0, 0, false, nullptr,
                                           nullptr, nullptr, area);
        benchmark::DoNotOptimize(band.data);
        free(band.data);
    }
    state.SetLabel(area ? "area filter" : "box average");
    SetPixelRate(state, int64_t(2000) * 2000);
}
BENCHMARK(BM_RegionResampler)->Arg(0)->Arg(1);

// A 2048 x 1536 JPEG 2000 codestream made by opj_compress, or empty.
const std::string &JPXData() {
    static const std::string data = [] {
        if (!HaveTool("opj_compress")) return std::string();
        TempDir dir;
        const int w = 2048, h = 1536;
        std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        ppm.reserve(ppm.size() + size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ppm += static_cast<char>(x ^ y);
                ppm += static_cast<char>((x * y) >> 4);
                ppm += static_cast<char>(y);
            }
        return J2KOfPpm(dir, ppm);
    }();
    return data;
}

// The direct colour route filling a fresh cache entry from JPEG 2000:
// displayed at full size (decoded whole) and at a quarter (two levels
// dropped).
void BM_JPXFill(benchmark::State &state) {
    const std::string &j2k = JPXData();
    if (j2k.empty()) {
        state.SkipWithError("opj_compress not installed");
        return;
    }
    const double shown = static_cast<double>(state.range(0));
    const std::string dict = "/Type /XObject /Subtype /Image /Width 2048 /Height 1536 /BitsPerComponent 8 "
                             "/ColorSpace /DeviceRGB /Filter /JPXDecode\n";
    for (auto _ : state) {
        RasterImageCache *cache = new RasterImageCache("bench", 0);
        ImagePage p({{5, dict + j2k}}, cache, kRasterRGB8, 2048, 1536);
        p.place(0, 0, shown, shown * 0.75);
        PDFValue v = p.ref(5);
        p.dev->paintImage(p.state.get(), &v, 2048, 1536, p.colors(8, csDeviceRGB).get(), nullptr, false);
        cache->release();
    }
    state.SetLabel(shown >= 2048 ? "full" : "reduced");
}
BENCHMARK(BM_JPXFill)->Arg(2048)->Arg(512)->Unit(benchmark::kMillisecond);

// A Flate stream of a 20,000 x 20,000 image (rows of a ramp), compressed
// row by row so that the benchmark itself never holds the samples.
std::string HugeImageData(int comps) {
    const int side = 20000;
    std::vector<uint8_t> row(static_cast<size_t>(side) * comps);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i / 97);
    z_stream z = {};
    deflateInit(&z, 6);
    std::string out;
    std::vector<uint8_t> buf(1 << 16);
    for (int y = 0; y <= side; ++y) {
        z.next_in = row.data();
        z.avail_in = y < side ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < side ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char *>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

void BM_HugeImageAt72Dpi(benchmark::State &state) {
    const int comps = static_cast<int>(state.range(0));
    const std::string data = HugeImageData(comps);
    const std::string dict = "/Type /XObject /Subtype /Image /Width 20000 /Height 20000 /BitsPerComponent 8 "
                             "/ColorSpace " +
                             std::string(comps == 3 ? "/DeviceRGB" : "/DeviceGray") + " /Filter /FlateDecode\n";
    auto peakMB = [] {
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) / 1024.0;
    };
    double beforeDraw = 0;
    for (auto _ : state) {
        RasterImageCache *cache = new RasterImageCache("bench", 0);
        ImagePage p({{5, dict + data}}, cache, kRasterRGB8, 612, 792);
        p.place(6, 96, 600, 600);
        PDFValue v = p.ref(5);
        beforeDraw = peakMB();  // the document and its copies of the data
        p.dev->paintImage(p.state.get(), &v, 20000, 20000, p.colors(8, comps == 3 ? csDeviceRGB : csDeviceGray).get(),
                          nullptr, false);
        cache->release();
    }
    state.counters["peakRSS_MB"] = peakMB();
    state.counters["drawAdds_MB"] = peakMB() - beforeDraw;
    state.SetLabel(comps == 3 ? "RGB" : "gray");
}
BENCHMARK(BM_HugeImageAt72Dpi)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

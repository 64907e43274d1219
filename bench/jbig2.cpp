// JBIG2 decoding: a normal generic region against hostile streams that
// declare far more pixels than their bytes can code. The decoding work is
// bounded in proportion to the bytes read, so the hostile streams end in
// about the time of a small normal region.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/EngineError.h"
#include "core/Stream.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;
using namespace tavro::test::jbig2;

namespace {

void Quiet(void *, int, int64_t, const char *) {}

std::string PageSegment(uint32_t w, uint32_t h, int maxStripe = 0) {
    return Segment(0, 48, PageInfo(w, h, 0, 0, maxStripe));
}

// Generic region data of template 0 without typical prediction, followed by
// `coded` bytes that stand for its arithmetic data.
std::string HostileGeneric(uint32_t w, uint32_t h, size_t coded) {
    std::string d = RegionInfo(w, h, 0, 0, 0);
    d.push_back(0);  // arithmetic, template 0, no typical prediction
    const AT at = DefaultAT(0);
    for (int i = 0; i < 8; ++i) d.push_back(static_cast<char>(at.v[i]));
    for (size_t i = 0; i < coded; ++i) d.push_back(static_cast<char>(0x5a ^ (i * 37)));
    return d;
}

// Decodes page data (with the globals given, as PDF files hold the page
// information) to its end, each iteration.
void Decode(benchmark::State &state, const std::string &data, const std::string &globals = {}) {
    SetEngineErrorCallback(&Quiet, nullptr);
    int64_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<Stream> s = MakeJBIG2Filter(data, globals);
        s->rewind();
        char buf[4096];
        for (int n; (n = s->readBlock(buf, sizeof buf)) > 0;) bytes += n;
        s->close();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["input_bytes"] = double(data.size() + globals.size());
}

// A 1000 x 1000 region of text-like noise, coded with template 0.
void BM_Jbig2NormalRegion(benchmark::State &state) {
    const TestBitmap img = MakeTestImage(1000, 1000, 7);
    Decode(state, PageSegment(1000, 1000) + Segment(1, 38, GenericData(img, 0, 0, 0, 0, false, DefaultAT(0))));
}
BENCHMARK(BM_Jbig2NormalRegion)->Unit(benchmark::kMillisecond);

// 69 bytes of region segment declaring 439 x 9,830,400 pixels on a striped
// page that would grow to hold them.
void BM_Jbig2HostileTallRegion(benchmark::State &state) {
    const std::string region = Segment(1, 38, HostileGeneric(439, 9830400, 32));
    Decode(state, PageSegment(439, 0xffffffffu, 64) + region);
}
BENCHMARK(BM_Jbig2HostileTallRegion)->Unit(benchmark::kMillisecond);

// A 25-byte stream after page information in the globals (a letter page at 300 dpi): a region of
// 20000 x 20000 pixels of unknown length whose header is cut short of its
// adaptive pixels and has no arithmetic data.
void BM_Jbig2HostileTinyStream(benchmark::State &state) {
    std::string region = Segment(1, 38, HostileGeneric(20000, 20000, 0), {}, 0xffffffffu);
    region.resize(25);
    Decode(state, region, PageSegment(2550, 3300));
}
BENCHMARK(BM_Jbig2HostileTinyStream)->Unit(benchmark::kMillisecond);

// The same region with its whole header and no coded data at all.
void BM_Jbig2HostileRegionWithoutData(benchmark::State &state) {
    Decode(state, Segment(1, 38, HostileGeneric(20000, 20000, 0), {}, 0xffffffffu), PageSegment(2550, 3300));
}
BENCHMARK(BM_Jbig2HostileRegionWithoutData)->Unit(benchmark::kMillisecond);

}  // namespace

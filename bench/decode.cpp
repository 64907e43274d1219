// Flate and DCT decoding through the engine's filter streams.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/Deflate.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

// Page-content-like text with some repetition, as Flate streams hold.
std::string ContentLike(size_t n) {
    std::string s;
    uint32_t x = 1;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += std::to_string((x >> 16) % 612) + " " + std::to_string((x >> 8) % 792) + " m 0 0 1 rg (Tj) Tj\n";
    }
    s.resize(n);
    return s;
}

// A photo-like RGB JPEG (smooth gradients with noise) of w x h pixels.
std::string MakeJpeg(int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    uint32_t x = 7;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) {
            x = x * 69069u + 1u;
            unsigned char *p = &px[(static_cast<size_t>(y) * w + i) * 3];
            p[0] = static_cast<unsigned char>(i * 255 / w + (x >> 29));
            p[1] = static_cast<unsigned char>(y * 255 / h + (x >> 28));
            p[2] = static_cast<unsigned char>((i + y) & 0xff);
        }
    JpegSpec spec;
    spec.width = w;
    spec.height = h;
    spec.quality = 85;
    return EncodeJpeg(spec, px);
}

void Decode(benchmark::State &state, const std::string &encoded, PDFValue (*dict)()) {
    std::unique_ptr<Stream> s(MakeChain(encoded, dict()));
    std::vector<char> buf(65536);
    size_t total = 0;
    for (auto _ : state) {
        s->rewind();
        int n;
        while ((n = s->readBlock(buf.data(), static_cast<int>(buf.size()))) > 0) total += static_cast<size_t>(n);
        s->close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

void BM_Flate(benchmark::State &state) {
    static const std::string z = Deflate(ContentLike(8 << 20));
    Decode(state, z, [] { return Dict({{"Filter", Name("FlateDecode")}}); });
}
BENCHMARK(BM_Flate)->Unit(benchmark::kMillisecond);

void BM_FlatePng(benchmark::State &state) {
    // An RGB image of 1024 columns with PNG Up rows.
    static const std::string z = [] {
        std::string rows;
        for (int y = 0; y < 1024; ++y) {
            rows.push_back(2);
            for (int i = 0; i < 1024 * 3; ++i) rows.push_back(static_cast<char>((i * 7 + y) % 5));
        }
        return Deflate(rows);
    }();
    Decode(state, z, [] {
        return Dict({{"Filter", Name("FlateDecode")},
                     {"DecodeParms", Dict({{"Predictor", Int(12)}, {"Colors", Int(3)}, {"Columns", Int(1024)}})}});
    });
}
BENCHMARK(BM_FlatePng)->Unit(benchmark::kMillisecond);

void BM_DCT(benchmark::State &state) {
    static const std::string jpeg = MakeJpeg(2000, 1500);
    Decode(state, jpeg, [] { return Dict({{"Filter", Name("DCTDecode")}}); });
}
BENCHMARK(BM_DCT)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// Shared driver of the decoder fuzz targets: the first bytes choose the
// decode parameters, the rest is the encoded data read through the filter
// chain with a mix of the reading calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "QuietEngine.h"
#include "support/engine/StreamTestSupport.h"

namespace tavro::fuzz {

constexpr size_t kPrefix = 8;

// Mostly small rows, now and then a wide one or a hostile size.
inline int32_t PickColumns(const uint8_t *p) {
    if (!(p[0] & 0x80)) return p[1];
    if (p[0] & 0x40) return 0x7fffffff - p[1];
    return ((p[0] & 0x3f) << 8) | p[1];
}

inline PDFValue MakeParms(const uint8_t *p) {
    static const int predictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 5, -3};
    static const int bits[] = {1, 2, 4, 8, 16, 0, 3, 17};
    using namespace tavro::test;
    return Dict({{"Predictor", Int(predictors[p[2] % 10])},
                 {"Columns", Int(PickColumns(p))},
                 {"Colors", Int(p[3] % 36)},
                 {"BitsPerComponent", Int(bits[p[4] % 8])},
                 {"EarlyChange", Int(p[5] % 3)},
                 {"ColorTransform", Int(int(p[6] % 3) - 1)}});
}

// Reads the whole chain in the way mode picks; output is bounded so that
// a small input that expands a lot stays quick.
inline void Drain(Stream *s, uint8_t mode) {
    constexpr size_t kLimit = 1 << 18;
    size_t total = 0;
    char buf[5000];
    s->rewind();
    while (total < kLimit) {
        int n;
        switch (mode % 4) {
            case 0: n = s->readBlock(buf, sizeof buf); break;
            case 1: n = s->readByte() >= 0 ? 1 : 0; break;
            case 2: n = s->peekByte() >= 0 && s->readByte() >= 0 ? 1 : 0; break;
            default: n = s->readBlock(buf, 1 + static_cast<int>(total % 977)); break;
        }
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    s->close();
}

// One filter (its name) over the data after the prefix.
inline int RunFilter(const char *filter, const uint8_t *data, size_t size) {
    QuietEngineErrors();
    if (size < kPrefix) return 0;
    using namespace tavro::test;
    std::string body(reinterpret_cast<const char *>(data + kPrefix), size - kPrefix);
    std::unique_ptr<Stream> s(MakeChain(body, Dict({{"Filter", Name(filter)}, {"DecodeParms", MakeParms(data)}})));
    Drain(s.get(), data[7]);
    // A duplicate decodes again from the start.
    std::unique_ptr<Stream> dup(s->duplicate());
    Drain(dup.get(), static_cast<uint8_t>(data[7] >> 2));
    return 0;
}

}  // namespace tavro::fuzz

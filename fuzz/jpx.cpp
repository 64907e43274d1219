// Fuzzes the JPXDecode filter: the header query, then decoding, read raw
// or through a filter (collected into memory first).
#include "FilterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tavro::test;
    using namespace tavro::fuzz;
    QuietEngineErrors();
    if (size < 1) return 0;
    // The first byte picks the reading mode and whether a RunLength
    // filter of literal runs sits in front.
    const uint8_t mode = data[0];
    std::string body(reinterpret_cast<const char *>(data + 1), size - 1);
    PDFValue filter = Name("JPXDecode");
    if (mode & 0x10) {
        std::string runs;
        for (size_t i = 0; i < body.size(); i += 128) {
            size_t n = body.size() - i < 128 ? body.size() - i : 128;
            runs.push_back(static_cast<char>(n - 1));
            runs.append(body, i, n);
        }
        runs.push_back('\x80');
        body.swap(runs);
        filter.clear();
        filter = Arr({Name("RunLengthDecode"), Name("JPXDecode")});
    }
    std::unique_ptr<Stream> s(MakeChain(body, Dict({{"Filter", filter}})));
    int bpc = 0, cs = 0;
    s->queryImageParams(&bpc, &cs);
    Drain(s.get(), mode);
    return 0;
}

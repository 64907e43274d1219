// Fuzzes the filter chain builder: the first byte picks up to three filters
// (some unknown or malformed), the next bytes their parameters.
#include "FilterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tavro::test;
    tavro::fuzz::QuietEngineErrors();
    if (size < 1 + tavro::fuzz::kPrefix) return 0;
    static const char *const names[] = {"AHx", "A85", "LZW", "RL", "Fl", "DCT", "FlateDecode", "Bogus"};
    const uint8_t pick = data[0];
    const int count = 1 + pick % 3;
    PDFValue filters;
    filters.initArray(nullptr);
    PDFValue parms;
    parms.initArray(nullptr);
    for (int i = 0; i < count; ++i) {
        int which = (pick >> (2 + 2 * i)) & 7;
        // An integer in place of a name now and then.
        filters.arrayAppend(which == 7 && (pick & 2) ? Int(7) : Name(names[(which + i) % 8]));
        parms.arrayAppend(tavro::fuzz::MakeParms(data + 1));
    }
    std::string body(reinterpret_cast<const char *>(data + 1 + tavro::fuzz::kPrefix), size - 1 - tavro::fuzz::kPrefix);
    std::unique_ptr<Stream> s(MakeChain(body, Dict({{"Filter", filters}, {"DecodeParms", parms}})));
    tavro::fuzz::Drain(s.get(), data[8]);
    return 0;
}

// Fuzzes the CCITTFaxDecode filter; the prefix picks K, the flags, the
// column and row counts.
#include "FilterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tavro::test;
    using namespace tavro::fuzz;
    QuietEngineErrors();
    if (size < kPrefix) return 0;
    auto flag = [](bool b) {
        PDFValue v;
        v.initBool(b);
        return v;
    };
    const uint8_t f = data[3];
    int32_t columns = PickColumns(data) % 5000;
    if (data[0] == 0xff) columns = PickColumns(data);
    PDFValue parms = Dict({{"K", Int(int(data[2] % 5) - 2)},
                           {"Columns", Int(columns)},
                           {"Rows", Int(data[4] % 64)},
                           {"EndOfLine", flag(f & 1)},
                           {"EncodedByteAlign", flag(f & 2)},
                           {"EndOfBlock", flag(!(f & 4))},
                           {"BlackIs1", flag(f & 8)}});
    std::string body(reinterpret_cast<const char *>(data + kPrefix), size - kPrefix);
    std::unique_ptr<Stream> s(MakeChain(body, Dict({{"Filter", Name("CCITTFaxDecode")}, {"DecodeParms", parms}})));
    Drain(s.get(), data[7]);
    std::unique_ptr<Stream> dup(s->duplicate());
    Drain(dup.get(), static_cast<uint8_t>(data[7] >> 2));
    return 0;
}

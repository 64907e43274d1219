// Fuzzes the JBIG2Decode filter: the first byte splits the rest into the
// JBIG2Globals stream and the page's own data; the second picks the way
// the page is read.
#include "FilterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tavro::test;
    using namespace tavro::fuzz;
    SetEngineErrorCallback(Silence, nullptr);
    if (size < 2) return 0;
    const size_t rest = size - 2;
    const size_t split = data[0] == 0 ? 0 : (rest * data[0]) / 256;
    std::string globals(reinterpret_cast<const char *>(data + 2), split);
    std::string page(reinterpret_cast<const char *>(data + 2 + split), rest - split);
    std::unique_ptr<Stream> s = MakeJBIG2Filter(page, globals);
    Drain(s.get(), data[1]);
    if (data[1] & 0x80) {
        std::unique_ptr<Stream> dup(s->duplicate());
        Drain(dup.get(), static_cast<uint8_t>(data[1] >> 2));
    }
    return 0;
}

// Fuzzes the ASCIIHexDecode filter with fuzzed decode parameters.
#include "FilterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return tavro::fuzz::RunFilter("ASCIIHexDecode", data, size);
}

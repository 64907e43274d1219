// Fuzzes the LZWDecode filter with fuzzed decode parameters.
#include "FilterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return tavro::fuzz::RunFilter("LZWDecode", data, size);
}

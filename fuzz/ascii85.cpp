// Fuzzes the ASCII85Decode filter with fuzzed decode parameters.
#include "FilterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return tavro::fuzz::RunFilter("ASCII85Decode", data, size);
}

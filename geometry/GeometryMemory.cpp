#include "geometry/GeometryMemory.h"

#include <cstdio>
#include <cstdlib>

namespace tavro {

namespace {

// A byte total below 2 GiB, the engine allocator's array limit.
constexpr long long kArrayByteLimit = 0x7fffffff;

[[noreturn]] void Fatal(const char *text) {
    std::fprintf(stderr, "%s\n", text);
    std::exit(1);
}

}  // namespace

void *ResizeGeometryArray(void *p, long long count, long long elementSize) {
    if (count == 0) {
        std::free(p);
        return nullptr;
    }
    if (!(elementSize > 0 && count > 0 && count < kArrayByteLimit / elementSize)) Fatal("Bogus memory allocation size");
    void *q = std::realloc(p, static_cast<size_t>(count * elementSize));
    if (!q) Fatal("Out of memory");
    return q;
}

}  // namespace tavro

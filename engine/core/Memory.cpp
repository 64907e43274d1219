#include "core/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/EngineError.h"

namespace {

// The size check of the array allocators: a byte total below 2 GiB.
constexpr long long kArrayByteLimit = 0x7fffffff;

bool arraySizeOk(long long count, long long elementSize) {
    return elementSize > 0 && count >= 0 && count < kArrayByteLimit / elementSize;
}

// Reporting a fatal error allocates the message; when that allocation fails
// too we must not recurse into the callback again.
thread_local bool inFatalError = false;

}  // namespace

void FatalMemError(const char *text) {
    if (!inFatalError) {
        inFatalError = true;
        EmitEngineError(errInternal, -1, "{0:s}", text);
    }
    fprintf(stderr, "%s\n", text);
    exit(1);
}

void *AllocMem(long long size) {
    if (size < 0) FatalMemError("Invalid memory allocation size");
    if (size == 0) return nullptr;
    void *p = malloc(static_cast<size_t>(size));
    if (!p) FatalMemError("Out of memory");
    return p;
}

void *ReallocMem(void *p, long long size) {
    if (size < 0) FatalMemError("Invalid memory allocation size");
    if (size == 0) {
        free(p);
        return nullptr;
    }
    void *q = p ? realloc(p, static_cast<size_t>(size)) : malloc(static_cast<size_t>(size));
    if (!q) FatalMemError("Out of memory");
    return q;
}

void *AllocArray(long long count, long long elementSize) {
    if (count == 0) return nullptr;
    if (!arraySizeOk(count, elementSize)) FatalMemError("Bogus memory allocation size");
    return AllocMem(count * elementSize);
}

void *ReallocArray(void *p, long long count, long long elementSize) {
    if (count == 0) {
        free(p);
        return nullptr;
    }
    // A zero or negative element size is refused too (it would divide by zero).
    if (!arraySizeOk(count, elementSize)) FatalMemError("Bogus memory allocation size");
    return ReallocMem(p, count * elementSize);
}

char *DupCString(const char *s) {
    if (!s) s = "";
    size_t n = strlen(s) + 1;
    char *p = static_cast<char *>(AllocMem(static_cast<long long>(n)));
    memcpy(p, s, n);
    return p;
}

namespace tavro {

int64_t CheckedMul(int64_t count, int64_t elementSize) {
    if (count < 0 || elementSize < 0) return -1;
    int64_t r;
    if (__builtin_mul_overflow(count, elementSize, &r)) return -1;
    return r;
}

bool SizeFits(int64_t count, int64_t elementSize, int64_t limit) {
    if (elementSize <= 0 || count < 0) return false;
    if (count > 0 && !arraySizeOk(count, elementSize)) return false;
    int64_t bytes = CheckedMul(count, elementSize);
    return bytes >= 0 && bytes <= limit;
}

void *TryAllocArray(int64_t count, int64_t elementSize, int64_t limit) {
    if (!SizeFits(count, elementSize, limit)) return nullptr;
    // A zero size still gives a buffer, so that null always means failure.
    int64_t bytes = count * elementSize;
    return malloc(static_cast<size_t>(bytes > 0 ? bytes : 1));
}

}  // namespace tavro

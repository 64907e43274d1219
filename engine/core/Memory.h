#pragma once
// The engine's allocation functions. An impossible or failed allocation is
// fatal for the process (true exhaustion only): callers that size a buffer
// from file data check the size first, with the helpers at the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/Malloced.h"

void *AllocMem(long long size);
void *ReallocMem(void *p, long long size);
void *AllocArray(long long count, long long elementSize);
void *ReallocArray(void *p, long long count, long long elementSize);
[[noreturn]] void FatalMemError(const char *text);
char *DupCString(const char *s);

namespace tavro {

// Largest buffer the engine sizes from data read out of a file.
constexpr int64_t kMaxInputAllocation = int64_t(1) << 30;

// True when count * elementSize fits the fatal allocator's limits and
// stays at or below `limit` bytes: use before sizing anything from input.
bool SizeFits(int64_t count, int64_t elementSize, int64_t limit = kMaxInputAllocation);

// count * elementSize, or -1 on overflow or a negative argument.
int64_t CheckedMul(int64_t count, int64_t elementSize);

// Non-fatal allocation for sizes that came from input: null when the size is
// out of bounds or memory is short (a zero size still gives a buffer, so null
// always means failure). The result is freed with free().
void *TryAllocArray(int64_t count, int64_t elementSize, int64_t limit = kMaxInputAllocation);

// Frees what TryAllocArray gave, for std::unique_ptr.
using FreeDeleter = plat::FreeDeleter;

}  // namespace tavro

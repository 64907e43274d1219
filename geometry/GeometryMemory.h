#pragma once
// The array allocation of the geometry library, which sits below the
// engine's allocator: a count it can never serve, or exhausted memory, ends
// the process with the same words. Callers bound their sizes first
// (kMaxFlattenedPoints, the path sizes of the drawing layers).
#include <cstddef>

namespace tavro {

// Resizes p (or allocates when null) to count elements; null for 0.
void *ResizeGeometryArray(void *p, long long count, long long elementSize);

}  // namespace tavro

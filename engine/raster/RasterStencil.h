#pragma once
// Resampling of one-bit masks into 8-bit coverage: box averages where the
// mask shrinks, replication where it grows.
#include <cstdint>

// The part [x, x + w) x [y, y + h) of a scaled mask that is wanted; a mask
// under a strong zoom is only ever resampled where it can be seen.
struct RasterStencilWindow {
    int64_t x, y;
    int w, h;
};

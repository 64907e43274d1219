// The EXIF orientation of an image stamp's JPEG over arbitrary bytes: no
// read outside them, and the answer is always 0..8.
#include <cstdint>
#include <cstdlib>

#include "view/creators/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const int orientation = tavro::ExifOrientationOf(data, size);
    if (orientation < 0 || orientation > 8) std::abort();
    return 0;
}

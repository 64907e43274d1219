#include "core/decode/jbig2/JBIG2BitmapDict.h"

#include <cstdlib>

#include "core/Memory.h"

JBIG2BitmapDict::JBIG2BitmapDict(uint32_t segNumA, uint32_t sizeA) : JBIG2Segment(segNumA) {
    bitmaps = static_cast<JBIG2Bitmap **>(tavro::TryAllocArray(sizeA, sizeof(JBIG2Bitmap *)));
    if (bitmaps) {
        size = sizeA;
        for (uint32_t i = 0; i < size; ++i) bitmaps[i] = nullptr;
    }
}

JBIG2BitmapDict::~JBIG2BitmapDict() {
    for (uint32_t i = 0; i < size; ++i) delete bitmaps[i];
    free(bitmaps);
}

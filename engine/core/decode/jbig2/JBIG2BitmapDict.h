#pragma once
// A segment holding a table of bitmaps it owns: the patterns of a pattern
// dictionary or the exported symbols of a symbol dictionary.
#include <cstdint>
#include <memory>

#include "core/decode/jbig2/JBIG2Bitmap.h"

class JBIG2BitmapDict : public JBIG2Segment {
public:
    // Room for sizeA bitmaps, all null at first; isOk is false when the
    // table cannot be allocated.
    JBIG2BitmapDict(uint32_t segNumA, uint32_t sizeA);
    ~JBIG2BitmapDict() override;
    JBIG2BitmapDict(const JBIG2BitmapDict &) = delete;
    JBIG2BitmapDict &operator=(const JBIG2BitmapDict &) = delete;

    bool isOk() const { return bitmaps != nullptr; }
    uint32_t getSize() const { return size; }
    // The table owns its bitmaps (deleted with it); an earlier one at idx
    // goes.
    void setBitmap(uint32_t idx, std::unique_ptr<JBIG2Bitmap> bitmap) {
        delete bitmaps[idx];
        bitmaps[idx] = bitmap.release();
    }
    JBIG2Bitmap *getBitmap(uint32_t idx) const { return bitmaps[idx]; }

private:
    uint32_t size = 0;
    JBIG2Bitmap **bitmaps = nullptr;
};

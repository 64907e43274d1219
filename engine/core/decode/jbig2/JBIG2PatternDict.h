#pragma once
// A decoded pattern dictionary: the patterns of one size that halftone
// regions place by gray value.
#include <cstdint>
#include <memory>

#include "core/decode/jbig2/JBIG2Bitmap.h"

class JBIG2PatternDict : public JBIG2Segment {
public:
    // Room for sizeA patterns, all null at first; isOk is false when the
    // table cannot be allocated.
    JBIG2PatternDict(uint32_t segNumA, uint32_t sizeA);
    ~JBIG2PatternDict() override;
    JBIG2PatternDict(const JBIG2PatternDict &) = delete;
    JBIG2PatternDict &operator=(const JBIG2PatternDict &) = delete;
    int getKind() override { return jbig2SegPatternDict; }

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

#pragma once
// A decoded symbol dictionary: the exported symbols that text regions and
// later dictionaries refer to, with the coding contexts it retained.
#include <cstdint>

#include "core/decode/jbig2/JBIG2ArithmeticDecoder.h"
#include "core/decode/jbig2/JBIG2Bitmap.h"

class JBIG2SymbolDict : public JBIG2Segment {
public:
    // Room for sizeA symbols, all null at first; isOk is false when the
    // table cannot be allocated.
    JBIG2SymbolDict(uint32_t segNumA, uint32_t sizeA);
    ~JBIG2SymbolDict() override;
    JBIG2SymbolDict(const JBIG2SymbolDict &) = delete;
    JBIG2SymbolDict &operator=(const JBIG2SymbolDict &) = delete;
    int getKind() override { return jbig2SegSymbolDict; }

    bool isOk() const { return bitmaps != nullptr; }
    uint32_t getSize() const { return size; }
    // Takes over bitmap.
    void setBitmap(uint32_t idx, JBIG2Bitmap *bitmap) { bitmaps[idx] = bitmap; }
    JBIG2Bitmap *getBitmap(uint32_t idx) const { return bitmaps[idx]; }

    // Takes over the statistics (null for none).
    void setGenericRegionStats(JBIG2ArithStats *stats);
    void setRefinementRegionStats(JBIG2ArithStats *stats);
    const JBIG2ArithStats *getGenericRegionStats() const { return genericRegionStats; }
    const JBIG2ArithStats *getRefinementRegionStats() const { return refinementRegionStats; }

private:
    uint32_t size = 0;
    JBIG2Bitmap **bitmaps = nullptr;
    JBIG2ArithStats *genericRegionStats = nullptr;
    JBIG2ArithStats *refinementRegionStats = nullptr;
};

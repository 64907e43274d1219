#pragma once
// A decoded symbol dictionary: the exported symbols that text regions and
// later dictionaries refer to, with the coding contexts it retained.
#include <cstdint>
#include <memory>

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
    // The table owns its bitmaps (deleted with it); an earlier one at idx
    // goes.
    void setBitmap(uint32_t idx, std::unique_ptr<JBIG2Bitmap> bitmap) {
        delete bitmaps[idx];
        bitmaps[idx] = bitmap.release();
    }
    JBIG2Bitmap *getBitmap(uint32_t idx) const { return bitmaps[idx]; }

    // The statistics kept (null for none).
    void setGenericRegionStats(std::unique_ptr<JBIG2ArithStats> stats) { genericRegionStats = std::move(stats); }
    void setRefinementRegionStats(std::unique_ptr<JBIG2ArithStats> stats) { refinementRegionStats = std::move(stats); }
    const JBIG2ArithStats *getGenericRegionStats() const { return genericRegionStats.get(); }
    const JBIG2ArithStats *getRefinementRegionStats() const { return refinementRegionStats.get(); }

private:
    uint32_t size = 0;
    JBIG2Bitmap **bitmaps = nullptr;
    std::unique_ptr<JBIG2ArithStats> genericRegionStats;
    std::unique_ptr<JBIG2ArithStats> refinementRegionStats;
};

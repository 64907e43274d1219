#pragma once
// A decoded symbol dictionary: the exported symbols that text regions and
// later dictionaries refer to, with the coding contexts it retained.
#include <memory>

#include "core/decode/jbig2/JBIG2ArithmeticDecoder.h"
#include "core/decode/jbig2/JBIG2BitmapDict.h"

class JBIG2SymbolDict : public JBIG2BitmapDict {
public:
    // Room for sizeA symbols (see JBIG2BitmapDict).
    using JBIG2BitmapDict::JBIG2BitmapDict;
    int getKind() override { return jbig2SegSymbolDict; }

    // The statistics kept (null for none).
    void setGenericRegionStats(std::unique_ptr<JBIG2ArithStats> stats) { genericRegionStats = std::move(stats); }
    void setRefinementRegionStats(std::unique_ptr<JBIG2ArithStats> stats) { refinementRegionStats = std::move(stats); }
    const JBIG2ArithStats *getGenericRegionStats() const { return genericRegionStats.get(); }
    const JBIG2ArithStats *getRefinementRegionStats() const { return refinementRegionStats.get(); }

private:
    std::unique_ptr<JBIG2ArithStats> genericRegionStats;
    std::unique_ptr<JBIG2ArithStats> refinementRegionStats;
};

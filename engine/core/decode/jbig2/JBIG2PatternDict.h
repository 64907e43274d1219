#pragma once
// A decoded pattern dictionary: the patterns of one size that halftone
// regions place by gray value.
#include "core/decode/jbig2/JBIG2BitmapDict.h"

class JBIG2PatternDict : public JBIG2BitmapDict {
public:
    // Room for sizeA patterns (see JBIG2BitmapDict).
    using JBIG2BitmapDict::JBIG2BitmapDict;
    int getKind() override { return jbig2SegPatternDict; }
};

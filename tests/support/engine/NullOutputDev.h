#pragma once
// An output device that takes every call and draws nothing, for
// benchmarks of the interpreter. Header only, like RecordingOutputDev.
#include "device/OutputDev.h"

namespace tavro::test {

struct NullOutputDev : OutputDev {
    bool isTopDown() override { return true; }
    bool wantsGlyphCalls() override { return false; }
    bool interpretsType3Glyphs() override { return false; }
};

}  // namespace tavro::test

#pragma once
// Holding engine fonts in tests. Header only: the engine's tests include
// it, the support library does not.
#include <memory>

#include "content/GfxFont.h"

namespace tavro::test {

struct FontRelease {
    void operator()(GfxFont *f) const {
        if (f) f->Release();
    }
};
// One reference to a font, released at scope end.
using FontPtr = std::unique_ptr<GfxFont, FontRelease>;

}  // namespace tavro::test

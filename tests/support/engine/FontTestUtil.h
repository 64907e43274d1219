#pragma once
// Holding engine fonts in tests. Header only: the engine's tests include
// it, the support library does not.
#include <memory>

#include "content/font/GfxFont.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"

namespace tavro::test {

struct FontRelease {
    void operator()(GfxFont *f) const {
        if (f) f->Release();
    }
};
// One reference to a font, released at scope end.
using FontPtr = std::unique_ptr<GfxFont, FontRelease>;

// The font of object num as the resource F1 (made from no dictionary when
// the object is none).
inline FontPtr FontOfObject(XRefTable *xref, int num) {
    ScopedValue v;
    xref->fetch(num, 0, &v);
    return FontPtr(GfxFont::Create(xref, "F1", num, 0, v->isDict() ? v->getDict() : nullptr));
}

}  // namespace tavro::test

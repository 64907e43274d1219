#pragma once
// The tint of the field highlight: one colour, the ARGB colour blended
// over white, combined with what lies below by a bitwise AND of its RGB,
// so white paper takes the tint and dark ink stays dark.
#include <cstdint>

#include "book/BookGeometry.h"
#include "view/ViewDC.h"

namespace tavro {

class CTintBitmap {
public:
    explicit CTintBitmap(uint32_t argb);
    // 0x00RRGGBB.
    uint32_t Rgb() const { return rgb_; }
    // ANDs the colour into the rectangle of the buffer (within its clip).
    void Draw(ViewDC *dc, const plat::ui::Rect &rect) const;

private:
    uint32_t rgb_;
};

}  // namespace tavro

#include "view/widget/CTintBitmap.h"

#include <algorithm>

namespace tavro {

CTintBitmap::CTintBitmap(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto over = [a](uint32_t c) { return 255 - (255 - c) * a / 255; };
    rgb_ = over((argb >> 16) & 0xFF) << 16 | over((argb >> 8) & 0xFF) << 8 | over(argb & 0xFF);
}

void CTintBitmap::Draw(ViewDC *dc, const plat::ui::Rect &rect) const {
    if (!dc || !dc->pixels) return;
    plat::ui::Rect r = rect.normalized().intersected({0, 0, dc->pixels.width, dc->pixels.height});
    if (!dc->clip.isEmpty()) r = r.intersected(dc->clip);
    // The buffer is premultiplied with opaque pages: AND keeps alpha.
    const uint32_t mask = 0xFF000000 | rgb_;
    for (int y = r.top; y < r.bottom; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(dc->pixels.pixels + y * dc->pixels.stride);
        for (int x = r.left; x < r.right; ++x) row[x] &= mask;
    }
}

}  // namespace tavro

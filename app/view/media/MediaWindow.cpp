#include "view/media/MediaWindow.h"

namespace MediaWindows {

namespace {
Factory &Installed() {
    static Factory factory;
    return factory;
}
}  // namespace

void SetFactory(Factory factory) { Installed() = std::move(factory); }

std::unique_ptr<IMediaWindow> Create(const MediaWindowOptions &options) {
    return Installed() ? Installed()(options) : nullptr;
}

}  // namespace MediaWindows

plat::ui::Point PositionWindowCorner(int code, const plat::ui::Rect &a, int w, int h) {
    constexpr int kColumns = 3;
    const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    const int xs[kColumns] = {a.left, cx - w / 2, a.right - w};
    const int ys[kColumns] = {a.top, cy - h / 2, a.bottom - h};
    return {xs[code % kColumns], ys[code / kColumns]};
}

#include "shell/PopupNoteGeometry.h"

#include <algorithm>

namespace tavro {

namespace {

constexpr int kBaseDpi = 96;
// Template 344's controls in pixels (Segoe UI 9: 7 x 15 pixels a base unit
// pair): the edit's top, the title row, the author and date row.
constexpr int kEditTop = 51;
constexpr int kEditMargin = 8;
constexpr int kLabelLeft = 3;
constexpr int kTitleTop = 4;
constexpr int kHeaderTop = 24;
constexpr int kLabelHeight = 15;
// The close button: 15 x 15, 4 pixels from the top and right edges.
constexpr int kCloseSide = 15;
constexpr int kCloseMargin = 4;
constexpr int kTitleGap = 2;
constexpr int kDateMargin = 8;
constexpr int kDarkComponent = 55;
constexpr int kCornerReach = 20;

}  // namespace

int PopupNoteWidthFor(int authorLength) {
    return kPopupNoteMinWidth + kPopupNoteWidthPerChar * std::max(0, authorLength);
}

int ScaleByDpi(int value, int dpi) { return dpi > kBaseDpi ? value * dpi / kBaseDpi : value; }

int UnscaleByDpi(int value, int dpi) { return dpi > kBaseDpi ? value * kBaseDpi / dpi : value; }

PopupNoteLayout LayoutPopupNote(int width, int height, int dateWidth) {
    PopupNoteLayout l;
    l.edit = {kEditMargin, kEditTop, std::max(kEditMargin, width - kEditMargin),
              std::max(kEditTop, height - kEditMargin)};
    l.close = {width - kCloseMargin - kCloseSide, kCloseMargin, width - kCloseMargin, kCloseMargin + kCloseSide};
    l.title = {kLabelLeft, kTitleTop, std::max(kLabelLeft, l.close.left - kTitleGap), kTitleTop + kLabelHeight};
    const int dateRight = std::max(kLabelLeft, width - kDateMargin);
    const int split = std::clamp(dateRight - dateWidth, kLabelLeft, dateRight);
    l.author = {kLabelLeft, kHeaderTop, split, kHeaderTop + kLabelHeight};
    l.date = {split, kHeaderTop, dateRight, kHeaderTop + kLabelHeight};
    return l;
}

bool HeaderTextIsWhite(int red, int green, int blue) {
    return red <= kDarkComponent && green <= kDarkComponent && blue <= kDarkComponent;
}

PopupNoteCorner PopupNoteCornerAt(int width, int height, int x, int y) {
    if (y < height - kCornerReach || y >= height) return PopupNoteCorner::None;
    if (x >= width - kCornerReach && x < width) return PopupNoteCorner::BottomRight;
    if (x >= 0 && x < kCornerReach) return PopupNoteCorner::BottomLeft;
    return PopupNoteCorner::None;
}

SkinRect KeepInside(SkinRect r, const SkinRect &parent) {
    if (r.right > parent.right) r = r.offset(parent.right - r.right, 0);
    if (r.bottom > parent.bottom) r = r.offset(0, parent.bottom - r.bottom);
    if (r.left < parent.left) r = r.offset(parent.left - r.left, 0);
    if (r.top < parent.top) r = r.offset(0, parent.top - r.top);
    return r;
}

}  // namespace tavro

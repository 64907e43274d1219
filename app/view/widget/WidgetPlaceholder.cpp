#include "view/widget/WidgetPlaceholder.h"

#include <algorithm>
#include <cmath>

#include "annotations/fieldedit/DrawRotatedFieldFrame.h"
#include "base/Utf16.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"
#include "view/attach/BadgeText.h"

namespace tavro {

namespace {

// A field without a font size: this share of the box's height.
constexpr double kAutoSizeShare = 0.8;

}  // namespace

bool DrawWidgetPlaceholder(plat::Graphics *graphics, const WidgetPlaceholder &p) {
    if (!graphics || p.text.empty()) return true;
    const int inset = std::max(1, int(std::lround(p.insetPixels)));
    const plat::ui::Rect box = p.device.normalized().inflated(-inset);
    if (box.isEmpty()) return true;
    const TurnedBox turned = TurnBox(box, p.quarterTurns);
    const std::string utf8 = plat::Utf16ToUtf8(p.text);
    const bool fitted = p.fontPixels <= 0;
    float size = float(fitted ? kAutoSizeShare * turned.height : p.fontPixels);
    plat::GraphicsPath path;
    if (size <= 0 || !AddSansSerifText(path, utf8, size, 0, 0)) return false;
    plat::RectF bounds;
    path.GetBounds(&bounds);
    if (fitted && bounds.Width > 0 && bounds.Height > 0 &&
        (bounds.Width > turned.width || bounds.Height > turned.height)) {
        size *= float(std::min(turned.height / bounds.Height, turned.width / bounds.Width));
        path = plat::GraphicsPath();
        if (!AddSansSerifText(path, utf8, size, 0, 0)) return false;
        path.GetBounds(&bounds);
    }
    const float free = float(turned.width) - bounds.Width;
    const float x = p.quadding == 1 ? free / 2 : p.quadding == 2 ? free : 0;
    const plat::GraphicsState state = graphics->Save();
    graphics->SetClip(plat::Rect{box.left, box.top, box.width(), box.height()}, plat::CombineModeIntersect);
    plat::Matrix m = graphics->GetTransform();
    m.Multiply(turned.toView, plat::MatrixOrderPrepend);
    m.Translate(x - bounds.X, 0, plat::MatrixOrderPrepend);
    graphics->SetTransform(m);
    graphics->FillPath(plat::SolidBrush(p.argb), path);
    graphics->Restore(state);
    return true;
}

}  // namespace tavro

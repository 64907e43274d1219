#include "annotations/fieldedit/DrawRotatedFieldFrame.h"

#include <algorithm>

#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"

namespace {

// Grey 105: the frame and chevron, stronger with emphasis.
constexpr uint8_t kGrey = 105;
constexpr uint8_t kFrameAlpha = 200, kFaintFrameAlpha = 100;
constexpr uint8_t kChevronAlpha = 255, kFaintChevronAlpha = 220;
constexpr float kChevronPen = 2;
// The chevron shows only on a button larger than this.
constexpr int kMinChevronWidth = 8, kMinChevronHeight = 4;

}  // namespace

namespace tavro {

TurnedBox TurnBox(const plat::ui::Rect &rect, int quarterTurns) {
    const plat::ui::Rect r = rect.normalized();
    TurnedBox box;
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:
            box.toView = plat::Matrix(0, 1, -1, 0, r.right, r.top);
            box.width = r.height(), box.height = r.width();
            break;
        case 2:
            box.toView = plat::Matrix(-1, 0, 0, -1, r.right, r.bottom);
            box.width = r.width(), box.height = r.height();
            break;
        case 3:
            box.toView = plat::Matrix(0, -1, 1, 0, r.left, r.bottom);
            box.width = r.height(), box.height = r.width();
            break;
        default:
            box.toView = plat::Matrix(1, 0, 0, 1, r.left, r.top);
            box.width = r.width(), box.height = r.height();
            break;
    }
    return box;
}

}  // namespace tavro

void DrawRotatedFieldFrame(const plat::ui::Rect &rect, bool emphasis, plat::Graphics *graphics, int rotation) {
    if (!graphics || rect.normalized().isEmpty()) return;
    const tavro::TurnedBox box = tavro::TurnBox(rect, ((rotation % 360) + 360) % 360 / 90);
    const plat::Matrix saved = graphics->GetTransform();
    plat::Matrix m = saved;
    m.Multiply(box.toView, plat::MatrixOrderPrepend);
    graphics->SetTransform(m);
    const int w = std::min(tavro::kFieldButtonWidth, box.width), h = box.height;
    const float x0 = float(box.width - w);
    const plat::SolidBrush frame(plat::MakeARGB(emphasis ? kFrameAlpha : kFaintFrameAlpha, kGrey, kGrey, kGrey));
    graphics->FillRectangle(frame, plat::RectF{x0, 0, float(w), 1});
    if (h > 1) graphics->FillRectangle(frame, plat::RectF{x0, float(h - 1), float(w), 1});
    if (h > 2) {
        graphics->FillRectangle(frame, plat::RectF{x0, 1, 1, float(h - 2)});
        if (w > 1) graphics->FillRectangle(frame, plat::RectF{x0 + float(w - 1), 1, 1, float(h - 2)});
    }
    if (w > kMinChevronWidth && h > kMinChevronHeight) {
        // Its own smoothing: the graphics may come with whatever the last
        // drawing on it left, which would draw the chevron differently
        // from one paint to the next.
        const plat::SmoothingMode smoothing = graphics->GetSmoothingMode();
        graphics->SetSmoothingMode(plat::SmoothingModeHighQuality);
        const int cx = int(x0) + w / 2, cy = h / 2;
        plat::Pen pen(plat::MakeARGB(emphasis ? kChevronAlpha : kFaintChevronAlpha, kGrey, kGrey, kGrey), kChevronPen);
        pen.SetLineCap(plat::LineCapFlat, plat::LineCapFlat, plat::DashCapFlat);
        pen.SetLineJoin(plat::LineJoinMiter);
        plat::GraphicsPath chevron;
        chevron.AddLine(float(cx - 4), float(cy - 2), float(cx), float(cy + 3));
        chevron.AddLine(float(cx), float(cy + 3), float(cx + 4), float(cy - 2));
        graphics->DrawPath(pen, chevron);
        graphics->SetSmoothingMode(smoothing);
    }
    graphics->SetTransform(saved);
}

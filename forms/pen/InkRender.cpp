#include "forms/pen/InkRender.h"

#include <algorithm>

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"

namespace {

// Above this screen width the pen is wider.
constexpr int kWideScreen = 1024;
constexpr float kWidePen = 75, kNarrowPen = 25;
// The buttons and their spacing.
constexpr int kButtonWidth = 120, kButtonHeight = 40, kButtonStep = 125;
constexpr int kButtonRightInset = 249, kButtonBottomInset = 16;
// Pressure 0.5 draws the pen's width; the rest scales it within these.
constexpr float kMinPressureScale = 0.25f, kMaxPressureScale = 2;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kShrinkStep = 10;  // percent

}  // namespace

namespace tavro {

float InkWidthAt(float pressure, float width) {
    if (pressure < 0) return width;
    return width * std::clamp(pressure * 2, kMinPressureScale, kMaxPressureScale);
}

float DefaultPenWidth(int screenWidth) { return screenWidth > kWideScreen ? kWidePen : kNarrowPen; }

bool PenButtonRect(int k, const plat::ui::Rect &client, plat::ui::Rect *out) {
    const int w = client.width(), h = client.height();
    const int x = client.right + kButtonStep * k - w / 4 - kButtonRightInset;
    const int y = client.bottom - h / 4 - kButtonBottomInset;
    if (x < 0 || y < 0) return false;
    *out = {x, y, x + kButtonWidth, y + kButtonHeight};
    return true;
}

std::unique_ptr<plat::Bitmap> DrawInkStrokes(const InkStrokes &strokes, int width, int height, const InkStyle &style) {
    if (strokes.empty() || width < 1 || height < 1) return nullptr;
    std::unique_ptr<plat::Bitmap> bitmap;
    for (int percent = 100; percent > 0 && !bitmap; percent -= kShrinkStep) {
        const int w = int(int64_t(width) * percent / 100), h = int(int64_t(height) * percent / 100);
        if (w < 1 || h < 1) return nullptr;
        bitmap = plat::Bitmap::Create(w, h, plat::PixelFormat32bppRGB);
    }
    if (!bitmap) return nullptr;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(bitmap.get());
    if (!g) return nullptr;
    g->Clear(kWhite);
    g->SetSmoothingMode(plat::SmoothingModeHighQuality);
    plat::Pen pen(style.argb, 1);
    pen.SetLineCap(plat::LineCapRound, plat::LineCapRound, plat::DashCapRound);
    pen.SetLineJoin(plat::LineJoinRound);
    auto px = [&](int32_t ink) { return float(InkToPixels(ink, style.dpi)); };
    for (const InkStroke &stroke : strokes) {
        for (size_t i = 0; i < stroke.size(); ++i) {
            const InkPoint &a = stroke[i], &b = stroke[i + 1 < stroke.size() ? i + 1 : i];
            if (i + 1 == stroke.size() && stroke.size() > 1) break;
            pen.SetWidth(std::max(1.0f, px(int32_t(InkWidthAt(b.pressure, style.width)))));
            // A lone point is a dot: a line of almost no length, round ends.
            const float nudge = &a == &b ? 0.01f : 0;
            g->DrawLine(pen, px(a.x), px(a.y), px(b.x) + nudge, px(b.y));
        }
    }
    g->Flush();
    return bitmap;
}

}  // namespace tavro

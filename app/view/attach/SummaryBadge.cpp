#include "view/attach/SummaryBadge.h"

#include <cmath>
#include <string>

#include "gdiplus/GpGraphics.h"
#include "view/attach/BadgeText.h"

namespace tavro {

namespace {

constexpr plat::ARGB kTransparent = 0x00000000;
constexpr plat::ARGB kCountColor = 0xFFFFFFFF;
constexpr plat::ARGB kClipColor = 0xFF3A4652;
constexpr plat::ARGB kSheetColor = 0xFFF7F7F2;
constexpr plat::ARGB kSheetEdge = 0xFF7A8590;
constexpr plat::ARGB kCounterColor = 0xFFD23A2E;
constexpr plat::ARGB kCounterEdge = 0xFF9E2219;
constexpr float kCounterRadius = 8.0f;
// The counter's radius in the count's units: the picture's width over 6.
constexpr int kCountRadiusDivisor = 6;
// Bezier circles: control points at this fraction of the radius.
constexpr float kCircleKappa = 0.5523f;

void AddCircle(plat::GraphicsPath &path, float cx, float cy, float r) {
    const float k = r * kCircleKappa;
    path.StartFigure();
    path.AddBezier(cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    path.AddBezier(cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    path.AddBezier(cx - r, cy, cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    path.AddBezier(cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    path.CloseFigure();
}

// The picture, 42 x 42.
std::unique_ptr<plat::Bitmap> MakeSummaryBadgePicture() {
    std::unique_ptr<plat::Bitmap> b =
        plat::Bitmap::Create(kBadgePictureSize, kBadgePictureSize, plat::PixelFormat32bppARGB);
    if (!b) return nullptr;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(b.get());
    if (!g) return nullptr;
    g->Clear(kTransparent);
    g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    // A sheet with a folded corner.
    plat::GraphicsPath sheet;
    sheet.AddLine(8, 4, 26, 4);
    sheet.AddLine(26, 4, 33, 11);
    sheet.AddLine(33, 11, 33, 36);
    sheet.AddLine(33, 36, 8, 36);
    sheet.CloseFigure();
    g->FillPath(plat::SolidBrush(kSheetColor), sheet);
    g->DrawPath(plat::Pen(kSheetEdge, 1.5f), sheet);
    // The paperclip over its left edge.
    plat::GraphicsPath clip;
    clip.AddLine(14, 28, 14, 9);
    clip.AddBezier(14, 9, 14, 3, 22, 3, 22, 9);
    clip.AddLine(22, 9, 22, 25);
    clip.AddBezier(22, 25, 22, 29, 18, 29, 18, 25);
    clip.AddLine(18, 25, 18, 12);
    plat::Pen pen(kClipColor, 2.2f);
    pen.SetLineCap(plat::LineCapRound, plat::LineCapRound, plat::DashCapRound);
    pen.SetLineJoin(plat::LineJoinRound);
    g->DrawPath(pen, clip);
    // The counter.
    plat::GraphicsPath counter(plat::FillModeWinding);
    AddCircle(counter, kBadgeCounterCentre, kBadgeCounterCentre, kCounterRadius);
    g->FillPath(plat::SolidBrush(kCounterColor), counter);
    g->DrawPath(plat::Pen(kCounterEdge, 1.2f), counter);
    return b;
}

void DrawBadge(plat::Bitmap &target, int size, plat::Bitmap &picture, int count) {
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(&target);
    if (!g) return;
    g->SetPageUnit(plat::UnitPixel);
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    g->Clear(kTransparent);
    const int w = picture.GetWidth(), h = picture.GetHeight();
    if (w <= 0 || h <= 0) return;
    // Fitted into the square, aspect kept, centred.
    int drawnW = size, drawnH = size;
    if (h > w)
        drawnW = size * w / h;
    else if (w > h)
        drawnH = size * h / w;
    const int left = (size - drawnW) / 2, top = (size - drawnH) / 2;
    g->DrawImage(&picture, plat::RectF{float(left), float(top), float(drawnW), float(drawnH)},
                 plat::RectF{0, 0, float(w), float(h)});

    const float r = float(drawnW) * kCountRadiusDivisor / float(w);
    plat::GraphicsPath text(plat::FillModeWinding);
    if (!AddSansSerifText(text, std::to_string(count), 2 * r, 0, 0) || text.GetPointCount() == 0) return;
    plat::RectF bounds;
    text.GetBounds(&bounds);
    const float diagonal = std::hypot(bounds.Width, bounds.Height);
    plat::Matrix m;
    // Shrunk until it fits the counter's circle.
    if (diagonal > 0 && r / (diagonal / 2) < 1) {
        const float scale = r / (diagonal / 2);
        m.Scale(scale, scale);
        text.Transform(m);
        text.GetBounds(&bounds);
        m = plat::Matrix();
    }
    const float cx = float(kBadgeCounterCentre) * float(drawnW) / float(w) + float(left);
    const float cy = float(kBadgeCounterCentre) * float(drawnH) / float(h) + float(top);
    m.Translate(cx - (bounds.X + bounds.Width / 2), cy - (bounds.Y + bounds.Height / 2));
    text.Transform(m);
    g->FillPath(plat::SolidBrush(kCountColor), text);
}

}  // namespace

std::vector<uint32_t> RenderSummaryBadge(int size, int count) {
    std::vector<uint32_t> pixels;
    if (size <= 0) return pixels;
    static const std::unique_ptr<plat::Bitmap> picture = MakeSummaryBadgePicture();
    std::unique_ptr<plat::Bitmap> target = plat::Bitmap::Create(size, size, plat::PixelFormat32bppARGB);
    if (!picture || !target) return pixels;
    DrawBadge(*target, size, *picture, count);
    pixels.resize(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y) target->readRow(y, 0, size, pixels.data() + size_t(y) * size_t(size));
    return pixels;
}

}  // namespace tavro

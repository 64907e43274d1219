#include "view/linklayer/LinkHighlight.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"

namespace tavro {

namespace {

constexpr plat::ARGB kWhite = 0xFFFFFFFF;
constexpr uint32_t kColourBits = 0x00FFFFFF;

// The path's whole pixels, cut to limit.
plat::ui::Rect PathPixels(const plat::GraphicsPath &path, const plat::ui::Rect &limit) {
    plat::RectF b;
    if (path.GetPointCount() == 0 || path.GetBounds(&b) != plat::Ok) return {};
    const plat::ui::Rect whole{int32_t(std::floor(b.X)), int32_t(std::floor(b.Y)), int32_t(std::ceil(b.X + b.Width)),
                               int32_t(std::ceil(b.Y + b.Height))};
    return whole.intersected(limit);
}

// The path filled with the brush on white, over the pixels of rect.
std::unique_ptr<plat::Bitmap> MarkerBitmap(const plat::GraphicsPath &path, const plat::Brush &brush,
                                           const plat::ui::Rect &rect) {
    std::unique_ptr<plat::Bitmap> bitmap =
        plat::Bitmap::Create(rect.width(), rect.height(), plat::PixelFormat32bppARGB);
    if (!bitmap) return nullptr;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(bitmap.get());
    if (!g) return nullptr;
    g->Clear(kWhite);
    g->SetSmoothingMode(plat::SmoothingModeNone);
    plat::Matrix shift;
    shift.Translate(-rect.left, -rect.top);
    g->SetTransform(shift);
    g->FillPath(brush, path);
    g->Flush();
    return bitmap;
}

// ANDs the marker's colour into rows of premultiplied pixels at (x, y).
void AndInto(uint8_t *pixels, int stride, const plat::ui::Rect &rect, plat::Bitmap &marker) {
    int markerStride = 0;
    const uint8_t *src = marker.GetSurfacePixels(&markerStride);
    if (!src) return;
    for (int row = 0; row < rect.height(); ++row) {
        auto *out = reinterpret_cast<uint32_t *>(pixels + ptrdiff_t(rect.top + row) * stride) + rect.left;
        const auto *in = reinterpret_cast<const uint32_t *>(src + ptrdiff_t(row) * markerStride);
        for (int col = 0; col < rect.width(); ++col) out[col] &= in[col] | ~kColourBits;
    }
}

}  // namespace

plat::ui::Rect DrawPathHighlight(const PixelBuffer &target, const plat::ui::Rect *clip, const plat::Brush &brush,
                                 const plat::GraphicsPath &path) {
    if (!target) return {};
    plat::ui::Rect limit{0, 0, target.width, target.height};
    if (clip) limit = limit.intersected(*clip);
    const plat::ui::Rect rect = PathPixels(path, limit);
    if (rect.isEmpty()) return {};
    std::unique_ptr<plat::Bitmap> marker = MarkerBitmap(path, brush, rect);
    if (!marker) return {};
    AndInto(target.pixels, target.stride, rect, *marker);
    return rect;
}

void DrawPathHighlightOnGraphics(plat::Graphics *graphics, const plat::Brush &brush, const plat::GraphicsPath &path) {
    if (!graphics) return;
    const plat::Matrix world = graphics->GetTransform();
    const int dx = int(std::lround(world.dx)), dy = int(std::lround(world.dy));
    plat::ui::Rect limit{-dx, -dy, graphics->GetWidth() - dx, graphics->GetHeight() - dy};
    if (!graphics->IsClipEmpty()) {
        plat::Rect c;
        graphics->GetClipBounds(&c);
        limit = limit.intersected({c.X, c.Y, c.X + c.Width, c.Y + c.Height});
    }
    const plat::ui::Rect rect = PathPixels(path, limit);
    if (rect.isEmpty()) return;
    std::unique_ptr<plat::Bitmap> marker = MarkerBitmap(path, brush, rect);
    std::unique_ptr<plat::Bitmap> below = plat::Bitmap::Create(rect.width(), rect.height(), plat::PixelFormat32bppARGB);
    if (!marker || !below) return;
    const plat::ui::Rect device = rect.offset(dx, dy);
    graphics->Flush();
    if (graphics->CopyPixels({device.left, device.top, device.width(), device.height()}, below.get()) != plat::Ok)
        return;
    // Straight rows of opaque pixels: the same words as premultiplied ones.
    const int w = rect.width(), h = rect.height();
    std::vector<uint32_t> rows(size_t(w) * size_t(h));
    std::vector<uint32_t> mark(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        below->readRow(y, 0, w, rows.data() + size_t(y) * size_t(w));
        marker->readRow(y, 0, w, mark.data());
        for (int x = 0; x < w; ++x) rows[size_t(y) * size_t(w) + size_t(x)] &= mark[size_t(x)] | ~kColourBits;
    }
    std::unique_ptr<plat::Bitmap> result = plat::Bitmap::CreateFromScan0(
        w, h, w * 4, plat::PixelFormat32bppARGB, reinterpret_cast<const uint8_t *>(rows.data()));
    if (!result) return;
    // The pixels below are opaque: drawing them back replaces them.
    const plat::GraphicsState state = graphics->Save();
    graphics->ResetTransform();
    // Pixel for pixel: no sampling between neighbours.
    graphics->SetInterpolationMode(plat::InterpolationModeNearestNeighbor);
    graphics->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    graphics->DrawImage(result.get(), float(device.left), float(device.top));
    graphics->Restore(state);
}

void AddHighlightFigures(plat::GraphicsPath *path, const std::vector<HighlightFigure> &figures) {
    for (const HighlightFigure &f : figures) {
        path->StartFigure();
        if (f.isBox) {
            path->AddRectangle(
                plat::RectF{float(f.box.left), float(f.box.top), float(f.box.width()), float(f.box.height())});
            continue;
        }
        for (int i = 0; i < 3; ++i)
            path->AddLine(float(f.points[i].x), float(f.points[i].y), float(f.points[i + 1].x),
                          float(f.points[i + 1].y));
        path->CloseFigure();
    }
}

}  // namespace tavro

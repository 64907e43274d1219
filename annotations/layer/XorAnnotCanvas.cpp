#include "annotations/layer/XorAnnotCanvas.h"

#include <algorithm>

#include "view/XorFigures.h"

namespace tavro {

namespace {

// 0x00BBGGRR to 0xRRGGBB.
uint32_t Rgb(uint32_t colorRef) { return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF); }

}  // namespace

void XorAnnotCanvas::Note(const plat::ui::Rect &r) {
    if (r.isEmpty()) return;
    changed_ = changed_.isEmpty()
                   ? r
                   : plat::ui::Rect{std::min(changed_.left, r.left), std::min(changed_.top, r.top),
                                    std::max(changed_.right, r.right), std::max(changed_.bottom, r.bottom)};
}

plat::ui::Rect XorAnnotCanvas::Moved(int left, int top, int right, int bottom) const {
    return plat::ui::Rect{left, top, right, bottom}.offset(origin_.x, origin_.y);
}

void XorAnnotCanvas::Rectangle(int left, int top, int right, int bottom) {
    const plat::ui::Rect r = Moved(left, top, right, bottom).normalized();
    switch (brush_) {
        case Brush::White: Note(XorSquare(pixels_, r, true)); break;
        case Brush::Solid: {
            const BookPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
            Note(XorPolygonPixels(pixels_, corners, 4, Rgb(brushColor_)));
            break;
        }
        default: break;
    }
    if (pen_ == Pen::Hatched) Note(XorHatchedRectangle(pixels_, r, kSelectionPenWidth, kShapeTrackerColor));
    if (pen_ == Pen::White) Note(XorSquare(pixels_, r, false));
}

void XorAnnotCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (pen_ != Pen::Hatched) return Rectangle(left, top, right, bottom);
    Note(XorHatchedEllipse(pixels_, Moved(left, top, right, bottom), kSelectionPenWidth, kShapeTrackerColor));
}

void XorAnnotCanvas::Line(int x1, int y1, int x2, int y2) { Polyline({{x1, y1}, {x2, y2}}); }

void XorAnnotCanvas::Polyline(const std::vector<CanvasPoint> &points) {
    if (pen_ == Pen::None || points.size() < 2) return;
    std::vector<BookPoint> moved;
    moved.reserve(points.size());
    for (const CanvasPoint &p : points) moved.push_back({p.x + origin_.x, p.y + origin_.y});
    const int width = pen_ == Pen::Hatched ? kSelectionPenWidth : 1;
    Note(XorHatchedPolyline(pixels_, moved, width, pen_ == Pen::Hatched ? kShapeTrackerColor : 0xFFFFFF));
}

void XorAnnotCanvas::Polygon(const std::vector<CanvasPoint> &points) {
    if (points.size() < 2) return;
    std::vector<CanvasPoint> closed = points;
    closed.push_back(points.front());
    Polyline(closed);
}

void XorAnnotCanvas::FocusRect(const plat::ui::Rect &rect) {
    Note(XorDottedFrame(pixels_, rect.offset(origin_.x, origin_.y)));
}

}  // namespace tavro

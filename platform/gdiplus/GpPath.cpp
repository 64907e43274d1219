#include "gdiplus/GpPath.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gdiplus/GpStrokeOutline.h"

namespace plat {

namespace {

// How much a pen's width grows through m (none without one): the square
// root of the area scale.
double PenScale(const Matrix *m) { return m ? std::sqrt(std::fabs(m->m11 * m->m22 - m->m12 * m->m21)) : 1.0; }

}  // namespace

void GraphicsPath::addPoint(float x, float y, uint8_t type) {
    points.push_back({x, y});
    types.push_back(type);
}

void GraphicsPath::CloseFigure() {
    if (figureOpen && !types.empty()) types.back() |= PathPointTypeCloseSubpath;
    figureOpen = false;
}

Status GraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
    if (!figureOpen) {
        addPoint(x1, y1, PathPointTypeStart);
        figureOpen = true;
    } else if (points.back().X != x1 || points.back().Y != y1) {
        addPoint(x1, y1, PathPointTypeLine);
    }
    addPoint(x2, y2, PathPointTypeLine);
    return Ok;
}

Status GraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    if (!figureOpen) {
        addPoint(x1, y1, PathPointTypeStart);
        figureOpen = true;
    } else if (points.back().X != x1 || points.back().Y != y1) {
        addPoint(x1, y1, PathPointTypeLine);
    }
    addPoint(x2, y2, PathPointTypeBezier);
    addPoint(x3, y3, PathPointTypeBezier);
    addPoint(x4, y4, PathPointTypeBezier);
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF &r) {
    StartFigure();
    addPoint(r.X, r.Y, PathPointTypeStart);
    addPoint(r.X + r.Width, r.Y, PathPointTypeLine);
    addPoint(r.X + r.Width, r.Y + r.Height, PathPointTypeLine);
    addPoint(r.X, r.Y + r.Height, PathPointTypeLine | PathPointTypeCloseSubpath);
    figureOpen = false;
    return Ok;
}

void GraphicsPath::Reset() {
    points.clear();
    types.clear();
    figureOpen = false;
    fillMode = FillModeAlternate;
}

void GraphicsPath::Transform(const Matrix &m) { m.TransformPoints(points.data(), int(points.size())); }

Status GraphicsPath::GetBounds(RectF *bounds, const Matrix *m, const Pen *pen) const {
    if (!bounds) return InvalidParameter;
    *bounds = RectF{};
    if (points.empty()) return Ok;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const PointF &p : points) {
        double x = p.X, y = p.Y;
        if (m) m->TransformPoint(&x, &y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    if (pen) {
        const double reach = StrokeReach(*pen) * PenScale(m);
        x0 -= reach;
        y0 -= reach;
        x1 += reach;
        y1 += reach;
    }
    *bounds = RectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
    return Ok;
}

Status GraphicsPath::GetBounds(Rect *bounds, const Matrix *m, const Pen *pen) const {
    if (!bounds) return InvalidParameter;
    RectF f;
    const Status s = GetBounds(&f, m, pen);
    if (s != Ok) return s;
    const double left = std::floor(f.X), top = std::floor(f.Y);
    const double right = std::ceil(double(f.X) + f.Width), bottom = std::ceil(double(f.Y) + f.Height);
    auto clampInt = [](double v) { return int(std::max(-1e9, std::min(1e9, v))); };
    *bounds = Rect{clampInt(left), clampInt(top), clampInt(right - left), clampInt(bottom - top)};
    return Ok;
}

Status GraphicsPath::Widen(const Pen &pen, const Matrix *m, float flatness) {
    if (points.empty()) return InvalidParameter;
    if (m) Transform(*m);
    std::vector<PointF> outPoints;
    std::vector<uint8_t> outTypes;
    const Status s = BuildStrokeOutline(points, types, pen, PenScale(m), flatness, &outPoints, &outTypes);
    if (s != Ok) return s;
    points = std::move(outPoints);
    types = std::move(outTypes);
    figureOpen = false;
    fillMode = FillModeWinding;
    return Ok;
}

Status GraphicsPath::Outline(const Matrix *m, float) {
    if (m) Transform(*m);
    fillMode = FillModeWinding;
    return Ok;
}

}  // namespace plat

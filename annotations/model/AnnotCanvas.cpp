#include "annotations/model/AnnotCanvas.h"

#include <cmath>

#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"

namespace tavro {

namespace {

// Bezier control distance of a quarter ellipse.
constexpr float kKappa = 0.5522847498f;

}  // namespace

GraphicsCanvas::GraphicsCanvas(plat::Graphics *graphicsA) : graphics(graphicsA) {}

void GraphicsCanvas::SetPen(plat::ARGB color, float width) {
    penColor = color;
    penWidth = width;
}

void GraphicsCanvas::SetBrush(plat::ARGB color) { brushColor = color; }

void GraphicsCanvas::Draw(const plat::GraphicsPath &path, bool closed) {
    if (!graphics || path.GetPointCount() == 0) return;
    if (closed && (brushColor >> 24) != 0) graphics->FillPath(plat::SolidBrush(brushColor), path);
    if ((penColor >> 24) != 0) graphics->DrawPath(plat::Pen(penColor, penWidth), path);
}

void GraphicsCanvas::Rectangle(int left, int top, int right, int bottom) {
    plat::GraphicsPath path;
    path.AddRectangle({float(left), float(top), float(right - left), float(bottom - top)});
    Draw(path, true);
}

void GraphicsCanvas::Ellipse(int left, int top, int right, int bottom) {
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
    const float rx = (right - left) / 2.0f, ry = (bottom - top) / 2.0f;
    const float kx = rx * kKappa, ky = ry * kKappa;
    plat::GraphicsPath path;
    path.AddBezier(cx + rx, cy, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    path.AddBezier(cx, cy + ry, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    path.AddBezier(cx - rx, cy, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    path.AddBezier(cx, cy - ry, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    path.CloseFigure();
    Draw(path, true);
}

void GraphicsCanvas::Line(int x1, int y1, int x2, int y2) {
    plat::GraphicsPath path;
    path.AddLine(float(x1), float(y1), float(x2), float(y2));
    Draw(path, false);
}

void GraphicsCanvas::Polyline(const std::vector<CanvasPoint> &points) {
    plat::GraphicsPath path;
    for (size_t i = 1; i < points.size(); ++i)
        path.AddLine(float(points[i - 1].x), float(points[i - 1].y), float(points[i].x), float(points[i].y));
    Draw(path, false);
}

void GraphicsCanvas::Polygon(const std::vector<CanvasPoint> &points) {
    plat::GraphicsPath path;
    for (size_t i = 1; i < points.size(); ++i)
        path.AddLine(float(points[i - 1].x), float(points[i - 1].y), float(points[i].x), float(points[i].y));
    path.CloseFigure();
    Draw(path, true);
}

}  // namespace tavro

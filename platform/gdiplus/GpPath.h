#pragma once
// A path of the layer: figures of lines and cubic Beziers in world
// coordinates, with a fill mode. Points carry PathPointType values; a
// figure begins with a Start point and its last point carries
// PathPointTypeCloseSubpath when the figure is closed.
#include <vector>

#include "gdiplus/GpMatrix.h"
#include "gdiplus/GpPen.h"
#include "gdiplus/GpTypes.h"

namespace plat {

class GraphicsPath {
public:
    explicit GraphicsPath(FillMode mode = FillModeAlternate) : fillMode(mode) {}

    FillMode GetFillMode() const { return fillMode; }
    void SetFillMode(FillMode mode) { fillMode = mode; }
    int GetPointCount() const { return int(points.size()); }
    const std::vector<PointF> &GetPoints() const { return points; }
    const std::vector<uint8_t> &GetTypes() const { return types; }

    // The next point added starts a new figure.
    void StartFigure() { figureOpen = false; }
    // Closes the current figure (nothing without one).
    void CloseFigure();
    // A line from (x1, y1) to (x2, y2); it joins the open figure, adding
    // the first point only when it differs from the figure's last point.
    Status AddLine(float x1, float y1, float x2, float y2);
    // A cubic Bezier from (x1, y1) through two control points to (x4, y4).
    Status AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // A closed figure of four points, clockwise in y-down space.
    Status AddRectangle(const RectF &rect);
    void Reset();
    void Transform(const Matrix &m);

    // The box of the points mapped through m (the identity when null),
    // grown by the reach of the pen's stroke when one is given.
    Status GetBounds(RectF *bounds, const Matrix *m = nullptr, const Pen *pen = nullptr) const;
    Status GetBounds(Rect *bounds, const Matrix *m = nullptr, const Pen *pen = nullptr) const;
    // Replaces the path by the outline of its stroke with the pen (dashes,
    // joins and caps included), mapped through m first; curves are
    // flattened to within `flatness`. The outline fills with the nonzero
    // rule and its fill mode becomes Winding. InvalidParameter for an empty
    // path.
    Status Widen(const Pen &pen, const Matrix *m = nullptr, float flatness = 0.25f);
    // The outline of the filled area: after Widen the path is already one.
    Status Outline(const Matrix *m = nullptr, float flatness = 0.25f);

private:
    void addPoint(float x, float y, uint8_t type);

    std::vector<PointF> points;
    std::vector<uint8_t> types;
    FillMode fillMode;
    bool figureOpen = false;
};

}  // namespace plat

#pragma once
// The link layer's geometry without drawing: whether a page point lies in a
// subtitle's quadrilaterals, and the figures of a highlight over
// quadrilaterals on the screen (rows of upright boxes merged into one).
#include <vector>

#include "book/BookGeometry.h"

struct MediaPoint;

namespace tavro {

// Points p1 p2 p3 p4 a quadrilateral, in QuadPoints order; count is the
// number of points. A null list or a count of 0 hits everywhere.
bool PointInQuads(const MediaPoint *points, int count, double x, double y);

// One figure of a highlight: a box, or a closed polygon of four points.
struct HighlightFigure {
    bool isBox = false;
    plat::ui::Rect box;
    BookPoint points[4];
};

// Figures for quadrilaterals in device points (four a quadrilateral).
// Screen quadrilaterals join their points in order, subtitle ones as
// p1 p2 p4 p3 (their QuadPoints order crosses).
std::vector<HighlightFigure> HighlightFigures(const std::vector<BookPoint> &points, bool subtitleOrder);

}  // namespace tavro

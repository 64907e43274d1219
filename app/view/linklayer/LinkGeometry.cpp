#include "view/linklayer/LinkGeometry.h"

#include <algorithm>
#include <cmath>

#include "document/MediaAction.h"

namespace tavro {

namespace {

// Differences below this count as none when a quad is tested upright.
constexpr double kUprightSlack = 0.01;
// An edge this close to an axis, and this much longer along it, is taken
// as lying on the axis.
constexpr double kAxisSlack = 0.001;
constexpr double kAxisRatio = 10.0;
// Points this near an edge (in the cross product's units) count as on it.
constexpr double kEdgeSlack = 0.05;
constexpr int kQuadPoints = 4;
// Fewer points than this are a single quad: never merged as a box.
constexpr size_t kBoxMinPoints = 8;

bool Between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Whether p lies on the inner side of the edge a -> b.
bool Side(const MediaPoint &a, const MediaPoint &b, double px, double py) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double adx = std::fabs(dx), ady = std::fabs(dy);
    if (ady == 0 || (adx > ady && ady < kAxisSlack && adx / ady > kAxisRatio)) return b.x > a.x ? py > a.y : py < a.y;
    if (adx == 0 || (ady > adx && adx < kAxisSlack && ady / adx > kAxisRatio)) return b.y > a.y ? px < a.x : px > a.x;
    const double e = px - a.x, f = py - a.y;
    if (f * dx - kEdgeSlack > e * dy) return true;
    if (e * dy > f * dx + kEdgeSlack) return false;
    if (e * dx < 0 || f * dy < 0) return false;
    return dx * dx + dy * dy < e * e + f * f;
}

bool InQuad(const MediaPoint *q, double x, double y) {
    const MediaPoint &p1 = q[0], &p2 = q[1], &p3 = q[2], &p4 = q[3];
    if (std::fabs(p2.x - p1.x) <= kUprightSlack || p2.y - p1.y <= kUprightSlack)
        return Between(x, p1.x, p4.x) && Between(y, p1.y, p4.y);
    if (Side(p1, p2, p3.x, p3.y))
        return Side(p1, p2, x, y) && Side(p2, p4, x, y) && Side(p4, p3, x, y) && Side(p3, p1, x, y);
    return Side(p3, p4, x, y) && Side(p4, p2, x, y) && Side(p2, p1, x, y) && Side(p1, p3, x, y);
}

int CenterY(const plat::ui::Rect &r) { return r.top + r.height() / 2; }

}  // namespace

bool PointInQuads(const MediaPoint *points, int count, double x, double y) {
    if (!points || count <= 0) return true;
    for (int i = 0; i + kQuadPoints <= count; i += kQuadPoints)
        if (InQuad(points + i, x, y)) return true;
    return false;
}

std::vector<HighlightFigure> HighlightFigures(const std::vector<BookPoint> &points, bool subtitleOrder) {
    std::vector<HighlightFigure> figures;
    bool pending = false;
    plat::ui::Rect box;
    const auto flush = [&] {
        if (!pending) return;
        HighlightFigure f;
        f.isBox = true;
        f.box = box;
        figures.push_back(f);
        pending = false;
    };
    const bool boxes = points.size() >= kBoxMinPoints;
    for (size_t i = 0; i + kQuadPoints <= points.size(); i += kQuadPoints) {
        const BookPoint *q = &points[i];
        if (boxes && q[0].y == q[1].y) {
            plat::ui::Rect b{q[0].x, q[0].y, q[0].x, q[0].y};
            for (int k = 1; k < kQuadPoints; ++k) {
                b.left = std::min(b.left, q[k].x), b.right = std::max(b.right, q[k].x);
                b.top = std::min(b.top, q[k].y), b.bottom = std::max(b.bottom, q[k].y);
            }
            const bool joins = pending && std::abs(b.height() - box.height()) < std::min(b.height(), box.height()) &&
                               CenterY(b) >= box.top && CenterY(b) <= box.bottom && CenterY(box) >= b.top &&
                               CenterY(box) <= b.bottom;
            if (joins) {
                box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                       std::max(box.bottom, b.bottom)};
            } else {
                flush();
                box = b;
                pending = true;
            }
            continue;
        }
        flush();
        HighlightFigure f;
        f.points[0] = q[0], f.points[1] = q[1];
        f.points[2] = subtitleOrder ? q[3] : q[2];
        f.points[3] = subtitleOrder ? q[2] : q[3];
        figures.push_back(f);
    }
    flush();
    return figures;
}

}  // namespace tavro

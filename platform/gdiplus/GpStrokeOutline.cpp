#include "gdiplus/GpStrokeOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "geometry/RasterVectorPath.h"
#include "geometry/StrokeOutline.h"

namespace plat {

namespace {

// How far a miter may reach at most, in half widths, when the pen allows
// it; a projecting cap reaches its half width times the square root of 2.
constexpr double kSquareCapReach = 1.4143;
// Margin of the culling box around the path, in pixels.
constexpr double kCullMargin = 2;

bool Dashed(const Pen &pen) { return pen.GetDashStyle() == DashStyleCustom && !pen.GetDashArray().empty(); }

int RasterCap(const Pen &pen) {
    if (Dashed(pen)) return pen.GetDashCap() == DashCapRound ? tavro::kLineCapRound : tavro::kLineCapButt;
    switch (pen.GetStartCap()) {
        case LineCapRound: return tavro::kLineCapRound;
        case LineCapSquare: return tavro::kLineCapProjecting;
        default: return tavro::kLineCapButt;
    }
}

int RasterJoin(const Pen &pen) {
    switch (pen.GetLineJoin()) {
        case LineJoinRound: return tavro::kLineJoinRound;
        case LineJoinBevel: return tavro::kLineJoinBevel;
        default: return tavro::kLineJoinMiter;
    }
}

}  // namespace

double StrokeReach(const Pen &pen) {
    double factor = 1;
    if (RasterJoin(pen) == tavro::kLineJoinMiter) factor = std::max(factor, double(pen.GetMiterLimit()));
    if (RasterCap(pen) == tavro::kLineCapProjecting) factor = std::max(factor, kSquareCapReach);
    return std::fabs(pen.GetWidth()) * 0.5 * factor;
}

Status BuildStrokeOutline(const std::vector<PointF> &points, const std::vector<uint8_t> &types, const Pen &pen,
                          double widthScale, double flatness, std::vector<PointF> *outPoints,
                          std::vector<uint8_t> *outTypes) {
    RasterVectorPath path(int(points.size()));
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const PointF &p = points[i];
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return InvalidParameter;
        x0 = std::min(x0, double(p.X));
        y0 = std::min(y0, double(p.Y));
        x1 = std::max(x1, double(p.X));
        y1 = std::max(y1, double(p.Y));
        const int kind = types[i] & PathPointTypePathTypeMask;
        if (kind == PathPointTypeStart) {
            path.moveTo(p.X, p.Y);
        } else if (kind == PathPointTypeBezier && i + 2 < n) {
            path.curveTo(p.X, p.Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
            i += 2;
        } else {
            path.lineTo(p.X, p.Y);
        }
        if (types[i] & PathPointTypeCloseSubpath) path.close(0);
    }
    const double width = std::fabs(pen.GetWidth()) * widthScale;
    const double reach = StrokeReach(pen) * widthScale + kCullMargin;

    // The area is the path's box grown by its reach: the outline is cut
    // against it, and nothing of it may be lost.
    tavro::StrokeArea area;
    area.xMin = x0 - reach, area.yMin = y0 - reach, area.xMax = x1 + reach, area.yMax = y1 + reach;
    area.pixelXMin = int(std::floor(area.xMin)), area.pixelYMin = int(std::floor(area.yMin));
    area.pixelXMax = int(std::ceil(area.xMax)) - 1, area.pixelYMax = int(std::ceil(area.yMax)) - 1;
    constexpr double kIdentity[6] = {1, 0, 0, 1, 0, 0};  // device coordinates in and out
    tavro::StrokeStyle style;
    style.matrix = kIdentity;
    style.lineCap = RasterCap(pen);
    style.lineJoin = RasterJoin(pen);
    style.miterLimit = pen.GetMiterLimit();
    style.flatness = flatness > 0 ? flatness : 0.25;
    std::vector<double> lengths;
    if (Dashed(pen)) {
        for (float d : pen.GetDashArray()) lengths.push_back(double(d) * width);
        style.dashArray = lengths.data();
        style.dashCount = int(lengths.size());
        style.dashPhase = double(pen.GetDashOffset()) * width;
    }
    tavro::CurveScratch scratch;
    std::unique_ptr<RasterVectorPath> outline(tavro::StrokeOutline(&path, width, style, area, scratch));
    outPoints->clear();
    outTypes->clear();
    int curveLeft = 0;  // points still to come of the Bezier under way
    for (int i = 0; i < outline->length; ++i) {
        const uint8_t f = outline->flags[i];
        uint8_t type = PathPointTypeLine;
        if (f & RasterVectorPath::flagFirst) {
            type = PathPointTypeStart;
        } else if (curveLeft > 0 || (f & RasterVectorPath::flagCurve)) {
            type = PathPointTypeBezier;
            curveLeft = curveLeft > 0 ? curveLeft - 1 : 2;
        }
        if ((f & RasterVectorPath::flagLast) && (f & RasterVectorPath::flagClosed)) type |= PathPointTypeCloseSubpath;
        outPoints->push_back({float(outline->points[i].x), float(outline->points[i].y)});
        outTypes->push_back(type);
    }
    return Ok;
}

}  // namespace plat

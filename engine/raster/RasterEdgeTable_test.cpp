#include "raster/RasterEdgeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"

namespace {

const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

struct Curve {
    double x0, y0, x1, y1, x2, y2, x3, y3;
};

std::vector<RasterEdgeSegment> Flatten(const Curve &c, double flatness, const double *m = kIdentity) {
    RasterVectorPath p;
    p.moveTo(c.x0, c.y0);
    p.curveTo(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    RasterEdgeTable t(&p, m, flatness);
    return std::vector<RasterEdgeSegment>(t.segments, t.segments + t.count);
}

double Bezier(double a, double b, double c, double d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

}  // namespace

TEST(RasterFlatten, SegmentCounts) {
    struct Case {
        const char *what;
        Curve c;
        double flatness;
        int segments;
    };
    const Case cases[] = {
        // Both controls on the chord, within the flatness of its midpoint.
        {"controls at the chord midpoint", {0, 0, 50, 0, 50, 0, 100, 0}, 1, 1},
        {"short straight curve", {0, 0, 2, 0, 4, 0, 6, 0}, 1, 1},
        // Never flat: the subdivision stops at ten levels.
        {"never flat", {0, 0, 0, 1e6, 1e6, 1e6, 1e6, 0}, 1e-9, 1024},
        // Not a number: the chord, not the most pieces there are.
        {"NaN control", {0, 0, NAN, 0, 1, 1, 2, 0}, 1, 1},
    };
    for (const Case &k : cases) {
        const auto segs = Flatten(k.c, k.flatness);
        ASSERT_EQ(static_cast<int>(segs.size()), k.segments) << k.what;
        EXPECT_EQ(segs.front().x0, k.c.x0) << k.what;
        EXPECT_EQ(segs.back().x1, k.c.x3) << k.what;
        EXPECT_EQ(segs.back().y1, k.c.y3) << k.what;
        for (size_t i = 1; i < segs.size(); ++i) {
            if (std::isnan(k.c.x1)) break;
            EXPECT_EQ(segs[i].x0, segs[i - 1].x1) << k.what;
            EXPECT_EQ(segs[i].y0, segs[i - 1].y1) << k.what;
        }
    }
}

TEST(RasterFlatten, StaysWithinFlatnessAndScalesWithMatrix) {
    const Curve c{0, 0, 0, 55.2, 44.8, 100, 100, 100};  // about a quarter circle
    const auto segs = Flatten(c, 0.5);
    EXPECT_GT(segs.size(), 4u);
    EXPECT_LT(segs.size(), 200u);
    // Every chord midpoint lies close to the curve (within the flatness plus
    // the curve's own sag between samples).
    for (const auto &s : segs) {
        const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
        double best = 1e9;
        for (int i = 0; i <= 2000; ++i) {
            const double t = i / 2000.0;
            best = std::min(best,
                            std::hypot(Bezier(c.x0, c.x1, c.x2, c.x3, t) - mx, Bezier(c.y0, c.y1, c.y2, c.y3, t) - my));
        }
        EXPECT_LT(best, 0.5);
    }
    // The flatness is in device pixels: a 4x scale needs more pieces.
    const double scale4[6] = {4, 0, 0, 4, 0, 0};
    EXPECT_GT(Flatten(c, 0.5, scale4).size(), segs.size());
}

TEST(RasterEdgeTable, FlagsAndSlopes) {
    RasterVectorPath p;
    p.moveTo(0, 0);
    p.lineTo(4, 0);  // horizontal
    p.lineTo(4, 8);  // vertical
    p.lineTo(0, 0);  // flipped slanted
    p.lineTo(0, 0);  // zero length
    const double m[6] = {1, 0, 0, 1, 10, 20};
    RasterEdgeTable t(&p, m, 1);
    ASSERT_EQ(t.count, 4);
    EXPECT_EQ(t.segments[0].flags, RasterEdgeTable::flagHorizontal);
    EXPECT_EQ(t.segments[1].flags, RasterEdgeTable::flagVertical);
    EXPECT_EQ(t.segments[2].flags, RasterEdgeTable::flagFlipped);
    EXPECT_DOUBLE_EQ(t.segments[2].dxdy, 0.5);
    EXPECT_DOUBLE_EQ(t.segments[2].dydx, 2.0);
    EXPECT_EQ(t.segments[3].flags, RasterEdgeTable::flagHorizontal | RasterEdgeTable::flagVertical);
    EXPECT_EQ(t.segments[0].x0, 10);
    EXPECT_EQ(t.segments[0].y0, 20);
}

TEST(RasterStrokeAdjust, HintsSnapOrStayOff) {
    // A thin box with vertical edges at 10.3 and 10.4.
    auto box = [](double x0, double x1, double skew) {
        auto *p = new RasterVectorPath();
        p->moveTo(x0, 0);
        p->lineTo(x1, 0);
        p->lineTo(x1 + skew, 5);
        p->lineTo(x0 + skew, 5);
        p->close(1);
        p->addHint(1, 3, 0, 4);
        return p;
    };
    RasterVectorPath *straight = box(10.3, 10.4, 0);
    RasterPathPoint out[5];
    tavro::TransformPathPoints(straight, kIdentity, out);
    EXPECT_DOUBLE_EQ(out[0].x, 10);
    EXPECT_DOUBLE_EQ(out[1].x, 10.99);
    EXPECT_DOUBLE_EQ(out[2].x, 10.99);
    EXPECT_DOUBLE_EQ(out[3].x, 10);
    EXPECT_DOUBLE_EQ(out[4].x, 10);
    EXPECT_DOUBLE_EQ(out[2].y, 5);
    delete straight;
    // Slanted hint edges: nothing moves.
    RasterVectorPath *slanted = box(10.3, 10.4, 1);
    tavro::TransformPathPoints(slanted, kIdentity, out);
    EXPECT_DOUBLE_EQ(out[0].x, 10.3);
    EXPECT_DOUBLE_EQ(out[1].x, 10.4);
    delete slanted;
    // Edges far apart snap to the nearest pixel boundaries.
    RasterVectorPath *wide = box(2.6, 7.2, 0);
    tavro::TransformPathPoints(wide, kIdentity, out);
    EXPECT_DOUBLE_EQ(out[0].x, 3);
    EXPECT_DOUBLE_EQ(out[1].x, 6.99);
    delete wide;
}

TEST(RasterFlatten, FlattenCurvesKeepsSubpathsAndClosing) {
    RasterPixmap pix(8, 8, 1, tavro::kRasterMono8, false, true);
    RasterCore core(&pix, 0, nullptr, nullptr, nullptr);
    RasterVectorPath p;
    p.moveTo(0, 0);
    p.curveTo(0, 50, 50, 50, 50, 0);
    p.close(0);
    p.moveTo(100, 100);
    p.lineTo(110, 100);
    std::unique_ptr<RasterVectorPath> f = core.flattenCurves(&p, 1, kIdentity);
    EXPECT_EQ(f->curveCount, 0);
    int firsts = 0, closed = 0;
    for (int i = 0; i < f->length; ++i) {
        EXPECT_FALSE(f->flags[i] & RasterVectorPath::flagCurve);
        firsts += (f->flags[i] & RasterVectorPath::flagFirst) != 0;
        closed += (f->flags[i] & RasterVectorPath::flagClosed) != 0;
    }
    EXPECT_EQ(firsts, 2);
    EXPECT_EQ(closed, 2);  // first and last point of the closed subpath
    EXPECT_EQ(f->points[f->length - 1].x, 110);
}

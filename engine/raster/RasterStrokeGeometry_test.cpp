#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"

namespace {

const double kIdentity[6] = {1, 0, 0, 1, 0, 0};
constexpr int kW = 64, kH = 64;

struct Raster {
    RasterPixmap pix{kW, kH, 1, tavro::kRasterMono8, false, true};
    RasterCore core{&pix, 0, nullptr, nullptr, nullptr};
};

// Pixel coverage (non-anti-aliased, nonzero) of a scanner.
std::vector<bool> Cover(RasterSpanScanner &s) {
    s.finish();
    std::vector<bool> g(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) g[y * kW + x] = s.test(x, y);
    return g;
}
std::vector<bool> Fill(const RasterVectorPath *p, const double *m = kIdentity) {
    RasterSpanScanner s(0, 0, 0, kH - 1, 0, kW - 1);
    s.addPath(p, 0.1, m);
    return Cover(s);
}
int Count(const std::vector<bool> &g) {
    int n = 0;
    for (bool b : g) n += b;
    return n;
}
bool At(const std::vector<bool> &g, int x, int y) { return g[y * kW + x]; }

// Subpaths of a dashed horizontal path as (start x, end x).
std::vector<std::pair<double, double>> Dashes(const RasterVectorPath *p) {
    std::vector<std::pair<double, double>> d;
    for (int i = 0; i < p->length; ++i) {
        if (p->flags[i] & RasterVectorPath::flagFirst)
            d.push_back({p->points[i].x, p->points[i].x});
        else
            d.back().second = p->points[i].x;
    }
    return d;
}

std::unique_ptr<RasterVectorPath> Line(double x0, double y0, double x1, double y1) {
    auto p = std::make_unique<RasterVectorPath>();
    p->moveTo(x0, y0);
    p->lineTo(x1, y1);
    return p;
}

}  // namespace

TEST(RasterDash, PatternPhaseAndRestart) {
    struct Case {
        const char *what;
        std::vector<double> dash;
        double phase;
        std::vector<std::pair<double, double>> expect;  // on a line 0..10
    };
    const Case cases[] = {
        {"plain", {2, 3}, 0, {{0, 2}, {5, 7}}},
        {"phase inside the first entry", {2, 3}, 1, {{0, 1}, {4, 6}, {9, 10}}},
        {"phase skips to an off entry", {2, 3}, 4, {{1, 3}, {6, 8}}},
        {"phase of a whole period is phase 0", {2, 3}, 5, {{0, 2}, {5, 7}}},
        {"negative phase wraps", {2, 3}, -5, {{0, 2}, {5, 7}}},
        {"odd count alternates", {3}, 0, {{0, 3}, {6, 9}}},
        // A zero-length on entry gives a move and a line to the same point.
        {"zero-length dashes", {0, 4}, 0, {{0, 0}, {4, 4}, {8, 8}}},
        // The phase skips the zero entries; met later, the zero "on" entry is a dot.
        {"zero entries skipped by the phase", {2, 0, 0, 3}, 2, {{3, 5}, {5, 5}, {8, 10}}},
    };
    for (const Case &k : cases) {
        Raster r;
        r.core.setLineDash(k.phase, k.dash.data(), static_cast<int>(k.dash.size()));
        auto line = Line(0, 5, 10, 5);
        std::unique_ptr<RasterVectorPath> d = r.core.buildDashedPath(line.get());
        const auto got = Dashes(d.get());
        ASSERT_EQ(got.size(), k.expect.size()) << k.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, k.expect[i].first, 1e-9) << k.what << " dash " << i;
            EXPECT_NEAR(got[i].second, k.expect[i].second, 1e-9) << k.what << " dash " << i;
        }
    }
}

TEST(RasterDash, EmptyPatternsRestartAndOpenOutput) {
    Raster r;
    const double zeros[2] = {0, 0};
    r.core.setLineDash(0, zeros, 2);
    auto line = Line(0, 5, 10, 5);
    std::unique_ptr<RasterVectorPath> d = r.core.buildDashedPath(line.get());
    EXPECT_EQ(d->length, 0);  // nothing is stroked

    // Each subpath restarts the pattern; a closed input is dashed as open
    // lines across its corners.
    const double dash[2] = {3, 1};
    r.core.setLineDash(0, dash, 2);
    RasterVectorPath p;
    p.moveTo(0, 0);
    p.lineTo(5, 0);
    p.moveTo(0, 10);
    p.lineTo(5, 10);
    p.lineTo(5, 12);
    p.close(0);
    d = r.core.buildDashedPath(&p);
    std::vector<RasterPathPoint> starts;
    for (int i = 0; i < d->length; ++i) {
        EXPECT_FALSE(d->flags[i] & RasterVectorPath::flagClosed);
        if (d->flags[i] & RasterVectorPath::flagFirst) starts.push_back(d->points[i]);
    }
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[0].x, 0);
    EXPECT_EQ(starts[1].x, 4);
    EXPECT_EQ(starts[2].x, 0);  // restarted
    EXPECT_EQ(starts[2].y, 10);
    EXPECT_EQ(starts[3].x, 4);
    // The dash that crosses the corner (5,10) continues as one subpath.
    int i = 0;
    while (!(d->points[i].x == 4 && d->points[i].y == 10)) ++i;
    EXPECT_EQ(d->points[i + 1].x, 5);
    EXPECT_EQ(d->points[i + 1].y, 10);
    EXPECT_FALSE(d->flags[i + 1] & RasterVectorPath::flagFirst);
    EXPECT_EQ(d->points[i + 2].y, 12);
}

// Dashes finer than the device can show, or far outside the clip, cost
// work in proportion to the visible pixels, not to the pattern count.
TEST(RasterDash, WorkBoundedByDevicePixels) {
    struct Case {
        const char *what;
        double dash[2];
        double x0, x1;
        int maxPoints;
        bool drawsSomething;
    };
    const Case cases[] = {
        {"sub-pixel pattern on a long line", {1e-9, 1e-9}, -1e9, 1e9, 8, true},
        {"pixel pattern on a line mostly off the page", {0.5, 0.5}, -1e12, 1e12, 4 * kW + 64, true},
        {"line entirely off the page", {0.5, 0.5}, 1e6, 1e12, 0, false},
    };
    for (const Case &k : cases) {
        Raster r;
        r.core.setLineDash(0, k.dash, 2);
        r.core.state->lineWidth = 1;
        auto line = Line(k.x0, 30, k.x1, 30);
        std::unique_ptr<RasterVectorPath> d = r.core.buildDashedPath(line.get());
        EXPECT_LE(d->length, k.maxPoints) << k.what;
        EXPECT_EQ(d->length > 0, k.drawsSomething) << k.what;
    }
    // Hostile: many tiny entries on a long on-page zigzag stops at the budget.
    Raster r;
    std::vector<double> dash(20, 0.3);
    r.core.setLineDash(0, dash.data(), 20);
    RasterVectorPath zig;
    zig.moveTo(0, 0);
    for (int i = 0; i < 20000; ++i) zig.lineTo(i % 2 ? 0 : 63, (i % 64));
    std::unique_ptr<RasterVectorPath> d = r.core.buildDashedPath(&zig);
    EXPECT_LT(d->length, 2 * (kW * kH + 65536) + 4 * 20000);
}

TEST(RasterStrokeOutline, Caps) {
    struct Case {
        const char *what;
        int cap;
        int xFirst, xLast;   // covered columns of row 20
        bool cornerCovered;  // pixel (6, 16): only a square cap reaches it
    };
    const Case cases[] = {
        {"butt", 0, 10, 29, false},
        {"round", 1, 6, 33, false},
        {"square", 2, 6, 33, true},
    };
    for (const Case &k : cases) {
        Raster r;
        r.core.state->lineCap = k.cap;
        auto line = Line(10, 20, 30, 20);
        std::unique_ptr<RasterVectorPath> o = r.core.buildStrokeOutline(line.get(), 8);
        const auto g = Fill(o.get());
        int first = -1, last = -1;
        for (int x = 0; x < kW; ++x)
            if (At(g, x, 20)) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_EQ(first, k.xFirst) << k.what;
        EXPECT_EQ(last, k.xLast) << k.what;
        EXPECT_EQ(At(g, 6, 16), k.cornerCovered) << k.what;
        EXPECT_TRUE(At(g, 20, 16) && At(g, 20, 23) && !At(g, 20, 15) && !At(g, 20, 24)) << k.what;
    }
}

TEST(RasterStrokeOutline, ZeroLengthSubpaths) {
    for (int cap = 0; cap < 3; ++cap) {
        Raster r;
        r.core.state->lineCap = cap;
        auto dot = Line(20, 20, 20, 20);
        std::unique_ptr<RasterVectorPath> o = r.core.buildStrokeOutline(dot.get(), 6);
        const auto g = Fill(o.get());
        if (cap == 1) {
            // A dot of the line width around the point.
            EXPECT_TRUE(At(g, 20, 20) && At(g, 17, 20) && At(g, 22, 20) && At(g, 20, 17));
            EXPECT_FALSE(At(g, 16, 20) || At(g, 23, 20) || At(g, 20, 23) || At(g, 16, 16));
        } else {
            EXPECT_EQ(o->length, 0) << cap;
        }
    }
}

TEST(RasterStrokeOutline, JoinsAndMiterLimit) {
    struct Case {
        const char *what;
        int join;
        double miterLimit;
        bool tipCovered;    // pixel (33, 26): only a miter reaches it
        bool roundCovered;  // pixel (32, 26): miters and round joins
    };
    // A right-angle turn at (30, 30) with width 8: the miter tip is (34, 26).
    const Case cases[] = {
        {"miter", 0, 10, true, true},
        {"miter over the limit is a bevel", 0, 1.2, false, false},
        {"bevel", 2, 10, false, false},
        {"round", 1, 10, false, true},
    };
    for (const Case &k : cases) {
        Raster r;
        r.core.state->lineJoin = k.join;
        r.core.state->miterLimit = k.miterLimit;
        RasterVectorPath p;
        p.moveTo(10, 30);
        p.lineTo(30, 30);
        p.lineTo(30, 50);
        std::unique_ptr<RasterVectorPath> o = r.core.buildStrokeOutline(&p, 8);
        const auto g = Fill(o.get());
        EXPECT_EQ(At(g, 33, 26), k.tipCovered) << k.what;
        EXPECT_TRUE(At(g, 31, 28)) << k.what;  // inside every join
        EXPECT_EQ(At(g, 32, 26), k.roundCovered) << k.what;
    }
    // A 180 degree turn always shows a bevel, whatever the limit.
    Raster r;
    r.core.state->miterLimit = 1e6;
    RasterVectorPath back;
    back.moveTo(10, 30);
    back.lineTo(30, 30);
    back.lineTo(10, 30);
    std::unique_ptr<RasterVectorPath> o = r.core.buildStrokeOutline(&back, 4);
    const auto g = Fill(o.get());
    EXPECT_TRUE(At(g, 29, 30));
    EXPECT_FALSE(At(g, 31, 30));
}

TEST(RasterStrokeOutline, StrokeAdjustSnapsToWholePixels) {
    Raster r;
    r.core.state->strokeAdjust = 1;
    auto line = Line(10.35, 5, 10.35, 40);  // a thin vertical line
    std::unique_ptr<RasterVectorPath> o = r.core.buildStrokeOutline(line.get(), 0.1);
    EXPECT_EQ(o->hintCount, 2);
    const auto g = Fill(o.get());
    for (int y = 6; y < 39; ++y) {
        EXPECT_TRUE(At(g, 10, y)) << y;
        EXPECT_FALSE(At(g, 9, y) || At(g, 11, y)) << y;
    }
}

// The direct scan conversion of wide strokes covers what filling the
// outline covers (same caps, joins, dots; round joins may differ at the rim).
TEST(RasterStrokeDirect, MatchesOutline) {
    struct Case {
        const char *what;
        int cap, join;
        bool closed;
        double width;
    };
    const Case cases[] = {
        {"butt miter", 0, 0, false, 6},  {"round round", 1, 1, false, 6}, {"square bevel", 2, 2, false, 5},
        {"closed miter", 0, 0, true, 4}, {"closed round", 1, 1, true, 7}, {"thin", 0, 0, false, 1.5},
    };
    for (const Case &k : cases) {
        Raster r;
        r.core.state->lineCap = k.cap;
        r.core.state->lineJoin = k.join;
        r.core.state->flatness = 0.1;
        RasterVectorPath p;
        p.moveTo(8, 10);
        p.lineTo(50, 14);
        p.lineTo(30, 40);
        p.curveTo(20, 60, 10, 50, 12, 30);
        if (k.closed) p.close(0);
        p.moveTo(55, 55);  // a lone point: a dot with round caps
        p.lineTo(55, 55);
        const double m[6] = {1, 0, 0, 1, 0.3, 0.2};
        r.core.state->matrix[4] = 0.3;
        r.core.state->matrix[5] = 0.2;
        std::unique_ptr<RasterVectorPath> o = r.core.buildStrokeOutline(&p, k.width);
        const auto viaOutline = Fill(o.get(), m);
        RasterSpanScanner s(0, 0, 0, kH - 1, 0, kW - 1);
        s.addStroke(&p, m, k.cap, k.join, 0, 0.1, k.width, 10);
        const auto direct = Cover(s);
        int diff = 0;
        for (size_t i = 0; i < direct.size(); ++i) diff += direct[i] != viaOutline[i];
        EXPECT_GT(Count(direct), 100) << k.what;
        EXPECT_LE(diff, Count(direct) / 50 + 2) << k.what;
        EXPECT_EQ(At(direct, 55, 55), k.cap == 1) << k.what;
    }
}

TEST(RasterStrokeDirect, StrokeAdjustAndCulling) {
    // An axis-parallel stroke snaps its long edges and ends to pixels.
    RasterSpanScanner s(0, 0, 0, kH - 1, 0, kW - 1);
    auto line = Line(10.2, 20.4, 30.7, 20.4);
    s.addStroke(line.get(), kIdentity, 0, 0, 1, 1, 0.3, 10);
    const auto g = Cover(s);
    EXPECT_EQ(Count(g), 21);  // one full row, columns 10..30
    for (int x = 10; x <= 30; ++x) EXPECT_TRUE(At(g, x, 20)) << x;
    // Segments outside the clip add nothing.
    RasterSpanScanner far(0, 0, 0, kH - 1, 0, kW - 1);
    auto away = Line(1000, 1000, 2000, 1000);
    far.addStroke(away.get(), kIdentity, 1, 1, 0, 1, 4, 10);
    EXPECT_EQ(far.intersectionCount, 0);
}

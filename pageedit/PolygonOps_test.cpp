#include "pageedit/PolygonOps.h"

#include <cmath>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "pageedit/BezierSeg.h"
#include "support/AreaOracle.h"

using tavro::test::CompareSamples;
using tavro::test::InsideEvenOdd;
using tavro::test::Poly;
using tavro::test::SignedArea;

namespace {

void AddPolygon(TPathList &l, std::initializer_list<double> xy) {
    auto it = xy.begin();
    double x = *it++, y = *it++;
    l.MoveTo(x, y);
    while (it != xy.end()) {
        double px = *it++, py = *it++;
        l.LineTo(px, py);
    }
    l.ClosePath();
}

std::unique_ptr<TPathList> SquareList(double x, double y, double size) {
    auto l = std::make_unique<TPathList>();
    l->AddRect(x, y, x + size, y + size);
    l->GetBounds();
    return l;
}

// The outlines of a result as straight polygons (results of straight inputs
// have only straight segments).
std::vector<Poly> Polys(const TPathList &l) {
    std::vector<Poly> out;
    for (int i = 0; i < l.count(); ++i) {
        Poly p;
        const TPath &path = *l.path(i);
        for (int k = 0; k + 1 < path.count(); ++k) {
            const TPathPoint &pt = path.points[k];
            if (pt.isControl()) continue;
            p.xy.push_back(pt.x);
            p.xy.push_back(pt.y);
            // Curves are flattened finely enough for the sampling grid.
            if (k + 3 < path.count() && path.points[k + 1].kind() == PK_CTRL1) {
                TBezierSeg c({pt.x, pt.y}, {path.points[k + 1].x, path.points[k + 1].y},
                             {path.points[k + 2].x, path.points[k + 2].y},
                             {path.points[k + 3].x, path.points[k + 3].y});
                constexpr int kSteps = 32;
                for (int s = 1; s < kSteps; ++s) {
                    TFPoint q = c.PointAt(double(s) / kSteps);
                    p.xy.push_back(q.x);
                    p.xy.push_back(q.y);
                }
            }
        }
        out.push_back(p);
    }
    return out;
}

double TotalSignedArea(const TPathList &l) {
    double s = 0;
    for (const Poly &p : Polys(l)) s += SignedArea(p);
    return s;
}

// The region of a list of areas (each even-odd), united.
bool InsideAny(const std::vector<std::vector<Poly>> &areas, double x, double y) {
    for (const auto &a : areas)
        if (InsideEvenOdd(a, x, y)) return true;
    return false;
}

}  // namespace

TEST(PolygonOpsTest, UnionOfSquares) {
    struct Case {
        const char *what;
        double ax, ay, as, bx, by, bs;
        int outlines;
        double area;
    } cases[] = {
        {"overlapping", 0, 0, 100, 50, 50, 100, 1, 17500},
        {"inside", 0, 0, 100, 20, 20, 30, 1, 10000},
        {"disjoint", 0, 0, 100, 300, 0, 100, 2, 20000},
        {"small, below 720 units", 0, 0, 10, 5, 5, 10, 1, 175},
    };
    for (const Case &c : cases) {
        auto A = SquareList(c.ax, c.ay, c.as);
        auto B = SquareList(c.bx, c.by, c.bs);
        auto R = UnionPathLists(*A, *B);
        EXPECT_EQ(R->count(), c.outlines) << c.what;
        EXPECT_NEAR(TotalSignedArea(*R), c.area, c.area * 0.001) << c.what;
        for (int i = 0; i < R->count(); ++i) EXPECT_EQ(R->path(i)->IsClockwise(), 0) << c.what;
        // Back at the input scale and position.
        EXPECT_NEAR(R->bounds.x0, std::min(c.ax, c.bx), 1e-6) << c.what;
        EXPECT_NEAR(A->bounds.x1, c.ax + c.as, 1e-6) << c.what;
    }
}

// Quads of words on one text line share their top and bottom lines; lines
// that overlap share their sides.
TEST(PolygonOpsTest, UnionOfQuadsWithCollinearEdges) {
    struct Case {
        const char *what;
        double ax, ay, aw, ah, bx, by, bw, bh;
        double area;
    } cases[] = {
        {"words overlapping on a line", 0, 0, 52, 9, 50, 0, 52, 9, 102 * 9},
        {"lines overlapping, same sides", 0, 0, 50, 9, 0, 7, 50, 9, 50 * 16},
        {"same height, one inside the other's span", 0, 0, 100, 9, 20, 0, 30, 9, 900},
        {"corner overlap with one shared line", 0, 0, 52, 9, 50, 0, 52, 12, 52 * 9 + 52 * 12 - 2 * 9},
    };
    for (const Case &c : cases) {
        TPathList a, b;
        a.AddRect(c.ax, c.ay, c.ax + c.aw, c.ay + c.ah);
        a.GetBounds();
        b.AddRect(c.bx, c.by, c.bx + c.bw, c.by + c.bh);
        b.GetBounds();
        auto r = UnionPathLists(a, b);
        EXPECT_NEAR(TotalSignedArea(*r), c.area, 0.01 * c.area) << c.what;
    }
    // Two lines of overlapping word quads, united one by one as search hits
    // are: nothing a quad covers is lost, and little is added.
    std::unique_ptr<TPathList> region;
    std::vector<std::vector<Poly>> inputs;
    for (int q = 0; q < 20; ++q) {
        TPathList area;
        double x = 50 + (q % 10) * 50.0, y = 50 + (q / 10) * 7.0;
        area.AddRect(x, y, x + 52, y + 9);
        area.GetBounds();
        inputs.push_back({Poly{{x, y, x + 52, y, x + 52, y + 9, x, y + 9}}});
        if (!region) {
            region = std::make_unique<TPathList>();
            region->Assign(area);
        } else {
            region = UnionPathLists(*region, area);
        }
    }
    std::vector<Poly> result = Polys(*region);
    auto insideAnyOutline = [&](double x, double y) {
        for (const Poly &p : result)
            if (InsideEvenOdd({p}, x, y)) return true;
        return false;
    };
    auto counts = CompareSamples(
        40, 40, 560, 76, 0.5, [&](double x, double y) { return InsideAny(inputs, x, y); }, insideAnyOutline);
    EXPECT_LT(static_cast<double>(counts.differ), 0.01 * counts.inside);
}

TEST(PolygonOpsTest, SmallAreaFarFromALargeOneSurvivesTheUnion) {
    auto A = SquareList(0, 0, 700);
    auto B = SquareList(2000, 2000, 3);
    auto R = UnionPathLists(*A, *B);
    ASSERT_EQ(R->count(), 2);
    EXPECT_NEAR(TotalSignedArea(*R), 700.0 * 700 + 9, 1);
}

TEST(PolygonOpsTest, HoleStaysAHole) {
    // A frame (outer with a hole) united with a square inside the hole
    // that touches nothing: three outlines, the hole clockwise.
    TPathList A;
    AddPolygon(A, {0, 0, 300, 0, 300, 300, 0, 300});
    AddPolygon(A, {50, 50, 250, 50, 250, 250, 50, 250});
    A.GetBounds();
    auto B = SquareList(100, 100, 50);
    auto R = UnionPathLists(A, *B);
    EXPECT_EQ(R->count(), 3);
    EXPECT_NEAR(TotalSignedArea(*R), 90000 - 40000 + 2500, 1);
}

TEST(PolygonOpsTest, SelfCrossingsSplitIntoLoops) {
    TPathList eight;
    AddPolygon(eight, {0, 0, 100, 100, 100, 0, 0, 100});  // a bow tie
    eight.GetBounds();
    EXPECT_EQ(eight.SplitSelfCrossings(), 1);
    ASSERT_EQ(eight.count(), 2);
    // The two loops of a bow tie run opposite ways; each holds one triangle.
    for (int i = 0; i < 2; ++i) {
        TPathList one;
        one.InsertPath(eight.path(i)->Clone(), 0);
        EXPECT_NEAR(std::fabs(TotalSignedArea(one)), 2500, 2) << i;
    }
    TPathList simple;
    AddPolygon(simple, {0, 0, 100, 0, 100, 100});
    simple.GetBounds();
    simple.SplitSelfCrossings();
    EXPECT_EQ(simple.count(), 1);
}

TEST(PolygonOpsTest, OverlappingSubpathsOfOneArea) {
    // Two crossing squares: by exclusive or the overlap is uncovered; under
    // the union rule it stays inside the area.
    TPathList xorList;
    AddPolygon(xorList, {0, 0, 100, 0, 100, 100, 0, 100});
    AddPolygon(xorList, {50, 50, 150, 50, 150, 150, 50, 150});
    xorList.GetBounds();
    TPathList unionList;
    unionList.Assign(xorList);
    xorList.XorOverlaps();
    std::vector<Poly> xp = Polys(xorList);
    EXPECT_FALSE(InsideEvenOdd(xp, 75, 75));
    EXPECT_TRUE(InsideEvenOdd(xp, 25, 25));
    EXPECT_TRUE(InsideEvenOdd(xp, 125, 125));
    EXPECT_NEAR(std::fabs(TotalSignedArea(xorList)), 15000, 15);

    unionList.XorOverlaps(TPathList::OverlapRule::Union);
    std::vector<Poly> up = Polys(unionList);
    EXPECT_TRUE(InsideEvenOdd(up, 75, 75));
    EXPECT_NEAR(std::fabs(TotalSignedArea(unionList)), 17500, 17);

    // Nested without crossing: both stay.
    TPathList nested;
    AddPolygon(nested, {0, 0, 100, 0, 100, 100, 0, 100});
    AddPolygon(nested, {20, 20, 40, 20, 40, 40, 20, 40});
    nested.GetBounds();
    nested.XorOverlaps();
    EXPECT_EQ(nested.count(), 2);
    // A small list comes back at its own scale and position.
    TPathList small;
    AddPolygon(small, {10, 10, 20, 10, 20, 20, 10, 20});
    AddPolygon(small, {15, 15, 25, 15, 25, 25, 15, 25});
    small.GetBounds();
    small.XorOverlaps();
    EXPECT_NEAR(small.bounds.x0, 10, 1e-6);
    EXPECT_NEAR(small.bounds.y1, 25, 1e-6);
}

// Random rotated quads united one by one, as redaction areas are, against
// the sampling oracle.
TEST(PolygonOpsTest, RandomQuadUnionsMatchTheOracle) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(0, 400), size(20, 150), angle(0, std::numbers::pi);
        std::vector<std::vector<Poly>> inputs;
        std::unique_ptr<TPathList> region;
        for (int q = 0; q < 6; ++q) {
            double cx = pos(rng), cy = pos(rng), w = size(rng), h = size(rng), a = angle(rng);
            double c = std::cos(a), s = std::sin(a);
            Poly poly;
            TPathList area;
            const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
            for (int k = 0; k < 4; ++k) {
                double x = cx + corners[k][0] * c - corners[k][1] * s;
                double y = cy + corners[k][0] * s + corners[k][1] * c;
                poly.xy.push_back(x);
                poly.xy.push_back(y);
                if (k == 0)
                    area.MoveTo(x, y);
                else
                    area.LineTo(x, y);
            }
            area.ClosePath();
            area.GetBounds();
            area.SplitSelfCrossings();
            area.XorOverlaps();
            inputs.push_back({poly});
            if (!region) {
                region = std::make_unique<TPathList>();
                region->Assign(area);
            } else {
                region = UnionPathLists(*region, area);
            }
        }
        std::vector<Poly> result = Polys(*region);
        auto counts = CompareSamples(
            -100, -100, 600, 600, 2, [&](double x, double y) { return InsideAny(inputs, x, y); },
            [&](double x, double y) { return InsideEvenOdd(result, x, y); });
        // Only samples near outlines may differ (the 5-unit simplification).
        EXPECT_LT(static_cast<double>(counts.differ), 0.02 * counts.inside) << "seed " << seed;
        double oracleArea = counts.inside * 4.0;
        EXPECT_NEAR(TotalSignedArea(*region), oracleArea, 0.03 * oracleArea) << "seed " << seed;
    }
}

// A circle of four cubics about (cx, cy).
void AddCircle(TPathList &l, double cx, double cy, double r) {
    const double k = 0.5522847498 * r;
    l.MoveTo(cx + r, cy);
    TPath &p = *l.paths.back();
    p.CurveTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    p.CurveTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    p.CurveTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    p.CurveTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    l.ClosePath();
    l.GetBounds();
}

TEST(PolygonOpsTest, UnionOfCurvedOutlines) {
    TPathList a, b;
    AddCircle(a, 200, 200, 100);
    AddCircle(b, 320, 230, 80);
    auto r = UnionPathLists(a, b);
    ASSERT_EQ(r->count(), 1);
    std::vector<Poly> result = Polys(*r);
    auto circle = [](double cx, double cy, double rad) {
        return [=](double x, double y) { return std::hypot(x - cx, y - cy) < rad; };
    };
    auto ca = circle(200, 200, 100), cb = circle(320, 230, 80);
    auto counts = CompareSamples(
        50, 50, 450, 350, 2, [&](double x, double y) { return ca(x, y) || cb(x, y); },
        [&](double x, double y) { return InsideEvenOdd(result, x, y); });
    EXPECT_LT(static_cast<double>(counts.differ), 0.02 * counts.inside);
}

TEST(PolygonOpsTest, DegenerateInputEnds) {
    TPathList a;
    AddPolygon(a, {0, 0, NAN, 0, 100, 100, 0, 100});
    AddPolygon(a, {0, 0, 0, 0, 0, 0});
    AddPolygon(a, {1e300, 1e300, -1e300, 1e300, 0, -1e300});
    a.GetBounds();
    a.SplitSelfCrossings();
    a.XorOverlaps();
    // The NaN outline goes, and the one without area; the triangle stays,
    // finite.
    ASSERT_EQ(a.count(), 1);
    for (int i = 0; i < a.count(); ++i)
        for (const TPathPoint &p : a.path(i)->points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    auto b = SquareList(0, 0, 50);
    auto r = UnionPathLists(a, *b);
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->count(), 0);
    for (int i = 0; i < r->count(); ++i)
        for (const TPathPoint &p : r->path(i)->points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    // What the square covers is covered.
    EXPECT_TRUE(InsideEvenOdd(Polys(*r), 25, 25));
}

#include "raster/RasterSpanScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterPixmap.h"

namespace {

const double kIdentity[6] = {1, 0, 0, 1, 0, 0};
constexpr int kW = 32, kH = 32;

void Rect(RasterVectorPath &p, double x0, double y0, double x1, double y1, bool reverse = false) {
    p.moveTo(x0, y0);
    if (reverse) {
        p.lineTo(x0, y1);
        p.lineTo(x1, y1);
        p.lineTo(x1, y0);
    } else {
        p.lineTo(x1, y0);
        p.lineTo(x1, y1);
        p.lineTo(x0, y1);
    }
    p.close(0);
}

std::vector<bool> Cover(RasterSpanScanner &s) {
    std::vector<bool> g(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) g[y * kW + x] = s.test(x, y);
    return g;
}

// Spans of a row through nextSpan.
std::vector<std::pair<int, int>> Spans(RasterSpanScanner &s, int y) {
    std::vector<std::pair<int, int>> v;
    int x0, x1;
    while (s.nextSpan(y, x0, x1)) v.push_back({x0, x1});
    return v;
}

int PixelSamples(const RasterPixmap &buf, int px) {
    int n = 0;
    for (int r = 0; r < 4; ++r)
        for (int s = 4 * px; s < 4 * px + 4; ++s) n += (buf.data[r * buf.rowSize + (s >> 3)] >> (7 - (s & 7))) & 1;
    return n;
}

}  // namespace

TEST(RasterSpanScanner, EmptyPathIsEmpty) {
    for (int aa = 0; aa < 2; ++aa) {
        RasterSpanScanner s(0, aa, 0, kH - 1, 0, kW - 1);
        RasterVectorPath p;
        s.addPath(&p, 1, kIdentity);
        s.finish();
        int x0, y0, x1, y1;
        s.coverageBounds(x0, y0, x1, y1);
        EXPECT_LT(y1, y0);
        EXPECT_FALSE(s.nextSpan(0, x0, x1));
        EXPECT_FALSE(s.test(0, 0));
    }
}

TEST(RasterSpanScanner, FillRules) {
    struct Case {
        const char *what;
        int evenOdd;
        bool innerReversed;
        bool innerFilled;
    };
    const Case cases[] = {
        {"even-odd nested", 1, false, false},
        {"nonzero same orientation", 0, false, true},
        {"nonzero opposite orientation", 0, true, false},
    };
    for (const Case &k : cases) {
        RasterVectorPath p;
        Rect(p, 2, 3, 20, 21);
        Rect(p, 8, 9, 12, 13, k.innerReversed);
        RasterSpanScanner s(k.evenOdd, 0, 0, kH - 1, 0, kW - 1);
        s.addPath(&p, 1, kIdentity);
        s.finish();
        const auto g = Cover(s);
        // Corners on pixel boundaries cover exactly the pixels inside.
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool outer = x >= 2 && x < 20 && y >= 3 && y < 21;
                const bool inner = x >= 8 && x < 12 && y >= 9 && y < 13;
                EXPECT_EQ(g[y * kW + x], outer && (!inner || k.innerFilled)) << k.what << " " << x << "," << y;
                n += g[y * kW + x];
            }
        EXPECT_EQ(n, 18 * 18 - (k.innerFilled ? 0 : 16)) << k.what;
        EXPECT_EQ(Spans(s, 10).size(), k.innerFilled ? 1u : 2u) << k.what;
    }
}

TEST(RasterSpanScanner, BoundariesAndClip) {
    // A triangle: points on its slanted boundary test inside.
    RasterVectorPath tri;
    tri.moveTo(4.5, 2.5);
    tri.lineTo(20.5, 18.5);
    tri.lineTo(4.5, 18.5);
    tri.close(0);
    RasterSpanScanner s(0, 0, 0, kH - 1, 0, kW - 1);
    s.addPath(&tri, 1, kIdentity);
    s.finish();
    EXPECT_TRUE(s.test(10, 8));  // the diagonal passes through this pixel
    EXPECT_TRUE(s.test(4, 10));  // the left edge at 4.5 passes through column 4
    EXPECT_FALSE(s.test(12, 8));
    EXPECT_FALSE(s.test(3, 10));
    EXPECT_FALSE(s.test(10, 19));

    // A shape starting left of the clip still winds: it fills from the
    // clip's first column (spans may start one column outside, never further).
    RasterVectorPath left;
    Rect(left, -10, 5, 7, 9);
    RasterSpanScanner c(0, 0, 0, kH - 1, 3, kW - 1);
    c.addPath(&left, 1, kIdentity);
    c.finish();
    const auto spans = Spans(c, 6);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].first, 2);
    EXPECT_EQ(spans[0].second, 6);
    EXPECT_TRUE(c.test(3, 6));
    // nextSpan resets on a new row and ends with false.
    EXPECT_EQ(Spans(c, 7).size(), 1u);
    EXPECT_TRUE(Spans(c, 20).empty());
}

TEST(RasterSpanScanner, AntialiasedCoverage) {
    RasterPixmap buf(4 * kW, 4, 1, tavro::kRasterMono1, false, true);
    RasterVectorPath p;
    Rect(p, 0, 0, 2.5, 4);
    RasterSpanScanner s(0, 1, 0, kH - 1, 0, kW - 1);
    s.addPath(&p, 1, kIdentity);
    s.finish();
    int x0, x1;
    s.fillCoverageRow(&buf, x0, x1, 1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(PixelSamples(buf, 1), 16);
    EXPECT_EQ(PixelSamples(buf, 2), 8);  // half covered horizontally
    EXPECT_EQ(PixelSamples(buf, 3), 0);
    // A quarter-pixel-high sliver sets one sample row.
    RasterVectorPath sliver;
    Rect(sliver, 5, 6.25, 9, 6.5);
    RasterSpanScanner t(0, 1, 0, kH - 1, 0, kW - 1);
    t.addPath(&sliver, 1, kIdentity);
    t.finish();
    t.fillCoverageRow(&buf, x0, x1, 6);
    EXPECT_EQ(PixelSamples(buf, 6), 4);
    t.fillCoverageRow(&buf, x0, x1, 0);
    EXPECT_GT(x0, x1);  // nothing on this row
    int bx0, by0, bx1, by1;
    t.coverageBounds(bx0, by0, bx1, by1);
    EXPECT_EQ(by0, 6);
    EXPECT_EQ(by1, 6);
}

TEST(RasterSpanScanner, TrimAndMaskAsClipPath) {
    // Non-anti-aliased: entries outside the path's span are cleared.
    RasterVectorPath p;
    Rect(p, 10, 0, 20, kH);
    RasterSpanScanner s(0, 0, 0, kH - 1, 0, kW - 1);
    s.addPath(&p, 1, kIdentity);
    s.finish();
    uint8_t shape[kW];
    memset(shape, 255, sizeof(shape));
    EXPECT_TRUE(s.trimSpan(shape, 3, 0, kW - 1));
    for (int x = 0; x < kW; ++x) EXPECT_EQ(shape[x], (x >= 10 && x < 20) ? 255 : 0) << x;

    // Anti-aliased: a pixel stays only when all four samples of its top
    // sample row are inside.
    RasterVectorPath q;
    Rect(q, 10.5, 0, 20.25, kH);
    RasterSpanScanner a(0, 1, 0, kH - 1, 0, kW - 1);
    a.addPath(&q, 1, kIdentity);
    a.finish();
    memset(shape, 255, sizeof(shape));
    EXPECT_TRUE(a.trimSpan(shape, 3, 0, kW - 1));
    for (int x = 0; x < kW; ++x) EXPECT_EQ(shape[x], (x >= 11 && x < 20) ? 255 : 0) << x;
    memset(shape, 255, sizeof(shape));
    EXPECT_FALSE(a.trimSpan(shape, kH + 5, 2, 6));  // row outside the path
    EXPECT_EQ(shape[2], 0);
    EXPECT_EQ(shape[6], 0);
    EXPECT_EQ(shape[7], 255);

    RasterPixmap buf(4 * kW, 4, 1, tavro::kRasterMono1, false, true);
    memset(buf.data, 0xFF, static_cast<size_t>(buf.rowSize) * 4);
    int x0 = 0, x1 = kW - 1;
    a.maskCoverageRow(&buf, x0, x1, 3);
    EXPECT_EQ(PixelSamples(buf, 9), 0);
    EXPECT_EQ(PixelSamples(buf, 10), 8);
    EXPECT_EQ(PixelSamples(buf, 15), 16);
    EXPECT_EQ(PixelSamples(buf, 20), 4);
    EXPECT_EQ(PixelSamples(buf, 21), 0);
}

TEST(RasterSpanScanner, HostileCoordinatesStayBounded) {
    RasterVectorPath p;
    p.moveTo(-1e300, 5);
    p.lineTo(1e300, 1e300);
    p.curveTo(NAN, 3, INFINITY, -INFINITY, 7, 7);
    p.lineTo(3, NAN);
    p.close(0);
    for (int aa = 0; aa < 2; ++aa) {
        RasterSpanScanner s(1, aa, 0, kH - 1, 0, kW - 1);
        s.addPath(&p, 0, kIdentity);
        s.addStroke(&p, kIdentity, 1, 1, 1, 0, 3, 10);
        s.finish();
        EXPECT_LE(s.intersectionCount, 4 * kH * 64);
        int x0, x1;
        for (int y = -2; y < 4 * kH + 2; ++y)
            while (s.nextSpan(y, x0, x1)) EXPECT_LE(x0, x1);
    }
}

// Strokes far wider than the clip: a piece that holds the whole clip stands
// for the rest, and the clip is covered exactly as by the full geometry,
// under mirroring matrices too (the winding of the pieces must not cancel).
TEST(RasterSpanScanner, StrokeCoveringTheClipFillsIt) {
    const double mirrored[6] = {1, 0, 0, -1, 0, kH};
    const double rotated[6] = {0, 1, 1, 0, 0, 0};
    struct Case {
        const char *name;
        const double *matrix;
        int cap;
        double width;
    } cases[] = {
        {"round dots", kIdentity, 1, 1e6},
        {"round, mirrored", mirrored, 1, 1e6},
        {"butt, mirrored and turned", rotated, 0, 1e5},
        {"projecting", kIdentity, 2, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A piece whose edge crosses the clip first (added as it is, before
        // the covering one), then dashes whose caps or bodies hold the clip.
        RasterVectorPath p;
        const double offset = c.width / 2 - 10;
        p.moveTo(11, 16 + offset);
        p.lineTo(21, 16 + offset);
        for (int i = 0; i < 1000; ++i) {
            p.moveTo(-60 + i * 0.2, 16);
            p.lineTo(-60 + i * 0.2 + 0.1, 16);
        }
        RasterSpanScanner s(0, 1, 0, kH - 1, 0, kW - 1);
        s.addStroke(&p, c.matrix, c.cap, 0, 0, 1, c.width, 10);
        s.finish();
        EXPECT_LT(s.intersectionCount, 2000) << "the dashes after the covering piece are not scanned";
        RasterPixmap buf(4 * kW, 4, 1, tavro::kRasterMono1, false, true);
        for (int y = 0; y < kH; ++y) {
            int x0, x1;
            s.fillCoverageRow(&buf, x0, x1, y);
            ASSERT_EQ(x0, 0) << "row " << y;
            ASSERT_EQ(x1, kW - 1) << "row " << y;
            for (int x = 0; x < kW; ++x) ASSERT_EQ(PixelSamples(buf, x), 16) << x << "," << y;
        }
    }
}

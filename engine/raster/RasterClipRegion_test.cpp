#include "raster/RasterClipRegion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterCore.h"
#include "raster/RasterDrawParams.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"

namespace {

const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

void Rect(RasterVectorPath &p, double x0, double y0, double x1, double y1) {
    p.moveTo(x0, y0);
    p.lineTo(x1, y0);
    p.lineTo(x1, y1);
    p.lineTo(x0, y1);
    p.close(0);
}

void Diamond(RasterVectorPath &p, double cx, double cy, double r) {
    p.moveTo(cx, cy - r);
    p.lineTo(cx + r, cy);
    p.lineTo(cx, cy + r);
    p.lineTo(cx - r, cy);
    p.close(0);
}

}  // namespace

TEST(RasterClipRegion, RectanglesNarrowWithoutPaths) {
    RasterClipRegion c(0, 0, 0, 100, 80);
    RasterVectorPath rect;
    Rect(rect, 10, 20, 50.5, 60);  // five points, closed
    ASSERT_EQ(rect.length, 5);
    c.clipToPath(&rect, kIdentity, 0, 1);
    EXPECT_EQ(c.pathCount, 0);
    EXPECT_EQ(c.pixelXMin, 10);
    EXPECT_EQ(c.pixelXMax, 50);
    EXPECT_EQ(c.pixelYMax, 59);
    // The same rectangle rotated is a clip path.
    const double rot[6] = {0.8, 0.6, -0.6, 0.8, 30, 0};
    c.clipToPath(&rect, rot, 0, 1);
    EXPECT_EQ(c.pathCount, 1);
    EXPECT_FALSE(c.isEmpty());
}

TEST(RasterClipRegion, ClassifyRect) {
    RasterClipRegion c(0, 0, 0, 20, 10);
    struct Case {
        int x0, y0, x1, y1, expect;
    };
    const Case cases[] = {
        {0, 0, 19, 9, RasterClipRegion::rectInside},   // touches the right edge exactly
        {0, 0, 20, 9, RasterClipRegion::rectPartial},  // one pixel further
        {20, 0, 25, 9, RasterClipRegion::rectOutside}, {-5, -5, -1, 3, RasterClipRegion::rectOutside},
        {-5, 2, 3, 3, RasterClipRegion::rectPartial},
    };
    for (const Case &k : cases) EXPECT_EQ(c.classifyRect(k.x0, k.y0, k.x1, k.y1), k.expect) << k.x1;
    // With a clip path nothing is wholly inside.
    RasterVectorPath d;
    Diamond(d, 10, 5, 4);
    c.clipToPath(&d, kIdentity, 0, 1);
    EXPECT_EQ(c.classifyRect(9, 4, 10, 5), RasterClipRegion::rectPartial);
    EXPECT_TRUE(c.test(10, 5));
    EXPECT_FALSE(c.test(7, 2));
    // The pixel bounds shrink to the path's box.
    EXPECT_EQ(c.pixelXMin, 6);
    EXPECT_EQ(c.pixelXMax, 13);
    // An empty path empties the clip for good.
    RasterVectorPath empty;
    c.clipToPath(&empty, kIdentity, 0, 1);
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.classifyRect(0, 0, 19, 9), RasterClipRegion::rectOutside);
    EXPECT_FALSE(c.test(10, 5));
}

TEST(RasterClipRegion, TrimSpanAndMaskRow) {
    // Non-anti-aliased: rectangle and path both trim.
    RasterClipRegion c(0, 2, 0, 30, 30);
    RasterVectorPath d;
    Diamond(d, 15, 15, 10);
    c.clipToPath(&d, kIdentity, 0, 1);
    uint8_t shape[40];
    memset(shape, 255, sizeof(shape));
    EXPECT_TRUE(c.trimSpan(shape, 15, 0, 39));
    for (int x = 0; x < 40; ++x) EXPECT_EQ(shape[x] != 0, x >= 5 && x < 25) << x;
    memset(shape, 255, sizeof(shape));
    EXPECT_FALSE(c.trimSpan(shape, 40, 0, 39));
    EXPECT_EQ(shape[10], 0);

    // Anti-aliased: a hairline pixel survives only when the whole top sample
    // row of the pixel is inside the clip path.
    RasterClipRegion a(1, 0, 0, 40, 40);
    RasterVectorPath tri;
    tri.moveTo(10, 10);
    tri.lineTo(30, 10);
    tri.lineTo(10, 30);
    tri.close(0);
    a.clipToPath(&tri, kIdentity, 0, 1);
    memset(shape, 255, sizeof(shape));
    EXPECT_TRUE(a.trimSpan(shape, 15, 0, 39));
    // Row 15 (sample row 60): the slanted edge is at x = 25 there.
    for (int x = 0; x < 40; ++x) EXPECT_EQ(shape[x] != 0, x >= 10 && x < 25) << x;

    // maskCoverageRow clears samples outside the rectangle and trims the range.
    RasterClipRegion r(1, 2.5, 0, 9.25, 10);
    RasterPixmap buf(64, 4, 1, tavro::kRasterMono1, false, true);
    memset(buf.data, 0xFF, static_cast<size_t>(buf.rowSize) * 4);
    int x0 = 0, x1 = 15;
    r.maskCoverageRow(&buf, x0, x1, 3);
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(x1, 9);
    auto samples = [&](int px) {
        int n = 0;
        for (int row = 0; row < 4; ++row)
            for (int s = 4 * px; s < 4 * px + 4; ++s)
                n += (buf.data[row * buf.rowSize + (s >> 3)] >> (7 - (s & 7))) & 1;
        return n;
    };
    EXPECT_EQ(samples(1), 0);
    EXPECT_EQ(samples(2), 8);
    EXPECT_EQ(samples(5), 16);
    EXPECT_EQ(samples(9), 4);
    EXPECT_EQ(samples(10), 0);
}

TEST(RasterClipRegion, RestoreDropsPathsOfTheSavedState) {
    RasterPixmap pix(40, 40, 1, tavro::kRasterMono8, false, true);
    RasterCore core(&pix, 0, nullptr, nullptr, nullptr);
    RasterVectorPath d1, d2, d3;
    Diamond(d1, 20, 20, 15);
    Diamond(d2, 20, 20, 12);
    Diamond(d3, 20, 20, 8);
    core.clipToPath(&d1, 0);
    RasterClipRegion *outer = core.state->clip;
    RasterClipPathList *list = outer->paths;
    ASSERT_EQ(list->count(), 1);
    RasterSpanScanner *first = list->scanners[0].get();
    core.saveState();
    EXPECT_EQ(core.state->clip, outer);  // shared until changed
    core.clipToPath(&d2, 1);
    core.clipToPath(&d3, 0);
    EXPECT_NE(core.state->clip, outer);  // copied on the first change
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->evenOdd[1], 1);
    EXPECT_FALSE(core.state->clip->test(20, 9));
    EXPECT_TRUE(outer->test(20, 9));
    EXPECT_EQ(core.restoreState(), RasterCore::resultOk);
    EXPECT_EQ(core.state->clip, outer);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->scanners[0].get(), first);
    EXPECT_TRUE(core.state->clip->test(20, 9));
}

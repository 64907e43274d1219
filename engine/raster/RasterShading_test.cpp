#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"
#include "support/engine/RasterTestSupport.h"

using namespace tavro;

namespace {

const uint8_t kBlack[3] = {0, 0, 0};

TestRaster WhiteRaster(int w, int h, bool aa = false) {
    TestRaster r(w, h, kRasterRGB8, true, aa);
    r.fill(255, 255);
    r->setFillColor(kBlack);
    return r;
}

// cos and sin of 2 pi k / n for k = 0 to n.
struct CircleTables {
    explicit CircleTables(int nA) : n(nA), cosT(size_t(nA) + 1), sinT(size_t(nA) + 1), work(size_t(12) * nA) {
        for (int k = 0; k <= nA; ++k) {
            cosT[size_t(k)] = std::cos(2 * M_PI * k / nA);
            sinT[size_t(k)] = std::sin(2 * M_PI * k / nA);
        }
    }
    int n;
    std::vector<double> cosT, sinT, work;
};

}  // namespace

TEST(RasterShading, TrianglesPaintWholePixelRowsWidenedToTheLeft) {
    TestRaster r = WhiteRaster(8, 8);
    r->fillTriangle(1, 1, 6.9, 1.2, 1.5, 6, nullptr);
    const std::vector<std::string> want = {"........", "#######.", "######..", "#####...",
                                           "####....", "###.....", "##......", "........"};
    EXPECT_EQ(r.picture(), want);
    // Rows that start at column 0 are not widened; a matrix maps the
    // vertices first.
    TestRaster left = WhiteRaster(8, 4);
    const double scale2[6] = {2, 0, 0, 2, 0, 0};
    left->fillTriangle(0, 0, 2, 0, 0, 1.5, scale2);
    EXPECT_EQ(left.picture()[0], "#####...");
    EXPECT_EQ(left.picture()[3], "#.......");
}

TEST(RasterShading, ClipsCutTrianglesInWholePixels) {
    TestRaster r = WhiteRaster(16, 16);
    RasterVectorPath clip;
    AppendEllipse(clip, 8, 8, 6, 5);
    r->clipToPath(&clip, 0);
    r->fillTriangle(-4, -4, 30, -4, -4, 30, nullptr);
    int painted = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inClip = r->state->clip->test(x, y);
            const bool inTriangle = x + y <= 24;
            EXPECT_EQ(r.pixel(x, y)[0] == 0, inClip && inTriangle) << x << "," << y;
            EXPECT_NE(r.pixel(x, y)[0], 128);
            painted += r.pixel(x, y)[0] == 0;
        }
    }
    EXPECT_GT(painted, 50);
    // Wholly outside the clip: nothing.
    TestRaster out = WhiteRaster(16, 16);
    out->clipToPath(&clip, 0);
    out->fillTriangle(-30, -30, -20, -30, -30, -20, nullptr);
    EXPECT_EQ(out.countDifferent(255), 0);
}

TEST(RasterShading, TriangleListsPaintLikeSingleTriangles) {
    const double tris[18] = {0, 0, 10, 1, 3, 9, 12, 2, 19, 11, 5, 14, -5, 15, 25, 16, 8, 19};
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped);
        TestRaster one = WhiteRaster(20, 20), list = WhiteRaster(20, 20);
        if (clipped) {
            RasterVectorPath clip;
            AppendTriangle(clip, 0, 0, 20, 0, 0, 20);
            one->clipToPath(&clip, 0);
            list->clipToPath(&clip, 0);
        }
        for (int i = 0; i < 3; ++i) {
            const double *t = tris + 6 * i;
            one->fillTriangle(t[0], t[1], t[2], t[3], t[4], t[5], nullptr);
        }
        list->fillTriangles(tris, 3, nullptr);
        EXPECT_EQ(one.data(), list.data());
        EXPECT_GT(list.countDifferent(255), 100);
    }
}

TEST(RasterShading, TrianglesUseTheFillAlphaAndSurviveHugeCoordinates) {
    TestRaster r = WhiteRaster(8, 8);
    r->setFillAlpha(0.5);
    r->fillTriangle(0, 0, 8, 0, 0, 8, nullptr);
    EXPECT_NEAR(r.pixel(1, 1)[0], 128, 1);
    TestRaster huge = WhiteRaster(8, 8);
    huge->fillTriangle(-1e300, -1e300, 1e300, -1e12, 4, 1e300, nullptr);
    huge->fillTriangle(NAN, 0, 4, 4, 0, 4, nullptr);
    EXPECT_GT(huge.countDifferent(255), 0);
}

TEST(RasterShading, AnnulusFillsDiscsAndBands) {
    CircleTables t(64);
    TestRaster disc = WhiteRaster(40, 40);
    disc->fillAnnulus(t.n, t.work.data(), t.cosT.data(), t.sinT.data(), nullptr, 20, 20, 10, 20, 20, 0);
    // Whole-pixel rows, inclusive and widened, overpaint by up to a pixel
    // along the edge.
    EXPECT_GE(disc.countDifferent(255), M_PI * 100);
    EXPECT_LE(disc.countDifferent(255), M_PI * 100 + 2 * M_PI * 10);
    EXPECT_EQ(disc.pixel(20, 20)[0], 0);
    EXPECT_EQ(disc.pixel(32, 20)[0], 255);

    TestRaster ring = WhiteRaster(40, 40);
    const double scale[6] = {2, 0, 0, 2, 0, 0};
    ring->fillAnnulus(t.n, t.work.data(), t.cosT.data(), t.sinT.data(), scale, 10, 10, 2.5, 10, 10, 5);
    EXPECT_EQ(ring.pixel(20, 20)[0], 255);
    EXPECT_EQ(ring.pixel(28, 20)[0], 0);
    EXPECT_EQ(ring.pixel(20, 13)[0], 0);
    EXPECT_EQ(ring.pixel(20, 32)[0], 255);
    EXPECT_GE(ring.countDifferent(255), M_PI * (100 - 25));
    EXPECT_LE(ring.countDifferent(255), M_PI * (100 - 25) + 2 * M_PI * 15);
}

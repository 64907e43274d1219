#include "raster/RasterHalftone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
std::vector<int> Cells(const RasterHalftone &h) { return std::vector<int>(h.matrix, h.matrix + h.size * h.size); }
RasterHalftoneParams Params(int kind, int size, int radius = 2) {
    RasterHalftoneParams p;
    p.kind = kind;
    p.size = size;
    p.dotRadius = radius;
    return p;
}
}  // namespace

TEST(RasterHalftone, DefaultIsTheTwoByTwoDispersedMatrix) {
    RasterHalftone h(nullptr);
    EXPECT_EQ(h.size, 2);
    EXPECT_EQ(h.sizeMask, 1);
    EXPECT_EQ(h.log2Size, 1);
    EXPECT_EQ(Cells(h), (std::vector<int>{85, 170, 255, 1}));
    EXPECT_EQ(h.minValue, 1);
    EXPECT_EQ(h.maxValue, 255);
    EXPECT_EQ(h.threshold(0, 1), 255);
    EXPECT_EQ(h.threshold(3, 5), 1);  // wraps every 2 pixels
    RasterHalftoneParams explicitDefault;
    RasterHalftone same(&explicitDefault);
    EXPECT_EQ(Cells(same), Cells(h));
}

TEST(RasterHalftone, DispersedAndClusteredFourByFour) {
    RasterHalftoneParams d = Params(RasterHalftoneParams::dispersed, 4);
    EXPECT_EQ(Cells(RasterHalftone(&d)), (std::vector<int>{17, 255, 34, 204,   //
                                                           153, 85, 170, 102,  //
                                                           51, 221, 1, 238,    //
                                                           187, 119, 136, 68}));
    RasterHalftoneParams c = Params(RasterHalftoneParams::clustered, 4);
    RasterHalftone clustered(&c);
    EXPECT_EQ(Cells(clustered), (std::vector<int>{136, 1, 85, 221,    //
                                                  34, 170, 255, 119,  //
                                                  68, 204, 153, 17,   //
                                                  238, 102, 51, 187}));
    EXPECT_EQ(clustered.minValue, 1);
    EXPECT_EQ(clustered.maxValue, 255);
}

TEST(RasterHalftone, MatrixSizes) {
    struct Case {
        int kind, size, radius, expect;
    } cases[] = {
        {0, 5, 2, 8},
        {1, 5, 2, 8},
        {0, 0, 2, 2},
        {0, -3, 2, 2},
        {2, 4, 10, 32},
        {2, 2, 1, 2},
        {0, 1 << 30, 2, RasterHalftone::kMaxSize},
        {2, 4, 1 << 30, RasterHalftone::kMaxSize},
    };
    for (const Case &c : cases) {
        RasterHalftoneParams p = Params(c.kind, c.size, c.radius);
        RasterHalftone h(&p);
        EXPECT_EQ(h.size, c.expect) << c.kind << " " << c.size;
        EXPECT_EQ(1 << h.log2Size, h.size);
        EXPECT_EQ(h.sizeMask, h.size - 1);
    }
}

TEST(RasterHalftone, GammaAndThresholds) {
    RasterHalftoneParams g;
    g.gamma = 2.0;
    EXPECT_EQ(Cells(RasterHalftone(&g)), (std::vector<int>{28, 113, 255, 1}));  // 1 would round to 0: black stays 1
    RasterHalftoneParams t;
    t.blackThreshold = 0.5;
    t.whiteThreshold = 0.6;
    RasterHalftone h(&t);
    EXPECT_EQ(Cells(h), (std::vector<int>{128, 153, 153, 128}));
    EXPECT_EQ(h.minValue, 128);
    EXPECT_EQ(h.maxValue, 153);  // 0.6 x 255 is just below 153.5
    // Nonsense values from a configuration stay within bytes.
    RasterHalftoneParams bad;
    bad.gamma = -1e308;
    bad.blackThreshold = -1e300;
    bad.whiteThreshold = 1e300;
    RasterHalftone b(&bad);
    for (int v : Cells(b)) EXPECT_GE(v, 1);
}

TEST(RasterHalftone, StochasticIsReproducibleAndSpreadsThresholds) {
    RasterHalftoneParams p = Params(RasterHalftoneParams::stochasticClustered, 16, 2);
    RasterHalftone a(&p), b(&p);
    ASSERT_EQ(a.size, 16);
    EXPECT_EQ(Cells(a), Cells(b));
    // Every dot's nearest cell gets 255 and its farthest 1.
    int whites = 0, ones = 0;
    for (int v : Cells(a)) {
        whites += v == 255;
        ones += v == 1;
    }
    EXPECT_GT(whites, 1);
    EXPECT_EQ(whites, ones);
    EXPECT_EQ(a.minValue, 1);
    EXPECT_EQ(a.maxValue, 255);
    // A dot radius of 0 makes every cell its own dot.
    RasterHalftoneParams z = Params(RasterHalftoneParams::stochasticClustered, 4, 0);
    for (int v : Cells(RasterHalftone(&z))) EXPECT_EQ(v, 255);
}

TEST(RasterHalftone, CopyIsIndependent) {
    RasterHalftoneParams p = Params(RasterHalftoneParams::clustered, 8);
    RasterHalftone h(&p);
    std::unique_ptr<RasterHalftone> c = h.copy();
    EXPECT_NE(c->matrix, h.matrix);
    EXPECT_EQ(Cells(*c), Cells(h));
    EXPECT_EQ(c->size, 8);
    EXPECT_EQ(c->log2Size, 3);
    EXPECT_EQ(c->minValue, h.minValue);
    EXPECT_EQ(c->maxValue, h.maxValue);
}

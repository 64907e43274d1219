#include "raster/RasterPixmap.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tavro;

TEST(RasterPixmap, RowSizesPerModeAndAlignment) {
    struct Case {
        int width, align, mode, rowSize;
    } cases[] = {
        {10, 4, kRasterMono1, 4},
        {10, 1, kRasterMono1, 2},
        {10, 1, kRasterRGB8, 30},
        {10, 4, kRasterMono8, 12},
        {1, 8, kRasterBGR8, 8},
        {7, 0, kRasterRGB8, 21},
        {0, 1, kRasterMono8, -1},
        {-5, 1, kRasterMono1, -1},
        {715827882, 1, kRasterRGB8, 2147483646},
        {715827883, 1, kRasterRGB8, -1},
        {10, 1, 7, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RasterPixmap::computeRowSize(c.width, c.align, c.mode), c.rowSize) << c.width << " " << c.mode;
    RasterPixmap p(10, 5, 4, kRasterMono1, true, true);
    EXPECT_EQ(p.rowSize, 4);
    EXPECT_NE(p.alpha, nullptr);
    RasterPixmap q(10, 5, 1, kRasterRGB8, false, true);
    EXPECT_EQ(q.rowSize, 30);
    EXPECT_EQ(q.alpha, nullptr);
}

TEST(RasterPixmap, BottomUpRowsRunBackwardsFromTheLastRowInMemory) {
    RasterPixmap p(2, 3, 1, kRasterRGB8, true, false);
    EXPECT_EQ(p.rowSize, -6);
    uint8_t *start = p.data - 12;  // the allocation starts two rows below row 0
    for (int i = 0; i < 18; ++i) start[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(p.getRow(0), start + 12);
    EXPECT_EQ(p.getRow(2), start);
    uint8_t px[3];
    p.getPixel(1, 0, px);
    EXPECT_EQ(px[0], 15);
    p.getPixel(0, 2, px);
    EXPECT_EQ(px[2], 2);
    // Destruction frees from start; ASan checks it.
}

TEST(RasterPixmap, GetPixelPerModeAndOutside) {
    RasterPixmap bgr(3, 2, 4, kRasterBGR8, false, true);
    memset(bgr.data, 0, 2 * bgr.rowSize);
    uint8_t *p = bgr.getRow(1) + 3;
    p[0] = 1, p[1] = 2, p[2] = 3;
    uint8_t out[3] = {9, 9, 9};
    bgr.getPixel(1, 1, out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 1);

    const int outside[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}};
    for (auto &xy : outside) {
        uint8_t o[3] = {9, 9, 9};
        bgr.getPixel(xy[0], xy[1], o);
        EXPECT_EQ(o[0], 9);
        EXPECT_EQ(o[2], 9);
    }

    RasterPixmap mono(10, 1, 1, kRasterMono1, false, true);
    mono.data[0] = 0x80;  // pixel 0
    mono.data[1] = 0x40;  // pixel 9
    const int expect[10] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    for (int x = 0; x < 10; ++x) {
        uint8_t o = 7;
        mono.getPixel(x, 0, &o);
        EXPECT_EQ(o, expect[x]) << x;
    }

    RasterPixmap gray(2, 1, 1, kRasterMono8, false, true);
    gray.data[1] = 77;
    uint8_t g = 0;
    gray.getPixel(1, 0, &g);
    EXPECT_EQ(g, 77);
}

TEST(RasterPixmap, ImpossibleSizesAreRefusedWithoutEndingTheProcess) {
    struct Case {
        int w, h, mode;
        bool alpha;
    } cases[] = {
        {100000, 100000, kRasterRGB8, false},  // 30 GB
        {715827883, 1, kRasterRGB8, false},
        {0, 5, kRasterMono8, false},
        {5, -1, kRasterMono8, false},
    };
    for (const Case &c : cases) {
        RasterPixmap p(c.w, c.h, 1, c.mode, c.alpha, true);
        EXPECT_FALSE(p.isValid()) << c.w << "x" << c.h;
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
        EXPECT_EQ(p.data, nullptr);
        EXPECT_EQ(p.alpha, nullptr);
        EXPECT_EQ(RasterPixmap::create(c.w, c.h, 1, c.mode, c.alpha, false), nullptr);
    }
    // Zero rows are a valid, empty pixmap.
    RasterPixmap empty(0, 0, 1, kRasterMono8, false, true);
    EXPECT_TRUE(empty.isValid());
    std::unique_ptr<RasterPixmap> ok = RasterPixmap::create(4, 4, 1, kRasterMono8, true, false);
    ASSERT_NE(ok, nullptr);
}

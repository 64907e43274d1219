#include "view/CMyMemDC.h"

#include <gtest/gtest.h>

namespace {

// Each pixel holds its own coordinates.
void Number(CMyMemDC &dc) {
    auto *p = reinterpret_cast<uint32_t *>(dc.pixels().pixels);
    for (int y = 0; y < dc.height(); ++y)
        for (int x = 0; x < dc.width(); ++x) p[y * dc.width() + x] = uint32_t(y << 16 | x);
}

TEST(CMyMemDC, ScrollKeepsWhatStaysAndReportsWhatItUncovers) {
    struct Case {
        int dx, dy;
        std::vector<plat::ui::Rect> uncovered;
    } cases[] = {
        {0, -3, {{0, 5, 10, 8}}},
        {0, 4, {{0, 0, 10, 4}}},
        {2, -1, {{0, 7, 10, 8}, {0, 0, 2, 7}}},
        {-3, 2, {{0, 0, 10, 2}, {7, 2, 10, 8}}},
    };
    for (const Case &c : cases) {
        CMyMemDC dc;
        ASSERT_TRUE(dc.Resize(10, 8));
        Number(dc);
        const auto strips = dc.Scroll(c.dx, c.dy);
        ASSERT_EQ(strips.size(), c.uncovered.size());
        for (size_t i = 0; i < strips.size(); ++i) EXPECT_EQ(strips[i], c.uncovered[i]) << c.dx << "," << c.dy;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const int sx = x - c.dx, sy = y - c.dy;
                if (sx < 0 || sy < 0 || sx >= 10 || sy >= 8) continue;
                ASSERT_EQ(dc.row(y)[x], uint32_t(sy << 16 | sx)) << x << "," << y;
            }
    }
}

TEST(CMyMemDC, ScrollsPastTheSizeAndRefusesSillySizes) {
    CMyMemDC dc;
    ASSERT_TRUE(dc.Resize(10, 8));
    EXPECT_EQ(dc.Scroll(0, 100), (std::vector<plat::ui::Rect>{{0, 0, 10, 8}}));
    EXPECT_TRUE(dc.Scroll(0, 0).empty());
    EXPECT_FALSE(dc.Resize(0, 8));
    EXPECT_FALSE(dc.Resize(100000, 8));
    EXPECT_FALSE(bool(dc.pixels()));
}

}  // namespace

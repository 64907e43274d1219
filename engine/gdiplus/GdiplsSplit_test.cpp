// The printer-splitting helpers against hand-made alpha layouts.
#include "gdiplus/GdiplsSplit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavro;

namespace {

// A transparent w x h 32-bit buffer with opaque rectangles.
struct AlphaBitmap {
    AlphaBitmap(int w, int h, const std::vector<plat::Rect> &opaque) {
        data.Width = w;
        data.Height = h;
        data.Stride = 4 * w;
        data.buffer.assign(size_t(4) * w * h, 0);
        data.Scan0 = data.buffer.data();
        for (const plat::Rect &r : opaque)
            for (int y = r.Y; y < r.Y + r.Height; ++y)
                for (int x = r.X; x < r.X + r.Width; ++x) data.Scan0[size_t(y) * data.Stride + 4 * x + 3] = 255;
    }
    plat::BitmapData data;
};

bool Same(const plat::Rect &a, const plat::Rect &b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

}  // namespace

TEST(GdiplsSplit, ContentBoundsTightensAndKeepsEmptyAreas) {
    AlphaBitmap b(50, 40, {{10, 5, 3, 2}, {30, 20, 1, 1}});
    EXPECT_TRUE(Same(ContentBounds(b.data, {0, 0, 50, 40}), {10, 5, 21, 16}));
    // Only what lies inside the rectangle counts.
    EXPECT_TRUE(Same(ContentBounds(b.data, {0, 0, 20, 40}), {10, 5, 3, 2}));
    EXPECT_TRUE(Same(ContentBounds(b.data, {40, 0, 10, 40}), {40, 0, 10, 40}));
}

TEST(GdiplsSplit, ClearBandsAreTheLongestRunsAwayFromTheEdges) {
    // Clear rows 0-99 (too near the top), 300-399 and 500-699 (the longest).
    AlphaBitmap b(700, 1000, {{0, 100, 700, 200}, {0, 400, 700, 100}, {0, 700, 700, 300}});
    EXPECT_EQ(FindClearRowBand(b.data, {0, 0, 700, 1000}), 500);
    EXPECT_EQ(FindClearColumnBand(b.data, {0, 0, 700, 1000}), -1);
    // Two runs of equal length: the earlier one.
    AlphaBitmap even(700, 1000, {{0, 0, 700, 250}, {0, 350, 700, 300}, {0, 750, 700, 250}});
    EXPECT_EQ(FindClearRowBand(even.data, {0, 0, 700, 1000}), 250);
    // Areas of at most 600 pixels either way are never split.
    EXPECT_EQ(FindClearRowBand(b.data, {0, 0, 600, 1000}), -1);
}

TEST(GdiplsSplit, ContentInTheOuterQuartersBecomesTwoPieces) {
    AlphaBitmap b(2000, 2000, {{0, 0, 500, 2000}, {1500, 0, 500, 2000}});
    std::vector<plat::Rect> pieces;
    EXPECT_TRUE(SplitByClearBands(b.data, 1, &pieces, {0, 0, 2000, 2000}));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(Same(pieces[0], {0, 0, 500, 2000}));
    EXPECT_TRUE(Same(pieces[1], {1500, 0, 500, 2000}));
    // At the depth limit the area stays whole.
    pieces.clear();
    EXPECT_FALSE(SplitByClearBands(b.data, 5, &pieces, {0, 0, 2000, 2000}));
    ASSERT_EQ(pieces.size(), 1u);
}

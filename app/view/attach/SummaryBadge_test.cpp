// The badge's pixels: the picture fitted into the square on transparency,
// the count in white glyphs inside the counter (the sheet is off-white).
#include "view/attach/SummaryBadge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool White(uint32_t argb) {
    return (argb >> 24) == 0xFF && ((argb >> 16) & 0xFF) > 251 && ((argb >> 8) & 0xFF) > 251 && (argb & 0xFF) > 251;
}

double CounterDistance(int x, int y, int size) {
    const double centre = double(tavro::kBadgeCounterCentre) * size / tavro::kBadgePictureSize;
    return std::hypot(x + 0.5 - centre, y + 0.5 - centre);
}

TEST(SummaryBadge, TheCountIsDrawnInsideTheCounterAndLongCountsShrink) {
    // Large enough for the glyphs' stems to be pure white.
    const int size = 100;
    const double radius = 100.0 * 6 / tavro::kBadgePictureSize;
    const std::vector<uint32_t> one = tavro::RenderSummaryBadge(size, 1);
    ASSERT_EQ(one.size(), size_t(size * size));
    EXPECT_EQ(one[0] >> 24, 0u) << "the corner stays transparent";
    const std::vector<uint32_t> seven = tavro::RenderSummaryBadge(size, 7);
    for (int count : {1, 12, 12345}) {
        const std::vector<uint32_t> pixels = tavro::RenderSummaryBadge(size, count);
        ASSERT_EQ(pixels.size(), one.size());
        int whites = 0, changed = 0;
        // Of the pixels another count changes, from the counter's centre.
        double farthest = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const size_t at = size_t(y * size + x);
                if (White(pixels[at]) && CounterDistance(x, y, size) <= radius + 1.5) ++whites;
                if (pixels[at] != seven[at] || pixels[at] != one[at]) {
                    ++changed;
                    farthest = std::max(farthest, CounterDistance(x, y, size));
                }
            }
        if (count < 100) {
            EXPECT_GT(whites, 4) << count;
        }
        EXPECT_GT(changed, 0) << count;
        EXPECT_LE(farthest, radius + 1.5) << count;
    }
    EXPECT_TRUE(tavro::RenderSummaryBadge(0, 1).empty());
}

}  // namespace

#include "view/media/MediaWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaWindow, PositionWindowPlacesByTheNineCodes) {
    const plat::ui::Rect anchor{100, 50, 501, 351};  // centre (300, 200)
    constexpr int w = 80, h = 41;
    const plat::ui::Point expected[9] = {
        {100, 50},  {260, 50},  {421, 50},   //
        {100, 180}, {260, 180}, {421, 180},  //
        {100, 310}, {260, 310}, {421, 310},
    };
    for (int code = 0; code < 9; ++code) EXPECT_EQ(PositionWindowCorner(code, anchor, w, h), expected[code]) << code;
}

}  // namespace

#include "view/ZoomControls.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace tavro;

TEST(ZoomControls, MulDivRoundsHalfAwayFromZeroIn64Bits) {
    struct Case {
        int a, b, c, want;
    } cases[] = {
        {120, 300, 500, 72},      {1, 1, 2, 1},        {-1, 1, 2, -1}, {3, 1, -2, -2},
        {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, 2, 1, -1}, {5, 5, 0, -1},  {-7, -3, 2, 11},
    };
    for (const Case &c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ZoomControls, SliderPositionsAndZoomsMapBothWays) {
    struct Case {
        int position, zoom;
    } cases[] = {{0, 10}, {500, 100}, {620, 172}, {1000, 400}, {250, 55}};
    for (const Case &c : cases) {
        EXPECT_EQ(SliderPosToZoom(c.position), c.zoom) << c.position;
        EXPECT_EQ(ZoomToSliderPos(c.zoom), c.position) << c.zoom;
    }
}

TEST(ZoomControls, SliderNotificationsStepSnapAndStopAtTheEnds) {
    struct Case {
        int code, position, current, want;
    } cases[] = {
        {kSliderThumbTrack, 520, 60, 100},                                     // 112 % snaps to 100 %
        {kSliderThumbTrack, 620, 60, 172}, {kSliderThumbTrack, 450, 60, 100},  // 91 % snaps too
        {kSliderThumbTrack, 444, 60, 90},  {kSliderLineLeft, 0, 107, 90},     {kSliderLineLeft, 0, 15, 10},
        {kSliderLineRight, 0, 107, 110},   {kSliderLineRight, 0, 398, 400},   {kSliderPageLeft, 0, 107, 97},
        {kSliderPageRight, 0, 395, 400},   {kSliderLeft, 0, 200, 10},         {kSliderRight, 0, 20, 400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SliderZoom(c.code, c.position, c.current), c.want) << c.code << "/" << c.position;
}

TEST(ZoomControls, ZoomBoxTextReadsLeadingDigits) {
    EXPECT_EQ(ZoomBoxValue(u"150 %"), 150);
    EXPECT_EQ(ZoomBoxValue(u" \t150%\n"), 150);
    EXPECT_EQ(ZoomBoxValue(u"abc"), 0);  // the book clamps it to 10 %
    EXPECT_EQ(ZoomBoxValue(u"99999999999999"), 1000000000);
    EXPECT_EQ(ZoomBoxText(150), u"150 %");
}

TEST(ZoomControls, ZoomOutLandsOnAFitOnlyWhenItIsOne) {
    // From 100 % with fit width 118 % and fit height 87 %.
    EXPECT_EQ(FitModeAfterZoom(87, 118, 87), 1);
    EXPECT_EQ(FitModeAfterZoom(75, 118, 87), 0);
    EXPECT_EQ(FitModeAfterZoom(118, 118, 87), 2);
    EXPECT_EQ(FitModeAfterZoom(87, 60, 87), 3);
}

}  // namespace

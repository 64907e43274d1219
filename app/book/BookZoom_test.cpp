#include "book/BookZoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "book/BookLayout.h"

namespace tavro {
namespace {

TEST(BookZoom, NextZoomTakesFitZoomsBetweenTheStops) {
    struct Case {
        bool up;
        int zoom;
        std::vector<int> fits;
        int expected;
    };
    for (const Case &c : {Case{true, 100, {118, 87}, 118}, Case{false, 100, {118, 87}, 87}, Case{true, 100, {}, 125},
                          Case{true, 6400, {118}, 6400}, Case{false, 10, {87}, 10}, Case{true, 6400, {20000}, 6400},
                          Case{false, 12, {5}, 10}})
        EXPECT_EQ(NextZoomFrom(c.up, c.zoom, c.fits), c.expected) << c.up << " " << c.zoom;
}

TEST(BookZoom, ClampsAndRotations) {
    EXPECT_EQ(ClampZoom(5), 10);
    EXPECT_EQ(ClampZoom(10000), 6400);
    EXPECT_EQ(NormalizeViewRotation(-90), 270);
    EXPECT_EQ(NormalizeViewRotation(450), 90);
    EXPECT_EQ(NormalizeViewRotation(45), 0);
    EXPECT_EQ(NormalizeViewRotation(-1), 270);
    EXPECT_EQ(NormalizeViewRotation(INT32_MIN), 180);  // -2^31 is 232 degrees
}

// A single landscape page of 800 x 600 pixels at 100 %.
FitZoomInput Landscape(int kind, BookSize client) {
    FitZoomInput in;
    in.kind = kind;
    in.viewMode = kViewModeSinglePage;
    in.pageCount = 1;
    in.client = client;
    in.verticalBarWidth = 17;
    in.horizontalBarHeight = 17;
    const auto scaled = [](int zoom) {
        return BookSize{int(std::lround(800 * zoom / 100.0)), int(std::lround(600 * zoom / 100.0))};
    };
    in.layoutSize = [scaled](int zoom, bool *stacked) {
        if (stacked) *stacked = false;
        return scaled(zoom);
    };
    in.pageSize = scaled;
    return in;
}

TEST(BookZoom, FitWidthTakesTheScrollBarOffOnce) {
    // Shown bar: computed as without it, then the bar comes off once.
    FitZoomInput shown = Landscape(kFitWidth, {1000, 700});
    shown.verticalBarShown = true;
    EXPECT_EQ(ComputeFitZoomFor(shown), 124);
    // No bar yet: the fitted page is taller than the window, so one appears.
    EXPECT_EQ(ComputeFitZoomFor(Landscape(kFitWidth, {1000, 700})), 121);
    // Short page: no bar needed.
    EXPECT_EQ(ComputeFitZoomFor(Landscape(kFitWidth, {1000, 900})), 124);
}

TEST(BookZoom, FitZoomStaysInRange) {
    EXPECT_EQ(ComputeFitZoomFor(Landscape(kFitPage, {1000, 3})), 10);
    EXPECT_EQ(ComputeFitZoomFor(Landscape(kFitPage, {1000000, 1000000})), 6400);
    EXPECT_EQ(ComputeFitZoomFor(Landscape(kFitPage, {0, 500})), 0);
    // Fit page: the height limits (592 / 600).
    EXPECT_EQ(ComputeFitZoomFor(Landscape(kFitPage, {1000, 600})), 98);
    EXPECT_EQ(ComputeFitZoomFor(Landscape(kFitHeight, {2000, 600})), 98);
}

}  // namespace
}  // namespace tavro

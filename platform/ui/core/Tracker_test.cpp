#include "ui/core/Tracker.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(RubberBandTest, FollowsTheMouseAndInvertsWhenAllowed) {
    struct Case {
        bool allowInvert;
        std::vector<ui::Point> moves;
        ui::Rect rect;
        ui::Rect normalised;
        int changes;
    } cases[] = {
        {true, {{30, 40}, {60, 80}}, {10, 20, 60, 80}, {10, 20, 60, 80}, 2},
        {true, {{5, 5}}, {10, 20, 5, 5}, {5, 5, 10, 20}, 1},  // above and left: inverted
        {false, {{5, 5}}, {5, 5, 10, 20}, {5, 5, 10, 20}, 1},
        {true, {{10, 20}, {10, 20}}, {10, 20, 10, 20}, {10, 20, 10, 20}, 0},  // no movement: no change
    };
    for (const Case &c : cases) {
        RubberBand band(c.allowInvert);
        std::vector<ui::Rect> previous;
        band.onChangedRect = [&](const ui::Rect &old) { previous.push_back(old); };
        band.begin({10, 20});
        for (size_t i = 0; i + 1 < c.moves.size(); ++i) band.moveTo(c.moves[i]);
        band.finish(c.moves.back());
        EXPECT_EQ(band.state(), TrackerCore::State::Finished);
        EXPECT_EQ(band.rect(), c.rect);
        EXPECT_EQ(band.normalised(), c.normalised);
        EXPECT_EQ(int(previous.size()), c.changes);
        EXPECT_EQ(band.moved(), c.changes > 0);
        if (!previous.empty()) {
            EXPECT_EQ(previous.front(), (ui::Rect{10, 20, 10, 20}));
        }
    }
}

TEST(RubberBandTest, CancelStopsFeedingAndKeepsTheLastRectangle) {
    RubberBand band;
    band.begin({0, 0});
    band.moveTo({8, 8});
    band.cancel();
    band.moveTo({50, 50});
    band.finish({60, 60});
    EXPECT_EQ(band.state(), TrackerCore::State::Cancelled);
    EXPECT_EQ(band.rect(), (ui::Rect{0, 0, 8, 8}));
}

TEST(PointTrailTest, KeepsDistinctPointsInOrder) {
    PointTrail trail;
    int segments = 0;
    trail.onSegment = [&](ui::Point, ui::Point) { ++segments; };
    trail.begin({1, 1});
    for (ui::Point p : {ui::Point{2, 2}, ui::Point{2, 2}, ui::Point{3, 1}}) trail.moveTo(p);
    trail.finish({3, 1});
    EXPECT_EQ(trail.points(), (std::vector<ui::Point>{{1, 1}, {2, 2}, {3, 1}}));
    EXPECT_EQ(segments, 2);
}

}  // namespace
}  // namespace plat

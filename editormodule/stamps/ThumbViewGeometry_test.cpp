#include "editormodule/stamps/ThumbViewGeometry.h"

#include "editormodule/stamps/PreviewCoalescer.h"

#include <gtest/gtest.h>

using namespace tavro::stamps;

namespace {

ThumbViewGeometry Geometry(int cw, int ch, int enlargement, int iw, int ih) {
    ThumbViewGeometry g;
    g.SetClientSize(cw, ch);
    g.SetEnlargement(enlargement);
    g.SetImageSize(iw, ih);
    return g;
}

}  // namespace

TEST(ThumbViewGeometry, ZonesByThirds) {
    const ThumbViewGeometry g = Geometry(300, 300, 1, 260, 260);
    const struct {
        int x, y, zone;
    } cases[] = {{0, 0, 0},      {150, 0, 1},    {299, 0, 2},    {0, 150, 10},   {150, 150, 11},
                 {299, 150, 12}, {0, 299, 20},   {150, 299, 21}, {299, 299, 22}, {99, 99, 0},
                 {100, 100, 11}, {200, 200, 22}, {-1, 5, -1},    {300, 5, -1},   {5, 300, -1}};
    for (const auto &c : cases) EXPECT_EQ(g.HitZone(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST(ThumbViewGeometry, ImageRectAtEnlargementOne) {
    // A wide image: 20 pixels from the left, centred vertically.
    const ThumbRect wide = Geometry(300, 200, 1, 260, 100).ImageRect();
    EXPECT_EQ(wide.x, 20);
    EXPECT_EQ(wide.y, 50);
    // A tall one: 20 from the top, centred across.
    const ThumbRect tall = Geometry(300, 200, 1, 100, 160).ImageRect();
    EXPECT_EQ(tall.y, 20);
    EXPECT_EQ(tall.x, 100);
}

TEST(ThumbViewGeometry, EdgeMovesBetweenTiles) {
    ThumbViewGeometry g = Geometry(200, 200, 2, 360, 360);
    EXPECT_EQ(g.tilesAcross, 2);
    EXPECT_EQ(g.tilesDown, 2);
    // At the first tile only right and down move.
    const struct {
        int zone;
        bool canMove;
    } start[] = {{kZoneTop, false}, {kZoneLeft, false}, {kZoneRight, true}, {kZoneBottom, true}, {11, false}};
    for (const auto &c : start) EXPECT_EQ(g.CanMove(c.zone), c.canMove) << c.zone;
    EXPECT_FALSE(g.Click(11));
    EXPECT_TRUE(g.Click(kZoneRight));
    EXPECT_TRUE(g.Click(kZoneRight));  // bounded at the last tile
    EXPECT_TRUE(g.Click(kZoneBottom));
    EXPECT_EQ(g.hIndex, 1);
    EXPECT_EQ(g.vIndex, 1);
    EXPECT_FALSE(g.CanMove(kZoneRight));
    EXPECT_TRUE(g.CanMove(kZoneTop));
    const ThumbRect r = g.ImageRect();
    EXPECT_EQ(r.x, 20 - (360 / 2 + 20));
    EXPECT_EQ(r.y, 20 - (360 / 2 + 20));
    // A new image keeps the tile; a new enlargement goes back to the first.
    g.SetImageSize(360, 360);
    EXPECT_EQ(g.hIndex, 1);
    g.SetEnlargement(3);
    EXPECT_EQ(g.hIndex, 0);
    EXPECT_EQ(g.vIndex, 0);
}

TEST(ThumbViewGeometry, NoMoveAtEnlargementOne) {
    const ThumbViewGeometry g = Geometry(300, 300, 1, 260, 260);
    for (int zone : {kZoneTop, kZoneLeft, kZoneRight, kZoneBottom}) EXPECT_FALSE(g.CanMove(zone)) << zone;
}

TEST(ThumbViewGeometry, BandTipsAtEdgeMiddles) {
    const ThumbViewGeometry g = Geometry(300, 240, 2, 500, 500);
    const ThumbBand top = g.BandOf(kZoneTop);
    EXPECT_DOUBLE_EQ(top.corners[0].x, 150);
    EXPECT_DOUBLE_EQ(top.corners[0].y, 0);
    EXPECT_DOUBLE_EQ(top.corners[1].y, 20);
    const ThumbBand right = g.BandOf(kZoneRight);
    EXPECT_DOUBLE_EQ(right.corners[0].x, 300);
    EXPECT_DOUBLE_EQ(right.corners[0].y, 120);
    EXPECT_DOUBLE_EQ(right.gradientTo.x, 280);
}

TEST(PreviewCoalescer, BurstsMakeOneRunAndChangesDuringARunOneMore) {
    PreviewCoalescer c;
    int scheduled = 0, runs = 0;
    for (int i = 0; i < 5; ++i) scheduled += c.Request();
    EXPECT_EQ(scheduled, 1);
    // Three changes arrive while the preview is made.
    bool again = c.Run([&] {
        ++runs;
        for (int i = 0; i < 3; ++i) scheduled += c.Request();
    });
    EXPECT_TRUE(again);
    EXPECT_EQ(scheduled, 1);
    EXPECT_FALSE(c.Request());  // joins the run already scheduled
    again = c.Run([&] { ++runs; });
    EXPECT_FALSE(again);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(c.Idle());
}

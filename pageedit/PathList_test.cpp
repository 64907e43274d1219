#include "pageedit/PathList.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TPath> Square(double x, double y, double size) {
    auto p = std::make_unique<TPath>();
    p->MoveTo(x, y);
    p->LineTo(x + size, y);
    p->LineTo(x + size, y + size);
    p->LineTo(x, y + size);
    p->Close();
    p->ComputeBounds();
    return p;
}

}  // namespace

TEST(PathTest, BuildingAndClosing) {
    TPath p;
    p.MoveTo(0, 0);
    p.MoveTo(10, 0);  // a second MoveTo continues the outline
    EXPECT_EQ(p.points[1].flags, PK_LINE | PF_VERTEX);
    EXPECT_EQ(p.points[0].flags, PK_MOVE | PF_VERTEX);
    p.LineTo(10, 10);
    p.LineTo(0.005, 0);
    p.Close();  // 0.005 from the start: the last point moves onto it
    EXPECT_EQ(p.count(), 4);
    EXPECT_EQ(p.points[3].x, 0);
    EXPECT_TRUE(p.closed);

    TPath q;
    q.MoveTo(0, 0);
    q.LineTo(10, 10);
    q.LineTo(0.02, 0);
    q.Close();  // 0.02 away: a closing point is added
    EXPECT_EQ(q.count(), 4);

    TPath r;
    r.MoveTo(0, 0);
    r.LineTo(10, 10);
    r.LineTo(0.9, 0);
    r.EnsureClosed();  // under one unit: only the flag
    EXPECT_EQ(r.count(), 3);
    EXPECT_TRUE(r.closed);
    r.ComputeBounds();
    EXPECT_EQ(r.points[2].x, 0);
}

TEST(PathTest, Bounds) {
    TPath tiny;
    tiny.MoveTo(5, 5);
    tiny.LineTo(5.005, 5.005);
    TBox b = tiny.ComputeBounds();
    EXPECT_EQ(b.x1 - b.x0, 0);

    TPath vertical;
    vertical.MoveTo(3, 0);
    vertical.LineTo(3, 10);
    b = vertical.ComputeBounds();
    EXPECT_NEAR(b.x0, 2.995, 1e-6);
    EXPECT_NEAR(b.x1, 3.005, 1e-6);

    // The bulge of a curve counts, its control points only in ctrlBounds.
    TPath arch;
    arch.MoveTo(0, 0);
    arch.CurveTo(0, 40, 100, 40, 100, 0);
    b = arch.ComputeBounds();
    EXPECT_NEAR(b.y1, 30, 1.0);
    EXPECT_EQ(arch.ctrlBounds.y1, 40);

    TPathList list;
    list.InsertPath(std::make_unique<TPath>(), 0);
    auto small = Square(0, 0, 0.015);
    auto kept = Square(10, 10, 0.03);
    list.InsertPath(std::move(small), 1);
    list.InsertPath(std::move(kept), 2);
    list.GetBounds();
    ASSERT_EQ(list.count(), 1);
    EXPECT_NEAR(list.bounds.x0, 10, 1e-9);
}

TEST(PathTest, RectReverseOrientation) {
    TPathList list;
    list.AddRect(10, 20, 0, 5);
    TPath &p = *list.path(0);
    ASSERT_EQ(p.count(), 5);
    double expect[5][2] = {{0, 5}, {10, 5}, {10, 20}, {0, 20}, {0, 5}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.points[i].x, expect[i][0]);
        EXPECT_EQ(p.points[i].y, expect[i][1]);
    }
    EXPECT_TRUE(p.closed);
    p.ComputeBounds();
    EXPECT_EQ(p.IsClockwise(), 0);  // counter-clockwise with y upwards
    p.Reverse();
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.IsClockwise(), 1);
    EXPECT_EQ(p.points[0].kind(), PK_MOVE);
    EXPECT_EQ(p.points[1].kind(), PK_LINE);

    // Curves keep their control-point order when reversed.
    TPath c;
    c.MoveTo(0, 0);
    c.CurveTo(0, 40, 100, 40, 100, 0);
    c.LineTo(0, 0);
    c.Close();
    c.ComputeBounds();
    int before = c.IsClockwise();
    c.Reverse();
    EXPECT_EQ(c.points[1].kind(), PK_LINE);
    EXPECT_EQ(c.points[2].kind(), PK_CTRL1);
    EXPECT_EQ(c.points[3].kind(), PK_CTRL2);
    EXPECT_EQ(c.points[4].kind(), PK_CURVE);
    EXPECT_NE(c.IsClockwise(), before);

    // Open paths turn by their first and last directions.
    TPath open;
    open.MoveTo(0, 0);
    open.LineTo(10, 0);
    open.LineTo(10, 10);
    open.LineTo(0, 10);
    EXPECT_EQ(open.IsClockwise(), 0);
}

TEST(PathTest, SplitMergeAndWalk) {
    TPath c;
    c.MoveTo(0, 0);
    c.CurveTo(0, 40, 100, 40, 100, 0);
    int n = c.count();
    EXPECT_EQ(c.SplitAt(3, 0.5), 3);
    EXPECT_EQ(c.count(), n + 3);
    EXPECT_EQ(c.points[1].kind(), PK_CTRL1);
    EXPECT_TRUE(c.points[1].flags & PF_MARK);
    EXPECT_EQ(c.points[3].kind(), PK_CURVE);
    EXPECT_NEAR(c.points[3].y, 30, 1e-9);
    EXPECT_EQ(c.SplitAt(0, 0.5), -1);

    auto sq = Square(0, 0, 100);
    EXPECT_EQ(sq->SplitAt(1, 0.25), 1);
    EXPECT_EQ(sq->points[1].x, 25);
    EXPECT_TRUE(sq->points[1].flags & PF_MARK);
    EXPECT_NEAR(sq->Length(), 400, 1e-9);

    // Walking along: forward across a corner, backward past the start of a
    // closed outline, and with laps.
    auto w = Square(0, 0, 100);
    TFPoint p = w->PointAlong(150, 1, 0.0);
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 50, 1e-9);
    p = w->PointAlong(-10, 1, 0.0);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
    p = w->PointAlong(4e12 + 50, 1, 0.0);
    EXPECT_NEAR(p.x, 50, 1e-3);

    TPath m;
    m.MoveTo(0, 0);
    m.LineTo(100, 0);
    m.LineTo(100.5, 0.5);
    m.LineTo(100, 100);
    m.Close();
    m.ComputeBounds();
    m.MergeClosePoints(2);
    EXPECT_EQ(m.count(), 4);
    EXPECT_NEAR(m.points[1].x, 100.25, 1e-9);

    TPathList list;
    list.InsertPath(Square(0, 0, 100), 0);
    auto thin = std::make_unique<TPath>();
    thin->MoveTo(0, 200);
    thin->LineTo(3, 200);
    thin->LineTo(3, 300);
    thin->LineTo(0, 300);
    thin->Close();
    list.InsertPath(std::move(thin), 1);
    list.InsertPath(Square(500, 500, 4), 2);  // merged down to one point
    list.InsertPath(Square(900, 900, 6), 3);
    list.Simplify(5);
    EXPECT_EQ(list.count(), 2);
}

TEST(PathListTest, TransformsAndMarks) {
    TPathList list;
    list.InsertPath(Square(0, 0, 10), 0);
    list.InsertPath(Square(20, 0, 10), 1);
    list.Translate(5, 5);
    EXPECT_EQ(list.bounds.x0, 5);
    EXPECT_EQ(list.path(1)->points[0].x, 25);
    TBox b = list.Transform(2, 0, 0, 2);
    EXPECT_EQ(b.x1, 70);
    list.path(0)->points[1].flags |= PF_MARK;
    list.ClearMarks();
    EXPECT_FALSE(list.path(0)->points[1].flags & PF_MARK);
    auto first = list.TakeFirst();
    EXPECT_EQ(list.count(), 1);
    TPathList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_NE(copy.path(0), list.path(0));
}

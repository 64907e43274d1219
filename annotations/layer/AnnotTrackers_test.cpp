// The trackers fed by hand: a move shows the selection at the offset the
// threshold and Shift give and ends drawn where it was; a line-end drag
// snaps with Shift and leaves the pixels as they were; a resize follows
// its handle only once started.
#include "annotations/layer/AnnotTrackers.h"

#include <gtest/gtest.h>

#include <vector>

#include "annotations/layer/AnnotDrags.h"
#include "annotations/layer/AnnotTrackGeometry.h"
#include "view/CMyMemDC.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;

class FakeView : public ViewFeedback {
public:
    FakeView() {
        buffer.Resize(200, 150);
        auto *p = reinterpret_cast<uint32_t *>(buffer.pixels().pixels);
        for (int i = 0; i < 200 * 150; ++i) p[i] = 0xFF000000 | uint32_t(i * 2654435761u >> 8);
    }
    PixelBuffer FeedbackPixels() override { return buffer.pixels(); }
    void ShowFeedback(const plat::ui::Rect &) override {}
    unsigned FeedbackModifiers() const override { return modifiers; }
    // Feeds the pointer positions of `path`; the left button ends the
    // drag unless cancel is set.
    bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) override {
        plat::ui::Rect before{start.x, start.y, start.x, start.y};
        for (const BookPoint &p : path) {
            const plat::ui::Rect now{start.x, start.y, p.x, p.y};
            changed(before, now);
            before = now;
        }
        return !cancel;
    }
    void Repaint(const plat::ui::Rect &) override {}
    plat::ui::Rect FeedbackClient() const override { return {0, 0, 200, 150}; }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> all;
        for (int y = 0; y < 150; ++y) all.insert(all.end(), buffer.row(y), buffer.row(y) + 200);
        return all;
    }

    CMyMemDC buffer;
    unsigned modifiers = 0;
    std::vector<BookPoint> path;
    bool cancel = false;
};

// The selection drawings asked for, as (dx, dy, replacement or empty).
struct Drawn {
    int dx, dy;
    plat::ui::Rect replacement;
    bool operator==(const Drawn &) const = default;
};

TEST(AnnotTrackers, AMoveShowsTheThresholdedOffsetAndEndsDrawnWhereItWas) {
    FakeView view;
    std::vector<Drawn> drawn;
    const SelectionXorDraw draw = [&](int dx, int dy, const plat::ui::Rect *r) {
        drawn.push_back({dx, dy, r ? *r : plat::ui::Rect{}});
    };
    CAnnotationMoveTracker move(&view, draw, {50, 50});
    move.Begin({50, 50});
    move.MoveTo({53, 54});  // within 4 pixels: nothing
    EXPECT_FALSE(move.m_started);
    EXPECT_TRUE(drawn.empty());
    move.MoveTo({90, 53});  // 40 right and 3 down: right only
    EXPECT_TRUE(move.m_started);
    EXPECT_EQ(move.m_offset, (BookPoint{40, 0}));
    EXPECT_EQ(drawn, (std::vector<Drawn>{{0, 0, {}}, {40, 0, {}}}));
    view.modifiers = kModShift;
    move.MoveTo({90, 52});
    EXPECT_EQ(move.m_offset, (BookPoint{40, 2}));
    EXPECT_EQ(move.End(false), 1);
    drawn.clear();
    move.RestoreFeedback();
    EXPECT_EQ(drawn, (std::vector<Drawn>{{40, 2, {}}, {0, 0, {}}}));
}

TEST(AnnotTrackers, AResizeFollowsItsHandleOnceStartedAndRestoresTheStartFrame) {
    FakeView view;
    std::vector<Drawn> drawn;
    CAnnotScaleTracker scale(&view,
                             [&](int dx, int dy, const plat::ui::Rect *r) {
                                 drawn.push_back({dx, dy, r ? *r : plat::ui::Rect{}});
                             },
                             kHandleBottomRight, {20, 20, 60, 40}, {60, 40});
    scale.Begin({60, 40});
    scale.MoveTo({61, 41});
    EXPECT_FALSE(scale.m_started);
    view.modifiers = kModShift;
    scale.MoveTo({100, 40});  // twice as wide: twice as high
    EXPECT_EQ(scale.m_current, (plat::ui::Rect{20, 20, 100, 60}));
    EXPECT_EQ(drawn, (std::vector<Drawn>{{0, 0, {20, 20, 60, 40}}, {0, 0, {20, 20, 100, 60}}}));
    drawn.clear();
    scale.RestoreFeedback();
    EXPECT_EQ(drawn, (std::vector<Drawn>{{0, 0, {20, 20, 100, 60}}, {0, 0, {20, 20, 60, 40}}}));
}

TEST(AnnotTrackers, ALineEndSnapsWithShiftAndItsFeedbackComesOffAgain) {
    FakeView view;
    const std::vector<uint32_t> before = view.Pixels();
    CLineEditTracker line(&view, {20, 20}, {60, 60});
    line.Begin({60, 60});
    view.modifiers = kModShift;
    line.MoveTo({120, 24});  // nearly horizontal
    EXPECT_TRUE(line.m_started);
    EXPECT_EQ(line.m_moving, (BookPoint{120, 20}));
    EXPECT_NE(view.Pixels(), before);
    line.MoveTo({70, 130});
    EXPECT_EQ(line.m_moving.x - 20, line.m_moving.y - 20);  // 45 degrees
    // The drag's first erase drew the line where the selection shows it
    // (taking the selection's own away); the end draws it back.
    line.RestoreFeedback();
    EXPECT_EQ(view.Pixels(), before);
    // Equal points draw nothing.
    DrawLineFeedback(&view, {30, 30}, {30, 30});
    EXPECT_EQ(view.Pixels(), before);
}

TEST(AnnotTrackers, AMoveDragAlongOneAxisCountsAndACancelledOneGivesNoOffset) {
    FakeView view;
    int drawn = 0;
    const AnnotDragContext context{nullptr, &view, [&](int, int, const plat::ui::Rect *) { ++drawn; }};
    view.path = {{60, 50}, {110, 50}};  // 60 right, not a pixel down
    EXPECT_EQ(RunAnnotMoveDrag(context, {50, 50}), (BookPoint{60, 0}));
    EXPECT_EQ(drawn % 2, 0);  // every drawing taken back
    view.cancel = true;
    EXPECT_EQ(RunAnnotMoveDrag(context, {50, 50}), (BookPoint{}));
    view.path = {{52, 53}};  // within the threshold
    view.cancel = false;
    EXPECT_EQ(RunAnnotMoveDrag(context, {50, 50}), (BookPoint{}));
}

}  // namespace

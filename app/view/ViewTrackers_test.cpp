#include "view/ViewTrackers.h"

#include <gtest/gtest.h>

#include <vector>

#include "view/CMyMemDC.h"
#include "view/ViewConstants.h"
#include "view/XorFigures.h"

namespace {

using namespace tavro;

// A back buffer with a page-like picture, the modifier keys and what was shown.
class FakeView : public ViewFeedback {
public:
    FakeView() {
        buffer.Resize(200, 150);
        auto *p = reinterpret_cast<uint32_t *>(buffer.pixels().pixels);
        for (int i = 0; i < 200 * 150; ++i) p[i] = 0xFF000000 | uint32_t(i * 2654435761u >> 8);
    }
    PixelBuffer FeedbackPixels() override { return buffer.pixels(); }
    void ShowFeedback(const plat::ui::Rect &) override { ++shown; }
    unsigned FeedbackModifiers() const override { return modifiers; }
    bool TrackMouse(BookPoint, const PageViewHost::BandChanged &) override { return false; }
    void Repaint(const plat::ui::Rect &) override {}
    plat::ui::Rect FeedbackClient() const override { return {0, 0, 200, 150}; }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> all;
        for (int y = 0; y < 150; ++y) all.insert(all.end(), buffer.row(y), buffer.row(y) + 200);
        return all;
    }

    CMyMemDC buffer;
    unsigned modifiers = 0;
    int shown = 0;
};

// Feeds a drag to a tracker: the press at (50, 50), then the moves.
template <class Tracker>
int Drag(Tracker &t, const std::vector<BookPoint> &moves, bool cancel = false) {
    t.Begin({50, 50});
    for (BookPoint p : moves) t.MoveTo(p);
    return t.End(cancel);
}

TEST(Trackers, ShiftSquaresTheShapesOnTheSideOfTheMovement) {
    FakeView view;
    view.modifiers = kModShift;
    struct Case {
        BookPoint to, end;
    } cases[] = {{{80, 40}, {70, 30}}, {{80, 50}, {65, 65}}, {{40, 90}, {25, 75}}};
    for (const Case &c : cases) {
        CEllipseTracker ellipse(&view, 50, 50);
        CCropRectangleTracker crop(&view, 50, 50);
        CCaptureTracker capture(&view, 50, 50);
        // The band itself must not be empty for a nonzero result.
        EXPECT_EQ(Drag(ellipse, {c.to}), c.to.y != 50 ? 1 : 0);
        Drag(crop, {c.to});
        Drag(capture, {c.to});
        for (const CShapeTracker *t : std::initializer_list<const CShapeTracker *>{&ellipse, &crop, &capture}) {
            EXPECT_EQ(t->m_end, c.end) << c.to.x << "," << c.to.y;
            EXPECT_EQ(t->m_moved, 1);
        }
    }
}

TEST(Trackers, ShiftSnapsLinesToTheNearestEighthTurn) {
    FakeView view;
    view.modifiers = kModShift;
    struct Case {
        BookPoint to, end;
    } cases[] = {
        {{60, 90}, {50, 90}},  // (10, 40): vertical
        {{90, 85}, {87, 87}},  // (40, 35): octant 1, d = 37
        {{90, 52}, {90, 50}},  // nearly horizontal
        {{50, 10}, {50, 10}},  // straight up
        {{20, 20}, {20, 20}},  // (-30, -30): octant 5
    };
    for (const Case &c : cases) {
        CLineTracker line(&view, 50, 50);
        Drag(line, {c.to});
        EXPECT_EQ(line.m_end, c.end) << c.to.x << "," << c.to.y;
    }
}

TEST(Trackers, InkStartsFourPixelsOutAndRecordsEachPixelOnce) {
    FakeView view;
    CInkTracker small(&view, 50, 50);
    EXPECT_EQ(Drag(small, {{53, 50}, {50, 53}}), 1);  // the band is kept 4 wide
    EXPECT_EQ(small.m_started, 0);
    EXPECT_EQ(small.m_points.size(), 1u);

    CInkTracker stroke(&view, 50, 50);
    Drag(stroke, {{60, 51}, {60, 51}, {70, 40}, {70, 40}, {62, 52}});
    EXPECT_EQ(stroke.m_started, 1);
    EXPECT_EQ(stroke.m_points, (std::vector<BookPoint>{{50, 50}, {60, 54}, {70, 40}, {62, 54}}));
    EXPECT_EQ(stroke.m_end, (BookPoint{62, 54}));
}

TEST(Trackers, ClicksEscapeAndTheRightButtonGiveNothing) {
    FakeView view;
    CRectangleTracker click(&view, 50, 50);
    EXPECT_EQ(Drag(click, {}), 0);
    EXPECT_EQ(click.m_moved, 0);
    EXPECT_EQ(view.shown, 0);
    CRectangleTracker cancelled(&view, 50, 50);
    EXPECT_EQ(Drag(cancelled, {{90, 90}}, true), 0);
    CRectangleTracker back(&view, 50, 50);
    EXPECT_EQ(Drag(back, {{90, 90}, {50, 50}}), 0);  // an empty rectangle at the end
    CRectTracker plain(&view);
    EXPECT_EQ(Drag(plain, {{58, 53}}), 1);
}

TEST(Trackers, EveryFigureDrawnTwiceRestoresThePixels) {
    FakeView view;
    const std::vector<uint32_t> before = view.Pixels();
    const PixelBuffer px = view.buffer.pixels();
    const plat::ui::Rect r{20, 30, 120, 100};
    struct Figure {
        const char *name;
        std::function<plat::ui::Rect()> draw;
    } figures[] = {
        {"rectangle", [&] { return XorHatchedRectangle(px, r, kShapePenWidth, kShapeTrackerColor); }},
        {"ellipse", [&] { return XorHatchedEllipse(px, r, kShapePenWidth, kShapeTrackerColor); }},
        {"capture", [&] { return XorHatchedRectangle(px, r, kCapturePenWidth, kCaptureTrackerColor); }},
        {"polyline",
         [&] {
             return XorHatchedPolyline(px, {{10, 10}, {60, 80}, {61, 80}, {150, 20}}, 5, kCropTrackerColor);
         }},
        {"dotted", [&] { return XorDottedFrame(px, r); }},
    };
    for (const Figure &f : figures) {
        EXPECT_FALSE(f.draw().isEmpty()) << f.name;
        EXPECT_NE(view.Pixels(), before) << f.name;
        f.draw();
        EXPECT_EQ(view.Pixels(), before) << f.name;
    }
}

TEST(Trackers, HatchPixelsKeepTheirValueAndGapsTakeTheColour) {
    struct Case {
        uint32_t colorRef, rgb;
        int width;
    } cases[] = {
        {kShapeTrackerColor, 0x984E16, 5}, {kCropTrackerColor, 0x646464, 5}, {kCaptureTrackerColor, 0x004E16, 2}};
    for (const Case &c : cases) {
        FakeView view;
        const std::vector<uint32_t> before = view.Pixels();
        XorHatchedRectangle(view.buffer.pixels(), {20, 30, 120, 100}, c.width, c.colorRef);
        const std::vector<uint32_t> after = view.Pixels();
        int hatch = 0, gap = 0;
        // Along the top edge, inside the pen.
        for (int x = 25; x < 115; ++x) {
            const size_t i = size_t(30 * 200 + x);
            if (IsHatchPixel(x, 30)) {
                EXPECT_EQ(after[i], before[i]);
                ++hatch;
            } else {
                EXPECT_EQ(after[i], before[i] ^ c.rgb) << std::hex << c.rgb;
                EXPECT_EQ(after[i] >> 24, 0xFFu);
                ++gap;
            }
        }
        EXPECT_GT(hatch, 8);
        EXPECT_GT(gap, 60);
    }
}

}  // namespace

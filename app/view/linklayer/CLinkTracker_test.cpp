#include "view/linklayer/CLinkTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "view/CMyMemDC.h"

namespace {

using namespace tavro;

constexpr int kW = 120, kH = 90;

// A back buffer with a varied picture and a mouse loop that plays the drag
// the test scripts, looking at the pixels while the button is held.
class FakeView : public ViewFeedback {
public:
    FakeView() {
        buffer.Resize(kW, kH);
        auto *p = reinterpret_cast<uint32_t *>(buffer.pixels().pixels);
        for (int i = 0; i < kW * kH; ++i) p[i] = 0xFF000000 | uint32_t(i * 2654435761u >> 8);
    }
    PixelBuffer FeedbackPixels() override { return buffer.pixels(); }
    void ShowFeedback(const plat::ui::Rect &) override { ++shown; }
    unsigned FeedbackModifiers() const override { return 0; }
    bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) override {
        held.push_back(Pixels());
        plat::ui::Rect before{start.x, start.y, start.x, start.y};
        for (BookPoint p : drag) {
            const plat::ui::Rect now{start.x, start.y, p.x, p.y};
            changed(before, now);
            before = now;
            held.push_back(Pixels());
        }
        return !cancel;
    }
    void Repaint(const plat::ui::Rect &) override {}
    plat::ui::Rect FeedbackClient() const override { return {0, 0, kW, kH}; }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> all;
        for (int y = 0; y < kH; ++y) all.insert(all.end(), buffer.row(y), buffer.row(y) + kW);
        return all;
    }
    uint32_t At(const std::vector<uint32_t> &pixels, int x, int y) const { return pixels[size_t(y * kW + x)]; }

    CMyMemDC buffer;
    std::vector<BookPoint> drag;
    bool cancel = false;
    std::vector<std::vector<uint32_t>> held;
    int shown = 0;
};

const plat::ui::Rect kLink{20, 20, 80, 50};

TEST(LinkTracker, EachStyleShowsWhileHeldAndRestoresThePixels) {
    const std::vector<BookPoint> quad{{30, 25}, {70, 25}, {70, 45}, {30, 45}};
    struct Case {
        const char *name;
        const char *mode;
        std::vector<BookPoint> quads;
        BookPoint probe;  // a pixel the pressed look changes
    } cases[] = {
        {"inverted rectangle", "I", {}, {50, 35}}, {"inverted rectangle takes its right edge", "I", {}, {80, 35}},
        {"inverted quad", "I", quad, {50, 35}},    {"outlined rectangle", "O", {}, {21, 35}},
        {"outlined quad", "O", quad, {30, 35}},    {"pushed rectangle", "P", {}, {50, 35}},
        {"pushed quad", "P", quad, {50, 45}},
    };
    for (const Case &c : cases) {
        FakeView view;
        const std::vector<uint32_t> before = view.Pixels();
        {
            CLinkTracker tracker(&view, kLink, c.quads, c.mode, 2);
            EXPECT_TRUE(tracker.Track({50, 35})) << c.name;
        }
        ASSERT_EQ(view.held.size(), 1u) << c.name;
        EXPECT_NE(view.At(view.held[0], c.probe.x, c.probe.y), view.At(before, c.probe.x, c.probe.y)) << c.name;
        EXPECT_EQ(view.At(view.held[0], 5, 5), view.At(before, 5, 5)) << c.name << ": outside the link";
        EXPECT_EQ(view.Pixels(), before) << c.name << ": restored after the release";
    }
}

TEST(LinkTracker, InvertsExactlyAndNoneOrEmptyDrawsNothing) {
    FakeView view;
    const std::vector<uint32_t> before = view.Pixels();
    {
        CLinkTracker tracker(&view, kLink, {}, "I", 1);
        const std::vector<uint32_t> pressed = view.Pixels();
        EXPECT_EQ(view.At(pressed, 40, 30), view.At(before, 40, 30) ^ 0xFFFFFFu);
    }
    for (const char *mode : {"N", ""}) {
        CLinkTracker tracker(&view, kLink, {}, mode, 1);
        EXPECT_EQ(view.Pixels(), before) << mode;
    }
    EXPECT_EQ(view.Pixels(), before);
}

TEST(LinkTracker, ALeaveAndReturnRedrawsAndAReleaseOutsideIsNoClick) {
    struct Case {
        const char *name;
        std::vector<BookPoint> drag;
        bool cancel;
        bool clicked;
    } cases[] = {
        {"released outside", {{100, 80}}, false, false},
        {"out and back in", {{100, 80}, {60, 40}}, false, true},
        {"cancelled over the link", {{60, 40}}, true, false},
    };
    for (const Case &c : cases) {
        FakeView view;
        const std::vector<uint32_t> before = view.Pixels();
        view.drag = c.drag;
        view.cancel = c.cancel;
        {
            CLinkTracker tracker(&view, kLink, {}, "I", 1);
            EXPECT_EQ(tracker.Track({50, 35}), c.clicked) << c.name;
        }
        // Outside the link the pressed look is gone while still held.
        if (!c.drag.empty() && c.drag[0].x == 100) {
            EXPECT_EQ(view.held[1], before) << c.name;
        }
        EXPECT_EQ(view.Pixels(), before) << c.name;
    }
}

TEST(LinkTracker, QuadsDecideWhatIsOnTheLink) {
    FakeView view;
    const std::vector<BookPoint> diamond{{50, 20}, {80, 35}, {50, 50}, {20, 35}};
    CLinkTracker tracker(&view, kLink, diamond, "N", 1);
    EXPECT_TRUE(tracker.HitsLink({50, 35}));
    EXPECT_FALSE(tracker.HitsLink({22, 22})) << "inside the rectangle, outside the quad";
    EXPECT_FALSE(tracker.HitsLink({100, 35}));
}

}  // namespace

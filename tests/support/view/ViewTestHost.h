#pragma once
// The page view's core without a display: the shared test window, and a
// host that records what the core asks of its widget and shows the scroll
// bars a window of its size would show.
#include <algorithm>
#include <vector>

#include "support/view/PageCoreTestHost.h"
#include "view/PageView.h"
#include "view/PageViewHost.h"

namespace tavro::test {

class ViewTestHost : public RecordingCoreHost<PageViewHost> {
public:
    void SetScrollSizes(BookSize t, BookSize p, int) override {
        total = t;
        page = p;
    }
    bool HasVerticalScrollBar() const override { return total.height > page.height; }
    bool HasHorizontalScrollBar() const override { return total.width > page.width; }
    BookPoint ScrollLimit() const override {
        return {std::max(0, total.width - page.width), std::max(0, total.height - page.height)};
    }
    void SetScrollBarPositions(BookPoint p) override { bars = p; }
    void UpdateWindow() override {}
    bool TrackRubberBand(BookPoint start, const BandChanged &changed) override {
        // Plays the drag the test scripted, corner by corner.
        plat::ui::Rect before{start.x, start.y, start.x, start.y};
        for (BookPoint p : drag) {
            const plat::ui::Rect now{start.x, start.y, p.x, p.y};
            changed(before, now);
            before = now;
        }
        ++tracks;
        return !cancel;
    }

    BookSize total, page;
    BookPoint bars;
    std::vector<BookPoint> drag;
    bool cancel = false;
    int tracks = 0;
};

}  // namespace tavro::test

#pragma once
// The page view's core without a display: a window that reports the view's
// scroll position and the scroll bars a window of its size would show, and
// a host that records what the core asks of its widget.
#include <string>
#include <utility>
#include <vector>

#include "book/CPDFBookView.h"
#include "support/ui/TestWindow.h"
#include "view/PageView.h"
#include "view/PageViewHost.h"

namespace tavro::test {

class ViewTestHost;

class ViewTestWindow : public plat::test::TestWindow, public CPDFBookScrollWnd {
public:
    using TestWindow::TestWindow;
    PageView *view = nullptr;
    plat::ui::Point scrollPosition() const override {
        if (!view) return TestWindow::scrollPosition();
        const BookPoint p = view->scrollPos();
        return {p.x, p.y};
    }
    void setScrollPosition(plat::ui::Point p) override {
        if (view) view->ScrollToPosition(p.x, p.y);
    }
    // The bars take no room: the client area is the window.
    bool HasVerticalScrollBar() const override { return false; }
    bool HasHorizontalScrollBar() const override { return false; }
    int VerticalScrollBarWidth() const override { return 0; }
    int HorizontalScrollBarHeight() const override { return 0; }
};

class ViewTestHost : public PageViewHost {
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
    void ScrollWindow(int dx, int dy) override { scrolls.emplace_back(dx, dy); }
    void UpdateWindow() override {}
    void SuspendPainting(bool s) override { suspended = s; }
    void TakeFocus() override { ++focus; }
    intptr_t SendToFrame(uint32_t code, intptr_t lParam) override {
        sent.emplace_back(code, lParam);
        return 0;
    }
    void PostToFrame(uint32_t code, intptr_t lParam) override { posted.emplace_back(code, lParam); }
    void PostCommand(int id, bool toFrame) override { commands.emplace_back(id, toFrame); }
    void ShowContextMenu(int menu, BookPoint) override { menus.push_back(menu); }
    void SetCursorResource(int id) override { cursor = id; }
    bool TrackRubberBand(BookPoint start, const BandChanged &changed) override {
        // Plays the drag the test scripted, corner by corner.
        BookRect before{start.x, start.y, start.x, start.y};
        for (BookPoint p : drag) {
            const BookRect now{start.x, start.y, p.x, p.y};
            changed(before, now);
            before = now;
        }
        ++tracks;
        return !cancel;
    }
    unsigned KeyModifiers() const override { return modifiers; }
    int WheelScrollLines() const override { return 3; }

    int count(uint32_t code, const std::vector<std::pair<uint32_t, intptr_t>> &list) const {
        int n = 0;
        for (const auto &e : list) n += e.first == code;
        return n;
    }

    BookSize total, page;
    BookPoint bars;
    std::vector<std::pair<int, int>> scrolls;
    bool suspended = false;
    int focus = 0;
    std::vector<std::pair<uint32_t, intptr_t>> sent, posted;
    std::vector<std::pair<int, bool>> commands;
    std::vector<int> menus;
    int cursor = 0;
    std::vector<BookPoint> drag;
    bool cancel = false;
    int tracks = 0;
    unsigned modifiers = 0;
};

}  // namespace tavro::test

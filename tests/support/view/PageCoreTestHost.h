#pragma once
// The page windows' shared core without a display: a window that reports
// the core's scroll position and shows no scroll bars, and what both hosts
// record of the core's calls. ViewTestHost and FullScreenTestHost add each
// window's own part.
#include <cstdint>
#include <utility>
#include <vector>

#include "book/CPDFBookView.h"
#include "support/ui/TestWindow.h"
#include "view/PageCore.h"

namespace tavro::test {

class ViewTestWindow : public plat::test::TestWindow, public CPDFBookScrollWnd {
public:
    using TestWindow::TestWindow;
    PageCore *view = nullptr;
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

// Host is PageViewHost or FullScreenHost.
template <class Host>
class RecordingCoreHost : public Host {
public:
    using Events = std::vector<std::pair<uint32_t, intptr_t>>;

    void ScrollWindow(int dx, int dy) override { scrolls.emplace_back(dx, dy); }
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
    unsigned KeyModifiers() const override { return modifiers; }
    int WheelScrollLines() const override { return 3; }

    int count(uint32_t code, const Events &list) const {
        int n = 0;
        for (const auto &e : list) n += e.first == code;
        return n;
    }

    std::vector<std::pair<int, int>> scrolls;
    bool suspended = false;
    int focus = 0;
    Events sent, posted;
    std::vector<std::pair<int, bool>> commands;
    std::vector<int> menus;
    int cursor = 0;
    unsigned modifiers = 0;
};

}  // namespace tavro::test

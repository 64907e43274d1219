#pragma once
// The full-screen page window's core without a display: a window that
// reports the core's scroll position and shows no scroll bars, and a host
// that records what the core asks of its widget.
#include <string>
#include <utility>
#include <vector>

#include "book/CPDFBookView.h"
#include "shell/fullscreen/FullScreenHost.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "support/ui/TestWindow.h"

namespace tavro::test {

class FullScreenTestWindow : public plat::test::TestWindow, public CPDFBookScrollWnd {
public:
    using TestWindow::TestWindow;
    FullScreenPage *page = nullptr;
    plat::ui::Point scrollPosition() const override {
        if (!page) return TestWindow::scrollPosition();
        const BookPoint p = page->scrollPos();
        return {p.x, p.y};
    }
    void setScrollPosition(plat::ui::Point p) override {
        if (page) page->ScrollTo(p.x, p.y);
    }
    bool HasVerticalScrollBar() const override { return false; }
    bool HasHorizontalScrollBar() const override { return false; }
    int VerticalScrollBarWidth() const override { return 0; }
    int HorizontalScrollBarHeight() const override { return 0; }
};

class FullScreenTestHost : public FullScreenHost {
public:
    void ScrollWindow(int dx, int dy) override { scrolls.emplace_back(dx, dy); }
    void SuspendPainting(bool s) override { suspended = s; }
    void TakeFocus() override { ++focus; }
    intptr_t SendToFrame(uint32_t code, intptr_t lParam) override {
        sent.emplace_back(code, lParam);
        return 0;
    }
    void PostToFrame(uint32_t code, intptr_t lParam) override { posted.emplace_back(code, lParam); }
    void PostCommand(int id, bool toFrame) override { commands.emplace_back(id, toFrame); }
    void PostCloseFrame() override { ++closes; }
    void ShowContextMenu(int menu, BookPoint) override { menus.push_back(menu); }
    void SetCursorResource(int id) override { cursor = id; }
    void TrackPan(BookPoint, const PanMoved &moved) override {
        for (const auto &m : pan) moved(m.first, m.second);
        ++pans;
    }
    unsigned KeyModifiers() const override { return modifiers; }
    int WheelScrollLines() const override { return 3; }
    BookSize PopupButtonSize(size_t) const override { return buttonSize; }
    void PlacePopupButton(size_t index, BookPoint at, bool shown) override {
        if (placed.size() <= index) placed.resize(index + 1);
        placed[index] = {at, shown};
    }

    std::vector<std::pair<int, int>> scrolls;
    bool suspended = false;
    int focus = 0;
    std::vector<std::pair<uint32_t, intptr_t>> sent, posted;
    std::vector<std::pair<int, bool>> commands;
    int closes = 0;
    std::vector<int> menus;
    int cursor = 0;
    std::vector<std::pair<int, int>> pan;  // the moves a pan reports
    int pans = 0;
    unsigned modifiers = 0;
    BookSize buttonSize{24, 24};
    std::vector<std::pair<BookPoint, bool>> placed;
};

}  // namespace tavro::test

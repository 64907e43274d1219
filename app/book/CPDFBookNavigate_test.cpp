#include <gtest/gtest.h>

#include "book/BookCursors.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookOnWindow.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::PageTurnToolService;
using tavro::test::PdfBuilder;

std::string Pages(int n) {
    PdfBuilder b;
    b.addPageTree(n, "");
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 300 400]");
    return b.build();
}

class NavigateTest : public tavro::test::EngineTest {
protected:
    void ReleaseBooks() override { on.book.reset(); }
    // A book of n pages in the mode at the zoom, on page current.
    CPDFBook &Prepare(int n, int mode, int zoom, int current, bool startAtLeft = false, bool turning = true) {
        EXPECT_TRUE(on.Open(dir, Pages(n), mode, zoom));
        CPDFBook &b = *on.book;
        b.m_startAtLeft = startAtLeft;
        b.m_pageTurnMode = turning ? 2 : 0;
        b.SetCurrentPage(current, true);
        b.LayoutPages(b.m_bookView.get());
        on.Paint();  // places the page-turn corners
        on.events.clear();
        standIns.log.calls.clear();
        return b;
    }
    int Count(const std::string &call) const {
        return int(std::count(standIns.log.calls.begin(), standIns.log.calls.end(), call));
    }
    tavro::BookPoint CornerCentre(int index) const {
        const plat::ui::Rect &r = on.book->m_pageTurnCorners[index];
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    tavro::test::BookOnWindow on;
};

TEST_F(NavigateTest, NextAndPreviousTargets) {
    // Zoom 100 fits a spread or row of two 400-pixel pages in the 1000-pixel
    // window; zoom 150 does not.
    struct Case {
        int mode, zoom, current;
        bool startAtLeft;
        int next, previous;
    };
    const Case cases[] = {
        {2, 100, 3, true, 5, 2},                             // spread 3-4 fits: the next spread, the previous one
        {2, 150, 3, true, 4, 2},                             // not fitting: page 4 is shown already
        {2, 100, 2, false, 4, 1},                            // spreads 2-3, 4-5
        {4, 100, 3, false, 4, 1},                            // rows 0-1, 2-3, 4-5
        {4, 100, 3, true, 5, 2},                             // rows 1-2, 3-4, 5-6
        {4, 100, 4, true, 5, 2},  {4, 150, 3, false, 4, 2},  // rows not fitting: page by page
        {1, 100, 3, false, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " zoom " + std::to_string(c.zoom) + " page " +
                     std::to_string(c.current) + (c.startAtLeft ? " left" : ""));
        CPDFBook &b = Prepare(8, c.mode, c.zoom, c.current, c.startAtLeft, false);
        b.GoNextPage();
        EXPECT_EQ(b.m_currentPage, c.next);
        b.SetCurrentPage(c.current, true);
        b.GoPrevPage();
        EXPECT_EQ(b.m_currentPage, c.previous);
    }
}

TEST_F(NavigateTest, FirstLastAndGoToPage) {
    // Spreads 0-1, 2-3, ..., 8: the last spread begins with page 8.
    CPDFBook &b = Prepare(8, 2, 100, 3, false, false);
    EXPECT_TRUE(b.CanGoLastPage());
    b.GoLastPage();
    EXPECT_EQ(b.m_firstShownPage, 8);
    EXPECT_FALSE(b.CanGoLastPage());
    b.GoFirstPage();
    EXPECT_LE(b.m_firstShownPage, 1);
    EXPECT_FALSE(b.CanGoFirstPage());
    EXPECT_EQ(b.GoToPage(6), 6);
    b.m_viewMode = 0;
    EXPECT_EQ(b.GoToPage(2), 6);  // mode 0 keeps the page
    EXPECT_FALSE(b.CanGoNextPage());
}

TEST_F(NavigateTest, CommandTurnsAnimateOnTheClock) {
    CPDFBook &b = Prepare(5, 1, 100, 3);
    b.GoNextPage();
    ASSERT_EQ(standIns.log.turnStarts.size(), 1u);
    const tavro::PageTurnStart &forward = standIns.log.turnStarts[0];
    EXPECT_EQ(forward.direction, PageTurnToolService::kFromRight | PageTurnToolService::kCompleting);
    EXPECT_EQ(forward.mode, 1);
    EXPECT_EQ(forward.kind, 2);
    EXPECT_EQ(forward.rect.left, 0);
    EXPECT_EQ(forward.rect.width(), b.m_layoutRect.width());
    EXPECT_EQ(b.m_currentPage, 4);
    EXPECT_EQ(on.EventsOf(DOC_EVENT_PAGE_LEAVE), std::vector<intptr_t>{0});
    EXPECT_EQ(on.EventsOf(DOC_EVENT_PAGE_ENTER), std::vector<intptr_t>{1});
    // Leave before the steps, enter after them.
    EXPECT_EQ(on.events.front().first, DOC_EVENT_PAGE_LEAVE);
    EXPECT_EQ(on.events.back().first, DOC_EVENT_PAGE_ENTER);
    EXPECT_EQ(Count("turn.step"), 3);
    // Each step that changed something repaints only its rectangle, once
    // the whole window was painted; the clock slept between the steps.
    EXPECT_GE(on.window->invalidated().size(), 3u);
    std::chrono::milliseconds slept{0};
    for (std::chrono::milliseconds s : ui.timers.sleeps()) slept += s;
    EXPECT_EQ(slept, std::chrono::milliseconds(200));
    EXPECT_FALSE(b.m_pageTurnTool);

    b.GoPrevPage();
    ASSERT_EQ(standIns.log.turnStarts.size(), 2u);
    EXPECT_EQ(standIns.log.turnStarts[1].direction, PageTurnToolService::kFromLeft | 1);
    EXPECT_EQ(standIns.log.turnStarts[1].kind, 3);  // a single page turning back
    EXPECT_EQ(b.m_currentPage, 3);
}

TEST_F(NavigateTest, StepTimeoutDuringABackwardTurnStillShowsThePreviousPage) {
    CPDFBook &b = Prepare(5, 1, 100, 3);
    standIns.log.turnSteps = 0;  // a turn that never ends by itself
    b.GoPrevPage();
    EXPECT_EQ(b.m_currentPage, 2);
    // 100 ms steps until more than 1000 ms have passed.
    EXPECT_EQ(Count("turn.step"), 11);
    EXPECT_GT(ui.timers.now().count(), 1000);
    EXPECT_EQ(on.EventsOf(DOC_EVENT_PAGE_ENTER), std::vector<intptr_t>{1});
}

TEST_F(NavigateTest, CornerClickWithoutMovementPlaysAFullTurn) {
    CPDFBook &b = Prepare(5, 1, 100, 1);
    const tavro::BookPoint next = CornerCentre(1);
    ASSERT_FALSE(b.m_pageTurnCorners[1].isEmpty());
    EXPECT_EQ(b.OnLButtonDown(on.window.get(), next.x, next.y), 1);
    EXPECT_TRUE(on.window->hasCapture());
    EXPECT_EQ(b.m_cursor, tavro::kCursorPageTurn);
    EXPECT_EQ(b.OnLButtonDown(on.window.get(), next.x, next.y), 1);  // consumed while turning
    EXPECT_EQ(b.OnLButtonUp(on.window.get(), next.x, next.y), 1);
    EXPECT_FALSE(on.window->hasCapture());
    // Completing, then a click: the automatic full turn.
    EXPECT_EQ(Count("turn.release 1"), 1);
    EXPECT_EQ(Count("turn.release 0"), 1);
    EXPECT_EQ(b.m_currentPage, 2);
    EXPECT_EQ(on.EventsOf(DOC_EVENT_PAGE_LEAVE), std::vector<intptr_t>{0});
    EXPECT_EQ(on.EventsOf(DOC_EVENT_PAGE_ENTER), std::vector<intptr_t>{1});
}

TEST_F(NavigateTest, DragReleasedBackInItsCornerCancels) {
    CPDFBook &b = Prepare(5, 1, 100, 2);
    const tavro::BookPoint next = CornerCentre(1);
    b.OnLButtonDown(on.window.get(), next.x, next.y);
    b.OnMouseMove(on.window.get(), next.x - 200, next.y - 100);
    b.OnMouseMove(on.window.get(), next.x, next.y);
    b.OnLButtonUp(on.window.get(), next.x, next.y);
    EXPECT_EQ(Count("turn.release 2"), 1);
    EXPECT_EQ(b.m_currentPage, 2);
    EXPECT_EQ(on.EventsOf(DOC_EVENT_PAGE_LEAVE), std::vector<intptr_t>{0});
    EXPECT_EQ(on.EventsOf(DOC_EVENT_PAGE_ENTER), std::vector<intptr_t>{0});

    // The same drag ending away from the corner turns the page.
    standIns.log.calls.clear();
    b.OnLButtonDown(on.window.get(), next.x, next.y);
    b.OnMouseMove(on.window.get(), next.x - 200, next.y - 100);
    b.OnLButtonUp(on.window.get(), next.x - 200, next.y - 100);
    EXPECT_EQ(Count("turn.release 1"), 1);
    EXPECT_EQ(Count("turn.release 0"), 0);  // a real drag plays no automatic turn
    EXPECT_EQ(b.m_currentPage, 3);
}

TEST_F(NavigateTest, DoubleClickOnTheLeftHalfOfARightToLeftSpreadTurnsForward) {
    EXPECT_TRUE(on.Open(dir, Pages(8), 2, 100));
    CPDFBook &b = *on.book;
    b.m_rightToLeft = 1;
    b.m_startAtLeft = 1;
    b.SetCurrentPage(3, true);
    b.LayoutPages(b.m_bookView.get());
    on.Paint();
    const plat::ui::Rect &r = b.m_layoutRect;
    EXPECT_EQ(b.OnLButtonDblClk(on.window.get(), r.left + r.width() / 4, r.top + r.height() / 2), 1);
    EXPECT_EQ(b.m_firstShownPage, 5);
    ASSERT_EQ(standIns.log.turnStarts.size(), 1u);
    // Forward reading right to left: the leaf comes from the left edge.
    EXPECT_EQ(standIns.log.turnStarts[0].direction & 0x30, PageTurnToolService::kFromLeft);
    EXPECT_EQ(b.OnLButtonDblClk(on.window.get(), r.right - 5, r.top + r.height() / 2), 1);
    EXPECT_EQ(b.m_firstShownPage, 3);
}

}  // namespace

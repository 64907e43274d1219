// Page turning: a turn started by a command or dragged from a page-turn
// corner, played on the window's clock. The curl itself is the view's
// page-turn tool; the book decides when a turn starts, what the tool is
// given, and which page shows afterwards. Each step only asks the window to
// repaint the part that changed; the window's paint draws it.
#include <algorithm>
#include <chrono>

#include "book/BookCursors.h"
#include "book/BookPaint.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/ViewerSettings.h"
#include "document/LinkAction.h"
#include "document/PageLink.h"
#include "ui/core/Services.h"
#include "ui/core/Timers.h"
#include "ui/core/Window.h"

namespace {

using plat::ui::Rect;
using tavro::BookPoint;
using Tool = tavro::PageTurnToolService;

// A tool that never reports its end still stops after this many steps.
constexpr int kMaxTurnSteps = 100000;
// Between steps the user's input is looked at this often.
constexpr std::chrono::milliseconds kInputPollStep{10};
// A turn asked this soon after one was cut short (a held key's repeats)
// shows its page at once.
constexpr std::chrono::milliseconds kHeldTurnWindow{300};

BookPoint CenterOf(const plat::ui::Rect &r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

plat::ui::Rect UnionOf(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

bool CPDFBook::RightToLeftSideBySide() const { return m_rightToLeft && !m_twoPagesStacked; }

bool CPDFBook::IsBackwardTurn(int direction) const {
    return ((direction & Tool::kFromLeft) != 0) != RightToLeftSideBySide();
}

bool CPDFBook::StartPageTurn(bool forward, const BookPoint *mouse) {
    const auto &make = tavro::GetBookServiceFactory().pageTurnTool;
    if (!make || !IsOpen()) return false;
    const bool rtl = RightToLeftSideBySide();
    const bool single = m_viewMode == tavro::kViewModeSinglePage;
    const int f = m_firstShownPage;
    tavro::PageTurnStart start;
    start.rect = m_layoutRect.offset(-m_layoutRect.left, -m_layoutRect.top);
    const BookPoint grab = mouse ? *mouse : CenterOf(m_pageTurnCorners[forward ? 1 : 0]);
    start.grabX = grab.x - m_layoutRect.left;
    start.grabY = grab.y - m_layoutRect.top;
    start.stacked = m_twoPagesStacked != 0;
    start.kind = m_pageTurnMode;
    start.mode = m_viewMode;
    // Forward turns come from the right edge reading left to right, from
    // the left edge reading right to left; a right-to-left single page
    // turns as half of a doubled spread.
    const bool fromRight = forward != rtl;
    start.direction = (fromRight ? Tool::kFromRight : Tool::kFromLeft) | Tool::kCompleting;
    if (rtl) {
        if (single) start.rect.right += start.rect.width();
        start.mode = tavro::kViewModeTwoPages;
    } else if (!forward && single) {
        start.kind = 3;
    }
    std::unique_ptr<Tool> tool = make(*this, start);
    if (!tool) return false;

    plat::Window *window = IsBound() ? m_bookView->GetWindow() : nullptr;
    m_bookView->SendEvent(DOC_EVENT_PAGE_LEAVE, 0);  // media pause
    if (forward && mouse) tavro::UpdateWindowNow(window);
    // The pages under the leaf: synchronously, except behind a backward
    // command turn, which paints what is cached meanwhile.
    const int zoom = GetZoom();
    if (forward) {
        if (single)
            RequestPageBitmaps(f + 1, f + 1, false, false, zoom);
        else
            RequestPageBitmaps(f + 2, std::min(f + 3, m_pageCount), false, false, zoom);
    } else {
        const bool async = mouse == nullptr;
        if (single)
            RequestPageBitmaps(f - 1, f - 1, false, async, zoom);
        else
            RequestPageBitmaps(std::max(f - 2, 1), f - 1, false, async, zoom);
    }
    m_pageTurnTool = std::move(tool);
    m_pageTurnTool->SetViewRotation(m_renderer->m_rotation);
    if (mouse) {
        tavro::CaptureMouse(window, true);
        OnMouseMove(window, mouse->x, mouse->y);
        return true;
    }
    m_pageTurnTool->DragTo(start.grabX, start.grabY);
    m_pageTurnTool->Release(Tool::kCompleting);
    AnimatePageTurn();
    m_bookView->SendEvent(DOC_EVENT_PAGE_ENTER, 1);
    return true;
}

int CPDFBook::OnLButtonDown(plat::Window *window, int x, int y) {
    if (!IsOpen()) return 0;
    if (tavro::IsContinuousMode(m_viewMode)) {
        const BookPoint scroll = ScrollPosition();
        float px, py;
        int page = -1;
        DeviceToPagePoint(&px, &py, &page, x - scroll.x, y - scroll.y);
        if (page >= 1 && size_t(page) <= m_pageRects.size() && m_pageRects[size_t(page - 1)].contains(x, y))
            SetCurrentPage(page, false);
        return 0;
    }
    if (m_pageTurnTool) return 1;
    const bool turning = m_wholePageBitmaps && m_pageTurnMode;
    const bool previous = turning && m_currentPage > 1 && m_pageTurnCorners[0].contains(x, y);
    const bool next = turning && !previous && CanGoNextPage() && m_pageTurnCorners[1].contains(x, y);
    if (!previous && !next) {
        if (m_viewMode == tavro::kViewModeTwoPages && m_pageRects.size() >= 2) {
            if (m_pageRects[1].contains(x, y))
                SetCurrentPage(m_firstShownPage + 1, false);
            else if (m_pageRects[0].contains(x, y))
                SetCurrentPage(m_firstShownPage, false);
        }
        return 0;
    }
    (void)window;
    const BookPoint at{x, y};
    return StartPageTurn(next, &at) ? 1 : 0;
}

int CPDFBook::OnMouseMove(plat::Window *window, int x, int y) {
    if (m_pageTurnTool && !m_pageTurnTool->IsReleased()) {
        if (!m_pageTurnMode) return 1;
        m_cursor = tavro::kCursorPageTurn;
        if (m_pageTurnTool->DragTo(x - m_layoutRect.left, y - m_layoutRect.top))
            tavro::InvalidateWindow(window, nullptr);
        return 1;
    }
    if (!IsOpen()) return 1;
    const bool leafMode = m_viewMode == tavro::kViewModeSinglePage || m_viewMode == tavro::kViewModeTwoPages;
    if (leafMode && m_wholePageBitmaps && m_pageTurnMode &&
        (m_pageTurnCorners[0].contains(x, y) || m_pageTurnCorners[1].contains(x, y))) {
        m_cursor = tavro::kCursorPageTurn;
        return 1;
    }
    const BookPoint scroll = ScrollPosition();
    const int cx = x - scroll.x, cy = y - scroll.y;
    if (PageLink *link = FindLinkAt(cx, cy)) {
        // An address link gets the address cursor, unless its action is an
        // image map, which takes the point and shows the hand.
        const LinkAction *action = link->getAction();
        const bool address = action && action->GetKind() == actionURI && !static_cast<const LinkURI *>(action)->isMap;
        m_cursor = address ? tavro::kCursorLinkUri : tavro::kCursorHand;
        return 1;
    }
    if (BookmarkTagAt(cx, cy) >= 0) {
        m_cursor = tavro::kCursorHand;
        return 1;
    }
    const int model = HitTestAnnot(cx, cy);
    if (model >= 0 && m_annotManager) {
        const int toggle = m_annotManager->ToggleState(model);
        m_cursor = toggle == tavro::AnnotManagerService::kNoToggle ? tavro::kCursorAnnot
                   : toggle                                        ? tavro::kCursorDefault
                                                                   : tavro::kCursorHand;
        return 1;
    }
    m_cursor = tavro::kCursorDefault;
    return 1;
}

int CPDFBook::OnLButtonUp(plat::Window *window, int x, int y) {
    if (!m_pageTurnTool) return 0;
    tavro::CaptureMouse(window, false);
    int how = Tool::kCompleting;
    if (!m_pageTurnTool->IsReleased()) {
        const bool back = IsBackwardTurn(m_pageTurnTool->DirectionAndState());
        const plat::ui::Rect &startCorner = m_pageTurnCorners[back ? 0 : 1];
        // Back inside the corner it came from after a real drag: the leaf
        // falls back.
        if (startCorner.contains(x, y) && m_pageTurnTool->DragDistance() > tavro::ViewSettings().PageTurnMinMouseMove)
            how = Tool::kCancel;
        m_pageTurnTool->Release(how);
    }
    AnimatePageTurn();
    OnMouseMove(window, x, y);
    if (m_bookView) m_bookView->SendEvent(DOC_EVENT_PAGE_ENTER, how != Tool::kCancel ? 1 : 0);
    return 1;
}

void CPDFBook::AnimatePageTurn() {
    if (!m_pageTurnTool || !m_pageTurnTool->IsReleased()) return;
    Tool *tool = m_pageTurnTool.get();
    const tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    const int minMove = settings.PageTurnMinMouseMove, delay = settings.PageTurnStepDelay;
    const int timeout = settings.PageTurnStepTimeout;
    plat::Window *window = IsBound() ? m_bookView->GetWindow() : nullptr;
    plat::Timers *timers = plat::services().timers;
    const bool single = m_viewMode == tavro::kViewModeSinglePage;

    // Where the tool's coordinates land in the window.
    const BookPoint at = tavro::PageTurnOrigin(m_layoutRect, m_viewMode, m_twoPagesStacked != 0, m_rightToLeft != 0);
    const int dx = at.x - m_visibleRect.left, dy = at.y - m_visibleRect.top;

    const bool back = IsBackwardTurn(tool->DirectionAndState());
    const bool rtl = RightToLeftSideBySide();
    // A click plays a full automatic turn, except where a single page is
    // the turning half of a spread.
    const bool halfSpread = single && (rtl ? !back : back);
    if ((tool->DirectionAndState() & Tool::kStateMask) == Tool::kCompleting && tool->DragDistance() <= minMove &&
        !halfSpread)
        tool->Release(Tool::kAutomatic);
    tavro::InvalidateWindow(window, nullptr);
    tavro::UpdateWindowNow(window);

    using ms = std::chrono::milliseconds;
    const auto now = [timers] { return timers ? timers->now() : ms(0); };
    const ms startTime = now();
    plat::ui::Rect previous = tool->GetUpdateRect();
    bool lastChanged = false;
    m_turnPlaying = true;
    m_turnAsked = 0;
    for (int step = 0; step < kMaxTurnSteps && !m_turnAsked; ++step) {
        const ms stepStart = now();
        if (delay > 0 && stepStart - startTime > ms(timeout)) break;
        const bool changed = tool->Animate();
        if (tool->IsFinished()) break;
        lastChanged = changed;
        if (changed) {
            const plat::ui::Rect current = tool->GetUpdateRect();
            const plat::ui::Rect dirty = UnionOf(previous, current).offset(dx, dy);
            previous = current;
            if (!dirty.isEmpty()) {
                tavro::InvalidateWindow(window, &dirty);
                tavro::UpdateWindowNow(window);
            }
        }
        // The wait between steps takes the user's keys: a turn asked
        // meanwhile ends this one.
        if (delay >= 1 && timers) {
            for (ms left = ms(delay) - (now() - stepStart); left > ms(0) && !m_turnAsked; left -= kInputPollStep) {
                if (window) window->deliverPendingInput();
                if (!m_turnAsked) timers->sleepFor(std::min(left, kInputPollStep));
            }
        } else if (window) {
            window->deliverPendingInput();
        }
    }
    m_turnPlaying = false;
    const int asked = m_turnAsked;
    m_turnAsked = 0;
    const bool cancelled = (tool->DirectionAndState() & Tool::kStateMask) == Tool::kCancel;
    m_pageTurnTool.reset();

    HideOverlays();
    if (!cancelled) {
        const int f = m_firstShownPage;
        SetCurrentPage(back ? f - 1 : f + (single ? 1 : 2), true);
    } else if (lastChanged) {
        tavro::InvalidateWindow(window, nullptr);
    }
    tavro::UpdateWindowNow(window);
    ShowOverlays();
    if (asked) {
        // The asked turn shows its page without a curl of its own.
        m_turnCutAt = now();
        if (asked > 0)
            GoNextPage();
        else
            GoPrevPage();
    }
}

bool CPDFBook::TakeTurnAsked(int direction) {
    if (m_turnPlaying) {
        m_turnAsked = direction;
        return true;
    }
    return false;
}

bool CPDFBook::CurlsNextTurn() {
    plat::Timers *timers = plat::services().timers;
    if (m_turnCutAt.count() < 0 || !timers) return true;
    const std::chrono::milliseconds at = timers->now();
    if (at - m_turnCutAt >= kHeldTurnWindow) return true;
    m_turnCutAt = at;
    return false;
}

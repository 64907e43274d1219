// The full-screen page window's input: the pre-translation of keys, the
// keys themselves, the wheel, the mouse and its hand pan, and document
// events (layers, then the tool, then the window, then the frame).
#include <algorithm>
#include <cstdlib>

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "document/PageDestination.h"
#include "shell/fullscreen/FullScreenAccelerators.h"
#include "shell/fullscreen/FullScreenHost.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "text/TextSelection.h"
#include "view/PageViewInfo.h"
#include "view/ViewConstants.h"

namespace tavro {

namespace {

// Keypad digits with Num Lock: 4 left, 8 up, 6 right, 2 down.
constexpr unsigned kPad2 = VK_NUMPAD0 + 2, kPad4 = VK_NUMPAD0 + 4, kPad6 = VK_NUMPAD0 + 6, kPad8 = VK_NUMPAD0 + 8;

bool IsPageKey(unsigned key) { return key == VK_SPACE || key == VK_PRIOR || key == VK_NEXT; }

}  // namespace

bool FullScreenPage::PreTranslateMessage(const ViewMessage &msg) {
    if (tool_ && tool_->PreTranslateMessage(msg)) return true;
    for (auto &layer : layers_)
        if (layer && layer->PreTranslateMessage(msg)) return true;
    if (IsPageKey(msg.key)) {
        if (msg.message == WM_KEYDOWN) OnKeyDown(msg.key, 1, msg.modifiers);
        return true;
    }
    if (msg.message != WM_KEYDOWN) return false;
    const int command = FullScreenAcceleratorCommand(msg.key, msg.modifiers);
    if (!command) return false;
    host_.PostCommand(command, true);
    return true;
}

void FullScreenPage::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
    if (tool_ && tool_->OnKeyDown(key)) return;
    for (auto &layer : layers_)
        if (layer && layer->OnKeyDown(key, repeat, flags)) return;
    if (key == VK_ESCAPE) {
        host_.PostCommand(kCmdRestoreNormalView, true);
        return;
    }
    if (!book_) return;
    const bool control = (flags & kModCtrl) != 0;
    const bool none = book_->m_viewMode == kViewModeNone;
    const int height = ClientRect().height();
    switch (key) {
        case VK_SPACE:
        case VK_NEXT:
            if (control) {
                if (none) {
                    host_.PostCommand(kCmdNextPage, false);
                } else if (IsOpen()) {
                    book_->GoLastPage();
                    ScrollPageBottomToTop(book_->m_pageCount);
                }
                return;
            }
            if (LayoutTaller() && OnScrollBy(0, height, true)) return;
            if (none)
                host_.PostCommand(kCmdNextPage, false);
            else if (book_->CanGoNextPage())
                book_->GoNextPage();
            return;
        case VK_PRIOR:
            if (control) {
                if (none) {
                    host_.PostCommand(kCmdPrevPage, false);
                } else if (IsOpen()) {
                    book_->GoFirstPage();
                    const int first = IsContinuousMode(book_->m_viewMode) ? 1 : std::max(1, book_->m_firstShownPage);
                    ScrollPageToOrigin(first);
                }
                return;
            }
            if (LayoutTaller() && OnScrollBy(0, -height, true)) return;
            if (none) {
                host_.PostCommand(kCmdPrevPage, false);
            } else if (book_->CanGoPrevPage()) {
                book_->GoPrevPage();
                ScrollPageBottomToTop(book_->m_currentPage);
            }
            return;
        case VK_LEFT:
        case kPad4: OnCmdMsg(kCmdArrowLeft); return;
        case VK_UP:
        case kPad8: OnCmdMsg(kCmdArrowUp); return;
        case VK_RIGHT:
        case kPad6: OnCmdMsg(kCmdArrowRight); return;
        case VK_DOWN:
        case kPad2: OnCmdMsg(kCmdArrowDown); return;
        default: return;
    }
}

bool FullScreenPage::TurnPageByWheel(int delta) {
    // Page turns go by whole notches, however finely the wheel reports.
    if ((wheelNotchRest_ > 0) != (delta > 0)) wheelNotchRest_ = 0;
    wheelNotchRest_ += delta;
    if (std::abs(wheelNotchRest_) < WHEEL_DELTA) return false;
    wheelNotchRest_ = 0;
    const bool up = delta > 0;
    if (book_->m_viewMode == kViewModeNone) {
        host_.PostCommand(up ? kCmdPrevPage : kCmdNextPage, false);
        return true;
    }
    if (up && book_->CanGoPrevPage()) {
        book_->GoPrevPage();
        if (LayoutTaller()) ScrollPageBottomToTop(book_->m_currentPage);
    } else if (!up && book_->CanGoNextPage()) {
        book_->GoNextPage();
    }
    return true;
}

void FullScreenPage::OnMouseWheel(unsigned flags, int delta, BookPoint point) {
    if (!IsOpen() || delta == 0) return;
    if (flags & MK_CONTROL) {
        if (layoutDepth_ > 0) return;
        // One zoom step per notch added up.
        if ((wheelNotchRest_ > 0) != (delta > 0)) wheelNotchRest_ = 0;
        wheelNotchRest_ += delta;
        if (std::abs(wheelNotchRest_) < WHEEL_DELTA) return;
        wheelNotchRest_ = 0;
        ZoomStep(delta > 0, ScreenToClient(point));
        fitMode_ = 0;
        return;
    }
    if (LayoutTaller()) {
        const plat::ui::Rect client = ClientRect();
        const int maxY = std::max(0, book_->m_layoutHeight - client.height());
        const bool atEdge = (delta > 0 && scrollY_ == 0) || (delta < 0 && scrollY_ >= maxY);
        if (!atEdge) {
            // Deltas below a line add up until they make whole lines.
            if ((wheelLineRest_ > 0) != (delta > 0)) wheelLineRest_ = 0;
            wheelLineRest_ += delta * std::max(1, host_.WheelScrollLines());
            const int lines = wheelLineRest_ / WHEEL_DELTA;
            wheelLineRest_ -= lines * WHEEL_DELTA;
            wheelNotchRest_ = 0;
            if (lines) OnScrollBy(0, -lines * ViewSettings().ScrollSize, true);
            return;
        }
        wheelLineRest_ = 0;
    }
    TurnPageByWheel(delta);
}

// --- mouse

void FullScreenPage::OnLButtonDown(unsigned flags, BookPoint point) {
    host_.TakeFocus();
    if (!IsOpen()) return;
    if (tool_) {
        const bool zoomTool = toolId_ == unsigned(kToolZoomIn) || toolId_ == unsigned(kToolZoomOut);
        const bool consumed = tool_->OnLButtonDown(flags, point);
        if (zoomTool) SetCurrentTool(kToolHand, kCursorHandTool, nullptr);
        if (consumed) return;
    }
    for (auto &layer : layers_)
        if (layer && layer->OnLButtonDown(flags, point)) return;
    if (book_->OnLButtonDown(&window_, point.x + scrollX_, point.y + scrollY_)) return;
    if (!LayoutWider() && !LayoutTaller()) return;
    host_.SetCursorResource(kCursorGrab);
    host_.TrackPan(point, [this](int dx, int dy) { OnScrollBy(-dx, -dy, true); });
    host_.SetCursorResource(CursorResource());
}

void FullScreenPage::OnLButtonUp(unsigned flags, BookPoint point) {
    if (tool_ && tool_->OnLButtonUp(flags, point)) return;
    for (auto &layer : layers_)
        if (layer && layer->OnLButtonUp(flags, point)) return;
    if (IsOpen()) book_->OnLButtonUp(&window_, point.x + scrollX_, point.y + scrollY_);
}

void FullScreenPage::OnLButtonDblClk(unsigned flags, BookPoint point) {
    if (!IsOpen()) return;
    if (tool_ && tool_->OnLButtonDblClk(flags, point)) return;
    for (auto &layer : layers_)
        if (layer && layer->OnLButtonDblClk(flags, point)) return;
    if (toolId_ == unsigned(kToolHand)) book_->OnLButtonDblClk(&window_, point.x + scrollX_, point.y + scrollY_);
}

void FullScreenPage::OnMouseMove(unsigned flags, BookPoint point) {
    host_.MouseMovedTo(point.y);
    if (!IsOpen()) return;
    if (tool_ && tool_->OnMouseMove(flags, point)) return;
    for (auto &layer : layers_)
        if (layer && layer->OnMouseMove(flags, point)) return;
    if (toolId_ == unsigned(kToolHand)) book_->OnMouseMove(&window_, point.x + scrollX_, point.y + scrollY_);
}

void FullScreenPage::OnRButtonDown(unsigned flags, BookPoint point, BookPoint screen) {
    if (tool_ && tool_->OnRButtonDown(flags, point)) return;
    for (auto &layer : layers_)
        if (layer && layer->OnRButtonDown(flags, point)) return;
    if (!hideContextMenu_) host_.ShowContextMenu(kFullScreenMenu, screen);
}

int FullScreenPage::CursorResource() const {
    if (tool_) return tool_->GetCursor() ? tool_->GetCursor() : toolCursor_;
    if (book_ && book_->m_cursor) return book_->m_cursor;
    return toolCursor_;
}

intptr_t FullScreenPage::OnToolHitTest(BookPoint point) {
    for (auto &layer : layers_)
        if (layer)
            if (const intptr_t id = layer->OnToolHitTest(point); id > 0) return id;
    return -1;
}

// --- document events

intptr_t FullScreenPage::OnDocEvent(uint32_t code, intptr_t lParam) {
    if (intptr_t answer = 0; AnswerScrollQuery(code, &answer)) return answer;
    if (code == DOC_EVENT_OPEN_PENDING) {
        if (book_) {
            book_->OpenPendingDocument(int(lParam));
            AttachBook(book_);
        }
        return 1;
    }
    bool consumed = false;
    for (size_t i = 0; !consumed && i < layers_.size(); ++i)
        consumed = layers_[i] && layers_[i]->OnDocEvent(code, lParam) != 0;
    if (!consumed && tool_) consumed = tool_->OnDocEvent(code, lParam) != 0;
    if (consumed) return 1;

    switch (code) {
        case DOC_EVENT_SHOW_PAGE: {
            const int page = int(lParam);
            if (page < 1 || !book_ || IsPageMode(book_->m_viewMode))
                RecalcLayout(page);
            else if (IsOpen())
                ScrollPageToOrigin(page);
            break;
        }
        case DOC_EVENT_SELECTION_CHANGED:
            if (lParam && IsOpen()) {
                int page = 0;
                double box[4] = {0, 0, 0, 0};
                {
                    CTextSelection *first = book_->LockFirstTextSelection();
                    std::lock_guard<std::recursive_mutex> held(book_->m_selectionLock, std::adopt_lock);
                    if (first && !first->quads.empty()) {
                        page = first->page;
                        first->GetBounds(box);
                    }
                }
                if (page > 0) {
                    ScrollAreaIntoView(page, box);
                    break;
                }
            }
            InvalidateAll();
            break;
        case DOC_EVENT_PAGE_LEAVE:
            for (size_t i = 0; i < popups_.size(); ++i)
                host_.PlacePopupButton(i, PlacePopupButton(popups_[i], host_.PopupButtonSize(i), ClientRect()), false);
            break;
        case DOC_EVENT_GOTO_DEST: return GoToDestination(reinterpret_cast<const PageDestination *>(lParam)) ? 1 : 0;
        case DOC_EVENT_LAYOUT_BEGIN: BeginLayoutChange(); break;
        case DOC_EVENT_LAYOUT_END:
            if (const auto *point = reinterpret_cast<const PagePoint *>(lParam); point && IsOpen())
                ScrollPagePointTo(*point, {0, 0});
            EndLayoutChange();
            break;
        case DOC_EVENT_SET_VIEW:
            if (const auto *info = reinterpret_cast<const CPageViewInfo *>(lParam); info && IsOpen()) {
                ShowPageAt(info->zoom, PagePoint{info->page, info->pointX, info->pointY});
                if (info->fitMode > 0) fitMode_ = info->fitMode;
            }
            break;
        case DOC_EVENT_ACTION: return 0;
        case DOC_EVENT_BITMAPS_READY: InvalidateAll(); return 1;
        case DOC_EVENT_BOOK_DESTROYED:
            book_ = nullptr;
            bookView_ = nullptr;
            break;
        default: break;
    }
    host_.SendToFrame(code, lParam);
    return 1;
}

}  // namespace tavro

// The page view's dispatch: mouse, keys and the wheel go to the tool, then
// the layers, then the book; key up to the layers first; document events
// to the tool, the layers, the view, then the frame; tools are switched and
// the edit, undo and redo commands run here.
#include <algorithm>

#include "book/AppUtils.h"
#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "document/PageDestination.h"
#include "text/TextSelection.h"
#include "view/PageView.h"
#include "view/linklayer/CLayerLink.h"

namespace tavro {

namespace {

constexpr char16_t kAnnotationLayer[] = u"ANNOTATION";
// The end of a page's text in a selection range.
constexpr int kTextEnd = 0x7FFFFFFF;

// The book's undo stack as the view's commands see it. A record is named
// by its index; the record just undone sits at the position, the one just
// redone before it.
class BookUndo final : public ViewUndoStack {
public:
    explicit BookUndo(CUndoStack &stack) : stack_(stack) {}
    bool IsIdle() const override { return stack_.GetState() == CUndoStack::kIdle; }
    int GetPosition() const override { return stack_.GetPosition(); }
    int GetCount() const override { return stack_.GetCount(); }
    int GetUndoPage(int record) const override {
        CUndoInfo *r = record == stack_.GetPosition() - 1 ? stack_.PeekUndo() : stack_.PeekRedo();
        return r ? r->GetUndoPage() : 0;
    }
    int GetRedoPage(int record) const override {
        CUndoInfo *r = record == stack_.GetPosition() ? stack_.PeekRedo() : stack_.PeekUndo();
        return r ? r->GetRedoPage() : 0;
    }
    void Undo() override { stack_.Undo(); }
    void Redo() override { stack_.Redo(); }
    void Clear() override { stack_.Clear(); }

private:
    CUndoStack &stack_;
};

}  // namespace

void PageView::RevealFirstSelection() {
    int page = 0;
    double box[4] = {0, 0, 0, 0};
    {
        // Taken under the book's selection lock: the search's workers add to it.
        CTextSelection *first = book_->LockFirstTextSelection();
        std::lock_guard<std::recursive_mutex> held(book_->m_selectionLock, std::adopt_lock);
        if (!first || first->quads.empty()) return;
        page = first->page;
        first->GetBounds(box);
    }
    if (!EnsureRectVisible(page, box)) InvalidateAll();
}

ViewUndoStack *PageView::UndoStack() {
    if (neighbours_.undo) return neighbours_.undo;
    if (!book_ || !book_->m_undoStack) return nullptr;
    if (!bookUndo_ || bookUndoOf_ != book_->m_undoStack.get()) {
        bookUndoOf_ = book_->m_undoStack.get();
        bookUndo_ = std::make_unique<BookUndo>(*book_->m_undoStack);
    }
    return bookUndo_.get();
}

// --- mouse

void PageView::OnLButtonDown(unsigned flags, BookPoint point) {
    host_.TakeFocus();
    if (!IsOpen()) return;
    book_->UpdateCurrentPage({point.x, point.y, point.x + 1, point.y + 1});
    if (PreTranslateMouse(WM_LBUTTONDOWN, flags, point)) return;
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->OnLButtonDown(flags, point)) return;
        for (auto &layer : layers_)
            if (layer && layer->OnLButtonDown(flags, point)) return;
    }
    // The book takes page-turn corners and pages in layout space.
    if (book_->OnLButtonDown(&window_, point.x + scrollX_, point.y + scrollY_)) return;
    if (host_.HasHorizontalScrollBar() || host_.HasVerticalScrollBar()) {
        host_.SetCursorResource(kCursorGrab);
        bool dragged = false;
        TrackMouse(point, [this, &dragged](const plat::ui::Rect &before, const plat::ui::Rect &now) {
            const int mx = now.right - before.right, my = now.bottom - before.bottom;
            if (mx == 0 && my == 0) return;
            dragged = true;
            const int tx = host_.HasHorizontalScrollBar() ? std::max(0, scrollX_ - mx) : 0;
            const int ty = host_.HasVerticalScrollBar() ? std::max(0, scrollY_ - my) : 0;
            OnScrollBy(tx - scrollX_, ty - scrollY_, true);
        });
        host_.SetCursorResource(CursorResource());
        if (dragged) return;
    }
    OnEditDeselect();
}

void PageView::OnLButtonUp(unsigned flags, BookPoint point) {
    if (PreTranslateMouse(WM_LBUTTONUP, flags, point)) return;
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->OnLButtonUp(flags, point)) return;
        for (auto &layer : layers_)
            if (layer && layer->OnLButtonUp(flags, point)) return;
    }
    if (IsOpen()) book_->OnLButtonUp(&window_, point.x + scrollX_, point.y + scrollY_);
}

void PageView::OnLButtonDblClk(unsigned flags, BookPoint point) {
    if (PreTranslateMouse(WM_LBUTTONDBLCLK, flags, point)) return;
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->OnLButtonDblClk(flags, point)) return;
        for (auto &layer : layers_)
            if (layer && layer->OnLButtonDblClk(flags, point)) return;
    }
    if (toolId_ == unsigned(kToolHand) && IsOpen())
        book_->OnLButtonDblClk(&window_, point.x + scrollX_, point.y + scrollY_);
}

void PageView::OnMouseMove(unsigned flags, BookPoint point) {
    if (!IsOpen()) return;
    if (PreTranslateMouse(WM_MOUSEMOVE, flags, point)) return;
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->OnMouseMove(flags, point)) return;
        for (auto &layer : layers_)
            if (layer && layer->OnMouseMove(flags, point)) return;
    }
    if (toolId_ != unsigned(kToolHand))
        book_->m_cursor = 0;
    else
        book_->OnMouseMove(&window_, point.x + scrollX_, point.y + scrollY_);
}

void PageView::OnRButtonDown(unsigned flags, BookPoint point) {
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->OnRButtonDown(flags, point)) return;
        for (auto &layer : layers_)
            if (layer && layer->OnRButtonDown(flags, point)) return;
    }
    const int menu = toolId_ == unsigned(kToolTextSelect)                          ? kMenuTextSelect
                     : toolId_ == unsigned(kToolZoomIn) || toolId_ == kToolZoomOut ? kMenuZoom
                                                                                   : kMenuDefault;
    host_.ShowContextMenu(menu, ClientToScreen(point));
}

int PageView::CursorResource() const {
    if (tool_ && tool_->GetCursor()) return tool_->GetCursor();
    // Without a tool object the book's cursor (links, page-turn corners) wins.
    if (!tool_ && book_ && book_->m_cursor) return book_->m_cursor;
    return toolCursor_;
}

intptr_t PageView::OnToolHitTest(BookPoint point) {
    if (!IsOpen()) return -1;
    for (auto &layer : layers_) {
        if (!layer) continue;
        const intptr_t id = layer->OnToolHitTest(point);
        if (id > 0) return id;
    }
    return -1;
}

std::u16string PageView::ToolTipAt(BookPoint point) {
    if (!IsOpen()) return {};
    for (auto &layer : layers_) {
        if (!layer) continue;
        const intptr_t id = layer->OnToolHitTest(point);
        if (id <= 0) continue;
        std::u16string text = layer->GetToolTipText(id);
        return text.empty() ? LoadResourceString(int(id)) : text;
    }
    return {};
}

bool PageView::PreTranslateMouse(uint32_t message, unsigned flags, BookPoint point) {
    ViewMessage msg;
    msg.message = message;
    msg.flags = flags;
    msg.point = point;
    return PreTranslateMessage(msg);
}

// --- keys

bool PageView::PreTranslateMessage(const ViewMessage &msg) {
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->PreTranslateMessage(msg)) return true;
        for (auto &layer : layers_)
            if (layer && layer->PreTranslateMessage(msg)) return true;
    }
    if (msg.message == WM_KEYDOWN &&
        (msg.key == VK_DOWN || msg.key == VK_RIGHT || msg.key == VK_UP || msg.key == VK_LEFT)) {
        const bool forward = msg.key == VK_DOWN || msg.key == VK_RIGHT;
        CLayerBase *annots = FindLayer(kAnnotationLayer);
        const bool annotSelected = annots && annots->CanDo(kHasSelection);
        if (ViewSettings().PageTurnByScroller && !annotSelected && book_ && book_->m_viewMode != kViewModeNone &&
            (forward ? book_->CanGoNextPage() : book_->CanGoPrevPage())) {
            forward ? book_->GoNextPage() : book_->GoPrevPage();
            return true;
        }
        // Left to the frame; the view's table is not consulted for arrows.
        return false;
    }
    if (msg.key == VK_SPACE || msg.key == VK_PRIOR || msg.key == VK_NEXT) {
        if (msg.message == WM_KEYDOWN) {
            OnKeyDown(msg.key, 1, msg.modifiers);
            return true;
        }
        if (msg.message == WM_KEYUP) {
            OnKeyUp(msg.key, 1, msg.modifiers);
            return true;
        }
    }
    return false;
}

void PageView::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->OnKeyDown(key)) return;
        for (auto &layer : layers_)
            if (layer && layer->OnKeyDown(key, repeat, flags)) return;
    }
    if (!book_ || !IsOpen()) return;
    const bool ctrl = (host_.KeyModifiers() & kModCtrl) != 0;
    const bool zoomBox = book_->m_viewMode == kViewModeNone;
    const int pageHeight = ClientRect().height();
    if (key == VK_SPACE || key == VK_NEXT) {
        if (ctrl) {
            if (zoomBox) {
                host_.PostCommand(kCmdNextPage, false);
            } else {
                host_.TakeFocus();
                if (book_->CanGoLastPage()) book_->GoLastPage();
                ScrollPageBottomToTop(book_->m_pageCount);
            }
        } else if (!(host_.HasVerticalScrollBar() && OnScrollBy(0, pageHeight, true))) {
            if (zoomBox)
                host_.PostCommand(kCmdNextPage, false);
            else if (book_->CanGoNextPage())
                book_->GoNextPage();
        }
    } else if (key == VK_PRIOR) {
        if (ctrl) {
            if (zoomBox) {
                host_.PostCommand(kCmdPrevPage, false);
            } else {
                RunViewCommand(kCmdFirstPage);
                ScrollPageToOrigin(1);
            }
        } else if (!(host_.HasVerticalScrollBar() && OnScrollBy(0, -pageHeight, true))) {
            if (zoomBox) {
                host_.PostCommand(kCmdPrevPage, false);
            } else if (book_->CanGoPrevPage()) {
                book_->GoPrevPage();
                ScrollPageBottomToTop(book_->m_currentPage);
            }
        }
    }
}

void PageView::OnKeyUp(unsigned key, unsigned repeat, unsigned flags) {
    for (auto &layer : layers_)
        if (layer && layer->OnKeyUp(key, repeat, flags)) return;
    DispatchScope scope(*this);
    if (tool_) tool_->OnKeyUp(key);
}

bool PageView::OnMouseWheel(unsigned flags, int delta, BookPoint point) {
    if (!IsOpen() || delta == 0) return true;
    if (flags & MK_CONTROL) {
        ZoomAboutCursor(delta, point);
        return true;
    }
    const bool zoomBox = book_->m_viewMode == kViewModeNone;
    const int turn = delta > 0 ? kCmdPrevPage : kCmdNextPage;
    if (host_.HasVerticalScrollBar()) {
        const int64_t pixels = -int64_t(delta) * host_.WheelScrollLines() * kScrollLine / WHEEL_DELTA;
        const int dy = int(std::clamp<int64_t>(pixels, -INT32_MAX, INT32_MAX));
        if (dy != 0 && OnScrollBy(0, dy, true)) return true;
        if (IsContinuousMode(book_->m_viewMode)) return true;
    }
    if (zoomBox) {
        host_.PostCommand(turn, false);
    } else if (delta > 0) {
        if (book_->CanGoPrevPage()) {
            book_->GoPrevPage();
            if (host_.HasVerticalScrollBar()) ScrollPageBottomToTop(book_->m_currentPage);
        }
    } else if (book_->CanGoNextPage()) {
        book_->GoNextPage();
    }
    return true;
}

void PageView::ZoomAboutCursor(int delta, BookPoint screen) {
    if (layoutDepth_ > 0) return;
    const int page = book_->m_currentPage;
    const int zoom = book_->GetNextZoom(delta > 0, GetZoomPercent(), book_->ComputeFitZoom(page, kFitWidth),
                                        book_->ComputeFitZoom(page, kFitHeight));
    fitMode_ = 0;
    ZoomKeeping(zoom, ScreenToClient(screen));
}

// --- edit commands

bool PageView::CanDoAny(int kind) {
    if (tool_ && tool_->CanDo(kind)) return true;
    return std::any_of(layers_.begin(), layers_.end(), [kind](const auto &l) { return l && l->CanDo(kind); });
}

bool PageView::HasTextSelection() {
    if (!book_) return false;
    std::lock_guard<std::recursive_mutex> lock(book_->m_selectionLock);
    for (const auto &entry : book_->m_textSelections)
        if (!entry.second.empty()) return true;
    return false;
}

void PageView::OnEditCommand(int id) {
    if (!book_) return;
    const int kind = id == kCmdDelete  ? kCanDelete
                     : id == kCmdCopy  ? kCanCopy
                     : id == kCmdCut   ? kCanCut
                     : id == kCmdPaste ? kCanPaste
                                       : kCanSelectAll;
    const auto perform = [kind](auto &target) {
        switch (kind) {
            case kCanDelete: target.Delete(); break;
            case kCanCopy: target.Copy(); break;
            case kCanCut: target.Cut(); break;
            case kCanPaste: target.Paste(); break;
            default: target.SelectAll(); break;
        }
    };
    DispatchScope scope(*this);
    if (tool_ && tool_->CanDo(kind)) {
        perform(*tool_);
    } else {
        auto it = std::find_if(layers_.begin(), layers_.end(), [kind](const auto &l) { return l && l->CanDo(kind); });
        if (it != layers_.end())
            perform(**it);
        else if (kind == kCanSelectAll)
            SelectAllText();
        else if (kind == kCanCopy && book_->CanCopy())
            book_->CopySelectedText();
    }
    if (kind == kCanDelete) book_->m_modified = book_->m_modified ? 1 : 0;
}

void PageView::ShowFeedback(const plat::ui::Rect &rect) {
    host_.BeginXorFeedback();
    InvalidateRect(rect);
    host_.EndXorFeedback();
}

bool PageView::TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) {
    host_.BeginTracking();
    const bool ended = host_.TrackRubberBand(start, changed);
    host_.EndTracking();
    return ended;
}

void PageView::XorFeedback(const std::function<void()> &draw) {
    // The drawing runs also without pixels: it may carry state with it.
    host_.BeginXorFeedback();
    draw();
    host_.EndXorFeedback();
}

void PageView::SelectAllText() {
    OnToolCommand(kToolTextSelect);
    if (!IsOpen()) return;
    int first = book_->m_firstShownPage > 0 ? book_->m_firstShownPage : book_->m_currentPage, last = first;
    if (IsContinuousMode(book_->m_viewMode)) {
        first = 1;
        last = book_->m_pageCount;
    } else if (book_->m_viewMode == kViewModeTwoPages) {
        while (first > 1 && book_->IsPageVisible(first - 1)) --first;
        while (last < book_->m_pageCount && book_->IsPageVisible(last + 1)) ++last;
    }
    XorFeedback([this] { book_->XorSelections(); });
    // Up to 21 pages are selected at once, more are kept as a range and
    // read page by page when shown or copied.
    const int start[2] = {0, 0}, end[2] = {kTextEnd, kTextEnd};
    book_->SelectTextRange(first, start, last, end, 0);
    XorFeedback([this] { book_->XorSelections(); });
}

void PageView::OnEditDeselect() {
    if (!book_) return;
    DispatchScope scope(*this);
    if (tool_) tool_->Deselect();
    for (auto &layer : layers_)
        if (layer) layer->Deselect();
}

void PageView::DestroyPlayers() {
    // An undo may take away the actions the players were started by.
    if (CLayerBase *link = FindLayer(kLinkLayerName)) link->Reset(false);
    if (neighbours_.destroyPlayers) neighbours_.destroyPlayers();
}

void PageView::OnEditUndo() {
    ViewUndoStack *undo = UndoStack();
    if (!book_ || !undo || !undo->IsIdle() || undo->GetPosition() <= 0) return;
    OnDocEvent(DOC_EVENT_UNDO_BEGIN, 0);
    DestroyPlayers();
    OnEditDeselect();
    const int record = undo->GetPosition() - 1;
    const auto reveal = [&] {
        const int page = undo->GetUndoPage(record);
        if (page >= 1 && page <= book_->m_pageCount && page != book_->m_firstShownPage) book_->GoToPage(page);
    };
    reveal();
    undo->Undo();
    reveal();
    OnDocEvent(DOC_EVENT_UNDO_END, 0);
}

void PageView::OnEditRedo() {
    ViewUndoStack *undo = UndoStack();
    if (!book_ || !undo || !undo->IsIdle() || undo->GetPosition() >= undo->GetCount()) return;
    OnDocEvent(DOC_EVENT_UNDO_BEGIN, 1);
    DestroyPlayers();
    OnEditDeselect();
    const int record = undo->GetPosition();
    const auto reveal = [&] {
        const int page = undo->GetRedoPage(record);
        if (page >= 1 && page <= book_->m_pageCount && page != book_->m_firstShownPage) book_->GoToPage(page);
    };
    reveal();
    undo->Redo();
    reveal();
    OnDocEvent(DOC_EVENT_UNDO_END, 1);
}

// --- document events

intptr_t PageView::OnDocEvent(uint32_t code, intptr_t lParam) {
    if (intptr_t answer = 0; AnswerScrollQuery(code, &answer)) return answer;
    if (code == DOC_EVENT_OPEN_PENDING && book_) book_->OpenPendingDocument(int(lParam));
    if (layoutDepth_ > 0) return 0;
    bool consumed = false;
    {
        DispatchScope scope(*this);
        consumed = tool_ && tool_->OnDocEvent(code, lParam) != 0;
        for (size_t i = 0; !consumed && i < layers_.size(); ++i)
            consumed = layers_[i] && layers_[i]->OnDocEvent(code, lParam) != 0;
    }
    if (book_) book_->m_modified = book_->m_modified ? 1 : 0;
    if (consumed) return 1;

    switch (code) {
        case DOC_EVENT_SHOW_PAGE: {
            const int page = int(lParam);
            if (page <= 0 || !book_ || IsPageMode(book_->m_viewMode))
                RecalcLayout(page);
            else
                ScrollPageToOrigin(page);
            break;
        }
        case DOC_EVENT_SELECTION_CHANGED:
            if (lParam && IsOpen()) RevealFirstSelection();
            break;
        case DOC_EVENT_PEN_FIT_WIDTH: RunViewCommand(kCmdFitWidth); break;
        case DOC_EVENT_GOTO_DEST: return GoToDestination(reinterpret_cast<const PageDestination *>(lParam)) ? 1 : 0;
        case DOC_EVENT_LAYOUT_BEGIN: BeginLayoutChange(); break;
        case DOC_EVENT_LAYOUT_END:
            if (const auto *point = reinterpret_cast<const PagePoint *>(lParam); point && IsOpen()) {
                UpdateScrollSizes();
                ScrollPagePointTo(*point, {0, 0});
            }
            EndLayoutChange();
            break;
        case DOC_EVENT_SET_VIEW:
            if (const auto *info = reinterpret_cast<const CPageViewInfo *>(lParam); info && book_) {
                ShowPageAt(info->zoom, PagePoint{info->page, info->pointX, info->pointY});
                if (info->fitMode > 0) fitMode_ = info->fitMode;
            }
            break;
        case DOC_EVENT_SHOW_RECT:
            if (book_ && lParam) EnsureRectVisible(book_->m_currentPage, reinterpret_cast<const double *>(lParam));
            break;
        case DOC_EVENT_ACTION: return 0;
        case DOC_EVENT_RESTORE_VIEW:
            if (const auto *info = reinterpret_cast<const CPageViewInfo *>(lParam); info && book_)
                RestoreView(*info, false);
            break;
        case DOC_EVENT_ACTIVATE:
            if (IsOpen()) {
                book_->GoToPage(int(lParam));
                host_.TakeFocus();
                return DOC_EVENT_ACTIVATE;
            }
            break;
        case DOC_EVENT_BITMAPS_READY: InvalidateAll(); return 1;
        case DOC_EVENT_HAND_TOOL: OnToolCommand(kToolHand); break;
        case DOC_EVENT_CLEAR_UNDO:
            if (ViewUndoStack *undo = UndoStack()) undo->Clear();
            break;
        case DOC_EVENT_BOOK_DESTROYED:
            // The book is going: it is forgotten before the view unbinds.
            book_ = nullptr;
            bookView_ = nullptr;
            AttachBook(nullptr);
            break;
        default: break;
    }
    host_.SendToFrame(code, lParam);
    return 1;
}

}  // namespace tavro

// The page view's own commands: page navigation, zoom and fit, view modes,
// two-page options, rotation, the slide show, the view history and the zoom
// and page controls of the frame.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "book/BookLayout.h"
#include "book/CMyPDF.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageDestination.h"
#include "view/CLayerText.h"
#include "view/CToolImageCapture.h"
#include "view/CToolTextSelect.h"
#include "view/CToolZoom.h"
#include "view/PageView.h"
#include "view/ViewPrinting.h"
#include "view/ViewToolRegistry.h"
#include "view/ZoomControls.h"

namespace tavro {

namespace {

constexpr int kQuarterTurn = 90;

// 180..183 and the status bar's 567..570 choose modes 1..4.
int ViewModeOf(int id) {
    if (id >= kCmdSinglePage && id <= kCmdTwoPageScroll) return id - kCmdSinglePage + 1;
    if (id >= kCmdStatusSinglePage && id <= kCmdStatusTwoPageScroll) return id - kCmdStatusSinglePage + 1;
    return 0;
}

}  // namespace

const std::vector<int> &PageView::CommandIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> list{kToolHand,
                              kCmdHandAlias,
                              kToolTextSelect,
                              kCmdTextSelectAlias,
                              kToolZoomIn,
                              kToolZoomOut,
                              kToolSnapshot,
                              kCmdDelete,
                              kCmdCopy,
                              kCmdCut,
                              kCmdPaste,
                              kCmdSelectAll,
                              kCmdDeselect,
                              kCmdUndo,
                              kCmdRedo,
                              kCmdPrevPage,
                              kCmdNextPage,
                              kCmdFirstPage,
                              kCmdLastPage,
                              kCmdArrowLeft,
                              kCmdArrowRight,
                              kCmdArrowUp,
                              kCmdArrowDown,
                              kCmdZoomIn,
                              kCmdZoomOut,
                              kCmdFitPage,
                              kCmdFitWidth,
                              kCmdFitHeight,
                              kCmdRotateClockwise,
                              kCmdRotateCounter,
                              kCmdRefresh,
                              kCmdSlideShow,
                              kCmdEscape,
                              kCmdHistoryBack,
                              kCmdHistoryForward,
                              kCmdShowCoverPage,
                              kCmdRightToLeft,
                              kCmdTurnAuto,
                              kCmdTurnSideways,
                              kCmdTurnVertical,
                              kCmdPageTurnEffect,
                              kCmdPageTurnOff,
                              kCmdTurnOffEffect,
                              kCmdZoom25,
                              kCmdZoom50,
                              kCmdZoom100,
                              kCmdZoom125,
                              kCmdZoom150,
                              kCmdZoom200,
                              kCmdZoom400,
                              kCmdFilePrint,
                              kCmdQuickPrint};
        for (int id = kCmdSinglePage; id <= kCmdTwoPageScroll; ++id) list.push_back(id);
        for (int id = kCmdStatusSinglePage; id <= kCmdStatusTwoPageScroll; ++id) list.push_back(id);
        return list;
    }();
    return ids;
}

bool PageView::OnCmdMsg(int id) {
    if (!book_) return false;
    {
        DispatchScope scope(*this);
        if (tool_ && tool_->OnCmdMsg(id)) return true;
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
            if (*it && (*it)->OnCmdMsg(id)) return true;
    }
    return RunViewCommand(id);
}

bool PageView::OnUpdateCmd(int id, CmdUI &ui) {
    if (book_) {
        if (tool_ && tool_->OnUpdateCmd(id, ui)) return true;
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
            if (*it && (*it)->OnUpdateCmd(id, ui)) return true;
    }
    return UpdateViewCommand(id, ui);
}

void PageView::OnToolCommand(int id) {
    if (id == kCmdHandAlias) id = kToolHand;
    if (id == kCmdTextSelectAlias) id = kToolTextSelect;
    if (id == kToolHand) {
        SetCurrentTool(kToolHand, kCursorHandTool, nullptr);
        host_.TakeFocus();
        return;
    }
    if (unsigned(id) == toolId_) return;
    switch (id) {
        case kToolZoomIn: SetCurrentTool(0, 0, std::make_unique<CToolZoomIn>(book_, &window_, kToolZoomIn)); return;
        case kToolZoomOut: SetCurrentTool(0, 0, std::make_unique<CToolZoomOut>(book_, &window_, 0)); return;
        case kToolSnapshot:
            if (CanUseEditingTool()) SetCurrentTool(0, 0, std::make_unique<CToolImageCapture>(book_, &window_, 0));
            return;
        case kToolTextSelect:
            OnEditDeselect();
            SetCurrentTool(0, 0,
                           std::make_unique<CToolTextSelect>(book_, &window_, 0,
                                                             dynamic_cast<CLayerText *>(FindLayer(kTextLayerName))));
            return;
        default:
            if (const ViewToolMaker *make = FindViewTool(id); make && CanUseEditingTool())
                SetCurrentTool(0, 0, (*make)(book_, &window_));
            return;
    }
}

bool PageView::RunViewCommand(int id) {
    const bool open = IsOpen();
    switch (id) {
        case kToolHand:
        case kCmdHandAlias:
        case kToolTextSelect:
        case kCmdTextSelectAlias:
        case kToolZoomIn:
        case kToolZoomOut:
        case kToolSnapshot: OnToolCommand(id); return true;
        case kCmdDelete:
        case kCmdCopy:
        case kCmdCut:
        case kCmdPaste:
        case kCmdSelectAll: OnEditCommand(id); return true;
        case kCmdDeselect: OnEditDeselect(); return true;
        case kCmdFilePrint:
        case kCmdQuickPrint:
            if (book_ && InstalledPrintUi()) OnFilePrint(*book_, id == kCmdQuickPrint);
            return true;
        case kCmdUndo: OnEditUndo(); return true;
        case kCmdRedo: OnEditRedo(); return true;
        case kCmdPrevPage:
            host_.TakeFocus();
            if (book_ && book_->m_viewMode != kViewModeNone && book_->CanGoPrevPage()) book_->GoPrevPage();
            return true;
        case kCmdNextPage:
            host_.TakeFocus();
            if (book_ && book_->m_viewMode != kViewModeNone && book_->CanGoNextPage()) book_->GoNextPage();
            return true;
        case kCmdFirstPage:
            host_.TakeFocus();
            if (open && book_->m_viewMode != kViewModeNone && book_->CanGoPrevPage()) book_->GoFirstPage();
            return true;
        case kCmdLastPage:
            host_.TakeFocus();
            if (book_ && book_->CanGoLastPage()) book_->GoLastPage();
            return true;
        case kCmdArrowLeft:
        case kCmdArrowRight:
        case kCmdArrowUp:
        case kCmdArrowDown: {
            static constexpr unsigned kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
            {
                DispatchScope scope(*this);
                if (tool_ && tool_->OnKeyDown(kKeys[id - kCmdArrowLeft])) return true;
            }
            const bool horizontal = id == kCmdArrowLeft || id == kCmdArrowRight;
            const bool back = id == kCmdArrowLeft || id == kCmdArrowUp;
            const int step = back ? -kScrollLine : kScrollLine;
            if (horizontal ? host_.HasHorizontalScrollBar() : host_.HasVerticalScrollBar()) {
                OnScrollBy(horizontal ? step : 0, horizontal ? 0 : step, true);
            } else {
                RunViewCommand(back ? kCmdPrevPage : kCmdNextPage);
            }
            return true;
        }
        case kCmdZoomIn:
        case kCmdZoomOut: {
            fitMode_ = 0;
            if (!open) return true;
            const int page = book_->m_currentPage;
            const int fitWidth = book_->ComputeFitZoom(page, kFitWidth);
            const int fitHeight = book_->ComputeFitZoom(page, kFitHeight);
            const int zoom = book_->GetNextZoom(id == kCmdZoomIn, GetZoomPercent(), fitWidth, fitHeight);
            ZoomTo(zoom);
            fitMode_ = FitModeAfterZoom(zoom, fitWidth, fitHeight);
            return true;
        }
        case kCmdFitPage: OnFitCommand(kFitPage); return true;
        case kCmdFitWidth: OnFitCommand(kFitWidth); return true;
        case kCmdFitHeight: OnFitCommand(kFitHeight); return true;
        case kCmdRotateClockwise: Rotate(kQuarterTurn); return true;
        case kCmdRotateCounter: Rotate(-kQuarterTurn); return true;
        case kCmdRefresh: {
            const int page = book_ ? book_->m_currentPage : 0;
            RecalcLayout(-1);
            if (page > 0 && open) book_->SetCurrentPage(page, true);
            InvalidateAll();
            return true;
        }
        case kCmdSlideShow: ToggleSlideShow(); return true;
        case kCmdEscape: OnEscape(); return true;
        case kCmdHistoryBack: OnHistoryMove(-1); return true;
        case kCmdHistoryForward: OnHistoryMove(1); return true;
        case kCmdShowCoverPage:
        case kCmdRightToLeft:
            if (open) {
                const int page = book_->m_currentPage;
                if (id == kCmdShowCoverPage)
                    book_->m_startAtLeft = !book_->m_startAtLeft;
                else
                    book_->m_rightToLeft = book_->m_rightToLeft == 1 ? 0 : 1;
                RecalcLayout(-1);
                book_->SetCurrentPage(page, true);
            }
            return true;
        case kCmdTurnAuto:
        case kCmdTurnSideways:
        case kCmdTurnVertical:
            if (book_) {
                book_->m_twoPageArrangement = id - kCmdTurnAuto;
                RecalcLayout(-1);
            }
            return true;
        case kCmdPageTurnEffect:
        case kCmdPageTurnOff:
        case kCmdTurnOffEffect:
            if (book_) {
                // "Turn off Effect" turns it off, and on again when pressed while off.
                const bool on = id == kCmdTurnOffEffect ? book_->m_pageTurnMode == 0
                                                        : id == kCmdPageTurnEffect && book_->m_pageTurnMode == 0;
                book_->m_pageTurnMode = on ? 2 : 0;
                book_->KeepLastModes();
                if (open) book_->m_wholePageBitmaps = book_->FitsWholePageBitmap(GetZoomPercent()) ? 1 : 0;
                if (id == kCmdPageTurnOff && IsContinuousMode(book_->m_viewMode))
                    RecalcLayout(-1);
                else
                    InvalidateAll();
                host_.PostCommand(kCmdPageTurnOptions, true);
            }
            return true;
        default: break;
    }
    if (FindViewTool(id)) {
        OnToolCommand(id);
        return true;
    }
    if (const int zoom = PresetZoomPercent(id)) {
        ZoomTo(zoom);
        return true;
    }
    if (const int mode = ViewModeOf(id)) {
        OnViewMode(mode);
        return true;
    }
    return false;
}

bool PageView::UpdateViewCommand(int id, CmdUI &ui) {
    const bool open = IsOpen();
    const int mode = book_ ? book_->m_viewMode : 0;
    switch (id) {
        case kToolHand:
        case kCmdHandAlias: ui.checked = toolId_ == unsigned(kToolHand); return true;
        case kToolTextSelect:
        case kCmdTextSelectAlias: ui.checked = toolId_ == unsigned(kToolTextSelect); return true;
        case kToolZoomIn:
        case kToolZoomOut: ui.checked = toolId_ == unsigned(id); return true;
        case kToolSnapshot:
            ui.enabled = CanUseEditingTool();
            ui.checked = toolId_ == unsigned(id);
            return true;
        case kCmdFirstPage: ui.enabled = open && mode != 0 && book_->CanGoPrevPage(); return true;
        case kCmdFilePrint:
        case kCmdQuickPrint: ui.enabled = CanPrintBook(book_); return true;
        // A closed book keeps its last page count: no document, no turning.
        case kCmdPrevPage: ui.enabled = open && mode != 0 && book_->CanGoPrevPage(); return true;
        case kCmdNextPage: ui.enabled = open && mode != 0 && book_->CanGoNextPage(); return true;
        case kCmdLastPage: ui.enabled = open && book_->CanGoLastPage(); return true;
        case kCmdFitPage: ui.checked = fitMode_ == kFitPage; return true;
        case kCmdFitWidth: ui.checked = fitMode_ == kFitWidth; return true;
        case kCmdFitHeight: ui.checked = fitMode_ == kFitHeight; return true;
        case kCmdShowCoverPage:
        case kCmdRightToLeft:
            ui.enabled = book_ && (mode == 0 || mode == kViewModeTwoPages || mode == kViewModeTwoColumns);
            ui.checked = book_ && (id == kCmdShowCoverPage ? !book_->m_startAtLeft : book_->m_rightToLeft == 1);
            return true;
        case kCmdPageTurnEffect:
            ui.enabled = book_ && !IsContinuousMode(mode);
            ui.checked = book_ && book_->m_pageTurnMode != 0;
            return true;
        case kCmdPageTurnOff:
        case kCmdTurnOffEffect:
            ui.enabled = book_ != nullptr;
            ui.checked = book_ && book_->m_pageTurnMode == 0;
            return true;
        case kCmdTurnAuto:
        case kCmdTurnSideways:
        case kCmdTurnVertical:
            ui.enabled = book_ != nullptr;
            ui.checked = book_ && book_->m_twoPageArrangement == id - kCmdTurnAuto;
            return true;
        case kCmdRotateClockwise:
        case kCmdRotateCounter: ui.enabled = open; return true;
        case kCmdSlideShow: ui.checked = slideShowTimer_ != 0; return true;
        case kCmdHistoryBack: ui.enabled = history_->current > 0; return true;
        case kCmdHistoryForward: ui.enabled = history_->current + 1 < int(history_->entries.size()); return true;
        case kCmdUndo:
        case kCmdRedo: {
            const ViewUndoStack *undo = UndoStack();
            ui.enabled = book_ && undo && undo->IsIdle() &&
                         (id == kCmdUndo ? undo->GetPosition() > 0 : undo->GetPosition() < undo->GetCount());
            return true;
        }
        case kCmdDelete: ui.enabled = book_ && CanDoAny(kCanDelete); return true;
        case kCmdCut: ui.enabled = CanDoAny(kCanCut); return true;
        case kCmdPaste: ui.enabled = CanDoAny(kCanPaste); return true;
        case kCmdCopy: ui.enabled = CanDoAny(kCanCopy) || (open && book_->CanCopy() && HasTextSelection()); return true;
        case kCmdSelectAll: ui.enabled = true; return true;
        case kCmdDeselect: ui.enabled = book_ && (CanDoAny(kHasSelection) || HasTextSelection()); return true;
        // Full screen, preferences and document properties are the shell's
        // windows: the frame answers for them.
        case kCmdFullScreen:
        case kCmdRestoreNormalView:
        case kCmdPreferences:
        case kCmdDocumentProperties: return false;
        case kCmdRefresh:
        case kCmdEscape:
        case kCmdArrowLeft:
        case kCmdArrowRight:
        case kCmdArrowUp:
        case kCmdArrowDown:
        case kCmdZoomIn:
        case kCmdZoomOut: return true;
        default: break;
    }
    if (FindViewTool(id)) {
        ui.enabled = CanUseEditingTool();
        ui.checked = toolId_ == unsigned(id);
        return true;
    }
    if (PresetZoomPercent(id)) return true;
    if (const int m = ViewModeOf(id)) {
        ui.checked = book_ && mode == m;
        return true;
    }
    return false;
}

void PageView::OnFitCommand(int mode) {
    if (fitMode_ == mode) {
        fitMode_ = 0;
        return;
    }
    fitMode_ = mode;
    if (!IsOpen()) return;
    BeginLayoutChange();
    if (mode == kFitPage) {
        const int page = std::max(1, book_->m_firstShownPage);
        const int zoom = book_->ComputeFitZoom(page, kFitPage);
        if (zoom > 0) book_->SetZoom(zoom);
        UpdateScrollSizes();
        ScrollPageToOrigin(page);
    } else {
        const PagePoint kept = PagePointAt({scrollX_, scrollY_}, book_->m_currentPage);
        const int zoom = book_->ComputeFitZoom(kept.page, mode);
        if (zoom > 0) book_->SetZoom(zoom);
        UpdateScrollSizes();
        ScrollPagePointTo(kept, {0, 0});
    }
    EndLayoutChange();
}

void PageView::OnViewMode(int mode) {
    if (!IsOpen() || mode == book_->m_viewMode) return;
    const PagePoint kept = PagePointAt({scrollX_, scrollY_}, book_->m_currentPage);
    if (IsPageMode(mode)) {
        book_->SetViewMode(mode);
        BeginLayoutChange();
        fitMode_ = kFitPage;
    } else {
        book_->SetViewMode(mode);
        BeginLayoutChange();
        fitMode_ = kFitWidth;
    }
    ApplyFit(kept.page);
    UpdateScrollSizes();
    ScrollPagePointTo(kept, {0, 0});
    EndLayoutChange();
}

void PageView::OnEscape() {
    OnEditDeselect();
    StopTimer(kSlideShowTimer);
    if (toolId_ != unsigned(kToolHand) && toolId_ != unsigned(kToolTextSelect)) {
        SetCurrentTool(kToolHand, kCursorHandTool, nullptr);
        host_.TakeFocus();
    }
}

void PageView::OnHistoryMove(int step) {
    const int index = history_->current + step;
    if (index < 0 || index >= int(history_->entries.size())) return;
    history_->current = index;
    RestoreView(*history_->entries[size_t(index)], true);
}

std::unique_ptr<CPageViewInfo> PageView::CaptureViewInfo(int width, int height, int x, int y) {
    auto info = std::make_unique<CPageViewInfo>();
    info->width = width;
    info->height = height;
    info->scrollX = x;
    info->scrollY = y;
    if (!IsOpen()) return info;
    info->viewMode = book_->m_viewMode;
    info->page = book_->m_currentPage;
    info->fitMode = fitMode_;
    info->zoom = GetZoomPercent();
    info->rotation = ViewRotation();
    const PagePoint point = PagePointAt({x, y}, book_->m_currentPage);
    info->pointX = float(point.x);
    info->pointY = float(point.y);
    return info;
}

void PageView::RecordHistory(int width, int height, int x, int y) {
    if (!history_ || history_->suppress || !IsOpen()) return;
    if (history_->current >= 0 && size_t(history_->current) < history_->entries.size()) {
        const CPageViewInfo &e = *history_->entries[size_t(history_->current)];
        const int rotation = ViewRotation();
        const bool same = e.viewMode == book_->m_viewMode && e.page == book_->m_currentPage && e.fitMode == fitMode_ &&
                          e.rotation == rotation &&
                          (fitMode_ != 0 || (e.zoom == GetZoomPercent() && std::abs(e.scrollX - x) < width / 2 &&
                                             std::abs(e.scrollY - y) < height / 2));
        if (same) return;
    }
    history_->Push(CaptureViewInfo(width, height, x, y));
}

void PageView::RestoreView(const CPageViewInfo &info, bool suppressHistory) {
    if (!IsOpen()) return;
    if (suppressHistory) history_->suppress = true;
    BeginLayoutChange();
    if (info.viewMode >= 0 && info.viewMode != book_->m_viewMode) book_->SetViewMode(info.viewMode);
    if (info.page >= 0 && info.page != book_->m_currentPage) book_->SetCurrentPage(info.page, false);
    const int rotation = ViewRotation();
    if (info.rotation >= 0 && info.rotation != rotation) book_->SetViewRotation(info.rotation);
    if (info.fitMode < kFitPage) {
        if (info.zoom < 0) {
            book_->LayoutPages(bookView_);
        } else {
            fitMode_ = 0;
            book_->SetZoom(info.zoom);
        }
    } else if (info.fitMode <= kFitHeight) {
        fitMode_ = info.fitMode;
        ApplyFit(std::max(1, book_->m_firstShownPage));
    }
    UpdateScrollSizes();
    const int page = std::max(1, IsPageMode(book_->m_viewMode) ? book_->m_firstShownPage : info.page);
    ScrollPagePointTo(PagePoint{page, info.pointX, info.pointY}, {0, 0});
    EndLayoutChange();
    if (bookView_) bookView_->NotifyCurrentPage(info.page);
}

bool PageView::CanUseEditingTool() {
    // The link and snapshot tools need a document the user may change.
    return IsOpen() && book_->CanModify() && !book_->m_locked;
}

int PageView::ActivatePage(int page) { return IsOpen() ? book_->GoToPage(page) : -1; }

void PageView::OnZoomSlider(int code, int position) {
    const int current = GetZoomPercent();
    const int zoom = SliderZoom(code, position, current);
    if (zoom == current) return;
    ZoomTo(zoom);
    host_.TakeFocus();
}

void PageView::OnZoomCombo(const std::u16string &text) {
    ZoomTo(ZoomBoxValue(text));
    host_.TakeFocus();
}

void PageView::OnPageCombo(int index) {
    if (index >= 0 && IsOpen()) book_->GoToPage(index + 1);
    host_.TakeFocus();
}

}  // namespace tavro

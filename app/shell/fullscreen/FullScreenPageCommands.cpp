// The full-screen page window's commands: tools, zoom and fit, page
// navigation, view modes, rotation, the page-turn options, the slide show,
// scrolling, deselect and save.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/Utf16.h"
#include "book/BookLayout.h"
#include "book/BookZoom.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "shell/AppViewSettings.h"
#include "shell/fullscreen/FullScreenHost.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "shell/fullscreen/FullScreenToolText.h"
#include "view/CToolZoom.h"
#include "view/ViewConstants.h"
#include "view/ZoomControls.h"

namespace tavro {

namespace {

constexpr int kQuarterTurn = 90;

}  // namespace

bool FullScreenPage::OnCmdMsg(int id) {
    if (!book_) return false;
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (*it && (*it)->OnCmdMsg(id)) return true;
    return RunWindowCommand(id);
}

bool FullScreenPage::RunWindowCommand(int id) {
    const bool open = IsOpen();
    const int mode = book_->m_viewMode;
    switch (id) {
        case kCmdFullScreen:
        case kCmdRestoreNormalView: host_.PostCloseFrame(); return true;
        case kToolHand: SetCurrentTool(kToolHand, kCursorHandTool, nullptr); return true;
        case kToolZoomIn:
            if (toolId_ != unsigned(id))
                SetCurrentTool(0, 0, std::make_unique<CToolZoomIn>(book_, &window_, kToolZoomIn));
            return true;
        case kToolZoomOut:
            if (toolId_ != unsigned(id))
                SetCurrentTool(0, 0, std::make_unique<CToolZoomOut>(book_, &window_, kToolZoomOut));
            return true;
        case kCmdZoomIn:
        case kCmdZoomOut:
            if (open) ZoomStep(id == kCmdZoomIn, {0, 0});
            return true;
        case kCmdFitPage:
        case kCmdFitWidth:
        case kCmdFitHeight: FitCommand(id - kCmdFitPage + kFitPage); return true;
        case kCmdFirstPage:
        case kCmdPrevPage:
        case kCmdNextPage:
        case kCmdLastPage: {
            CmdUI ui;
            OnUpdateCmd(id, ui);
            if (!ui.enabled) return true;
            if (id == kCmdFirstPage) book_->GoFirstPage();
            if (id == kCmdPrevPage) book_->GoPrevPage();
            if (id == kCmdNextPage) book_->GoNextPage();
            if (id == kCmdLastPage) book_->GoLastPage();
            return true;
        }
        case kCmdSinglePage:
        case kCmdTwoPages:
        case kCmdSinglePageScroll:
        case kCmdTwoPageScroll: ViewModeCommand(id - kCmdSinglePage + kViewModeSinglePage); return true;
        case kCmdRotateClockwise: Rotate(kQuarterTurn); return true;
        case kCmdRotateCounter: Rotate(-kQuarterTurn); return true;
        case kCmdRefresh: RecalcLayout(-1); return true;
        case kCmdSlideShow: ToggleSlideShow(); return true;
        case kCmdPageTurnEffect:
            if (IsPageMode(mode)) {
                book_->m_pageTurnMode = book_->m_pageTurnMode == 0 ? 2 : 0;
                InvalidateAll();
                host_.PostCommand(kCmdPageTurnOptions, true);
            }
            return true;
        case kCmdTurnAuto:
        case kCmdTurnSideways:
        case kCmdTurnVertical:
            book_->m_twoPageArrangement = id - kCmdTurnAuto;
            RecalcLayout(-1);
            return true;
        case kCmdArrowLeft:
        case kCmdArrowRight:
        case kCmdArrowUp:
        case kCmdArrowDown: ScrollCommand(id); return true;
        case kCmdDeselect: Deselect(); return true;
        case kCmdFileSave:
            if (CanSave()) Save();
            return true;
        default: break;
    }
    if (const int percent = PresetZoomPercent(id)) {
        if (open) PresetZoom(percent);
        return true;
    }
    return false;
}

bool FullScreenPage::OnUpdateCmd(int id, CmdUI &ui) {
    if (book_)
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
            if (*it && (*it)->OnUpdateCmd(id, ui)) return true;
    const bool open = IsOpen();
    const int mode = book_ ? book_->m_viewMode : 0;
    // Page commands: only in a page or column mode of an enabled window.
    const bool paging = book_ && host_.IsEnabled() && mode != kViewModeNone;
    switch (id) {
        case kToolHand:
        case kToolZoomIn:
        case kToolZoomOut: ui.checked = toolId_ == unsigned(id); return true;
        case kCmdFitPage:
        case kCmdFitWidth:
        case kCmdFitHeight: ui.checked = fitMode_ == id - kCmdFitPage + kFitPage; return true;
        case kCmdFirstPage: ui.enabled = paging && book_->m_firstShownPage > 1; return true;
        case kCmdPrevPage: ui.enabled = paging && book_->m_currentPage > 1; return true;
        case kCmdNextPage: ui.enabled = paging && book_->m_currentPage < book_->m_pageCount; return true;
        case kCmdLastPage: ui.enabled = paging && book_->CanGoLastPage(); return true;
        case kCmdSinglePage:
        case kCmdTwoPages:
        case kCmdSinglePageScroll:
        case kCmdTwoPageScroll: ui.checked = book_ && mode == id - kCmdSinglePage + kViewModeSinglePage; return true;
        case kCmdRotateClockwise:
        case kCmdRotateCounter: ui.enabled = open; return true;
        case kCmdSlideShow: ui.checked = slideShowTimer_ != 0; return true;
        case kCmdPageTurnEffect:
            ui.enabled = book_ && !IsContinuousMode(mode);
            ui.checked = book_ && book_->m_pageTurnMode != 0;
            return true;
        case kCmdTurnAuto:
        case kCmdTurnSideways:
        case kCmdTurnVertical: ui.checked = book_ && book_->m_twoPageArrangement == id - kCmdTurnAuto; return true;
        case kCmdDeselect: {
            bool any = false;
            if (book_) {
                std::lock_guard<std::recursive_mutex> lock(book_->m_selectionLock);
                for (const auto &entry : book_->m_textSelections) any = any || !entry.second.empty();
            }
            for (auto &layer : layers_) any = any || (layer && layer->CanDo(kHasSelection));
            ui.enabled = any;
            return true;
        }
        case kCmdFileSave: ui.enabled = CanSave(); return true;
        case kCmdFileSaveAs: ui.enabled = open && book_->m_renderer->OkToSave(); return true;
        default: return false;
    }
}

void FullScreenPage::ZoomStep(bool up, BookPoint anchor) {
    const int page = book_->m_currentPage;
    const int fitWidth = book_->ComputeFitZoom(page, kFitWidth);
    const int fitHeight = book_->ComputeFitZoom(page, kFitHeight);
    const int zoom = book_->GetNextZoom(up, book_->GetZoom(), fitWidth, fitHeight);
    ZoomKeeping(zoom, anchor);
    fitMode_ = FitModeAfterZoom(zoom, fitWidth, fitHeight);
}

void FullScreenPage::FitCommand(int mode) {
    // A second press of the same fit leaves the zoom as it is, unfitted.
    if (fitMode_ == mode) {
        fitMode_ = 0;
        return;
    }
    fitMode_ = mode;
    if (!IsOpen()) return;
    const int page = std::max(1, book_->m_firstShownPage);
    BeginLayoutChange();
    const PagePoint kept = PagePointAt({scrollX_, scrollY_}, page);
    const int zoom = book_->ComputeFitZoom(page, mode);
    if (zoom > 0) book_->SetZoom(zoom);
    if (mode == kFitWidth)
        ScrollPagePointTo(kept, {0, 0});
    else
        ScrollPageToOrigin(page);
    EndLayoutChange();
}

void FullScreenPage::PresetZoom(int percent) {
    const int page = book_->m_currentPage;
    const int fitWidth = book_->ComputeFitZoom(page, kFitWidth);
    const int fitHeight = book_->ComputeFitZoom(page, kFitHeight);
    const int smaller = std::min(fitWidth, fitHeight);
    const int zoom = int(int64_t(smaller) * percent / 100);
    if (zoom == smaller) {
        RunWindowCommand(kCmdFitPage);
    } else if (zoom == fitWidth) {
        RunWindowCommand(kCmdFitWidth);
    } else if (zoom == fitHeight) {
        RunWindowCommand(kCmdFitHeight);
    } else {
        ZoomTo(zoom);
    }
}

void FullScreenPage::ViewModeCommand(int mode) {
    if (!IsOpen() || mode == book_->m_viewMode) return;
    const PagePoint kept = PagePointAt({scrollX_, scrollY_}, book_->m_currentPage);
    const int first = book_->m_firstShownPage;
    BeginLayoutChange();
    book_->SetViewMode(mode);
    if (IsPageMode(mode) && first > 0) book_->SetCurrentPage(first, false);
    const bool single = mode == kViewModeSinglePage || mode == kViewModeOneColumn;
    const int setting = single ? AppViewSettings().InitialFitSingle : AppViewSettings().InitialFitDouble;
    if (setting >= kFitPage && setting <= kFitOnePage)
        fitMode_ = setting;
    else
        fitMode_ = IsPageMode(mode) ? kFitPage : kFitWidth;
    const int zoom = book_->ComputeFitZoom(std::max(1, kept.page), fitMode_);
    if (zoom > 0) book_->SetZoom(zoom);
    ScrollPagePointTo(kept, {0, 0});
    EndLayoutChange();
}

void FullScreenPage::ScrollCommand(int id) {
    if (!IsOpen()) return;
    const int step = ViewSettings().ScrollSize;
    const bool horizontal = id == kCmdArrowLeft || id == kCmdArrowRight;
    const bool back = id == kCmdArrowLeft || id == kCmdArrowUp;
    if (horizontal ? LayoutWider() : LayoutTaller()) {
        OnScrollBy(horizontal ? (back ? -step : step) : 0, horizontal ? 0 : (back ? -step : step), true);
        return;
    }
    if (back && book_->CanGoPrevPage()) book_->GoPrevPage();
    if (!back && book_->CanGoNextPage()) book_->GoNextPage();
}

void FullScreenPage::Deselect() {
    for (auto &layer : layers_)
        if (layer) layer->Deselect();
    if (!book_) return;
    if (book_->m_selectionMode) InvalidateAll();
    book_->ClearTextSelection();
}

bool FullScreenPage::CanSave() const {
    return IsOpen() && book_->m_modified && !book_->IsTemporaryDocument() && book_->m_renderer->OkToSave();
}

void FullScreenPage::Save() {
    const std::string path = plat::Utf16ToUtf8(book_->GetFilePath());
    if (!path.empty()) book_->SaveDocument(path);
}

}  // namespace tavro

#include "shell/ui/FrameBookView.h"

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "shell/ui/BookView.h"
#include "text/TextFindTool.h"
#include "view/PageView.h"
#include "view/ZoomControls.h"

namespace tavro {

intptr_t FrameBookView::sendDocEvent(uint32_t code, intptr_t lParam) { return view_->core().OnDocEvent(code, lParam); }

bool FrameBookView::runCommand(int id) { return view_->core().OnCmdMsg(id); }

bool FrameBookView::commandState(int id, bool *enabled, bool *checked) {
    CmdUI ui{*enabled, *checked};
    if (!view_->core().OnUpdateCmd(id, ui)) return false;
    *enabled = ui.enabled;
    *checked = ui.checked;
    return true;
}

void FrameBookView::choosePage(int index) { view_->core().OnPageCombo(index); }
void FrameBookView::chooseZoom(const std::u16string &text) { view_->core().OnZoomCombo(text); }
void FrameBookView::slideZoom(int position) { view_->core().OnZoomSlider(kSliderThumbTrack, position); }

// The book's search runs on its worker and selects the hit it finds.
void FrameBookView::findNext(const std::string &text) {
    if (book_) book_->FindTextForward(plat::Utf8ToUtf16(text));
}

void FrameBookView::findPrevious(const std::string &text) {
    if (book_) book_->FindTextBackward(plat::Utf8ToUtf16(text));
}

bool FrameBookView::findJobRunning() { return CountFindNextThreads() > 0; }

void FrameBookView::cancelFindJobs() { CancelFindNextThreads(); }

void FrameBookView::attachBook() { view_->documentOpened(); }
void FrameBookView::recalcLayout(int page) { view_->core().RecalcLayout(page); }
void FrameBookView::focus() { view_->setFocus(); }

}  // namespace tavro

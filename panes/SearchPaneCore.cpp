#include "panes/SearchPaneCore.h"

#include <chrono>
#include <functional>

#include "base/Utf16.h"
#include "book/BookTextFindHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "shell/ShellStrings.h"
#include "text/PDFTextExtractor.h"
#include "text/TextFindTool.h"
#include "ui/core/Services.h"

namespace tavro {

SearchPaneCore::SearchPaneCore(SearchPaneHost *host) : host_(host) {}

SearchPaneCore::~SearchPaneCore() {
    StopTimer();
    StopThreads();
}

void SearchPaneCore::StopThreads() {
    CancelPageScanThreads();
    WaitPageScanThreads();
}

bool SearchPaneCore::timerRunning() const {
    plat::Timers *timers = plat::services().timers;
    return timer_ && timers && timers->isActive(timer_);
}

void SearchPaneCore::StopTimer() {
    if (plat::Timers *timers = plat::services().timers; timer_ && timers) timers->stop(timer_);
    timer_ = 0;
}

void SearchPaneCore::StartTimer(int delayMs) {
    StopTimer();
    if (plat::Timers *timers = plat::services().timers)
        timer_ = timers->startOnce(std::chrono::milliseconds(delayMs), [this] {
            timer_ = 0;
            OnTimer();
        });
}

void SearchPaneCore::ClearRows() {
    rows_.clear();
    shown_ = 0;
    host_->rowsCleared();
}

void SearchPaneCore::SetBook(CPDFBook *book) {
    Clear();
    StopThreads();
    ClearRows();
    book_ = book;
    CPDFTextExtractor *extractor = book && book->IsOpen() ? book->GetTextPage() : nullptr;
    if (extractor != extractor_ || !tool_) {
        StopTimer();
        StopThreads();
        ClearRows();
        tool_.reset();
        extractor_ = extractor;
        if (extractor_) tool_ = std::make_unique<CTextFindTool>(extractor_);
    }
    if (tool_) tool_->book = book ? book->m_findHost.get() : nullptr;
}

void SearchPaneCore::Announce(int argument) {
    if (book_ && book_->m_bookView) book_->m_bookView->NotifySelection(argument);
}

void SearchPaneCore::ClearBookSelection() {
    if (!book_) return;
    Announce(0);
    book_->ClearTextSelection();
    Announce(1);
}

void SearchPaneCore::SetProgress(int textId) {
    progress_ = CountedText(textId, shown_);
    host_->setProgress(progress_);
}

void SearchPaneCore::Start(const std::u16string &typed) {
    const std::u16string query = TrimQuery(typed);
    StopThreads();
    ClearRows();
    if (!tool_ || !book_) {
        progress_ = u" ";
        host_->setProgress(progress_);
        return;
    }
    tool_->ClearResults();
    tool_->useCache = 1;
    ClearBookSelection();
    if (!query.empty()) {
        StartPageScanThread(tool_.get(), query, book_->m_pageCount);
        StartTimer(kSearchTickMs);
        searching_ = true;
        host_->showSearching(true);
        SetProgress(kTextSearching);
    } else {
        progress_ = u" ";
        host_->setProgress(progress_);
    }
    host_->focusQuery();
}

bool SearchPaneCore::AddRows(bool budgeted) {
    if (!tool_ || !extractor_) return false;
    settings_.LoadMessages();
    SearchRowNeeds needs;
    needs.outlineTitle = [this](int page, bool exact, std::u16string *title) {
        return host_->outlineTitle(page, exact, title);
    };
    needs.textWidth = [this](const std::u16string &text) { return host_->textWidth(text); };
    // A tick takes at most about this long, so the window never stalls on
    // pages found faster than their rows are made; the rest come next tick.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRowBudgetMs);
    std::function<bool()> timeUp;
    if (budgeted) timeUp = [deadline] { return std::chrono::steady_clock::now() >= deadline; };
    std::vector<SearchRow> added = MakeSearchRows(*tool_, *extractor_, &shown_, settings_, needs, timeUp);
    if (!added.empty()) {
        const int first = int(rows_.size());
        rows_.insert(rows_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        host_->rowsAppended(first, int(added.size()));
    }
    host_->postRelayout();
    return shown_ < tool_->GetResultCount();
}

void SearchPaneCore::OnTimer() {
    StopTimer();
    // Read before the rows are taken: what a finished scan found is all in.
    const int jobs = CountPageScanThreads();
    const bool pending = AddRows(true);
    if (jobs == 0 && !pending) {
        SetProgress(rows_.empty() ? kTextCompletedNone : kTextCompleted);
        searching_ = false;
        host_->showSearching(false);
        return;
    }
    StartTimer(pending ? kRowCatchUpMs : kSearchTickMs);
    SetProgress(kTextSearching);
    const int scanning = tool_ ? tool_->currentPage.load() : 0;
    if (scanning > 0 && book_) {
        progress_ =
            plat::Utf8ToUtf16(std::to_string(scanning) + "/" + std::to_string(book_->m_pageCount) + " ") + progress_;
        host_->setProgress(progress_);
    }
}

void SearchPaneCore::Stop() {
    StopThreads();
    StopTimer();
    AddRows(false);
    SetProgress(rows_.empty() ? kTextStoppedNone : kTextStopped);
    searching_ = false;
    host_->showSearching(false);
    host_->focusQuery();
}

void SearchPaneCore::Clear() {
    StopThreads();
    StopTimer();
    // Rows still pending are not made: they would go at once, and after a
    // close the extractor they need is gone.
    ClearRows();
    if (tool_) tool_->ClearResults();
    ClearBookSelection();
    progress_ = u" ";
    host_->setProgress(progress_);
    searching_ = false;
    host_->showSearching(false);
}

void SearchPaneCore::RowClicked(int index) {
    if (!book_) return;
    if (index < 0 || size_t(index) >= rows_.size() || !tool_ || !extractor_) {
        ClearBookSelection();
        return;
    }
    const SearchRow &row = rows_[size_t(index)];
    const CTextSelection result = tool_->GetResult(row.result);
    std::unique_ptr<CTextSelection> selection;
    if (row.hit < 0) {
        selection.reset(extractor_->BuildSelectionQuads(&result));
    } else if (row.hit < result.GetRangeCount()) {
        const TextRange &r = *result.GetRange(row.hit);
        selection.reset(extractor_->SelectTextRange(result.page, false, false, r[0], r[1], r[2], r[3]));
    }
    if (!selection) return;
    Announce(0);
    book_->ClearTextSelection();
    book_->AddTextSelection(std::move(selection), 1);
    Announce(1);
    if (row.page > 0 && settings_.syncOutline) host_->selectOutlineItem(row.page, settings_.exactOutline);
}

bool SearchPaneCore::ToggleMatchCase() {
    if (!tool_) return false;
    tool_->matchCase = !tool_->matchCase;
    return true;
}

bool SearchPaneCore::ToggleWholeWord() {
    if (!tool_) return false;
    tool_->wholeWord = !tool_->wholeWord;
    return true;
}

}  // namespace tavro

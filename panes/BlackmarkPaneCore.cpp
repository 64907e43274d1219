#include "panes/BlackmarkPaneCore.h"

#include <chrono>
#include <cstdio>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "forms/js/PDFJSApi.h"
#include "panes/RedactPatterns.h"
#include "shell/ShellStrings.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

constexpr int kTextRegexError = 4700;   // "Regular Expression Error: %s"
constexpr int kTextNotSearched = 4746;  // "; %d pages not searched"
constexpr char16_t kBlank[] = u" ";

std::u16string PageNumber(int page) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%4d", page);
    return plat::Utf8ToUtf16(buffer);
}

// The whole text of the page's entry, as the character offsets count it.
std::u16string WholeText(CPDFTextExtractor &text, CTextPageCacheEntry *entry) {
    std::unique_ptr<CTextSelection> all(
        text.SelectTextRangeOnEntry(entry, true, false, 0, 0, kAfterLastWord, kAfterLastWord));
    return all ? all->text : std::u16string();
}

}  // namespace

BlackmarkPaneCore::BlackmarkPaneCore(BlackmarkPaneHost *host) : host_(host) {}

BlackmarkPaneCore::~BlackmarkPaneCore() { KillTimer(); }

void BlackmarkPaneCore::KillTimer() {
    if (plat::Timers *timers = plat::services().timers; timer_ && timers) timers->stop(timer_);
    timer_ = 0;
}

void BlackmarkPaneCore::StartTimer(int delayMs) {
    KillTimer();
    if (plat::Timers *timers = plat::services().timers)
        timer_ = timers->startOnce(std::chrono::milliseconds(delayMs), [this] { OnTimer(); });
}

void BlackmarkPaneCore::ClearRows() {
    rows_.clear();
    host_->rowsCleared();
}

void BlackmarkPaneCore::ClearResults() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    results_.clear();
    patterns_.clear();
    unsearched_.clear();
}

void BlackmarkPaneCore::SetTextExtractor(CPDFTextExtractor *text) {
    if (text == text_) return;
    KillTimer();
    running_ = false;
    ClearRows();
    page_ = 0;
    text_ = text;
}

void BlackmarkPaneCore::SetBook(CPDFBook *book) {
    Clear();
    ClearRows();
    page_ = 0;
    book_ = book;
    SetTextExtractor(book && book->IsOpen() ? book->GetTextPage() : nullptr);
}

void BlackmarkPaneCore::ReadOptions() {
    sortText_ = true;
    useRegex_ = options_.regexBox;
    if (useRegex_)
        sortText_ = options_.sortBox;
    else
        options_.sortBox = true;
    host_->optionsChanged();
}

void BlackmarkPaneCore::Announce(int argument) {
    if (book_ && book_->m_bookView) book_->m_bookView->NotifySelection(argument);
}

void BlackmarkPaneCore::ClearBookSelection() {
    if (!book_) return;
    Announce(0);
    book_->ClearTextSelection();
    Announce(1);
}

void BlackmarkPaneCore::SetStatus(int textId, int count) {
    status_ = CountedText(textId, count);
    host_->setStatus(status_);
}

void BlackmarkPaneCore::ShowIdle() {
    // Pages the script engine stopped on are not pages without matches.
    if (!unsearched_.empty()) {
        status_ += CountedText(kTextNotSearched, int(unsearched_.size()));
        host_->setStatus(status_);
    }
    running_ = false;
    host_->showSearching(false);
}

void BlackmarkPaneCore::Clear() {
    KillTimer();
    ClearRows();
    ClearResults();
    ReadOptions();
    ClearBookSelection();
    status_ = kBlank;
    host_->setStatus(status_);
    ShowIdle();
}

const CTextSelection *BlackmarkPaneCore::GetResult(int index) const {
    return index >= 0 && size_t(index) < results_.size() ? results_[size_t(index)].get() : nullptr;
}

void BlackmarkPaneCore::Start(const std::u16string &typed) {
    if (!book_) return;
    host_->showResultsView();
    const std::u16string query = TrimQuery(typed);
    KillTimer();
    ClearRows();
    ClearResults();
    ReadOptions();
    ClearBookSelection();
    page_ = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (options_.patternMode) {
            useRegex_ = true;
            patterns_ = RedactPatternsOf(options_.pattern);
        } else {
            patterns_ = {query};
        }
    }
    const bool started = text_ && PreparePatterns();
    if (started) {
        running_ = true;
        StartTimer(kBlackmarkFirstTickMs);
        host_->showSearching(true);
    } else {
        host_->focusQuery();
    }
    const bool hasQuery = started && (options_.patternMode || !query.empty());
    if (hasQuery) {
        SetStatus(kTextSearching, 0);
    } else {
        status_ = kBlank;
        host_->setStatus(status_);
    }
}

bool BlackmarkPaneCore::PreparePatterns() {
    if (patterns_.empty()) return false;
    if (!useRegex_) return !patterns_.front().empty();
    // The script goes in once per engine: asked of the engine itself, so a
    // restarted engine gets it again.
    if (PDFJS_Evaluate(RedactScriptProbe()) != u"function") PDFJS_Evaluate(RedactPatternScript());
    if (PDFJS_Evaluate(RedactScriptProbe()) != u"function") return false;
    PDFJS_Evaluate(u"Tavro_ClearRegEx();");
    int registered = 0;
    for (const std::u16string &pattern : patterns_) {
        if (pattern.empty()) continue;
        PDFJS_Evaluate(RegisterPatternCall(pattern, options_.caseSensitive));
        if (PDFJS_GetLastErrorNumber() != 0) {
            const std::string message = FormatShellString(ShellString(kTextRegexError, "Regular Expression Error: %s"),
                                                          plat::Utf16ToUtf8(PDFJS_GetLastError()));
            if (plat::Prompt *prompt = plat::services().prompt) {
                plat::MessageBoxRequest request;
                request.text = message;
                request.icon = plat::Icon::Error;
                prompt->messageBox(request);
            }
            return false;
        }
        ++registered;
    }
    return registered > 0;
}

int BlackmarkPaneCore::SearchPage(int page) {
    if (!text_) return 0;
    return useRegex_ ? SearchPagePattern(page) : SearchPageText(page);
}

int BlackmarkPaneCore::SearchPageText(int page) {
    if (patterns_.empty()) return 0;
    const char16_t *query = patterns_.front().c_str();
    const bool matchCase = options_.caseSensitive, whole = options_.wholeWords;
    if (!text_->PageContainsText(page, query, matchCase, whole, 0, false)) return 0;
    std::unique_ptr<CTextSelection> found = text_->FindTextOnPage(page, query, matchCase, whole, 0, false);
    if (!found || found->GetRangeCount() == 0) return 0;
    const int count = found->GetRangeCount();
    std::lock_guard<std::recursive_mutex> hold(lock_);
    results_.push_back(std::move(found));
    return count;
}

int BlackmarkPaneCore::SearchPagePattern(int page) {
    PageTextLock held(*text_, page, true, sortText_);
    if (!held.entry) return 0;
    const std::u16string whole = WholeText(*text_, held.entry);
    if (whole.empty()) return 0;
    const std::u16string reply = PDFJS_Evaluate(SearchPatternsCall(whole));
    std::vector<int32_t> pairs;
    if (PDFJS_GetLastErrorNumber() != 0 || !ParsePatternMatches(reply, int(whole.size()), &pairs)) {
        unsearched_.push_back(page);
        return 0;
    }
    if (pairs.empty()) return 0;
    std::unique_ptr<CTextSelection> found(text_->SelectCharOffsets(held.entry, pairs.data(), int(pairs.size() / 2)));
    if (!found || found->GetRangeCount() == 0) return 0;
    const int count = found->GetRangeCount();
    std::lock_guard<std::recursive_mutex> hold(lock_);
    results_.push_back(std::move(found));
    return count;
}

void BlackmarkPaneCore::AddResultRows() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (results_.empty() || !text_) return;
    const int index = int(results_.size()) - 1;
    const CTextSelection &result = *results_.back();
    const int first = int(rows_.size());
    SearchRow pageRow;
    pageRow.column0 = PageNumber(result.page);
    pageRow.column1 = CountedText(kTextWords, result.GetRangeCount());
    pageRow.page = result.page;
    pageRow.result = index;
    pageRow.hit = -1;
    rows_.push_back(pageRow);
    std::vector<HitContext> contexts;
    ContextsOfHits(*text_, result.page, result.ranges, &contexts, true, ContextStart::kWordBefore);
    for (size_t hit = 0; hit < contexts.size(); ++hit) {
        const HitContext &c = contexts[hit];
        SearchRow row;
        row.column1 = c.text;
        row.page = result.page;
        row.result = index;
        row.hit = int(hit);
        row.rightToLeft = c.rightToLeft;
        if (c.length > 0) {
            row.before = c.before;
            row.length = c.length;
            row.beforeWidth = host_->textWidth(c.text.substr(0, size_t(c.before)));
            row.matchWidth = host_->textWidth(c.text.substr(size_t(c.before), size_t(c.length)));
        }
        rows_.push_back(std::move(row));
    }
    host_->rowsAppended(first, int(rows_.size()) - first);
    host_->postRelayout();
}

void BlackmarkPaneCore::OnTimer() {
    // Also when a test calls it in place of the timer.
    KillTimer();
    if (!book_ || !running_) return;
    const int pages = book_->m_pageCount;
    for (int i = 0; i < kBlackmarkPagesPerTick && page_ < pages; ++i) {
        ++page_;
        if (SearchPage(page_) > 0) {
            AddResultRows();
            break;
        }
    }
    if (page_ < pages) {
        StartTimer(0);
        SetStatus(kTextSearching, resultCount());
        if (page_ > 0) {
            status_ = plat::Utf8ToUtf16(std::to_string(page_) + "/" + std::to_string(pages) + " ") + status_;
            host_->setStatus(status_);
        }
        return;
    }
    if (rows_.empty())
        SetStatus(kTextCompletedNone, 0);
    else
        SetStatus(kTextCompleted, resultCount());
    ShowIdle();
}

void BlackmarkPaneCore::Stop() {
    KillTimer();
    if (rows_.empty())
        SetStatus(kTextStoppedNone, 0);
    else
        SetStatus(kTextStopped, resultCount());
    ShowIdle();
}

void BlackmarkPaneCore::RowClicked(int index) {
    if (!book_) return;
    std::unique_ptr<CTextSelection> selection;
    const bool chosen = index >= 0 && size_t(index) < rows_.size();
    if (chosen && text_) {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        const SearchRow &row = rows_[size_t(index)];
        const CTextSelection *result = GetResult(row.result);
        PageTextLock held(*text_, row.page, true, sortText_);
        if (result && held.entry) {
            if (row.hit < 0) {
                selection.reset(text_->BuildSelectionQuadsOnEntry(held.entry, result));
            } else if (row.hit < result->GetRangeCount()) {
                const TextRange &r = *result->GetRange(row.hit);
                selection.reset(text_->SelectTextRangeOnEntry(held.entry, false, false, r[0], r[1], r[2], r[3]));
            }
        }
    }
    if (chosen && !selection) return;
    Announce(0);
    book_->ClearTextSelection();
    if (selection) book_->AddTextSelection(std::move(selection), 1);
    Announce(1);
}

}  // namespace tavro

#pragma once
// The search pane's logic behind a host: its own text search tool over the
// book's text extractor, searches run by page-scan threads, their rows
// taken over once a second (timer 454) in one batch, the progress texts,
// Stop and Clear, and a chosen row's hits selected in the view. Every path
// that drops or replaces the tool or the extractor first cancels the
// page-scan threads and waits for them.
#include <memory>
#include <string>
#include <vector>

#include "panes/SearchRows.h"
#include "ui/core/Timers.h"

class CPDFBook;
class CPDFTextExtractor;
class CTextFindTool;

namespace tavro {

constexpr int kSearchTimerId = 454;
constexpr int kSearchTickMs = 1000;
// A tick's time for making rows, and the wait before the next tick while
// found pages still wait for their rows.
constexpr int kRowBudgetMs = 40;
constexpr int kRowCatchUpMs = 20;

class SearchPaneHost {
public:
    virtual ~SearchPaneHost() = default;
    virtual void setProgress(const std::u16string &text) = 0;
    // Stop shown (and Start hidden) while searching.
    virtual void showSearching(bool searching) = 0;
    // Rows [first, first + count) were appended: one insertion.
    virtual void rowsAppended(int first, int count) = 0;
    virtual void rowsCleared() = 0;
    virtual void focusQuery() = 0;
    // DOC_EVENT_PANE_RELAYOUT to the pane.
    virtual void postRelayout() = 0;
    // The outline pane's item for a page; false without an outline pane.
    virtual bool outlineTitle(int page, bool exact, std::u16string *title) = 0;
    virtual void selectOutlineItem(int page, bool exact) = 0;
    virtual int textWidth(const std::u16string &text) = 0;
};

class SearchPaneCore {
public:
    explicit SearchPaneCore(SearchPaneHost *host);
    // Stops the threads before the tool goes.
    ~SearchPaneCore();
    SearchPaneCore(const SearchPaneCore &) = delete;
    SearchPaneCore &operator=(const SearchPaneCore &) = delete;

    void SetBook(CPDFBook *book);
    CPDFBook *book() const { return book_; }
    CTextFindTool *tool() const { return tool_.get(); }
    SearchViewSettings &settings() { return settings_; }
    const SearchViewSettings &settings() const { return settings_; }
    const std::vector<SearchRow> &rows() const { return rows_; }
    bool searching() const { return searching_; }
    bool timerRunning() const;
    const std::u16string &progress() const { return progress_; }

    void Start(const std::u16string &query);
    void Stop();
    void Clear();
    // Timer 454.
    void OnTimer();
    // A chosen row (-1: none): its page's hits or its hit selected in the view.
    void RowClicked(int row);
    // The tool's options; false without a tool.
    bool ToggleMatchCase();
    bool ToggleWholeWord();

private:
    void StopThreads();
    void StopTimer();
    void StartTimer(int delayMs);
    // The pending rows (within the time budget when budgeted); whether
    // found pages still wait for theirs.
    bool AddRows(bool budgeted);
    void ClearRows();
    void ClearBookSelection();
    void SetProgress(int textId);
    void Announce(int argument);

    SearchPaneHost *host_;
    CPDFBook *book_ = nullptr;
    CPDFTextExtractor *extractor_ = nullptr;
    std::unique_ptr<CTextFindTool> tool_;
    std::vector<SearchRow> rows_;
    int shown_ = 0;
    plat::TimerId timer_ = 0;
    bool searching_ = false;
    std::u16string progress_;
    SearchViewSettings settings_;
};

}  // namespace tavro

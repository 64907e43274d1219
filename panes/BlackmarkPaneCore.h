#pragma once
// The redaction marks pane's search-and-mark logic behind a host: the
// query, a set of regular expressions or a predefined pattern searched page
// by page on the user-interface thread (a timer tick of at most 10 pages
// that lists at most one page), the rows of the found pages with their
// context, a chosen row shown in the view, and matches made into Redact
// marks in one undo step. Regular expressions run in the script engine's
// search realm through the pattern script (RedactPatterns.h).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panes/SearchRows.h"
#include "text/TextSelection.h"
#include "ui/core/Timers.h"

class CPDFBook;
class CPDFTextExtractor;

namespace tavro {

// One timer for the whole page loop: the first tick after 10 ms, later
// ticks at once; up to 10 pages a tick.
constexpr int kBlackmarkTimerId = 454;
constexpr int kBlackmarkFirstTickMs = 10;
constexpr int kBlackmarkPagesPerTick = 10;

class BlackmarkPaneHost {
public:
    virtual ~BlackmarkPaneHost() = default;
    virtual void setStatus(const std::u16string &text) = 0;
    // Stop shown (and Start hidden) while searching.
    virtual void showSearching(bool searching) = 0;
    virtual void rowsAppended(int first, int count) = 0;
    virtual void rowsCleared() = 0;
    virtual void focusQuery() {}
    // DOC_EVENT_PANE_RELAYOUT to the pane.
    virtual void postRelayout() {}
    virtual int textWidth(const std::u16string &text) = 0;
    // The search-result view (command 33152).
    virtual void showResultsView() {}
    // The view's deselect command (57632) through the main window.
    virtual void deselectInView() {}
    // The docking pane 368 shown.
    virtual void showPane() {}
    // The check boxes read back after Clear and Start changed them.
    virtual void optionsChanged() {}
};

// The pane's check boxes and search flags as the options read them.
struct BlackmarkOptions {
    bool patternMode = false;  // box 6020
    int pattern = 0;           // list 1021
    bool regexBox = false;     // box 6018
    bool sortBox = true;       // box 6019
    bool caseSensitive = false;
    bool wholeWords = false;
};

class BlackmarkPaneCore {
public:
    explicit BlackmarkPaneCore(BlackmarkPaneHost *host);
    ~BlackmarkPaneCore();
    BlackmarkPaneCore(const BlackmarkPaneCore &) = delete;
    BlackmarkPaneCore &operator=(const BlackmarkPaneCore &) = delete;

    void SetBook(CPDFBook *book);
    CPDFBook *book() const { return book_; }
    BlackmarkOptions &options() { return options_; }
    const BlackmarkOptions &options() const { return options_; }

    void Start(const std::u16string &query);
    void Stop();
    void Clear();
    // The tick of the page loop.
    void OnTimer();
    bool searching() const { return running_; }
    // A chosen row (-1: none) shown in the view.
    void RowClicked(int row);
    // Every listed match, or those of the chosen rows (a page row: all of
    // its page's), as Redact marks in one undo step: the number made.
    int AddRedactAll();
    int AddRedactSelected(const std::vector<int> &rows);

    // --- what the pane and its tests read
    const std::vector<SearchRow> &rows() const { return rows_; }
    int resultCount() const { return int(results_.size()); }
    const CTextSelection *GetResult(int index) const;
    int pageCounter() const { return page_; }
    const std::u16string &status() const { return status_; }
    bool sortText() const { return sortText_; }
    bool useRegex() const { return useRegex_; }
    // Pages the script engine stopped or failed on: not searched, which is
    // not the same as searched without a match.
    const std::vector<int> &unsearchedPages() const { return unsearched_; }
    const std::vector<std::u16string> &patterns() const { return patterns_; }

    // --- the steps, for the tests
    bool PreparePatterns();
    int SearchPage(int page);

private:
    void SetTextExtractor(CPDFTextExtractor *text);
    void KillTimer();
    void StartTimer(int delayMs);
    void ClearRows();
    void ClearResults();
    void ReadOptions();
    void ClearBookSelection();
    void Announce(int argument);
    void SetStatus(int textId, int count);
    void ShowIdle();
    int SearchPageText(int page);
    int SearchPagePattern(int page);
    void AddResultRows();
    // (result, match) pairs, match -1 for every match of the result.
    int MarkMatches(const std::vector<std::pair<int, int>> &picks);

    BlackmarkPaneHost *host_;
    CPDFBook *book_ = nullptr;
    CPDFTextExtractor *text_ = nullptr;
    BlackmarkOptions options_;
    bool sortText_ = true;
    bool useRegex_ = false;
    std::vector<std::u16string> patterns_;
    std::vector<std::unique_ptr<CTextSelection>> results_;
    std::vector<SearchRow> rows_;
    std::vector<int> unsearched_;
    int page_ = 0;
    plat::TimerId timer_ = 0;
    // From a started search to its end, Stop or Clear.
    bool running_ = false;
    std::u16string status_;
    // Guards the results.
    std::recursive_mutex lock_;
};

}  // namespace tavro

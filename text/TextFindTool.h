#pragma once
// One text search of a document: the query, its options and the hit lists
// found so far, driven by worker threads. Find-next jobs step to the next
// or previous hit, searching page after page with wrap-around, and hand
// the hit to the document controller; page-scan jobs search every page in
// the background for the search pane. Workers reach the window only by
// posting, so waiting for them never depends on the user-interface thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "text/TextSelection.h"

class CPDFTextExtractor;
struct FindNextJob;

namespace tavro {

// The window event codes a find-next job posts.
constexpr int kDocEventSelectionChanged = 4;
constexpr int kDocEventSearchNotFound = 54;

// What a find-next job needs of the document controller. Called on the
// worker thread: implementations take their own locks and post to the
// window.
class TextFindHost {
public:
    virtual ~TextFindHost() = default;
    virtual int GetPageCount() = 0;
    // The page the view shows first.
    virtual int GetFirstShownPage() = 0;
    // Deletes the text selections (ClearPageObjects).
    virtual void ClearPageObjects() = 0;
    virtual void InvalidateView() = 0;
    // WM_DOC_EVENT through the window seam, from any thread.
    virtual void PostDocEvent(int code, intptr_t argument) = 0;
    // Takes over a selection with quads: selection mode 1, appended to the
    // controller's list under its selection lock.
    virtual void AddTextSelection(std::unique_ptr<CTextSelection> selection) = 0;
};

}  // namespace tavro

class CTextFindTool {
public:
    explicit CTextFindTool(CPDFTextExtractor *extractor);
    // Cancels and waits for the jobs still working on this tool.
    virtual ~CTextFindTool();
    CTextFindTool(const CTextFindTool &) = delete;
    CTextFindTool &operator=(const CTextFindTool &) = delete;

    void ClearResults();
    // Searches one page; a non-empty query replaces the tool's. The number of hits.
    int SearchPage(int page, const std::u16string &query);
    std::u16string GetSearchText() const;
    int GetResultCount() const;
    // A copy of the ranges and page of hit list i (empty page -1 outside).
    CTextSelection GetResult(int i) const;

    std::atomic<int32_t> currentPage = -1;
    std::atomic<int32_t> currentHit = -1;
    CPDFTextExtractor *extractor;
    tavro::TextFindHost *book = nullptr;
    int32_t matchCase = 0, wholeWord = 0, termMode = 0, crossLineEnds = 0;
    std::atomic<int32_t> useCache = 1;

private:
    friend int FindNextThreadProc(std::unique_ptr<FindNextJob> job);
    mutable std::recursive_mutex lock;
    std::u16string query;
    std::vector<std::unique_ptr<CTextSelection>> results;
};

void StartFindNextThread(CTextFindTool *tool, const std::u16string &query, int startPage, int direction);
void CancelFindNextThreads();
void WaitFindNextThreads();
int CountFindNextThreads();
void StartPageScanThread(CTextFindTool *tool, const std::u16string &query, int lastPage);
void CancelPageScanThreads();
void WaitPageScanThreads();
int CountPageScanThreads();

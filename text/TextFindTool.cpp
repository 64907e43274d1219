#include "text/TextFindTool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "text/PDFTextExtractor.h"

// What every job of either family holds; cancel is set by the
// user-interface thread and read by the worker between pages.
struct TextFindJob {
    CTextFindTool *tool = nullptr;
    std::u16string query;
    std::atomic<int32_t> cancel = 0;
};

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr int kLowestPriorityNice = 19;

// One family of jobs: its list, the list's lock, the run lock that makes
// its jobs run one after another, and a signal when a job leaves the list.
struct Family {
    std::mutex listLock;
    std::condition_variable left;
    std::vector<TextFindJob *> jobs;
    std::mutex runLock;

    void add(TextFindJob *job) {
        std::lock_guard<std::mutex> hold(listLock);
        jobs.push_back(job);
    }
    void remove(TextFindJob *job) {
        {
            std::lock_guard<std::mutex> hold(listLock);
            jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
        }
        left.notify_all();
    }
    void cancel(const CTextFindTool *only = nullptr) {
        std::lock_guard<std::mutex> hold(listLock);
        for (TextFindJob *j : jobs)
            if (!only || j->tool == only) j->cancel = 1;
    }
    // Until no job (of the tool, when given) is listed; checks at least
    // every poll interval.
    void wait(const CTextFindTool *only = nullptr) {
        std::unique_lock<std::mutex> hold(listLock);
        auto done = [&] {
            return std::none_of(jobs.begin(), jobs.end(), [&](TextFindJob *j) { return !only || j->tool == only; });
        };
        while (!done()) left.wait_for(hold, kPollInterval);
    }
    int count() {
        std::lock_guard<std::mutex> hold(listLock);
        return int(jobs.size());
    }
};

// Process-wide and never destroyed, so a worker finishing at exit never
// meets a destroyed family.
Family &FindNextFamily() {
    static Family *f = new Family;
    return *f;
}
Family &PageScanFamily() {
    static Family *f = new Family;
    return *f;
}

int PageAt(int b, int i, int n, int direction) {
    int k = direction > 0 ? b + i - 1 : 2 * n + b - i - 1;
    return ((k % n) + n) % n + 1;
}

struct PageScanJob : TextFindJob {
    int firstPage = 1;
    int lastPage = 0;
};
}  // namespace

struct FindNextJob : TextFindJob {
    int startPage = 1;
    int direction = 1;
};

CTextFindTool::CTextFindTool(CPDFTextExtractor *e) : extractor(e) {}

CTextFindTool::~CTextFindTool() {
    FindNextFamily().cancel(this);
    PageScanFamily().cancel(this);
    FindNextFamily().wait(this);
    PageScanFamily().wait(this);
    ClearResults();
}

void CTextFindTool::ClearResults() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    results.clear();
    currentPage = -1;
    currentHit = -1;
    query.clear();
}

int CTextFindTool::SearchPage(int page, const std::u16string &q) {
    std::u16string text;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (!q.empty()) query = q;
        text = query;
    }
    if (!extractor->PageContainsText(page, text.c_str(), matchCase, wholeWord, termMode, crossLineEnds)) return 0;
    std::unique_ptr<CTextSelection> hits(
        extractor->FindTextOnPage(page, text.c_str(), matchCase, wholeWord, termMode, crossLineEnds));
    if (!hits || hits->GetRangeCount() == 0) return 0;
    const int count = hits->GetRangeCount();
    std::lock_guard<std::recursive_mutex> hold(lock);
    results.push_back(std::move(hits));
    return count;
}

std::u16string CTextFindTool::GetSearchText() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return query;
}

int CTextFindTool::GetResultCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return int(results.size());
}

CTextSelection CTextFindTool::GetResult(int i) const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (i < 0 || i >= int(results.size())) return CTextSelection(-1);
    CTextSelection copy(results[size_t(i)]->page);
    copy.ranges = results[size_t(i)]->ranges;
    return copy;
}

namespace {
void ShowSelection(CTextFindTool &tool, std::unique_ptr<CTextSelection> sel) {
    tavro::TextFindHost *book = tool.book;
    if (!book) return;
    book->PostDocEvent(tavro::kDocEventSelectionChanged, 0);
    book->ClearPageObjects();
    if (sel && !sel->quads.empty()) book->AddTextSelection(std::move(sel));
    book->PostDocEvent(tavro::kDocEventSelectionChanged, 1);
}
}  // namespace

int FindNextThreadProc(std::unique_ptr<FindNextJob> job) {
    Family &family = FindNextFamily();
    {
        std::lock_guard<std::mutex> run(family.runLock);
        CTextFindTool &tool = *job->tool;
        CPDFTextExtractor &text = *tool.extractor;
        int b = job->startPage;
        std::unique_ptr<CTextSelection> shown;
        bool done = false;
        {
            std::lock_guard<std::recursive_mutex> hold(tool.lock);
            if (tool.query == job->query && !tool.results.empty() && tool.results[0]->page == tool.currentPage) {
                const CTextSelection &hits = *tool.results[0];
                int candidate = tool.currentHit + (job->direction > 0 ? 1 : -1);
                if (const TextRange *r = hits.GetRange(candidate)) {
                    shown.reset(text.SelectTextRange(hits.page, true, false, (*r)[0], (*r)[1], (*r)[2], (*r)[3]));
                    if (shown) {
                        tool.currentHit = candidate;
                        done = true;
                    }
                }
                if (!done) b = tool.currentPage + (job->direction > 0 ? 1 : -1);
            }
        }
        if (!done && job->direction != 0) {
            tool.ClearResults();
            const int n = tool.book ? tool.book->GetPageCount() : text.GetPageCount();
            int found = 0;
            for (int i = 0; i < n && !job->cancel; ++i) {
                int page = PageAt(b, i, n, job->direction);
                if (tool.SearchPage(page, job->query) > 0) {
                    found = page;
                    break;
                }
                std::this_thread::yield();
            }
            if (job->cancel) {
                tool.ClearResults();
            } else if (found) {
                {
                    std::lock_guard<std::recursive_mutex> hold(tool.lock);
                    const CTextSelection &hits = *tool.results[0];
                    int index = job->direction > 0 ? 0 : hits.GetRangeCount() - 1;
                    const TextRange &r = *hits.GetRange(index);
                    shown.reset(text.SelectTextRange(hits.page, true, false, r[0], r[1], r[2], r[3]));
                    tool.currentHit = index;
                }
                tool.currentPage = found;
                done = true;
            } else if (tool.book && b == tool.book->GetFirstShownPage()) {
                tool.book->ClearPageObjects();
                tool.book->InvalidateView();
                tool.book->PostDocEvent(tavro::kDocEventSearchNotFound, 0);
            }
        }
        if (done) ShowSelection(tool, std::move(shown));
    }
    family.remove(job.get());
    return 0;
}

namespace {
int PageScanThreadProc(std::unique_ptr<PageScanJob> job) {
    Family &family = PageScanFamily();
    // The scan gives way to every other thread.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), kLowestPriorityNice);
    {
        std::lock_guard<std::mutex> run(family.runLock);
        const int step = job->lastPage < job->firstPage ? -1 : 1;
        int a = job->firstPage;
        if (a != job->lastPage + step) {
            while (!job->cancel) {
                job->tool->SearchPage(a, job->query);
                job->tool->currentPage = a;
                std::this_thread::yield();
                if (a == job->lastPage) break;
                a += step;
            }
        }
    }
    family.remove(job.get());
    return 0;
}
}  // namespace

void StartFindNextThread(CTextFindTool *tool, const std::u16string &query, int startPage, int direction) {
    auto job = std::make_unique<FindNextJob>();
    job->tool = tool;
    job->query = query;
    job->startPage = startPage;
    job->direction = direction;
    CancelFindNextThreads();
    FindNextFamily().add(job.get());
    std::thread(FindNextThreadProc, std::move(job)).detach();
}

void CancelFindNextThreads() { FindNextFamily().cancel(); }
void WaitFindNextThreads() { FindNextFamily().wait(); }
int CountFindNextThreads() { return FindNextFamily().count(); }

void StartPageScanThread(CTextFindTool *tool, const std::u16string &query, int lastPage) {
    auto job = std::make_unique<PageScanJob>();
    job->tool = tool;
    job->query = query;
    job->lastPage = lastPage;
    tool->useCache = 1;
    CancelPageScanThreads();
    PageScanFamily().add(job.get());
    std::thread(PageScanThreadProc, std::move(job)).detach();
}

void CancelPageScanThreads() { PageScanFamily().cancel(); }
void WaitPageScanThreads() { PageScanFamily().wait(); }
int CountPageScanThreads() { return PageScanFamily().count(); }

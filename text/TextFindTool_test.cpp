#include "text/TextFindTool.h"

#include <gtest/gtest.h>

#include <mutex>

#include "support/text/TextPageDoc.h"

using namespace tavro::test;

namespace {

// Records what the workers hand to the document controller.
class RecordingHost : public tavro::TextFindHost {
public:
    explicit RecordingHost(int pagesA) : pages(pagesA) {}
    int GetPageCount() override { return pages; }
    int GetFirstShownPage() override { return 1; }
    void ClearPageObjects() override {
        std::lock_guard<std::mutex> hold(lock);
        selections.clear();
    }
    void InvalidateView() override {}
    void PostDocEvent(int code, intptr_t argument) override {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back({code, int(argument)});
    }
    void AddTextSelection(std::unique_ptr<CTextSelection> s) override {
        std::lock_guard<std::mutex> hold(lock);
        selections.push_back(std::move(s));
    }
    // The page and first word of the selection shown.
    std::pair<int, int> shown() {
        std::lock_guard<std::mutex> hold(lock);
        if (selections.empty()) return {0, -1};
        return {selections.back()->page, selections.back()->mainRange[0]};
    }
    int notFound() {
        std::lock_guard<std::mutex> hold(lock);
        return int(std::count(events.begin(), events.end(), std::pair<int, int>{tavro::kDocEventSearchNotFound, 0}));
    }

    const int pages;
    std::mutex lock;
    std::vector<std::pair<int, int>> events;
    std::vector<std::unique_ptr<CTextSelection>> selections;
};

std::string Text(const std::string &s) { return "BT /F1 10 Tf 20 250 Td (" + s + ") Tj ET"; }

class FindWorkers : public ::testing::Test {
protected:
    void open(const std::vector<TextPageSpec> &pages) {
        book = std::make_unique<TextBookStandIn>(TextDocBytes(pages));
        host = std::make_unique<RecordingHost>(int(pages.size()));
        tool = std::make_unique<CTextFindTool>(book->GetTextPage());
        tool->book = host.get();
    }
    std::pair<int, int> findNext(const std::u16string &q, int page, int direction) {
        StartFindNextThread(tool.get(), q, page, direction);
        WaitFindNextThreads();
        return host->shown();
    }
    void TearDown() override {
        CancelFindNextThreads();
        CancelPageScanThreads();
        WaitFindNextThreads();
        WaitPageScanThreads();
    }

    TextTestEngine engine;
    std::unique_ptr<TextBookStandIn> book;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<CTextFindTool> tool;
};

TEST_F(FindWorkers, FindNextWalksThePageThenTheNextPagesAndWraps) {
    open({{Text("cat dog cat bird cat")}, {Text("nothing here")}, {Text("a cat again")}});
    EXPECT_EQ(findNext(u"cat", 1, 1), std::make_pair(1, 0));
    EXPECT_EQ(findNext(u"cat", 1, 1), std::make_pair(1, 2));
    EXPECT_EQ(findNext(u"cat", 1, 1), std::make_pair(1, 4));
    EXPECT_EQ(findNext(u"cat", 1, 1), std::make_pair(3, 1));
    EXPECT_EQ(findNext(u"cat", 3, 1), std::make_pair(1, 0));   // wrapped to page 1
    EXPECT_EQ(findNext(u"cat", 1, -1), std::make_pair(3, 1));  // backwards from the first hit
    EXPECT_EQ(findNext(u"cat", 3, -1), std::make_pair(1, 4));  // the last hit of page 1
    EXPECT_EQ(host->notFound(), 0);
    EXPECT_EQ(tool->GetSearchText(), u"cat");
}

TEST_F(FindWorkers, NothingFoundFromTheFirstShownPageIsReportedOnce) {
    open({{Text("one")}, {Text("two")}});
    findNext(u"zebra", 1, 1);
    EXPECT_EQ(host->notFound(), 1);
    findNext(u"zebra", 2, 1);
    EXPECT_EQ(host->notFound(), 1);
}

TEST_F(FindWorkers, PageScanCollectsEveryPageAndCancelStopsIt) {
    std::vector<TextPageSpec> pages;
    for (int i = 1; i <= 60; ++i) pages.push_back({Text(i % 2 ? "odd page" : "even page")});
    open(pages);
    StartPageScanThread(tool.get(), u"odd", 60);
    WaitPageScanThreads();
    EXPECT_EQ(tool->GetResultCount(), 30);
    EXPECT_EQ(tool->GetResult(1).page, 3);
    tool->ClearResults();
    // Cancels racing the workers: each start cancels the scan before it.
    for (int round = 0; round < 5; ++round) StartPageScanThread(tool.get(), u"even", 60);
    CancelPageScanThreads();
    WaitPageScanThreads();
    EXPECT_EQ(CountPageScanThreads(), 0);
    EXPECT_LT(tool->GetResultCount(), 5 * 30);
}

TEST_F(FindWorkers, TheUserInterfaceThreadSharesTheServiceWithTheWorkers) {
    std::vector<TextPageSpec> pages;
    for (int i = 1; i <= 30; ++i) pages.push_back({Text("some words on page " + std::to_string(i))});
    open(pages);
    CPDFTextExtractor &text = *book->GetTextPage();
    StartPageScanThread(tool.get(), u"words", 30);
    StartFindNextThread(tool.get(), u"page", 5, 1);
    for (int i = 0; i < 200; ++i) {
        const int page = 1 + i % 30;
        EXPECT_EQ(text.GetLineCount(page), 1);
        if (i % 7 == 0) text.InvalidatePage(page);
        if (i % 50 == 0) text.ResetCache();
        std::unique_ptr<CTextSelection> sel(text.SelectTextRange(page, true, false, 0, 0, 4, 1));
        EXPECT_TRUE(sel);
        if (i % 40 == 0) CancelPageScanThreads();
    }
    WaitPageScanThreads();
    WaitFindNextThreads();
    EXPECT_EQ(CountFindNextThreads() + CountPageScanThreads(), 0);
}

TEST_F(FindWorkers, DeletingTheToolWaitsForItsJobs) {
    std::vector<TextPageSpec> pages(40, TextPageSpec{Text("word")});
    open(pages);
    StartPageScanThread(tool.get(), u"word", 40);
    tool.reset();
    EXPECT_EQ(CountPageScanThreads(), 0);
}

}  // namespace

// The search pane's logic on real books and page-scan threads: an empty
// query starts nothing, no match completes with its text, contexts start at
// the line in English and one character before the hit in Japanese, Hebrew
// hits are right to left, outline titles name page rows, Stop reports the
// pages found, a page of 70,000 hits lists and opens its last one, and
// closing the document mid-search stops the threads first.
#include "panes/SearchPaneCore.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/shell/SkinFixtures.h"
#include "support/text/TextPageDoc.h"
#include "support/ui/TestUi.h"
#include "text/TextFindTool.h"

namespace {

using namespace tavro;

class TestSearchHost : public SearchPaneHost {
public:
    void setProgress(const std::u16string &text) override { progress = plat::Utf16ToUtf8(text); }
    void showSearching(bool s) override { searching = s; }
    void rowsAppended(int, int count) override {
        ++batches;
        rows += count;
    }
    void rowsCleared() override { rows = 0; }
    void focusQuery() override {}
    void postRelayout() override {}
    bool outlineTitle(int page, bool, std::u16string *title) override {
        if (!hasOutline) return false;
        *title = page == 3 ? u"Chapter 2" : u"";
        return true;
    }
    void selectOutlineItem(int page, bool) override { outlinePage = page; }
    int textWidth(const std::u16string &text) override { return 6 * int(text.size()); }

    std::string progress;
    bool searching = false;
    int batches = 0, rows = 0;
    bool hasOutline = false;
    int outlinePage = 0;
};

std::string Lines(const std::vector<std::string> &lines) {
    std::string s = "BT /F1 10 Tf 20 280 Td 12 TL";
    for (const std::string &line : lines) s += " (" + line + ") Tj T*";
    return s + " ET";
}

std::string Unicode(const std::u16string &text) { return "BT /F4 12 Tf 20 250 Td " + test::Utf16Hex(text) + " Tj ET"; }

class SearchPane : public test::BookEngineTest {
protected:
    void Open(const std::vector<test::TextPageSpec> &pages) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("search.pdf", test::TextDocBytes(pages))), 1);
        core = std::make_unique<SearchPaneCore>(&host);
        core->SetBook(book.get());
    }
    void ReleaseBooks() override {
        core.reset();
        book.reset();
    }
    // Searches to the end: the threads finish, then the timer takes the rows.
    void Search(const std::u16string &query) {
        core->Start(query);
        WaitPageScanThreads();
        ui.timers.advance(std::chrono::milliseconds(kSearchTickMs));
    }
    std::string Column1(size_t row) { return plat::Utf16ToUtf8(core->rows()[row].column1); }

    plat::test::TestUi ui;
    test::TempDir dir;
    TestSearchHost host;
    std::unique_ptr<SearchPaneCore> core;
};

TEST(SearchViewSettings, ProfileThenSkinThenTheSearchViewFile) {
    plat::test::TestUi ui;
    test::ScopedSkinHome home;
    WriteSettingDword("SearchView-DisplayOutline", 1);
    WriteSettingDword("SearchView-DisplayExactOutline", 1);
    home.writeSkinFile("look.ini", "[Preferences]\nSearchView-SyncOutline=1\n[Skin]\nSearchView=results.ini\n");
    home.writeSkinFile("results.ini",
                       "[Result]\nDisplayOutline=0\nTitle0=Seite\nColumnWidth1=300\nMessage0=S. %1\nMessage1=%1 x\n");
    SetSkinFile("look.ini");
    SearchViewSettings settings;
    EXPECT_EQ(settings.message1, u"%1 words");
    settings.Load();
    EXPECT_FALSE(settings.displayOutline);  // the search-view file has the last word
    EXPECT_TRUE(settings.exactOutline);     // only the profile names it
    EXPECT_TRUE(settings.syncOutline);      // the skin's preference
    EXPECT_EQ(settings.title0, u"Seite");
    EXPECT_EQ(settings.width1, 300);
    EXPECT_EQ(settings.message0, u"S. %1");
    EXPECT_EQ(settings.message1, u"%1 x");
}

TEST_F(SearchPane, EmptyQueriesAndNoMatch) {
    Open({{Lines({"nothing to see"})}});
    core->Start(u"  \t\r\n ");
    EXPECT_EQ(host.progress, " ");
    EXPECT_FALSE(host.searching);
    EXPECT_FALSE(core->timerRunning());
    Search(u"zebra");
    EXPECT_EQ(host.progress, "Completed - No matching word");
    EXPECT_FALSE(host.searching);
    EXPECT_TRUE(core->rows().empty());
}

TEST_F(SearchPane, ContextsOfEnglishJapaneseAndHebrewHits) {
    Open({{Lines({"first line here", "the Foo word", "third line", "fourth line"})},
          {Unicode(u"日本語のテキスト")},
          {Unicode(test::DrawnOrder(u"שלום עולם"))}});
    Search(u"Foo");
    EXPECT_EQ(host.progress, "Completed - found on 1 pages");
    ASSERT_EQ(core->rows().size(), 2u);
    EXPECT_EQ(plat::Utf16ToUtf8(core->rows()[0].column0), "   1");
    EXPECT_EQ(Column1(0), "1 words");
    // From the start of the hit's line to the end of the next.
    const SearchRow &hit = core->rows()[1];
    EXPECT_EQ(Column1(1), "the Foo word third line");
    EXPECT_EQ(hit.before, 4);
    EXPECT_EQ(hit.length, 3);
    EXPECT_EQ(hit.beforeWidth, 24);
    EXPECT_EQ(hit.matchWidth, 18);
    EXPECT_FALSE(hit.rightToLeft);

    Search(u"テキスト");
    ASSERT_EQ(core->rows().size(), 2u);
    EXPECT_EQ(core->rows()[1].column1.substr(0, 5), u"のテキスト");
    EXPECT_EQ(core->rows()[1].before, 1);

    // Hebrew drawn as a page shows it, searched as it is read and typed.
    Search(u"עולם");
    ASSERT_EQ(core->rows().size(), 2u);
    EXPECT_TRUE(core->rows()[1].rightToLeft);
    EXPECT_EQ(core->rows()[0].page, 3);
    EXPECT_EQ(core->rows()[1].column1.substr(core->rows()[1].before, 4), u"עולם");
    Search(u"שלום עולם");
    EXPECT_EQ(core->rows().size(), 2u) << "two words in the order they are read";
    Search(u"םלוע");
    EXPECT_TRUE(core->rows().empty()) << "the glyphs' drawn order is not a word";
}

TEST_F(SearchPane, OutlineTitlesNamePageRows) {
    Open({{Lines({"Foo"})}, {Lines({"Foo"})}, {Lines({"Foo"})}});
    host.hasOutline = true;
    core->settings().displayOutline = true;
    core->settings().syncOutline = true;
    Search(u"Foo");
    // One row a page, no hit rows.
    ASSERT_EQ(core->rows().size(), 3u);
    EXPECT_EQ(plat::Utf16ToUtf8(core->rows()[2].column0), "   3 - Chapter 2 ");
    EXPECT_EQ(plat::Utf16ToUtf8(core->rows()[0].column0), "   1 -  ");
    core->RowClicked(2);
    EXPECT_EQ(host.outlinePage, 3);
    EXPECT_EQ(book->m_selections.size(), 1u);
}

TEST_F(SearchPane, StopReportsThePagesFound) {
    Open({{Lines({"Foo Foo Foo"})}, {Lines({"nothing"})}, {Lines({"Foo and Foo"})}});
    core->Start(u"Foo");
    EXPECT_TRUE(host.searching);
    WaitPageScanThreads();
    core->Stop();
    EXPECT_EQ(host.progress, "Stoped - found on 2 pages");
    EXPECT_FALSE(host.searching);
    EXPECT_EQ(core->rows().size(), 2u + 5u);
    EXPECT_FALSE(core->timerRunning());
}

TEST_F(SearchPane, APageOfSeventyThousandHitsListsAndOpensItsLast) {
    // 1000 lines of 70 hits on one tall page.
    std::string line;
    for (int i = 0; i < 70; ++i) line += "a ";
    std::string content = "BT /F1 8 Tf 10 12090 Td 12 TL";
    for (int i = 0; i < 1000; ++i) content += " (" + line + ") Tj T*";
    content += " ET";
    Open({{content, 0, 620, 12100}});
    Search(u"a");
    ASSERT_EQ(core->rows().size(), 1u + 70000u);
    EXPECT_EQ(host.batches, 1);  // one insertion for the tick
    const SearchRow &last = core->rows().back();
    EXPECT_EQ(last.hit, 69999);
    EXPECT_EQ(last.length, 1);
    core->RowClicked(int(core->rows().size()) - 1);
    ASSERT_EQ(book->m_selections.size(), 1u);
    EXPECT_EQ(book->m_selections[0]->page, 1);
    EXPECT_FALSE(book->m_selections[0]->quads.empty());
}

TEST_F(SearchPane, ClosingTheDocumentMidSearchStopsTheThreadsFirst) {
    std::vector<test::TextPageSpec> pages(60, {Lines({"Foo bar baz", "more Foo"})});
    Open(pages);
    core->Start(u"Foo");
    book->CloseDocument();
    core->SetBook(nullptr);
    EXPECT_EQ(CountPageScanThreads(), 0);
    EXPECT_EQ(core->tool(), nullptr);
    EXPECT_TRUE(core->rows().empty());
    EXPECT_FALSE(core->timerRunning());
}

}  // namespace

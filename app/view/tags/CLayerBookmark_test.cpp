// The bookmark layer on a book with the program's tag and writer services:
// its commands, and the automatic saving of the tags.
#include "view/tags/CLayerBookmark.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "book/ViewerSettings.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/ui/TestUi.h"
#include "view/tags/BookTagService.h"

namespace {

using tavro::CLayerBookmark;
using tavro::TagNotice;

// Three pages; page 1 carries a stored tag.
std::string TaggedDocument() {
    tavro::test::PdfBuilder b;
    b.addObjectAt(20, 0, "[<< /Type /TAVROBookmark /P 3 0 R /T (one) /C [0 0 1] >>]");
    return tavro::test::PagesDocument(b,
                                      {"/MediaBox [0 0 200 200]", "/MediaBox [0 0 200 200]", "/MediaBox [0 0 200 200]"},
                                      "", "/TAVROBookmarks 20 0 R");
}

std::string Bytes(const std::string &path) {
    std::string s;
    tavro::test::ReadFileBytes(path, &s);
    return s;
}

class BookmarkLayerTest : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        previous = tavro::GetBookServiceFactory();
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.tags = tavro::MakeBookTagService;
        tavro::SetBookServiceFactory(f);
        path = dir.writeFile("tagged.pdf", TaggedDocument());
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
        layer = std::make_unique<CLayerBookmark>(book.get(), nullptr);
        layer->OnDocEvent(DOC_EVENT_DOC_ATTACHED, 0);
    }
    void TearDown() override {
        layer.reset();
        BookEngineTest::TearDown();
        tavro::SetBookServiceFactory(previous);
        tavro::SetUserTagFolder({});
    }
    CUserTagManager &Tags() { return tavro::BookTagsOf(*book)->Tags(); }
    bool Enabled(int id) {
        tavro::CmdUI state;
        EXPECT_TRUE(layer->OnUpdateCmd(id, state));
        return state.enabled;
    }
    // What the book view brings back after a change.
    void Notice(int kind) { layer->OnDocEvent(DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kind, tavro::kNoTagIndex)); }

    // What the view brings back after a change, and the save's delay.
    void NoticeAndWait(int kind) {
        Notice(kind);
        ui.timers.advance(tavro::kTagSaveDelay);
    }

    plat::test::TestUi ui;
    tavro::BookServiceFactory previous;
    tavro::test::TempDir dir;
    std::string path;
    std::unique_ptr<CLayerBookmark> layer;
};

TEST_F(BookmarkLayerTest, AddRemoveAndToggleFollowTheCurrentPage) {
    ASSERT_EQ(Tags().Count(), 1);
    EXPECT_FALSE(Enabled(tavro::kCmdAddBookmark));  // page 1 has its tag
    EXPECT_TRUE(Enabled(tavro::kCmdRemoveBookmark));
    EXPECT_TRUE(Enabled(tavro::kCmdExportBookmarks));

    tavro::SetCurrentTagColor(0x00FF00);
    book->m_currentPage = 3;
    EXPECT_TRUE(Enabled(tavro::kCmdAddBookmark));
    EXPECT_TRUE(layer->OnCmdMsg(tavro::kCmdAddBookmark));
    ASSERT_EQ(Tags().Count(), 2);
    EXPECT_EQ(Tags().GetTag(1)->title, u"Page 3");
    EXPECT_EQ(Tags().GetTag(1)->color, 0x00FF00u);
    EXPECT_TRUE(Tags().dirty);
    EXPECT_EQ(book->m_modified, 1);
    EXPECT_EQ(tavro::BookTagsOf(*book)->Store().FindTagByPage(3), 1);
    EXPECT_FALSE(Enabled(tavro::kCmdAddBookmark));

    layer->OnCmdMsg(tavro::kCmdToggleBookmark);  // page 3 has a tag: removed
    EXPECT_EQ(Tags().FindTagByPage(3), -1);
    EXPECT_EQ(tavro::BookTagsOf(*book)->Store().FindTagByPage(3), -1);

    layer->OnCmdMsg(tavro::kCmdHideBookmarks);
    EXPECT_FALSE(Tags().show);
    EXPECT_TRUE(Enabled(tavro::kCmdShowBookmarks));
    tavro::SetCurrentTagColor(CPageViewInfo::kDefaultColor);
}

using BookmarkLayerReferenceTest = BookmarkLayerTest;

TEST_F(BookmarkLayerReferenceTest, AutoSaveSavesOnceForARemovalAndNeverForPageTurns) {
    REQUIRE_TOOL("qpdf");
    tavro::ViewSettings().AutoSaveBookmark = 1;
    const std::string before = Bytes(path);
    book->m_currentPage = 1;
    layer->OnCmdMsg(tavro::kCmdRemoveBookmark);
    Notice(tavro::kTagListChanged);
    EXPECT_EQ(Bytes(path), before);  // not before the delay
    ui.timers.advance(tavro::kTagSaveDelay);
    const std::string saved = Bytes(path);
    EXPECT_NE(saved, before);
    EXPECT_EQ(tavro::test::QpdfProblems(path), "");
    EXPECT_FALSE(layer->SavePending());

    for (int turn = 0; turn < 20; ++turn) {
        layer->OnDocEvent(DOC_EVENT_CURRENT_PAGE, turn % 3 + 1);
        NoticeAndWait(0);
    }
    EXPECT_EQ(Bytes(path), saved);

    // A burst of changes (add on pages 2 and 3, remove the one of page 3)
    // saves once, after its last change.
    for (int page : {2, 3}) {
        book->m_currentPage = page;
        layer->OnCmdMsg(tavro::kCmdAddBookmark);
        Notice(tavro::kTagListChanged);
        ui.timers.advance(tavro::kTagSaveDelay / 2);
        EXPECT_EQ(Bytes(path), saved) << page;
    }
    layer->OnCmdMsg(tavro::kCmdRemoveBookmark);
    NoticeAndWait(tavro::kTagListChanged);
    EXPECT_GT(Bytes(path).size(), saved.size());
    EXPECT_EQ(tavro::test::QpdfProblems(path), "");

    // The saved file reopens with the tag of page 2 only.
    layer.reset();
    book = std::make_unique<CPDFBook>(kEditorBookName);
    ASSERT_EQ(book->OpenFile(path), 1);
    ASSERT_EQ(Tags().Count(), 1);
    EXPECT_EQ(Tags().GetTag(0)->page, 2);
    EXPECT_EQ(Tags().GetTag(0)->title, u"Page 2");
}

TEST_F(BookmarkLayerTest, ADownloadedDocumentWritesTheSideFileInstead) {
    tavro::ViewSettings().AutoSaveBookmark = 1;
    tavro::SetUserTagFolder(dir.path());
    book->m_displayName = u"downloaded.pdf";
    const std::string before = Bytes(path);
    book->m_currentPage = 2;
    layer->OnCmdMsg(tavro::kCmdAddBookmark);
    NoticeAndWait(tavro::kTagListChanged);
    EXPECT_EQ(Bytes(path), before);
    const std::string side = tavro::GetUserTagFilePath(*book);
    EXPECT_EQ(side, dir.path() + "/" + book->m_docKey + ".bmk");
    EXPECT_NE(Bytes(side).find("TitleU=Page 2\r\n"), std::string::npos);
    EXPECT_FALSE(Tags().dirty);
}

TEST_F(BookmarkLayerTest, ASaveInPlaceRewritesTheTagsFileWhereThereIsOne) {
    tavro::ViewSettings().AutoSaveBookmark = 0;
    tavro::SetUserTagFolder(dir.path());
    const std::string side = tavro::GetUserTagFilePath(*book);
    book->m_currentPage = 2;
    layer->OnCmdMsg(tavro::kCmdAddBookmark);
    ASSERT_EQ(book->SaveDocument(path), 1);
    EXPECT_NE(access(side.c_str(), F_OK), 0);  // none is made
    EXPECT_FALSE(Tags().dirty);

    Tags().dirty = true;
    ASSERT_TRUE(tavro::SaveUserTagFile(*book));
    book->m_currentPage = 3;
    layer->OnCmdMsg(tavro::kCmdAddBookmark);
    EXPECT_EQ(Bytes(side).find("TitleU=Page 3\r\n"), std::string::npos);
    ASSERT_EQ(book->SaveDocument(path), 1);
    EXPECT_NE(Bytes(side).find("TitleU=Page 3\r\n"), std::string::npos);
    EXPECT_FALSE(Tags().dirty);
}

TEST_F(BookmarkLayerTest, ImportTakesTheFileReadLastAndIgnoresPagesOutside) {
    auto file = [&](const std::string &name, const std::string &title, int page, const char *color) {
        return dir.writeFile(name, "Count=1\r\nTitleU=" + title +
                                       "\r\nWindowSize=1x1\r\nScrollPos=0,0\r\nCenterPos=0,0\r\nZoom=100 0\r\n"
                                       "Rotate=0\r\nPage=" +
                                       std::to_string(page) + "\r\nViewMode=0\r\nTagColor=" + color + "\r\n");
    };
    const std::string first = file("first.bmk", "first", 2, "255,0,0");
    const std::string second = file("second.bmk", "second", 2, "0,0,255");
    const std::string outside = file("outside.bmk", "outside", 9, "0,0,255");

    // Pages all outside the document: nothing changes.
    ui.prompt.answerFileDialog(plat::FileDialogResult{{outside}, 0});
    layer->OnCmdMsg(tavro::kCmdImportBookmarks);
    EXPECT_EQ(Tags().Count(), 1);
    EXPECT_FALSE(layer->SavePending());

    ui.prompt.answerFileDialog(plat::FileDialogResult{{first, second}, 0});
    layer->OnCmdMsg(tavro::kCmdImportBookmarks);
    ASSERT_EQ(Tags().Count(), 2);
    EXPECT_EQ(Tags().GetTag(1)->title, u"second");
    EXPECT_EQ(Tags().GetTag(1)->color, 0xFF0000u);
    EXPECT_TRUE(layer->SavePending());
    // The store has it too.
    EXPECT_EQ(tavro::BookTagsOf(*book)->Store().FindTagByPage(2), 1);
    ASSERT_EQ(ui.prompt.fileDialogs().size(), 2u);
    EXPECT_EQ(ui.prompt.fileDialogs()[1].mode, plat::FileDialogRequest::Mode::OpenMany);
}

TEST_F(BookmarkLayerTest, AddAndRemoveAreUndoStepsThatKeepListAndStoreInStep) {
    book->CreateUndoStack();
    CUndoStack &undo = *book->m_undoStack;
    CDocTagStore &store = tavro::BookTagsOf(*book)->Store();
    tavro::SetCurrentTagColor(0x00FF00);
    book->m_currentPage = 3;
    layer->OnCmdMsg(tavro::kCmdAddBookmark);
    book->m_currentPage = 1;
    layer->OnCmdMsg(tavro::kCmdRemoveBookmark);  // "one", blue
    tavro::SetCurrentTagColor(CPageViewInfo::kDefaultColor);
    ASSERT_EQ(undo.GetCount(), 2);
    ASSERT_EQ(Tags().Count(), 1);

    // The removal undone: page 1's tag is back as it was, in the store too.
    tavro::BookTagsOf(*book)->savePending = false;
    ASSERT_EQ(undo.Undo(), 1);
    ASSERT_EQ(Tags().FindTagByPage(1), 0);
    EXPECT_EQ(Tags().GetTag(0)->title, u"one");
    EXPECT_EQ(Tags().GetTag(0)->color, 0xFF0000u);
    EXPECT_GE(store.FindTagByPage(1), 0);
    EXPECT_TRUE(layer->SavePending()) << "an undo saves like the change it reverts";
    // The addition undone and redone.
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_EQ(Tags().FindTagByPage(3), -1);
    EXPECT_EQ(store.FindTagByPage(3), -1);
    ASSERT_EQ(undo.Redo(), 1);
    const int again = Tags().FindTagByPage(3);
    ASSERT_GE(again, 0);
    EXPECT_EQ(Tags().GetTag(again)->title, u"Page 3");
    EXPECT_EQ(Tags().GetTag(again)->color, 0x00FF00u);
    EXPECT_GE(store.FindTagByPage(3), 0);

    // A tag that is gone meanwhile: the undo fails and moves nothing.
    Tags().RemoveTag(again);
    EXPECT_EQ(undo.Undo(), 0);
    EXPECT_EQ(undo.GetPosition(), 1);
}

TEST_F(BookmarkLayerTest, AnImportIsOneUndoStep) {
    book->CreateUndoStack();
    CUndoStack &undo = *book->m_undoStack;
    const std::string file = dir.writeFile(
        "both.bmk", "Count=2\r\nTitleU=renamed\r\nWindowSize=1x1\r\nScrollPos=0,0\r\nCenterPos=0,0\r\nZoom=100 0\r\n"
                    "Rotate=0\r\nPage=1\r\nViewMode=0\r\nTagColor=0,255,0\r\n"
                    "TitleU=new\r\nWindowSize=1x1\r\nScrollPos=0,0\r\nCenterPos=0,0\r\nZoom=100 0\r\n"
                    "Rotate=0\r\nPage=2\r\nViewMode=0\r\nTagColor=0,0,255\r\n");
    ui.prompt.answerFileDialog(plat::FileDialogResult{{file}, 0});
    layer->OnCmdMsg(tavro::kCmdImportBookmarks);
    ASSERT_EQ(Tags().Count(), 2);
    EXPECT_EQ(Tags().GetTag(0)->title, u"renamed");
    ASSERT_EQ(undo.GetCount(), 1);

    ASSERT_EQ(undo.Undo(), 1);
    ASSERT_EQ(Tags().Count(), 1);
    EXPECT_EQ(Tags().GetTag(0)->title, u"one");
    EXPECT_EQ(Tags().GetTag(0)->color, 0xFF0000u);
    ASSERT_EQ(undo.Redo(), 1);
    ASSERT_EQ(Tags().Count(), 2);
    EXPECT_EQ(Tags().GetTag(0)->title, u"renamed");
    EXPECT_EQ(Tags().GetTag(0)->color, 0x00FF00u);
    EXPECT_EQ(Tags().GetTag(1)->title, u"new");
}

}  // namespace

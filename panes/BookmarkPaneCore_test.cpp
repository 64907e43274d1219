// The bookmark tags pane's edits on a book with the program's tag service:
// an Add and the rename that follows it are one undo step, three removed
// tags come back in one step, choosing a tag's own colour records nothing,
// and a second undo of a tag already gone changes nothing.
#include "panes/BookmarkPaneCore.h"

#include <gtest/gtest.h>

#include "book/UndoStack.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/panes/TaggedBook.h"
#include "support/ui/TestUi.h"
#include "view/tags/CLayerBookmark.h"

namespace {

using tavro::BookmarkPaneCore;

class BookmarkPaneCoreTest : public tavro::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(tavro::test::OpenTaggedBook(on, dir));
        core.SetBook(on.book.get());
    }
    void ReleaseBooks() override {
        core.SetBook(nullptr);
        on.book.reset();
    }
    CPDFBook &book() { return *on.book; }
    CUndoStack &undo() { return *book().m_undoStack; }
    CUserTagManager &tags() { return tavro::BookTagsOf(book())->Tags(); }
    std::u16string TitleOnPage(int page) {
        const CPageViewInfo *tag = tags().GetTag(tags().FindTagByPage(page));
        return tag ? tag->title : u"(none)";
    }

    plat::test::TestUi ui;
    tavro::test::TagServicesScope services;
    tavro::test::TempDir dir;
    tavro::test::BookOnWindow on;
    BookmarkPaneCore core;
};

TEST_F(BookmarkPaneCoreTest, AnAddAndItsRenameAreOneStep) {
    ASSERT_EQ(core.RowCount(), 1);
    EXPECT_FALSE(core.CanAdd());  // page 1 has its tag
    EXPECT_EQ(core.Add(0x00FF00), -1);
    book().m_currentPage = 3;
    ASSERT_TRUE(core.CanAdd());
    const int row = core.Add(0x00FF00);
    ASSERT_EQ(row, 1);
    EXPECT_EQ(TitleOnPage(3), u"Page 3");
    EXPECT_EQ(core.PendingAddRow(), 1);
    EXPECT_EQ(undo().GetCount(), 0);  // pushed when the edit ends
    const std::u16string title = u"Chapter \uD55C";
    EXPECT_TRUE(core.EndTitleEdit(row, &title));
    EXPECT_EQ(core.PendingAddRow(), -1);
    EXPECT_EQ(TitleOnPage(3), title);
    EXPECT_EQ(tavro::BookTagsOf(book())->Store().FindTagByPage(3), 1);
    ASSERT_EQ(undo().GetCount(), 1);

    // One undo removes the tag, redo brings it back with its title.
    EXPECT_GT(undo().Undo(), 0);
    EXPECT_EQ(tags().FindTagByPage(3), -1);
    EXPECT_EQ(tavro::BookTagsOf(book())->Store().FindTagByPage(3), -1);
    EXPECT_GT(undo().Redo(), 0);
    EXPECT_EQ(TitleOnPage(3), title);
    EXPECT_EQ(tags().GetTag(tags().FindTagByPage(3))->color, 0x00FF00u);

    // A later rename is a step of its own.
    const std::u16string later = u"Later";
    EXPECT_TRUE(core.EndTitleEdit(1, &later));
    EXPECT_EQ(undo().GetCount(), 2);
    EXPECT_GT(undo().Undo(), 0);
    EXPECT_EQ(TitleOnPage(3), title);

    // The same text, or a cancelled edit, changes nothing.
    EXPECT_FALSE(core.EndTitleEdit(1, &title));
    EXPECT_FALSE(core.EndTitleEdit(1, nullptr));
    EXPECT_EQ(undo().GetCount(), 2);
}

TEST_F(BookmarkPaneCoreTest, ACancelledEditStillMakesTheAddOneStep) {
    book().m_currentPage = 2;
    ASSERT_EQ(core.Add(0xFF0000), 1);
    EXPECT_FALSE(core.EndTitleEdit(1, nullptr));
    ASSERT_EQ(undo().GetCount(), 1);
    EXPECT_GT(undo().Undo(), 0);
    EXPECT_EQ(tags().FindTagByPage(2), -1);
    EXPECT_GT(undo().Redo(), 0);
    EXPECT_EQ(TitleOnPage(2), u"Page 2");
    // The tag went another way: the step finds the state reached and
    // changes nothing.
    ASSERT_TRUE(tavro::BookTagsOf(book())->RemoveTagOfPage(2));
    EXPECT_LE(undo().Undo(), 0);
    EXPECT_EQ(core.RowCount(), 1);
}

TEST_F(BookmarkPaneCoreTest, ThreeRemovedRowsComeBackInOneStep) {
    for (int page : {2, 3}) {
        book().m_currentPage = page;
        ASSERT_GE(core.Add(0x0000FF), 0);
        ASSERT_FALSE(core.EndTitleEdit(core.PendingAddRow(), nullptr));
    }
    ASSERT_EQ(core.RowCount(), 3);
    const int before = undo().GetCount();
    core.Remove({2, 0, 1});
    EXPECT_EQ(core.RowCount(), 0);
    EXPECT_EQ(tavro::BookTagsOf(book())->Store().Count(), 0);
    EXPECT_EQ(undo().GetCount(), before + 1);
    EXPECT_GT(undo().Undo(), 0);
    ASSERT_EQ(core.RowCount(), 3);
    EXPECT_EQ(TitleOnPage(1), u"one");
    EXPECT_EQ(TitleOnPage(2), u"Page 2");
    EXPECT_EQ(TitleOnPage(3), u"Page 3");
    EXPECT_EQ(tavro::BookTagsOf(book())->Store().Count(), 3);
    // Nothing selected removes nothing.
    core.Remove({});
    EXPECT_EQ(core.RowCount(), 3);
}

TEST_F(BookmarkPaneCoreTest, TheTagsOwnColourRecordsNothing) {
    const uint32_t own = tags().GetTag(0)->color;
    EXPECT_FALSE(core.Recolor({0}, own));
    EXPECT_EQ(undo().GetCount(), 0);
    EXPECT_EQ(undo().GetState(), CUndoStack::kIdle);  // no group left open
    EXPECT_TRUE(core.Recolor({0}, 0x00FF00));
    EXPECT_EQ(tags().GetTag(0)->color, 0x00FF00u);
    const CDocTagStore::Entry *stored = tavro::BookTagsOf(book())->Store().Get(0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->green, 1.0);
    EXPECT_EQ(stored->blue, 0.0);
    ASSERT_EQ(undo().GetCount(), 1);
    EXPECT_GT(undo().Undo(), 0);
    EXPECT_EQ(tags().GetTag(0)->color, own);
}

TEST_F(BookmarkPaneCoreTest, ALockedOrUnboundBookIsNotEditable) {
    EXPECT_TRUE(core.Editable());
    book().m_locked = 1;
    EXPECT_FALSE(core.Editable());
    EXPECT_FALSE(core.CanRemove(1));
    const std::u16string title = u"renamed";
    EXPECT_FALSE(core.EndTitleEdit(0, &title));
    book().m_locked = 0;
    book().m_bookView->Attach(nullptr);
    EXPECT_FALSE(core.Editable());
    core.SetBook(nullptr);
    EXPECT_EQ(core.RowCount(), 0);
    EXPECT_FALSE(core.CanAdd());
}

}  // namespace

// The bookmark tags pane on real widgets: the rows and their header, an Add
// whose title is typed in the list and undone in one step, three selected
// rows removed after the question and brought back by one undo, the tag's
// own colour from the picker recording nothing, and the list refilled by
// a change notice beyond its rows.
#include "panes/ui/CPaneBookmark.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "panes/ui/ColorPickerButton.h"
#include "panes/ui/OwnerDrawnLists.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/panes/TaggedBook.h"
#include "support/ui/TestUi.h"
#include "view/tags/CLayerBookmark.h"

namespace {

using tavro::CPaneBookmark;

class BookmarkPane : public tavro::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(tavro::test::OpenTaggedBook(on, dir));
        pane = std::make_unique<CPaneBookmark>(nullptr);
        tavro::PaneFrameLink link;
        // The view's undo and redo, and what it relays back to the pane.
        link.viewCommand = [this](int id) {
            if (id == tavro::kCmdUndo) on.book->m_undoStack->Undo();
            if (id == tavro::kCmdRedo) on.book->m_undoStack->Redo();
            commands.push_back(id);
            Relay();
            return id == tavro::kCmdUndo || id == tavro::kCmdRedo || id == tavro::kCmdToggleBookmark;
        };
        pane->setFrameLink(link);
        pane->resize(320, 400);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        pane->SetBook(on.book.get());
    }
    void ReleaseBooks() override {
        pane.reset();
        on.book.reset();
    }
    // The bookmark notices the book posted to its window reach the pane.
    void Relay() {
        on.window->drain();
        for (intptr_t l : on.EventsOf(DOC_EVENT_BOOKMARK_CHANGED)) pane->sendEvent(DOC_EVENT_BOOKMARK_CHANGED, l);
        on.events.clear();
    }
    CUndoStack &undo() { return *on.book->m_undoStack; }
    // The open title editor (closed ones wait for their deletion).
    QLineEdit *Editor() { return qobject_cast<QLineEdit *>(pane->list()->indexWidget(pane->list()->currentIndex())); }
    // A key to the title editor; Enter ends the edit a turn of the loop later.
    void EditorKey(Qt::Key key) {
        QTest::keyClick(Editor(), key);
        QCoreApplication::sendPostedEvents();
    }

    plat::test::TestUi ui;
    tavro::test::TagServicesScope services;
    tavro::test::TempDir dir;
    tavro::test::BookOnWindow on;
    std::unique_ptr<CPaneBookmark> pane;
    std::vector<int> commands;
};

TEST_F(BookmarkPane, AddTypesItsTitleAndOneUndoRemovesIt) {
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\n");
    QHeaderView *header = pane->list()->header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), "Page");
    EXPECT_EQ(header->sectionSize(0), 200);
    EXPECT_FALSE(pane->addButton()->isEnabled());  // page 1 has its tag
    EXPECT_FALSE(pane->removeButton()->isEnabled());

    on.book->m_currentPage = 3;
    pane->sendEvent(DOC_EVENT_BOOKMARK_CHANGED, tavro::TagNotice(0, tavro::kNoTagIndex));
    ASSERT_TRUE(pane->addButton()->isEnabled());
    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    QLineEdit *editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Page 3");
    editor->selectAll();
    QTest::keyClicks(editor, "Chapter");
    EditorKey(Qt::Key_Return);
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\nChapter {page 3} {selected}\n");
    EXPECT_EQ(undo().GetCount(), 1);
    EXPECT_FALSE(pane->addButton()->isEnabled());

    // Ctrl+Z in the list reaches the view; its notice refills the pane.
    QTest::keyClick(pane->list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\n");
    QTest::keyClick(pane->list(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\nChapter {page 3}\n");

    // Esc in a later title edit changes nothing.
    pane->list()->setCurrentIndex(pane->list()->rows()->index(1, 0));
    pane->RunCommand(33004);
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClicks(Editor(), "x");
    EditorKey(Qt::Key_Escape);
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\nChapter {page 3} {selected}\n");
    EXPECT_EQ(undo().GetCount(), 1);
}

TEST_F(BookmarkPane, ThreeRemovedRowsComeBackInOneUndo) {
    for (int page : {2, 3}) {
        on.book->m_currentPage = page;
        pane->RunCommand(1018);
        ASSERT_NE(Editor(), nullptr);
        EditorKey(Qt::Key_Return);
    }
    Relay();
    ASSERT_EQ(pane->list()->rows()->rowCount(), 3);
    QTest::keyClick(pane->list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(pane->removeButton()->isEnabled());
    ui.prompt.answerMessageBox(plat::Answer::No);
    QTest::keyClick(pane->list(), Qt::Key_Delete);
    EXPECT_EQ(pane->list()->rows()->rowCount(), 3);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "Do you want to remove the selected bookmark?");
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Confirm removal of the bookmark");

    const int steps = undo().GetCount();
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    QTest::keyClick(pane->list(), Qt::Key_Delete);
    EXPECT_EQ(pane->dumpRows(), "");
    EXPECT_EQ(undo().GetCount(), steps + 1);
    QTest::keyClick(pane->list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\nPage 2 {page 2}\nPage 3 {page 3}\n");
}

TEST_F(BookmarkPane, TheTagsOwnColourRecordsNothingAndAnotherRecolours) {
    pane->list()->setCurrentIndex(pane->list()->rows()->index(0, 0));
    QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, {},
                      pane->list()->visualRect(pane->list()->rows()->index(0, 0)).center());
    const uint32_t own = 0xFF0000;  // the stored blue, 0x00BBGGRR
    EXPECT_EQ(pane->colorPicker()->color(), own);
    EXPECT_EQ(tavro::CurrentTagColor(), own);
    EXPECT_NE(pane->colorPicker()->defaultColor(), own);
    // The click went to the tag.
    on.window->drain();
    ASSERT_FALSE(on.EventsOf(DOC_EVENT_BOOKMARK_CHANGED).empty());
    EXPECT_EQ(on.EventsOf(DOC_EVENT_BOOKMARK_CHANGED).back(), tavro::TagNotice(tavro::kTagGoTo, 0));

    pane->colorPicker()->choose(own);
    EXPECT_EQ(undo().GetCount(), 0);
    pane->colorPicker()->choose(0x00FF00);
    EXPECT_EQ(undo().GetCount(), 1);
    EXPECT_EQ(pane->list()->rows()->item(0)->data(tavro::kRoleTagColor).toUInt(), 0x00FF00u);
    // The view's toggle key reaches the view.
    QTest::keyClick(pane->list(), Qt::Key_F6);
    EXPECT_EQ(commands.back(), tavro::kCmdToggleBookmark);
}

TEST_F(BookmarkPane, ANoticeBeyondTheRowsRefillsAndNoBookIgnoresIt) {
    tavro::BookTagsOf(*on.book)->CreateTag(2, u"two", 0xFF);
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\n");
    pane->sendEvent(DOC_EVENT_BOOKMARK_CHANGED, tavro::TagNotice(tavro::kTagChanged, 7));
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\ntwo {page 2}\n");
    pane->sendEvent(DOC_EVENT_BOOKMARK_CHANGED, tavro::TagNotice(tavro::kTagSelected, 1));
    EXPECT_EQ(pane->dumpRows(), "one {page 1}\ntwo {page 2} {selected}\n");
    pane->SetBook(nullptr);
    EXPECT_EQ(pane->dumpRows(), "");
    EXPECT_EQ(pane->sendEvent(DOC_EVENT_BOOKMARK_CHANGED, tavro::TagNotice(tavro::kTagListChanged, 0)), 0);
    EXPECT_EQ(pane->dumpRows(), "");
    EXPECT_FALSE(pane->addButton()->isEnabled());
}

}  // namespace

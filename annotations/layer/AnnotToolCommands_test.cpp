// The annotation layer's tool commands in a view with the program's layers:
// each gives the view its creator, both buttons of a row check it, a
// locked document gets none, and a new sticky note's undo group is the
// layer's and never left recording.
#include "annotations/layer/AnnotToolCommands.h"

#include <gtest/gtest.h>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/UndoStack.h"
#include "support/view/CreatorViewTest.h"

namespace {

using namespace tavro;

class AnnotToolCommands : public test::CreatorViewTest {
protected:
    void Make() { CreatorViewTest::Make(test::AnnotPages({{}}), kViewModeSinglePage, MakeProgramLayers); }
    CmdUI State(int id) {
        CmdUI state;
        EXPECT_TRUE(view->OnUpdateCmd(id, state)) << id;
        return state;
    }
};

TEST_F(AnnotToolCommands, EachRowMakesItsToolAndChecksBothButtons) {
    Make();
    struct Row {
        int command, alias, tool;
    };
    const Row rows[] = {
        {kToolHighlight, kCmdHighlightAlias, kToolHighlight},
        {kToolAreaHighlight, kCmdAreaHighlightAlias, kToolAreaHighlight},
        {kToolUnderline, kCmdUnderlineAlias, kToolUnderline},
        {kToolStrikeOut, kCmdStrikeOutAlias, kToolStrikeOut},
        {kToolStickyNote, kCmdStickyNoteAlias, kToolStickyNote},
        {kToolInk, kCmdInkAlias, kToolInk},
        {kToolTextBox, kCmdTextBoxAlias, kToolTextBox},
        {kToolTypewriter, kCmdTypewriterAlias, kToolTypewriter},
        {kToolLine, kToolLine, kToolLine},
        {kToolRectangle, kToolRectangle, kToolRectangle},
        {kToolEllipse, kToolEllipse, kToolEllipse},
        {kToolRedact, kToolRedact, kToolRedact},
        {kToolImage, kCmdImageAlias, kToolImage},
        {kToolFileAttach, kToolFileAttach, kToolFileAttach},
        {kToolSound, kToolSound, kToolSound},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        for (const int id : {row.command, row.alias}) {
            view->OnCmdMsg(kToolHand);
            EXPECT_TRUE(State(id).enabled);
            EXPECT_FALSE(State(id).checked);
            ASSERT_TRUE(view->OnCmdMsg(id));
            EXPECT_EQ(view->toolId(), unsigned(row.tool));
            EXPECT_TRUE(State(row.command).checked);
            EXPECT_TRUE(State(row.alias).checked);
        }
    }
    // Area highlight and highlight are one class with two ids: one checked.
    view->OnCmdMsg(kToolAreaHighlight);
    EXPECT_TRUE(State(kToolAreaHighlight).checked);
    EXPECT_FALSE(State(kToolHighlight).checked);
}

TEST_F(AnnotToolCommands, ALockedDocumentGetsNoToolAndItsButtonsAreDisabled) {
    Make();
    book->m_locked = 1;
    for (const int id : {int(kToolRectangle), int(kCmdInkAlias), int(kToolRedact), int(kToolTypewriter)}) {
        EXPECT_FALSE(State(id).enabled) << id;
        view->OnCmdMsg(id);
        EXPECT_EQ(view->toolId(), unsigned(kToolHand)) << id;
    }
}

TEST_F(AnnotToolCommands, ANewStickyNoteIsOneStepAndLeavesNoGroupRecording) {
    Make();
    auto *layer = dynamic_cast<CLayerAnnotation *>(view->FindLayer(kAnnotationLayerName));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(view->OnCmdMsg(kToolStickyNote));
    Click(At(1, 100, 500));
    ASSERT_EQ(manager()->GetCount(), 1);
    // The layer's group waits for the pop-up; with no note window it ends
    // once the posted request came.
    EXPECT_TRUE(layer->NoteGroupOpen());
    window->drain();
    EXPECT_FALSE(layer->NoteGroupOpen());
    EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
    EXPECT_EQ(UndoCount(), 1);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(manager()->GetCount(), 0);
    // A document closed before the request came leaves no group either.
    ASSERT_TRUE(view->OnCmdMsg(kToolStickyNote));
    Click(At(1, 100, 500));
    EXPECT_TRUE(layer->NoteGroupOpen());
    layer->OnDocEvent(DOC_EVENT_DOC_CLOSED, 0);
    EXPECT_FALSE(layer->NoteGroupOpen());
    EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
}

}  // namespace

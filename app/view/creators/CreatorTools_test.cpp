// The creator tools in a view without a display over a real book: what a
// drag or a click makes, where, as how many undo steps, which tools stay
// current, free drawing's strokes, the text tools' limits and text markup
// kept to its page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/text/TextPageDoc.h"
#include "support/view/CreatorViewTest.h"
#include "text/PDFTextExtractor.h"
#include "view/creators/CToolAnnotInk.h"
#include "view/creators/CUndoAnnotCreate.h"
#include "view/creators/MarkupCreators.h"
#include "view/creators/NoteCreators.h"
#include "view/creators/ShapeCreators.h"

namespace {

using namespace tavro;

// Page 1: "Hello world" over "second line here"; page 2: "Page two".
std::string TwoTextPages() {
    return test::TextDocBytes({
        {"BT /F1 24 Tf 40 300 Td (Hello world) Tj 0 -40 Td (second line here) Tj ET", 0, 400, 400},
        {"BT /F1 24 Tf 40 300 Td (Page two) Tj ET", 0, 400, 400},
    });
}

using ToolMaker = std::function<std::unique_ptr<CToolBase>(CPDFBook *, plat::Window *)>;

template <class T>
ToolMaker Tool() {
    return [](CPDFBook *b, plat::Window *w) { return std::make_unique<T>(b, w); };
}

class CreatorTools : public test::CreatorViewTest {
protected:
    void Use(const ToolMaker &make) {
        view->TakeTool(make(book.get(), window.get()));
        window->takePosts();
    }
    // The client point in the middle of caret (word, caret) of a page.
    BookPoint AtChar(int page, int word, int caret) {
        TextPosition pos{word, caret};
        double edge[4];
        EXPECT_TRUE(book->GetTextPage()->GetCharRect(page, &pos, edge));
        return book->PagePointToDeviceD(page, (edge[0] + edge[2]) / 2, (edge[1] + edge[3]) / 2);
    }
};

TEST_F(CreatorTools, ADragMakesItsKindOverTheDraggedRectangleAsOneStepAndTheToolStays) {
    struct Case {
        const char *name;
        ToolMaker make;
        int type;
        unsigned tool;
    };
    const Case cases[] = {
        {"rectangle", Tool<CToolAnnotRectangle>(), kAnnotRectangle, unsigned(kToolRectangle)},
        {"oval", Tool<CToolAnnotEllipse>(), kAnnotEllipse, unsigned(kToolEllipse)},
        {"line", Tool<CToolAnnotLine>(), kAnnotLine, unsigned(kToolLine)},
        {"redaction", Tool<CToolAnnotRedact>(), kAnnotRedact, unsigned(kToolRedact)},
        {"area highlight",
         [](CPDFBook *b, plat::Window *w) {
             return std::make_unique<CToolAnnotHighlight>(b, w, unsigned(kToolAreaHighlight), true);
         },
         kAnnotHighlight, unsigned(kToolAreaHighlight)},
        {"text box",
         [](CPDFBook *b, plat::Window *w) {
             return std::make_unique<CToolAnnotFreeText>(b, w, unsigned(kToolTextBox));
         },
         kAnnotFreeText, unsigned(kToolTextBox)},
    };
    Make(TwoTextPages());
    int steps = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.make);
        const int before = manager()->GetCount();
        // Dragged up and to the left: the factories put the corners right.
        Drag(At(1, 250, 150), At(1, 100, 250));
        ASSERT_EQ(manager()->GetCount(), before + 1);
        CTavroAnnotation *made = Last();
        EXPECT_EQ(made->type, c.type);
        EXPECT_EQ(made->page, 1);
        EXPECT_GT(made->annotNumber, 0);
        double shape[4];
        made->GetShapeRect(shape);
        const double x0 = std::min(shape[0], shape[2]), x1 = std::max(shape[0], shape[2]);
        const double y0 = std::min(shape[1], shape[3]), y1 = std::max(shape[1], shape[3]);
        EXPECT_NEAR(x0, 100, 2);
        EXPECT_NEAR(x1, 250, 2);
        EXPECT_NEAR(y0, 150, 2);
        EXPECT_NEAR(y1, 250, 2);
        EXPECT_EQ(UndoCount(), ++steps);
        EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
        EXPECT_EQ(view->toolId(), c.tool);
        // A press without a drag makes nothing.
        Click(At(1, 300, 300));
        EXPECT_EQ(manager()->GetCount(), before + 1);
    }
    auto *area = dynamic_cast<CTavroMarkupAnnot *>(manager()->GetAnnotation(manager()->GetCount() - 2));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->rectangleHighlight, 1);
    // Undone one by one, newest first, every annotation leaves the page.
    for (int i = steps; i > 0; --i) view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(manager()->GetCount(), 0);
    EXPECT_EQ(PageAnnotCount(1), 0);
}

TEST_F(CreatorTools, TheStickyNoteIsMadeAtTheClickAndTheViewReturnsToTheHand) {
    Make(TwoTextPages());
    Use(Tool<CToolAnnotStickyNote>());
    ASSERT_EQ(view->toolId(), unsigned(kToolStickyNote));
    Click(At(1, 120, 200));
    ASSERT_EQ(manager()->GetCount(), 1);
    auto *note = dynamic_cast<CTavroStickyNoteAnnot *>(Last());
    ASSERT_NE(note, nullptr);
    // Within the pixel the click fell on.
    EXPECT_NEAR(note->noteX, 120, 2);
    EXPECT_NEAR(note->noteY, 200, 2);
    EXPECT_EQ(view->toolId(), unsigned(kToolHand));
    EXPECT_EQ(UndoCount(), 1);
    // Selected, then its pop-up asked for.
    const std::vector<intptr_t> posted = ChangesPosted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), PackDocEventArg(kAnnotsOpenPopup, 0));
}

using CreatorToolsReference = CreatorTools;

TEST_F(CreatorToolsReference, InkStrokesJoinOneAnnotationUntilAClickADoubleClickOrItsRemoval) {
    REQUIRE_TOOL("mutool");
    Make(TwoTextPages());
    Use(Tool<CToolAnnotInk>());
    auto *ink = dynamic_cast<CToolAnnotInk *>(view->tool());
    ASSERT_NE(ink, nullptr);
    const auto stroke = [&](double y) {
        Drag(At(1, 60, y), At(1, 200, y + 30), {At(1, 100, y + 10), At(1, 150, y + 20)});
    };
    stroke(100);
    stroke(150);
    ASSERT_EQ(manager()->GetCount(), 1);
    auto *first = dynamic_cast<CTavroInkAnnot *>(Last());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lists.size(), 2u);
    // The second stroke is no undo step of its own.
    EXPECT_EQ(UndoCount(), 1);
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    std::string shown;
    ASSERT_EQ(test::RunTool(test::CommandLine({"mutool", "show", saved, std::to_string(first->annotNumber)}), &shown),
              0);
    const size_t list = shown.find("/InkList");
    ASSERT_NE(list, std::string::npos) << shown;
    // Two arrays inside the list.
    const std::string inner = shown.substr(list, shown.find("]\n", list) + 1 - list);
    EXPECT_EQ(std::count(inner.begin(), inner.end(), '['), 3) << inner;

    // A click between two strokes makes two annotations.
    Click(At(1, 300, 300));
    EXPECT_EQ(ink->CurrentInk(), nullptr);
    stroke(200);
    EXPECT_EQ(manager()->GetCount(), 2);
    // A double-click ends the annotation too.
    view->OnLButtonDblClk(MK_LBUTTON, At(1, 300, 300));
    EXPECT_EQ(ink->CurrentInk(), nullptr);
    stroke(250);
    ASSERT_EQ(manager()->GetCount(), 3);
    // So does its removal.
    ASSERT_EQ(ink->CurrentInk(), Last());
    ASSERT_EQ(RemoveAnnotAndModels(book.get(), {Last()->annotNumber}, true), 1);
    EXPECT_EQ(ink->CurrentInk(), nullptr);
    stroke(250);
    EXPECT_EQ(manager()->GetCount(), 3);
    EXPECT_EQ(dynamic_cast<CTavroInkAnnot *>(Last())->lists.size(), 1u);
    EXPECT_EQ(view->toolId(), unsigned(kToolInk));
}

TEST_F(CreatorTools, ATextBoxNeedsFivePixelsAndATypewriterChangesNothingUntilCommitted) {
    Make(TwoTextPages());
    Use([](CPDFBook *b, plat::Window *w) {
        return std::make_unique<CToolAnnotFreeText>(b, w, unsigned(kToolTextBox));
    });
    const BookPoint from = At(1, 100, 200);
    Drag(from, {from.x + 4, from.y + 40});
    Drag(from, {from.x + 40, from.y + 4});
    EXPECT_EQ(manager()->GetCount(), 0);
    Drag(from, {from.x + 5, from.y + 5});
    ASSERT_EQ(manager()->GetCount(), 1);
    EXPECT_EQ(book->m_modified.load(), 1);
    // Selected at once, then the editor asked for.
    const std::vector<intptr_t> posted = ChangesPosted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), PackDocEventArg(kAnnotsOpenEditor, 0));

    view->OnCmdMsg(kCmdUndo);
    ASSERT_EQ(manager()->GetCount(), 0);
    book->m_modified = 0;
    Use([](CPDFBook *b, plat::Window *w) {
        return std::make_unique<CToolAnnotFreeText>(b, w, unsigned(kToolTypewriter));
    });
    const int steps = UndoCount();
    Click(At(1, 100, 200));
    ASSERT_EQ(manager()->GetCount(), 1);
    auto *typed = dynamic_cast<CTavroFreeTextAnnot *>(Last());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->typewriter, 1);
    EXPECT_EQ(book->m_modified.load(), 0);
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(ChangesPosted().back(), PackDocEventArg(kAnnotsOpenEditor, 0));
    // Off the pages the press is not the tool's.
    EXPECT_FALSE(view->tool()->OnLButtonDown(MK_LBUTTON, {2, 2}));
}

TEST_F(CreatorTools, MarkupStopsAtThePageEndAndAClickLeavesNoCaret) {
    Make(TwoTextPages());
    const std::vector<uint32_t> clean = Pixels();
    struct Case {
        unsigned tool;
        int type;
    };
    for (const Case c :
         {Case{unsigned(kToolHighlight), kAnnotHighlight}, Case{unsigned(kToolUnderline), kAnnotUnderline},
          Case{unsigned(kToolStrikeOut), kAnnotStrikeOut}}) {
        SCOPED_TRACE(c.type);
        Use([&](CPDFBook *b, plat::Window *w) -> std::unique_ptr<CToolBase> {
            if (c.tool == unsigned(kToolUnderline)) return std::make_unique<CToolAnnotUnderline>(b, w);
            if (c.tool == unsigned(kToolStrikeOut)) return std::make_unique<CToolAnnotStrikeOut>(b, w);
            return std::make_unique<CToolAnnotHighlight>(b, w, c.tool, false);
        });
        // A click on a character: nothing made, and the caret it drew is
        // gone from the view's pixels.
        const int before = manager()->GetCount();
        Click(AtChar(1, 0, 2));
        EXPECT_EQ(manager()->GetCount(), before);
        EXPECT_TRUE(Pixels() == clean);
        // From "world" onto the next page: the markup ends with page 1.
        Drag(AtChar(1, 1, 0), AtChar(2, 0, 2));
        ASSERT_EQ(manager()->GetCount(), before + 1);
        auto *markup = dynamic_cast<CTavroMarkupAnnot *>(Last());
        ASSERT_NE(markup, nullptr);
        EXPECT_EQ(markup->type, c.type);
        EXPECT_EQ(markup->page, 1);
        EXPECT_EQ(markup->range[0], 1);
        EXPECT_EQ(markup->range[2], 4);
        EXPECT_TRUE(book->m_selections.empty());
        EXPECT_EQ(view->toolId(), c.tool);
        // Every box lies on the lines of page 1.
        for (const TOrientedBox &box : markup->boxes) {
            double bounds[4];
            box.GetBounds(bounds);
            EXPECT_GT(bounds[1], 240);
        }
        view->OnCmdMsg(kCmdUndo);
        Paint();
    }
}

}  // namespace

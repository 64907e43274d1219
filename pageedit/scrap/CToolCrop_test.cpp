// The erase modes of the scrap layer's tool in a view without a display,
// over a book with the program's editing services: drags scripted on the
// test host, questions answered by the test prompt, each page change one
// undo step restoring Contents and Resources.
#include "pageedit/scrap/CToolCrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/layer/CLayerAnnotation.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "bookscripts/BookPageEdits.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "pageedit/scrap/CUndoTouchupPage.h"
#include "support/Fixtures.h"
#include "support/HiddenLayerPage.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ScrapViewTest.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextWordRec.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using tavro::test::WordPages;
using EraseTool = tavro::test::ScrapViewTest;

TEST(ScrapPageRange, TheTextNamesPagesInItsOrder) {
    struct Case {
        const char *text;
        std::vector<int> pages;
    } cases[] = {
        {"1, 3, 5-7", {1, 3, 5, 6, 7}}, {"7-5", {}}, {"2,\t4\r\n", {2, 4}}, {"x, 9y", {0, 9}}, {"", {}}, {"3-3", {3}},
    };
    for (const Case &c : cases) EXPECT_EQ(ParseScrapPageRange(c.text), c.pages) << c.text;
    EXPECT_EQ(ScrapPages(0, "", 2, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ScrapPages(1, "5", 2, 3), (std::vector<int>{2}));
    EXPECT_EQ(ScrapPages(2, "5, 1", 2, 3), (std::vector<int>{5, 1}));
}

TEST_F(EraseTool, DeleteTextOverHalfAWordTakesTheWholeWordAndUndoGivesItBack) {
    Make(WordPages(1));
    ASSERT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    const std::string before = Entries(1);
    Tool(kCmdDeleteTextButton);
    EXPECT_EQ(view->toolId(), unsigned(kToolDeleteText));
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    Drag(At(1, 1, 0), At(1, 1, 2));  // "Be" of "Beta"
    EXPECT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_NE(Entries(1), before);
    EXPECT_TRUE(book->m_compactNextSave);
    ASSERT_TRUE(book->m_undoStack->CanUndo());
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    EXPECT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Entries(1), before);
    EXPECT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(EraseTool, DeleteTextAfterAHiddenLayerTakesTheSelectedWordOnly) {
    // "Alpha Beta Gamma" after a line of a layer that is off.
    Make(test::HiddenLayerPage("[0 0 300 300]", "/OC /Off BDC BT /F1 24 Tf 20 100 Td (Hidden words) Tj ET EMC\n"
                                                "BT /F1 24 Tf 20 200 Td (Alpha Beta Gamma) Tj ET"));
    ASSERT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    Tool(kToolDeleteText);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    Drag(At(1, 1, 0), At(1, 1, 3));
    EXPECT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Gamma"}));
    // The hidden line is still drawn once its layer is on.
    book->m_renderer->m_doc->getOptContentConfig()->setAllOn();
    book->GetTextPage()->InvalidatePage(1);
    std::vector<std::string> all = Words(1);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"Alpha", "Gamma", "Hidden", "words"}));
}

TEST_F(EraseTool, NoKeepsTheDocumentAndDropsTheHighlight) {
    Make(WordPages(1));
    Tool(kToolDeleteText);
    ui.prompt.answerMessageBox(plat::Answer::No);
    Drag(At(1, 0, 0), At(1, 2, 3));
    EXPECT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_FALSE(book->m_undoStack->CanUndo());
    EXPECT_FALSE(book->m_compactNextSave);
    EXPECT_TRUE(book->m_textSelections.empty());
}

TEST_F(EraseTool, DeleteAreaErasesTheRectangleOnTheChosenPagesAsOneStep) {
    struct Case {
        const char *pages;
        std::vector<int> erased;
    } cases[] = {{"1, 3, 5-7", {1, 3, 5, 6, 7}}, {"7-5", {}}, {"6, 9-12", {6}}};
    for (const Case &c : cases) {
        Make(WordPages(7));
        Tool(kCmdDeleteAreaButton);
        ui.prompt.answerDialog(kCropRectDialog, plat::Answer::Ok,
                               {{kCropRectRangeField, "2"}, {kCropRectPagesField, c.pages}});
        // Round "Beta" of the page shown.
        const BookPoint b = At(1, 1, 0), a = At(1, 1, 3);
        Drag({b.x - 12, b.y - 25}, {a.x + 12, a.y + 25});
        for (int p = 1; p <= 7; ++p) {
            const bool erased = std::find(c.erased.begin(), c.erased.end(), p) != c.erased.end();
            const std::vector<std::string> words = Words(p);
            EXPECT_EQ(std::find(words.begin(), words.end(), "Beta") == words.end(), erased) << c.pages << " page " << p;
        }
        EXPECT_EQ(book->m_undoStack->GetCount(), c.erased.empty() ? 0 : 1) << c.pages;
        if (!c.erased.empty()) {
            EXPECT_GT(book->m_undoStack->Undo(), 0);
            for (int p : c.erased) EXPECT_EQ(Words(p).size(), 3u) << c.pages << " page " << p;
        }
        view.reset();
        book.reset();
    }
}

TEST_F(EraseTool, FreehandEraseIsNotUndoable) {
    Make(WordPages(1));
    Tool(kToolDeleteFree);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    // A lasso round "Beta" that crosses itself once at its start.
    const BookPoint a = At(1, 1, 0), b = At(1, 1, 3);
    const int top = a.y - 30, bottom = a.y + 30, left = a.x - 8, right = b.x + 8;
    host.drag = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left + 2, top - 10}};
    view->OnLButtonDown(MK_LBUTTON, {left, a.y});
    view->OnLButtonUp(0, {left + 2, top - 10});
    window->drain();
    const std::vector<std::string> words = Words(1);
    EXPECT_EQ(std::find(words.begin(), words.end(), "Beta"), words.end());
    EXPECT_FALSE(book->m_undoStack->CanUndo());
    EXPECT_TRUE(book->m_compactNextSave);
}

TEST_F(EraseTool, TheRecordRestoresStreamsArraysAndNothingAtAll) {
    Make(WordPages(2, true));
    // Not recording: no record, and pushing none does nothing.
    EXPECT_EQ(MakeUndoTouchupPage(book.get(), 1), nullptr);
    PushUndoTouchupPage(nullptr, book.get(), false);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    for (int page : {1, 2}) {
        const std::string before = Entries(page);
        ASSERT_GT(book->m_undoStack->BeginGroup(page), 0);
        std::unique_ptr<CUndoTouchupPage> record = MakeUndoTouchupPage(book.get(), page);
        ASSERT_TRUE(record);
        ASSERT_GT(RemovePageContent(*book, page, {6, 7, 8, 9}), 0);
        PushUndoTouchupPage(std::move(record), book.get(), false);
        book->m_undoStack->EndGroup();
        EXPECT_NE(Entries(page), before);
        EXPECT_GT(book->m_undoStack->Undo(), 0);
        EXPECT_EQ(Entries(page), before) << page;
    }
    // A failed rewrite leaves the stack as it was.
    const int count = book->m_undoStack->GetCount();
    ASSERT_GT(book->m_undoStack->BeginGroup(1), 0);
    PushUndoTouchupPage(MakeUndoTouchupPage(book.get(), 1), book.get(), true);
    book->m_undoStack->EndGroup();
    EXPECT_EQ(book->m_undoStack->GetCount(), count);
}

}  // namespace

namespace {

using EraseToolReference = EraseTool;

TEST_F(EraseToolReference, DeletedTextIsInNoStreamOfTheSavedFile) {
    REQUIRE_TOOL("qpdf");
    Make(WordPages(1));
    Tool(kToolDeleteText);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    Drag(At(1, 1, 1), At(1, 1, 3));
    ASSERT_EQ(Words(1), (std::vector<std::string>{"Alpha", "Gamma"}));
    const std::string out = dir.file("erased.pdf"), qdf = dir.file("erased-qdf.pdf");
    ASSERT_EQ(book->SaveCopyAs(out), 1);
    std::string log;
    EXPECT_EQ(test::RunTool(test::CommandLine({"qpdf", "--check", out}) + " 2>&1", &log), 0) << log;
    ASSERT_EQ(test::RunTool(test::CommandLine({"qpdf", "--qdf", "--object-streams=disable", out, qdf}) + " 2>&1", &log),
              0)
        << log;
    std::ifstream in(qdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Beta"), std::string::npos);
    // What was not selected stays.
    EXPECT_NE(bytes.find("Alpha"), std::string::npos);
}

}  // namespace

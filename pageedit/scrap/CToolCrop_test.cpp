// The erase modes of the scrap layer's tool in a view without a display,
// over a book with the program's editing services: drags scripted on the
// test host, questions answered by the test prompt, each page change one
// undo step restoring Contents and Resources.
#include "pageedit/scrap/CToolCrop.h"

#include <gtest/gtest.h>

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
#include "pageedit/scrap/CLayerScrap.h"
#include "pageedit/scrap/CUndoTouchupPage.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextWordRec.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

// Pages of 300 x 300, each "Alpha Beta Gamma" in one string; page 1's
// content is an array of two streams when asked.
std::string WordPages(int count, bool arrayContents = false) {
    test::PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < count; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    b.addObjectAt(3, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const std::string text = "BT /F1 24 Tf 20 200 Td (Alpha Beta Gamma) Tj ET";
    b.addObjectAt(4, 0, "<< /Length 2 >>\nstream\nq\n\nendstream");
    for (int i = 0; i < count; ++i) {
        const int page = 10 + 2 * i, content = page + 1;
        const std::string contents =
            arrayContents && i == 0 ? "[4 0 R " + std::to_string(content) + " 0 R]" : std::to_string(content) + " 0 R";
        b.addObjectAt(page, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " + contents +
                          " /Resources << /Font << /F1 3 0 R >> >> >>");
        b.addObjectAt(content, 0, "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class EraseTool : public test::AnnotModelBookTest {
protected:
    void Make(const std::string &bytes) {
        // Erased content goes with a compacted save, as in the program.
        BookServiceFactory f = GetBookServiceFactory();
        f.saveCompacted = SaveCompactedDocument;
        SetBookServiceFactory(f);
        ASSERT_TRUE(OpenBytes(bytes));
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        PageView::SetLayerFactory(
            [](CPDFBook *b, plat::Window *w) { return WithScrapLayer(MakeProgramLayers(b, w), b, w); });
        view->OnCreate(nullptr);
        book->m_viewMode = kViewModeSinglePage;
        view->AttachBook(book.get());
        window->drain();
        layer = dynamic_cast<CLayerScrap *>(view->FindLayer(kScrapLayerName));
        ASSERT_NE(layer, nullptr);
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
    }
    void Tool(int command) {
        ASSERT_TRUE(view->OnCmdMsg(command));
        window->drain();
    }
    // The words of a page as the text service reads it now.
    std::vector<std::string> Words(int page) {
        std::vector<std::string> out;
        PageTextLock held(*book->GetTextPage(), page, true, true);
        for (int i = 0; held.entry && i < held.entry->WordCount(); ++i) {
            const TextWordRec *w = held.entry->Word(i);
            std::string s;
            for (int k = 0; k < w->count; ++k) s += char(w->text[size_t(k)]);
            out.push_back(s);
        }
        return out;
    }
    // The client point inside character (word, caret) of a page.
    BookPoint At(int page, int word, int caret) {
        TextPosition pos{word, caret};
        double edge[4];
        EXPECT_TRUE(book->GetTextPage()->GetCharRect(page, &pos, edge));
        return book->PagePointToDeviceD(page, (edge[0] + edge[2]) / 2 + 1, (edge[1] + edge[3]) / 2);
    }
    void Drag(BookPoint from, BookPoint to) {
        host.drag = {{(from.x + to.x) / 2, (from.y + to.y) / 2}, to};
        view->OnLButtonDown(MK_LBUTTON, from);
        view->OnLButtonUp(0, to);
        window->drain();
    }
    // The page's Contents and Resources entries as the update holds them.
    std::string Entries(int page) {
        EngineDocument *doc = book->m_renderer->m_doc.get();
        const ObjRef *ref = doc->getCatalog()->getPageRef(page);
        XRefTable *xref = doc->getXRef();
        ScopedValue dict, contents, resources;
        xref->fetch(ref->num, ref->gen, &dict);
        std::ostringstream s;
        if (!dict->isDict()) return "";
        dict->getDict()->getRaw("Contents", &contents);
        s << "C:" << contents->getType();
        if (contents->isRef()) s << "/" << contents->getRefNum();
        if (contents->isArray()) s << "/" << contents->arrayGetLength();
        dict->getDict()->getResolved("Resources", &resources);
        s << " R:" << resources->getType();
        return s.str();
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    CLayerScrap *layer = nullptr;
};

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

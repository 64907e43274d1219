// The scrap layer in a view without a display: its selection and copy
// button, and the text edits it runs over captured blocks, applied or not
// in each of the ways an edit ends.
#include "pageedit/scrap/CLayerScrap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "pageedit/capture/CaptureTextBlock.h"
#include "pageedit/scrap/ScrapTexts.h"
#include "shell/CScrapClipboard.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/view/ScrapViewTest.h"
#include "view/ViewDC.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;
using tavro::test::WordPages;

class ScrapLayer : public tavro::test::ScrapViewTest {
protected:
    // Opens the editor over "Beta" of page 1 with the edit word tool, as a
    // click on it does.
    void EditBeta() {
        ASSERT_TRUE(view->OnCmdMsg(kToolEditWord));
        window->drain();
        const BookPoint p = At(1, 1, 1);
        view->OnLButtonDown(MK_LBUTTON, p);
        view->OnLButtonUp(0, p);
        window->drain();
        ASSERT_TRUE(layer->IsEditing());
    }
    void Type(const std::u16string &text) {
        for (char16_t c : text) layer->ActiveEditor()->OnChar(c);
    }
    void SelectAll() {
        CAnnotRichTextEdit *e = layer->ActiveEditor();
        e->SetCaret(0);
        e->MoveCaret(int(e->GetPlainText().size()), 0, true);
    }
};

TEST(ScrapBackdrop, LightTextGetsGreyDarkTextWhite) {
    EXPECT_EQ(ScrapBackdropColor(0, 0, 0), 0xDCFFFFFFu);
    EXPECT_EQ(ScrapBackdropColor(200, 200, 200), 0xDCFFFFFFu);  // lum exactly 200 + rounding
    EXPECT_EQ(ScrapBackdropColor(255, 255, 255), 0xDCB4B4B4u);
    EXPECT_EQ(ScrapBackdropColor(255, 255, 0), 0xDCB4B4B4u);
}

TEST_F(ScrapLayer, ClicksInsideAreTakenOutsideDropTheSelectionAndEscapeGoesOn) {
    Make(WordPages(1));
    const BookPoint a = At(1, 0, 0), b = At(1, 2, 4);
    float x0 = float(a.x), y0 = float(a.y - 30), x1 = float(b.x), y1 = float(b.y + 30);
    book->DeviceToPagePointOn(1, &x0, &y0, a.x, a.y - 30);
    book->DeviceToPagePointOn(1, &x1, &y1, b.x, b.y + 30);
    layer->SetCapturedRect({x0, y0, x1, y1}, 1);
    ASSERT_TRUE(layer->HasSelection());
    EXPECT_TRUE(layer->CanDo(kCanCopy));
    EXPECT_FALSE(layer->CanDo(kCanPaste));  // nothing of ours on the clipboard
    EXPECT_TRUE(layer->OnLButtonDown(0, {(a.x + b.x) / 2, a.y}));
    EXPECT_TRUE(layer->HasSelection());
    EXPECT_FALSE(layer->OnLButtonDown(0, {b.x + 200, b.y + 200}));
    EXPECT_FALSE(layer->HasSelection());
    layer->SetCapturedRect({x0, y0, x1, y1}, 1);
    EXPECT_FALSE(layer->PreTranslateMessage(ViewMessage(WM_KEYDOWN, VK_ESCAPE, 0)));
    EXPECT_FALSE(layer->HasSelection());
}

// The copy button shows, takes the cursor and copies only on a selection
// more than 40 pixels wide and 16 high; the Copy command copies any.
TEST_F(ScrapLayer, TheCopyButtonNeedsASelectionWiderThan40AndHigherThan16) {
    Make(WordPages(1));
    struct Case {
        int w, h;
        bool button;
    } cases[] = {{41, 17, true}, {40, 17, false}, {41, 16, false}, {200, 60, true}};
    const BookPoint a = At(1, 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        book->DeviceToPagePointOn(1, &x0, &y0, a.x, a.y);
        book->DeviceToPagePointOn(1, &x1, &y1, a.x + c.w, a.y + c.h);
        layer->SetCapturedRect({x0, y0, x1, y1}, 1);
        const double page[4] = {x0, y0, x1, y1};
        const plat::ui::Rect r = book->PageRectToDevice(1, page).normalized();
        ASSERT_EQ(r.width(), c.w);
        ASSERT_EQ(r.height(), c.h);
        ui.clipboard.clear();
        const BookPoint onButton{r.left + 5, r.top + 5};
        EXPECT_EQ(layer->OnMouseMove(0, onButton), c.button);
        EXPECT_TRUE(layer->OnLButtonDown(0, onButton)) << "a click inside is taken";
        EXPECT_EQ(ui.clipboard.hasFormat(CScrapClipboard::kFormat), c.button);
        EXPECT_EQ(layer->HasSelection(), !c.button) << "a copy drops the selection";
        if (!c.button) {
            layer->Copy();
            EXPECT_TRUE(ui.clipboard.hasFormat(CScrapClipboard::kFormat));
        }
    }
}

// Edit Text outlines every text block in XOR, without anti-aliasing: each
// pixel of the outline is the inverse of the page's, and drawing again
// gives the page back; while a block is edited nothing is drawn.
TEST_F(ScrapLayer, EditTextOutlinesTheBlocksInExactXor) {
    Make(WordPages(1));
    ASSERT_TRUE(view->OnCmdMsg(kToolEditText));
    window->drain();
    ASSERT_NE(view->tool(), nullptr);
    const int w = 400, h = 400;
    std::vector<uint32_t> pixels(size_t(w * h)), before;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF);
    before = pixels;
    tavro::ViewDC dc;
    dc.pixels = {reinterpret_cast<uint8_t *>(pixels.data()), w, h, w * 4};
    view->tool()->Draw(&dc);
    int changed = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != before[i]) {
            ++changed;
            EXPECT_EQ(pixels[i] & 0xFFFFFF, (before[i] ^ 0xFFFFFF) & 0xFFFFFF) << i;
        }
    EXPECT_GT(changed, 100) << "the block of words is outlined";
    view->tool()->Draw(&dc);
    EXPECT_EQ(pixels, before);
    const BookPoint p = At(1, 1, 1);
    view->OnLButtonDown(MK_LBUTTON, p);
    view->OnLButtonUp(0, p);
    window->drain();
    ASSERT_TRUE(layer->IsEditing());
    ASSERT_GE(layer->EditedBlockIndex(), 0);
    view->tool()->Draw(&dc);
    EXPECT_EQ(pixels, before);
}

TEST_F(ScrapLayer, AnUnchangedEditRemovesNothingAndAnEmptiedOneErasesInOneStep) {
    Make(WordPages(1));
    EditBeta();
    EXPECT_EQ(layer->ActiveEditor()->GetPlainText(), u"Alpha Beta Gamma");
    ASSERT_TRUE(view->OnCmdMsg(kToolHand));
    window->drain();
    EXPECT_FALSE(layer->IsEditing());
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    EXPECT_EQ(Words(1).size(), 3u);

    EditBeta();
    SelectAll();
    layer->ActiveEditor()->DeleteAtCaret(VK_DELETE);
    EXPECT_EQ(layer->ActiveEditor()->GetPlainText(), u"");
    ASSERT_TRUE(view->OnCmdMsg(kToolHand));
    window->drain();
    EXPECT_FALSE(layer->IsEditing());
    EXPECT_TRUE(Words(1).empty());
    ASSERT_EQ(book->m_undoStack->GetCount(), 1);
    EXPECT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Words(1).size(), 3u);
}

TEST_F(ScrapLayer, EachWayAnEditEndsAppliesIt) {
    const std::pair<const char *, uint32_t> ends[] = {
        {"tool changed", DOC_EVENT_TOOL_CHANGED},
        {"save prompt", DOC_EVENT_BEFORE_SAVE_PROMPT},
        {"annotation undo", DOC_EVENT_ANNOT_LIST_RESET},
        {"focus lost", DOC_EVENT_EDITOR_CHANGED},
    };
    for (const auto &[what, code] : ends) {
        Make(WordPages(1));
        EditBeta();
        SelectAll();
        Type(u"Tavro");
        const intptr_t arg = code == DOC_EVENT_EDITOR_CHANGED ? reinterpret_cast<intptr_t>(layer->ActiveEditor()) : 0;
        layer->OnDocEvent(code, arg);
        window->drain();
        EXPECT_FALSE(layer->IsEditing()) << what;
        EXPECT_EQ(Words(1), (std::vector<std::string>{"Tavro"})) << what;
        EXPECT_EQ(book->m_undoStack->GetCount(), 1) << what;
        view.reset();
        book.reset();
    }
}

}  // namespace

namespace {

using ScrapLayerCorpusReference = ScrapLayer;
using ScrapLayerReference = ScrapLayer;

std::string FileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ScrapLayerCorpusReference, ARectangleCopiedFromOneDocumentIsAFormStampInAnother) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string folder = tavro::test::CorpusFolder() + "/py-pdf-sample-files/";
    Make(FileBytes(folder + "004-pdflatex-4-pages_pdflatex-4-pages.pdf"));
    // Round the page's first line, "Hello, here is some text ...".
    double crop[4];
    ASSERT_EQ(book->GetPageCropBox(1, crop), 1);
    layer->SetCapturedRect({crop[0] + 80, crop[3] - 110, crop[2] - 80, crop[3] - 80}, 1);
    layer->Copy();
    EXPECT_FALSE(layer->HasSelection());
    ASSERT_TRUE(ui.clipboard.hasFormat(CScrapClipboard::kFormat));

    view.reset();
    book.reset();
    Make(FileBytes(folder + "024-annotations_annotated_pdf.pdf"));
    ASSERT_TRUE(layer->CanDo(kCanPaste));
    const int before = book->m_undoStack->GetCount();
    layer->Paste();
    window->drain();
    EXPECT_EQ(book->m_undoStack->GetCount(), before + 1);
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    std::string text, shown;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", saved, "1"}), &text), 0);
    EXPECT_NE(text.find("Hello"), std::string::npos) << text;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}),
                                   &shown),
              0);
    EXPECT_NE(shown.find("/Tavro_Form_Stamp"), std::string::npos);
}

// Copies by text and by a freehand outline round "Beta": the fragment on
// the clipboard draws that word and not its neighbours.
TEST_F(ScrapLayerReference, TextAndFreehandCopiesHoldTheWordRoundedUp) {
    REQUIRE_TOOL("mutool");
    for (const int tool : {kToolScrapText, kToolScrapFree}) {
        SCOPED_TRACE(tool);
        Make(WordPages(1));
        ui.clipboard.clear();
        ASSERT_TRUE(view->OnCmdMsg(tool));
        window->drain();
        const BookPoint a = At(1, 1, 0), b = At(1, 1, 3);
        if (tool == kToolScrapText) {
            const BookPoint g = At(1, 2, 0);
            Drag({a.x - 2, a.y}, {g.x - 3, g.y});  // from "B" to the space before "Gamma"
        } else {
            const int top = a.y - 30, bottom = a.y + 30, left = a.x - 8, right = b.x + 8;
            host.drag = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            view->OnLButtonDown(MK_LBUTTON, {left, a.y});
            view->OnLButtonUp(0, {left, bottom});
            window->drain();
        }
        ASSERT_TRUE(layer->HasSelection());
        layer->Copy();
        ASSERT_TRUE(ui.clipboard.hasFormat(CScrapClipboard::kFormat));
        const std::string fragment = dir.file("fragment-" + std::to_string(tool) + ".pdf");
        double rect[4];
        ASSERT_TRUE(CScrapClipboard::Get(window.get(), rect, fragment));
        std::string text;
        ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", fragment, "1"}), &text),
                  0);
        EXPECT_NE(text.find("Beta"), std::string::npos) << text;
        EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;
        EXPECT_EQ(text.find("Gamma"), std::string::npos) << text;
        view.reset();
        book.reset();
    }
}

// A part of an upright page pasted on a page turned a quarter: the stamp
// is centred with width and height exchanged and reads upright as the page
// is shown, here and in other readers.
TEST_F(ScrapLayerReference, APasteOnAQuarterTurnedPageReadsUpright) {
    REQUIRE_TOOL("mutool", "qpdf");
    Make(WordPages(1));
    layer->SetCapturedRect({10, 180, 290, 240}, 1);
    layer->Copy();
    ASSERT_TRUE(ui.clipboard.hasFormat(CScrapClipboard::kFormat));
    view.reset();
    book.reset();
    test::PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 600] /Rotate 90 /Contents 4 0 R >>");
    b.addStreamAt(4, 0, "", "");
    b.setTrailer("Root", "1 0 R");
    Make(b.build());
    layer->Paste();
    window->drain();
    CTavroAnnotManager *manager = tavro::BookAnnotManager(book.get());
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetCount(), 1);
    const double *r = manager->GetAnnotation(0)->rect;
    EXPECT_NEAR(r[2] - r[0], 60, 0.5);
    EXPECT_NEAR(r[3] - r[1], 280, 0.5);
    EXPECT_NEAR((r[0] + r[2]) / 2, 200, 0.5);
    EXPECT_NEAR((r[1] + r[3]) / 2, 300, 0.5);
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    // mutool's structured text is in the page's shown space: an upright
    // line runs along x.
    std::string xml;
    ASSERT_EQ(
        tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "stext", "-o", "-", saved, "1"}), &xml),
        0);
    EXPECT_NE(xml.find("c=\"B\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("dir=\"1 0\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("dir=\"0 "), std::string::npos) << xml;
}

// An edited line of a TeX file is written in the line's own embedded font
// where it has the glyphs; a character its subset lacks comes from another
// font, and only that one.
TEST_F(ScrapLayerCorpusReference, AnEditedLineKeepsItsEmbeddedFont) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string folder = tavro::test::CorpusFolder() + "/py-pdf-sample-files/";
    struct Case {
        std::u16string typed;
        std::string shown, fonts;
    } cases[] = {{u"Tavro wrote", "Tavro wrote", "Fonts (1):"}, {u"Tavro @ home", "Tavro @ home", "Fonts (2):"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        Make(FileBytes(folder + "004-pdflatex-4-pages_pdflatex-4-pages.pdf"));
        ASSERT_TRUE(view->OnCmdMsg(kToolEditWord));
        window->drain();
        const BookPoint p = At(1, 1, 1);  // "here" of the first line
        view->OnLButtonDown(MK_LBUTTON, p);
        view->OnLButtonUp(0, p);
        window->drain();
        ASSERT_TRUE(layer->IsEditing());
        SelectAll();
        Type(c.typed);
        ASSERT_TRUE(view->OnCmdMsg(kToolHand));
        window->drain();
        ASSERT_FALSE(layer->IsEditing());
        EXPECT_EQ(book->m_undoStack->GetCount(), 1);
        const std::string saved = Save();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
        std::string text, fonts;
        ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", saved, "1"}), &text),
                  0);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_NE(text.rfind("Hello", 0), 0u) << "the first line was replaced: " << text;
        // With -X mutool also lists the fonts of the page's forms, where
        // the edit is written.
        ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "info", "-F", "-X", saved, "1"}), &fonts),
                  0);
        EXPECT_NE(fonts.find(c.fonts), std::string::npos) << fonts;
        EXPECT_NE(fonts.find("CMR10"), std::string::npos) << fonts;
        view.reset();
        book.reset();
    }
}

}  // namespace

namespace {

TEST_F(ScrapLayer, EditTextHitsATurnedBlockThroughItsTurnedBox) {
    // One line turned by 30 degrees about (60, 60).
    test::PdfBuilder b;
    const std::string text = "BT /F1 20 Tf 0.866 0.5 -0.5 0.866 60 60 Tm (Turned words of a block) Tj ET";
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R /Resources << /Font << /F1 "
                  "5 0 R >> >> >>");
    b.addObjectAt(4, 0, "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.setTrailer("Root", "1 0 R");
    Make(b.build());
    ASSERT_TRUE(view->OnCmdMsg(kToolEditText));
    window->drain();
    // Inside the upright rectangle of the line but far from the turned
    // text: its lower right corner region.
    auto click = [&](double x, double y) {
        const BookPoint p = book->PagePointToDeviceD(1, x, y);
        view->OnLButtonDown(MK_LBUTTON, p);
        view->OnLButtonUp(0, p);
        window->drain();
    };
    click(240, 75);
    EXPECT_FALSE(layer->IsEditing());
    // On the baseline half way along: 120 points from the origin at 30
    // degrees, 5 points above it.
    click(60 + 120 * 0.866 - 5 * 0.5, 60 + 120 * 0.5 + 5 * 0.866);
    EXPECT_TRUE(layer->IsEditing());
}

}  // namespace

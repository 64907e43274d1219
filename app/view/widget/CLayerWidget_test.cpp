// The widget layer of a real page view over a real form: which widget a
// press hits, the tab order over the pages, check boxes and radio buttons
// by click, Enter and Space, where the caret goes when a field takes the
// focus, and a commit of an unchanged field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/CAnnotTextEdit.h"
#include "annotations/fieldedit/CAnnotTextList.h"
#include "base/Utf16.h"
#include "book/BookLayout.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "bookscripts/BookScriptService.h"
#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizWidgets.h"
#include "forms/quiz/book/BookQuizService.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormScripts.h"
#include "support/forms/QuizFixtures.h"
#include "support/forms/ScriptTestSupport.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "support/view/WidgetLayerViewTest.h"
#include "tavro/ScriptLibrary.h"
#include "ui/core/Window.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/widget/CLayerWidget.h"
#include "writer/XTavroIncrementalWriter.h"

namespace tavro::test {

TEST_F(WidgetLayerTest, APressHitsOnlyShownWidgetsOfFieldsWithTheirBoundsInside) {
    Make(MakeWidgetLayerFixture());
    struct Case {
        const char *what;
        double x, y;
        int expected;
    } cases[] = {
        {"text field", 50, 270, 10},
        {"just outside", 111, 270, 0},
        {"hidden", 170, 270, 0},
        {"no view", 170, 240, 0},
        {"read-only push button", 30, 240, 0},
        {"widget of no field", 170, 210, 0},
        {"read-only text field", 50, 210, 15},
        {"check box", 17, 127, 17},
    };
    for (const Case &c : cases) EXPECT_EQ(layer->HitTest(false, At(1, c.x, c.y)), c.expected) << c.what;
    // Around a corner, a pixel hits exactly when its page point lies in
    // the rectangle, its bounds included.
    const BookPoint corner = At(1, 10, 260);
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            float x = 0, y = 0;
            int page = 0;
            ASSERT_TRUE(book->DeviceToPagePoint(&x, &y, &page, corner.x + dx, corner.y + dy));
            const bool inside = x >= 10 && x <= 110 && y >= 260 && y <= 280;
            EXPECT_EQ(layer->HitTest(false, {corner.x + dx, corner.y + dy}), inside ? 10 : 0) << x << "," << y;
        }
    // A press on the read-only push button goes on to the book.
    EXPECT_FALSE(layer->OnLButtonDown(MK_LBUTTON, At(1, 30, 240)));
}

TEST_F(WidgetLayerTest, TabRunsThroughThePagesAndWrapsBothWays) {
    Make(MakeWidgetLayerFixture());
    book->SetCurrentPage(1, false);
    // No focus: the first widget of the current page.
    Key(VK_TAB);
    EXPECT_EQ(layer->GetFocusedWidget(), 10);
    const std::vector<int> forward = {15, 16, 17, 19, 20, 21, 22, 10};
    for (int expected : forward) {
        Key(VK_TAB);
        EXPECT_EQ(layer->GetFocusedWidget(), expected);
    }
    // Shift+Tab from the first of page 1 goes to the last page.
    Key(VK_TAB, kModShift);
    EXPECT_EQ(layer->GetFocusedWidget(), 22);
    Key(VK_TAB, kModShift);
    EXPECT_EQ(layer->GetFocusedWidget(), 21);
}

TEST_F(WidgetLayerTest, TabWithNothingToFocusIsConsumedAndChangesNothing) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R 6 0 R] >>");
    b.addObjectAt(5, 0, "<< /T (h) /FT /Tx /Type /Annot /Subtype /Widget /F 2 /P 3 0 R /Rect [10 10 50 30] >>");
    b.addObjectAt(6, 0, "<< /T (b) /FT /Btn /Ff 65537 /Type /Annot /Subtype /Widget /P 3 0 R /Rect [60 10 90 30] >>");
    b.setTrailer("Root", "1 0 R");
    Make(b.build());
    EXPECT_TRUE(view->PreTranslateMessage(ViewMessage(WM_KEYDOWN, VK_TAB, 0)));
    EXPECT_EQ(layer->GetFocusedWidget(), 0);
    EXPECT_FALSE(layer->IsEditorOpen());
}

TEST_F(WidgetLayerTest, CheckBoxesAndRadiosToggleByClickEnterAndSpace) {
    Make(MakeWidgetLayerFixture());
    // A click turns the check box off and empties its value.
    Click(1, 17, 127);
    EXPECT_EQ(Checked(u"cb"), 0);
    EXPECT_EQ(Name(u"cb"), "");
    EXPECT_NE(book->m_modified, 0);
    // Space and Enter on the focused box turn it on and off again.
    Key(VK_SPACE);
    EXPECT_GT(Checked(u"cb"), 0);
    Key(VK_RETURN);
    EXPECT_EQ(Checked(u"cb"), 0);
    // A required box turned off keeps its value text.
    Click(1, 17, 67);
    EXPECT_EQ(Checked(u"rq"), 0);
    EXPECT_EQ(Name(u"rq"), "Off");
    // The "on" radio stays on; the other one takes the group.
    Click(1, 17, 97);
    EXPECT_GT(Checked(u"rg", 0), 0);
    Key(VK_SPACE);
    EXPECT_GT(Checked(u"rg", 0), 0);
    Click(1, 37, 97);
    EXPECT_GT(Checked(u"rg", 1), 0);
    EXPECT_EQ(Checked(u"rg", 0), 0);
    EXPECT_EQ(Name(u"rg"), "off");
}

TEST_F(WidgetLayerTest, AFocusedFieldSelectsAllOrPutsTheCaretAtTheEnd) {
    Make(MakeWidgetLayerFixture());
    struct Case {
        int widget;
        int anchor, caret;
    } cases[] = {
        {16, 1, 1},  // multiline: after the last character
        {15, 3, 3},  // read-only: the same
        {10, 0, 0},  // empty: all of nothing
    };
    for (const Case &c : cases) {
        layer->SetFieldFocus(c.widget);
        window->drain();
        ASSERT_TRUE(layer->IsEditorOpen()) << c.widget;
        CAnnotTextEdit *editor = layer->GetTextEditor();
        EXPECT_EQ(editor->GetAnchor(), c.anchor) << c.widget;
        EXPECT_EQ(editor->GetCaretPos(), c.caret) << c.widget;
    }
    // A plain field with a value has it all selected.
    layer->SetFieldFocus(10);
    Type(u"hello");
    layer->SetFieldFocus(16);
    layer->SetFieldFocus(10);
    EXPECT_EQ(layer->GetTextEditor()->GetAnchor(), 0);
    EXPECT_EQ(layer->GetTextEditor()->GetCaretPos(), 5);
    EXPECT_EQ(Value(u"t"), u"hello");
}

TEST_F(WidgetLayerTest, AnUnchangedCommitRevertsAndLeavesTheDocumentUnmodified) {
    Make(MakeWidgetLayerFixture());
    book->m_modified = 0;
    Click(1, 50, 170);  // ml, "x"
    ASSERT_TRUE(layer->IsEditorOpen());
    Type(u"y");
    Key(VK_BACK);
    // Leaving writes nothing: the text is the value again.
    Key(VK_TAB);
    EXPECT_EQ(Value(u"ml"), u"x");
    EXPECT_EQ(book->m_modified, 0);
    // A read-only field's edit writes nothing either.
    layer->SetFieldFocus(15);
    Type(u"zz");
    Key(VK_TAB);
    EXPECT_EQ(Value(u"rotext"), u"abc");
    EXPECT_EQ(book->m_modified, 0);
    // Tab goes on from it to the next field.
    EXPECT_EQ(layer->GetFocusedWidget(), 16);
    EXPECT_EQ(layer->GetTextEditor()->GetText(), u"x");
}

TEST_F(WidgetLayerTest, ChoiceFieldsCommitTheirOptionsByIndexAndTypedTextAsTheValue) {
    Make(MakeChoiceFieldFixture());
    book->m_modified = 0;
    // "Two" stepped up to "One" and committed by Enter as option 0.
    layer->SetFieldFocus(20);
    ASSERT_NE(layer->GetComboEditor(), nullptr);
    ASSERT_TRUE(layer->IsEditorOpen());
    Key(VK_UP);
    Key(VK_RETURN);
    const int combo = form()->FindFieldByName(u"combo");
    EXPECT_EQ(form()->GetSelectedIndex(combo), 0);
    EXPECT_EQ(Value(u"combo"), u"1");
    EXPECT_EQ(book->m_modified, 1);
    // Typed text that names no option is the value, with none chosen.
    layer->SetFieldFocus(21);
    Type(u"Three");
    Key(VK_TAB);
    EXPECT_EQ(Value(u"edit"), u"Three");
    EXPECT_EQ(form()->GetSelectedIndex(form()->FindFieldByName(u"edit")), -1);
    // A click opens the list and picks its row; Down and Enter commit the
    // next one with the top index that shows it.
    const int list = form()->FindFieldByName(u"list");
    Click(1, 200, 138);
    ASSERT_NE(layer->GetListEditor(), nullptr);
    EXPECT_EQ(layer->GetListEditor()->FocusIndex(), 0);
    for (int i = 0; i < 4; ++i) Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(layer->IsEditorOpen());
    EXPECT_EQ(form()->GetSelectedIndex(list), 4);
    EXPECT_EQ(form()->GetTopIndex(list), 1);
    // Two Ctrl+clicked items of a multiple-selection list.
    const CAnnotTextList *multi = nullptr;
    Click(1, 200, 255);
    multi = layer->GetListEditor();
    const BookPoint third = {(multi->ItemRect(3).left + multi->ItemRect(3).right) / 2,
                             (multi->ItemRect(3).top + multi->ItemRect(3).bottom) / 2};
    view->OnLButtonDown(MK_LBUTTON | MK_CONTROL, third);
    view->OnLButtonUp(MK_CONTROL, third);
    Key(VK_TAB);
    const int field = form()->FindFieldByName(u"multi");
    std::vector<int32_t> chosen(4);
    ASSERT_EQ(form()->GetSelectedIndices(field, chosen.data(), 4), 2);
    EXPECT_EQ(chosen[0], 0);
    EXPECT_EQ(chosen[1], 3);
}

TEST_F(WidgetLayerTest, AnEmptyFieldShowsItsContentsFaintlyUntilItHasAValue) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R 6 0 R 7 0 R] >>");
    const std::string widget = "/FT /Tx /Type /Annot /Subtype /Widget /F 4 /P 3 0 R ";
    b.addObjectAt(5, 0,
                  "<< /T (sized) /DA (/Helv 12 Tf 0 g) /Contents (Your name) /Rect [20 200 200 230] " + widget + ">>");
    b.addObjectAt(6, 0,
                  "<< /T (fitted) /DA (/Helv 0 Tf 0 g) /Contents (Fit me in) /Rect [20 100 80 112] " + widget + ">>");
    b.addObjectAt(7, 0,
                  "<< /T (filled) /DA (/Helv 12 Tf 0 g) /Contents (Hint) /V (x) /Rect [20 40 200 70] " + widget + ">>");
    b.setTrailer("Root", "1 0 R");
    Make(b.build());
    layer->SetHighlightFields(false);
    const plat::ui::Rect client = window->clientRect();
    auto drawnDark = [&](const double *rect) {
        std::vector<uint32_t> pixels(size_t(client.width()) * size_t(client.height()), 0xFFFFFFFF);
        auto g = plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), client.width(), client.height(),
                                            client.width() * 4);
        ViewDC dc{g.get(),
                  {reinterpret_cast<uint8_t *>(pixels.data()), client.width(), client.height(), client.width() * 4},
                  {}};
        layer->Draw(&dc);
        g->Flush();
        const plat::ui::Rect r = book->PageRectToDevice(1, rect).normalized();
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(client.height(), r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(client.width(), r.right); ++x)
                n += (pixels[size_t(y) * size_t(client.width()) + size_t(x)] & 0xFF) < 0xC0;
        return n;
    };
    const double sized[4] = {20, 200, 200, 230}, fitted[4] = {20, 100, 80, 112}, filled[4] = {20, 40, 200, 70};
    EXPECT_GT(drawnDark(sized), 30);
    EXPECT_GT(drawnDark(fitted), 10);
    EXPECT_EQ(drawnDark(filled), 0);
    // A value takes the placeholder's place.
    form()->SetFieldValue(form()->FindFieldByName(u"sized"), u"Kim");
    EXPECT_EQ(drawnDark(sized), 0);
}

TEST_F(WidgetLayerTest, EscapeDiscardsTheTypedTextAndKeepsTheFocus) {
    Make(MakeWidgetLayerFixture());
    Click(1, 50, 270);
    Type(u"abc");
    Key(VK_ESCAPE);
    EXPECT_FALSE(layer->IsEditorOpen());
    EXPECT_EQ(layer->GetFocusedWidget(), 10);
    EXPECT_EQ(Value(u"t"), u"");
    EXPECT_EQ(book->m_modified, 0);
}

TEST_F(WidgetLayerTest, TheFormIsBoundOnceTheViewAttachedOrTheDownloadEnded) {
    Make(MakeWidgetLayerFixture());
    EXPECT_TRUE(layer->IsFormBound());
    struct Case {
        uint32_t code;
        intptr_t arg;
        bool bound;
    } cases[] = {
        {DOC_EVENT_DOWNLOAD_PROGRESS, 5, false},
        {DOC_EVENT_DOWNLOAD_PROGRESS, kDownloadFinished, false},
        {DOC_EVENT_DOWNLOAD_PROGRESS, kDownloadFinishedEcho, true},
        {DOC_EVENT_VIEW_ATTACHED, 0, true},
    };
    for (const Case &c : cases) {
        // An attach unbinds: until the event the fields take no input.
        layer->Attach(book.get(), window.get());
        EXPECT_FALSE(layer->IsFormBound());
        layer->OnDocEvent(c.code, c.arg);
        EXPECT_EQ(layer->IsFormBound(), c.bound) << c.code << " " << c.arg;
        Click(1, 50, 270);
        EXPECT_EQ(layer->GetFocusedWidget(), c.bound ? 10 : 0) << c.code << " " << c.arg;
        EXPECT_EQ(layer->IsEditorOpen(), c.bound);
    }
}

TEST_F(WidgetLayerTest, AFocusedFieldWhosePageLeavesTheViewIsWrittenAndLosesTheFocus) {
    Make(MakeWidgetLayerFixture());
    // Large enough that page 2 at the top hides page 1.
    view->ZoomTo(400);
    window->drain();
    // The current page changes while the field's page still shows: the
    // edit stays open.
    const plat::ui::Rect page1 = book->GetPageLayoutRect(1);
    view->ScrollToPosition(page1.left, page1.top);
    Click(1, 50, 270);
    Type(u"abc");
    layer->OnDocEvent(DOC_EVENT_CURRENT_PAGE, 1);
    EXPECT_TRUE(layer->IsEditorOpen());
    EXPECT_EQ(layer->GetFocusedWidget(), 10);
    // Scrolled to page 2, the view makes it current: page 1 is gone.
    const plat::ui::Rect page2 = book->GetPageLayoutRect(2);
    view->ScrollToPosition(page2.left, page2.top);
    book->UpdateCurrentPage(window->clientRect());
    window->drain();
    int first = 0, last = 0;
    book->GetVisiblePageRange(&first, &last);
    ASSERT_GT(first, 1);
    EXPECT_FALSE(layer->IsEditorOpen());
    EXPECT_EQ(layer->GetFocusedWidget(), 0);
    EXPECT_EQ(Value(u"t"), u"abc");
    EXPECT_EQ(book->m_modified, 1);
}

TEST_F(WidgetLayerTest, SavingAskingToSaveAndEndingFullScreenWriteTheFieldAndClearTheFocus) {
    Make(MakeWidgetLayerFixture());
    const uint32_t codes[] = {DOC_EVENT_BEFORE_SAVE_PROMPT, DOC_EVENT_FULL_SCREEN_END, DOC_EVENT_HAND_TOOL};
    std::u16string typed;
    for (const uint32_t code : codes) {
        Click(1, 50, 270);
        ASSERT_TRUE(layer->IsEditorOpen()) << code;
        Key(VK_END);
        Type(u"x");
        typed += u"x";
        layer->OnDocEvent(code, 0);
        EXPECT_FALSE(layer->IsEditorOpen()) << code;
        EXPECT_EQ(layer->GetFocusedWidget(), 0) << code;
        EXPECT_EQ(Value(u"t"), typed) << code;
    }
}

TEST_F(WidgetLayerTest, HostileFieldsOpenOrAreSkippedAndNothingHangs) {
    const std::string huge(size_t(1) << 20, 'x');
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R 6 0 R 7 0 R] >>");
    // A value of 1 MiB, a DA naming a font no resource has, and a widget
    // whose parent field is not in the file.
    b.addObjectAt(5, 0,
                  "<< /T (big) /FT /Tx /V (" + huge +
                      ") /DA (/Helv 10 Tf 0 g) /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 250 200 270] >>");
    b.addObjectAt(6, 0,
                  "<< /T (nofont) /FT /Tx /DA (/Nowhere 10 Tf 0 g) /Type /Annot /Subtype /Widget /P 3 0 R "
                  "/Rect [10 200 200 220] >>");
    b.addObjectAt(7, 0, "<< /Parent 99 0 R /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 150 200 170] >>");
    b.setTrailer("Root", "1 0 R");
    Make(b.build());
    EXPECT_EQ(layer->HitTest(false, At(1, 100, 160)), 0);
    EXPECT_FALSE(layer->OnLButtonDown(MK_LBUTTON, At(1, 100, 160)));
    Click(1, 100, 210);
    ASSERT_TRUE(layer->IsEditorOpen());
    Type(u"ok");
    Key(VK_TAB);
    EXPECT_EQ(Value(u"nofont"), u"ok");
    // The big value opens cut to what the editor takes, and takes keys.
    EXPECT_EQ(layer->GetFocusedWidget(), 5);
    ASSERT_TRUE(layer->IsEditorOpen());
    EXPECT_LT(layer->GetTextEditor()->GetText().size(), huge.size());
    Key(VK_END, kModCtrl);
    Type(u"y");
    Key(VK_ESCAPE);
    EXPECT_EQ(Value(u"big").size(), huge.size());
}

// The player's quiz: a click on an answered question checks it, and the
// question's mark is drawn into the page.
class WidgetLayerQuizTest : public WidgetLayerTest {
protected:
    void SetUp() override {
        WidgetLayerTest::SetUp();
        BookServiceFactory f = GetBookServiceFactory();
        f.quiz = MakeBookQuizService;
        SetBookServiceFactory(f);
    }
};

TEST_F(WidgetLayerQuizTest, AClickOnAnAnsweredQuestionChecksItAndItsMarkIsDrawn) {
    ASSERT_TRUE(OpenBytes(MakeQuizFixture(), kPlayerBook));
    Attach();
    auto *quiz = dynamic_cast<BookQuizService *>(book->m_player.get());
    ASSERT_NE(quiz, nullptr);
    CTestWidgetManager *manager = quiz->QuizManager();
    CTavroTestWidget *question = nullptr;
    for (int n = 0; n < form()->GetFieldCount() && !question; ++n)
        for (int m = 0; m < form()->GetWidgetCount(n) && !question; ++m)
            if (CTavroTestWidget *w = manager->FindWidget(form()->GetWidgetObjNum(n, m));
                w && w->isQuestion && manager->IsAnswered(w, false))
                question = w;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->ResultState(), -1);
    const double *r = &question->rect.x0;
    const BookPoint at = At(question->pageNumber, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    EXPECT_EQ(layer->HitTest(false, at), question->widgetObjNum);
    view->OnLButtonDown(MK_LBUTTON, at);
    view->OnLButtonUp(0, at);
    window->drain();
    EXPECT_GE(question->ResultState(), 0);
    // The mark goes into a rendered page.
    std::unique_ptr<plat::Bitmap> page = plat::Bitmap::Create(300, 300, plat::PixelFormat32bppPARGB);
    ASSERT_NE(page, nullptr);
    plat::Graphics::FromImage(page.get())->Clear(0xFFFFFFFF);
    quiz->DrawMarks(page.get(), question->pageNumber, {0, 0, 300, 300}, 72);
    int marked = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            plat::ARGB c = 0;
            page->GetPixel(x, y, &c);
            marked += c != 0xFFFFFFFF;
        }
    EXPECT_GT(marked, 10);
}

// A value typed into a field shows through the field's format, and the
// form's calculation order runs once with the field as its source.
class WidgetLayerScriptsReference : public WidgetLayerTest {
protected:
    void SetUp() override {
        WidgetLayerTest::SetUp();
        ASSERT_TRUE(PDFJS_Init(plat::Utf8ToUtf16(ScriptLibraryText())));
        BookServiceFactory f = GetBookServiceFactory();
        f.scripts = &service;
        SetBookServiceFactory(f);
    }
    void TearDown() override {
        // The books leave the script engine before it goes, and it goes
        // before the engine's globals.
        ReleaseBooks();
        PDFJSEngine::Delete();
        WidgetLayerTest::TearDown();
    }
    BookScriptService service;
};

TEST_F(WidgetLayerScriptsReference, ATypedNumberShowsFormattedAndTheTotalFollows) {
    REQUIRE_TOOL("mutool");
    const std::string plain = dir.writeFile("invoice-plain.pdf", MakeInvoiceFormFixture());
    const std::string invoice = dir.file("invoice.pdf");
    ASSERT_TRUE(
        AddFormScripts(plain, invoice,
                       {{"line1", "event.value = this.getField('qty1').value * this.getField('price1').value;", ""},
                        {"total", "event.value = this.getField('line1').value + 0.5;", ""},
                        {"price1", "", "AFNumber_Format(2, 0, 0, 0, \"$\", true);"}},
                       {"this.getField('qty1').value = 2;"}));
    ASSERT_TRUE(Open(invoice));
    Attach();
    layer->SetFieldFocus(form()->GetWidgetObjNum(form()->FindFieldByName(u"price1"), 0));
    ASSERT_TRUE(layer->IsEditorOpen());
    Type(u"1234.5");
    Key(VK_TAB);
    EXPECT_EQ(Value(u"price1"), u"1234.5");
    EXPECT_EQ(Value(u"line1"), u"2469");
    EXPECT_EQ(Value(u"total"), u"2469.5");
    auto *editing = dynamic_cast<UpdateEditingService *>(book->m_editing.get());
    ASSERT_NE(editing, nullptr);
    const std::string saved = dir.file("invoice-saved.pdf");
    ASSERT_EQ(editing->writer()->SaveToFile(saved.c_str()), xwOk);
    std::string text;
    ASSERT_EQ(RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", saved, "1"}), &text), 0);
    EXPECT_NE(text.find("$1,234.50"), std::string::npos) << text;
    EXPECT_NE(text.find("2469.5"), std::string::npos) << text;
}

}  // namespace tavro::test

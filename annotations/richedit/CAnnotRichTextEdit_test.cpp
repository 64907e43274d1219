// The in-place rich-text editor over a real book and view: what it opens
// with, the caret and the layout, the keys, its undo, composition through
// the input-method seam, text blocks and hostile rich text.
#include "annotations/richedit/CAnnotRichTextEdit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotDrawing.h"
#include "annotations/richedit/EditorPageHold.h"
#include "annotations/richedit/RichEditClipboard.h"
#include "annotations/richedit/RichEditText.h"
#include "book/UndoStack.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/PageAnnotation.h"
#include "document/RichTextStyle.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "ui/core/InputMethod.h"
#include "ui/core/Services.h"
#include "view/PageView.h"
#include "view/ViewAccelerators.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

std::string FreeText(const std::string &rect, const std::string &extra) {
    return "<< /Type /Annot /Subtype /FreeText /Rect [" + rect + "] /DA (0 0 0 rg /Helv 12 Tf) " + extra + " >>";
}

class RichEdit : public test::AnnotModelBookTest {
protected:
    void Make(const std::vector<std::string> &annots) {
        ASSERT_TRUE(OpenBytes(test::AnnotPages({annots})));
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            if (code == DOC_EVENT_EDITOR_DONE && lParam != 0) ++doneAsked;
            return view->OnDocEvent(code, lParam);
        });
        view->OnCreate(nullptr);
        book->m_viewMode = kViewModeSinglePage;
        view->AttachBook(book.get());
        window->drain();
        edit = std::make_unique<CAnnotRichTextEdit>(book.get());
        edit->Create(window.get(), {});
        edit->Show(true);
    }
    void ReleaseBooks() override {
        edit.reset();
        view.reset();
        book.reset();
    }
    PageAnnotation *Annot(int objNum) {
        AnnotPageSelection selection(*editor(), 1);
        return editor()->GetAnnot(editor()->FindAnnotByObjNum(objNum));
    }
    void Open(int objNum, const double *baseline = nullptr) { edit->LoadFromAnnot(Annot(objNum), nullptr, baseline); }
    void Type(const std::u16string &text) {
        for (char16_t c : text) edit->OnChar(c);
    }
    void Key(unsigned key, unsigned mods = 0) { edit->OnKeyDown(key, mods); }
    void Compose(const std::u16string &pre, const std::u16string *commit = nullptr) {
        plat::ImeStrings s;
        s.hasComposition = !pre.empty();
        s.composition = pre;
        if (commit) s.hasResult = true, s.result = *commit;
        plat::SetImeStrings(window.get(), s);
        const int flags = (commit ? plat::GCS_RESULTSTR : 0) | (pre.empty() ? 0 : plat::GCS_COMPSTR);
        if (flags)
            edit->OnImeMessage(ImeMessage::Composition, flags);
        else
            edit->OnImeMessage(ImeMessage::EndComposition, 0);
        plat::ClearImeStrings(window.get());
    }
    int UndoDepth() {
        int depth = 0;
        while (edit->CanUndo()) {
            edit->Undo();
            ++depth;
        }
        return depth;
    }
    const CRichTextStyle *FirstStyle() { return edit->GetDocument()->getCell(0).style; }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    std::unique_ptr<CAnnotRichTextEdit> edit;
    int doneAsked = 0;
};

// Objects of a one-page document are numbered from 4.
TEST_F(RichEdit, OpensWithTheTextAndStyleTheAnnotationGives) {
    Make({FreeText("100 600 300 700", "/Contents (Hello\r\nthere) /DA (1 0 0 rg /Helv 14 Tf) /Q 1"),
          FreeText("100 400 300 500",
                   "/IT /FreeTextTypeWriter /RC (<body><p style=\"text-align:center\">typed</p></body>)"),
          FreeText("100 300 300 350", "/IT /FreeTextTypewriter /Contents (lower w)"),
          FreeText("100 200 300 250", "/IT (FreeTextTypewriter) /Contents (string)")});
    Open(4);
    ASSERT_TRUE(edit->IsOpen());
    EXPECT_EQ(edit->GetPlainText(), u"Hello\nthere");
    EXPECT_DOUBLE_EQ(FirstStyle()->fontSize, 14);
    EXPECT_DOUBLE_EQ(FirstStyle()->r, 1);
    EXPECT_EQ(FirstStyle()->textAlign, CRichTextStyle::AlignCenter);
    EXPECT_FALSE(edit->IsTypewriter());
    EXPECT_EQ(edit->GetLineCount(), 2);
    EXPECT_TRUE(Annot(4)->flags & AnnotHiddenInView);
    const struct {
        int obj;
        bool typewriter;
    } intents[] = {{5, true}, {6, true}, {7, false}};
    for (const auto &c : intents) {
        Open(c.obj);
        EXPECT_EQ(edit->IsTypewriter(), c.typewriter) << c.obj;
        if (c.obj == 5) {
            EXPECT_EQ(edit->GetPlainText(), u"typed");
            EXPECT_EQ(FirstStyle()->textAlign, CRichTextStyle::AlignLeft);
        }
    }
    edit->LoadFromAnnot(nullptr, nullptr, nullptr);
    EXPECT_FALSE(edit->IsOpen());
    EXPECT_FALSE(Annot(4)->flags & AnnotHiddenInView);
}

TEST_F(RichEdit, KeysMoveTypeAndUndoWithinTheEditor) {
    Make({FreeText("100 600 400 700", "/Contents (ab)")});
    Open(4);
    const int n = edit->GetDocument()->getCount();
    ASSERT_EQ(n, 3);
    struct Case {
        const char *name;
        unsigned key, mods;
        int anchor, caret;
    };
    const Case keys[] = {
        {"Ctrl+End", VK_END, kModCtrl, 2, 2},
        {"Ctrl+Shift+End", VK_END, kModCtrl | kModShift, 2, 3},
        {"Ctrl+Home", VK_HOME, kModCtrl, 0, 0},
        {"Shift+Right", VK_RIGHT, kModShift, 0, 1},
        {"Right collapses", VK_RIGHT, 0, 1, 1},
        {"End", VK_END, 0, 2, 2},
        {"Left", VK_LEFT, 0, 1, 1},
        {"Home", VK_HOME, 0, 0, 0},
        {"Left at 0", VK_LEFT, 0, 0, 0},
        {"Ctrl+A", 'A', kModCtrl, 0, 3},
        {"Right to the larger end", VK_RIGHT, 0, 2, 2},
    };
    for (const Case &c : keys) {
        Key(c.key, c.mods);
        EXPECT_EQ(edit->GetAnchor(), c.anchor) << c.name;
        EXPECT_EQ(edit->GetCaretPos(), c.caret) << c.name;
    }
    // Backspace at 0 and Delete before the final line feed leave no record.
    Key(VK_END, kModCtrl);
    Key(VK_DELETE);
    Key(VK_HOME, kModCtrl);
    Key(VK_BACK);
    EXPECT_FALSE(edit->IsModified());
    Key(VK_END, kModCtrl);
    Type(u"cd");
    EXPECT_EQ(edit->GetPlainText(), u"abcd");
    Key(VK_BACK);
    EXPECT_EQ(edit->GetPlainText(), u"abc");
    Key('Z', kModCtrl);
    EXPECT_EQ(edit->GetPlainText(), u"abcd");
    Key('Z', kModCtrl | kModShift);
    EXPECT_EQ(edit->GetPlainText(), u"abc");
    // Select All, then typing keeps the final line feed.
    edit->OnCommand(kCmdSelectAll);
    Type(u"x");
    EXPECT_EQ(edit->GetPlainText(), u"x");
    EXPECT_EQ(edit->GetDocument()->getCell(edit->GetDocument()->getCount() - 1).ch, u'\n');
    EXPECT_EQ(UndoDepth(), 4);
    EXPECT_EQ(edit->GetPlainText(), u"ab");
    EXPECT_FALSE(edit->IsModified());
    // Enter inserts a line feed (the caret is back where the first record
    // found it); Escape asks the owner to end.
    Type(u"\r");
    EXPECT_EQ(edit->GetLineCount(), 2);
    edit->OnChar(27);
    EXPECT_EQ(doneAsked, 1);
    EXPECT_TRUE(edit->IsClosing());
    Type(u"z");
    EXPECT_EQ(edit->GetPlainText(), u"ab\n");
}

TEST_F(RichEdit, TheCaretStandsAFifthOfALineBehindTheFinalLineFeedAfterSelectAll) {
    Make({FreeText("100 600 400 700", "/Contents (ab)")});
    Open(4);
    TQuad atEnd, selectAll;
    Key(VK_END, kModCtrl);
    ASSERT_TRUE(edit->GetCaretQuad(&atEnd));
    edit->OnCommand(kCmdSelectAll);
    ASSERT_TRUE(edit->GetCaretQuad(&selectAll));
    const double lineHeight = atEnd.yMax - atEnd.yMin;
    EXPECT_NEAR(selectAll.xMin - atEnd.xMin, lineHeight / 5, 1.5);
    EXPECT_NEAR(selectAll.yMin, atEnd.yMin, 0.5);
}

TEST_F(RichEdit, ARotatedFreeTextTakesItsOriginFromTheTextBoxCorner) {
    Make({FreeText("100 400 160 700", "/Rotate 90 /Contents (up)")});
    Open(4);
    const double *t = edit->GetTextBox();
    const TFPoint o = edit->GetTextOrigin();
    EXPECT_DOUBLE_EQ(o.x, t[0]);
    EXPECT_DOUBLE_EQ(o.y, t[1]);
    // The caret after the text runs up the page: its box is taller than wide.
    Key(VK_END, kModCtrl);
    TQuad q;
    ASSERT_TRUE(edit->GetCaretQuad(&q));
    EXPECT_GT(q.xMax - q.xMin, q.yMax - q.yMin);
}

TEST_F(RichEdit, TheWindowLiesTenPixelsAroundTheAnnotationScaledBeyondNinetySixDpi) {
    for (int dpi : {96, 144}) {
        plat::SetScreenMetrics({dpi, 1920, 1080});
        Make({FreeText("100 600 400 700", "/Contents (ab)")});
        Open(4);
        const plat::ui::Rect a = book->PageRectToDevice(1, edit->GetAnnotRect()).normalized();
        const plat::ui::Rect w = edit->WindowRect();
        const int margin = dpi == 96 ? 10 : 15;
        EXPECT_EQ(a.left - w.left, margin) << dpi;
        EXPECT_EQ(w.bottom - a.bottom, margin) << dpi;
        ReleaseBooks();
    }
    plat::SetScreenMetrics({});
}

TEST_F(RichEdit, ANewTypewriterKeepsItsFirstLineOnTheClickPoint) {
    Make({FreeText("200 500 201 501", "/IT /FreeTextTypewriter")});
    const double point[4] = {200, 500, 200, 500};
    Open(4, point);
    Type(u"abc");
    auto baseline = [&] {
        const TFPoint p = edit->TextToAnnot({edit->GetFirstLineBox()[0], edit->GetFirstLineBox()[1]});
        return TFPoint{p.x + edit->GetAnnotRect()[0], p.y + edit->GetAnnotRect()[1]};
    };
    EXPECT_NEAR(baseline().x, 200, 0.01);
    EXPECT_NEAR(baseline().y, 500, 0.01);
    // A larger size: the first line still starts at the click.
    CRichTextDoc *doc = edit->GetDocument();
    for (int i = 0; i < doc->getStyleCount(); ++i) doc->getStyle(i)->fontSize = 30;
    edit->SetCells(nullptr, 0);
    EXPECT_NEAR(baseline().x, 200, 0.01);
    EXPECT_NEAR(baseline().y, 500, 0.01);
    const TQuad bounds = edit->GetTextBounds();
    EXPECT_GT(bounds.xMax - bounds.xMin, 30);
}

TEST_F(RichEdit, AHangulSyllableComposedThroughTheSeamIsOneRecord) {
    Make({FreeText("100 600 400 700", "/Contents (ab)")});
    Open(4);
    Key(VK_END, kModCtrl);
    for (const char16_t *pre : {u"ㅎ", u"하", u"한"}) {
        Compose(pre);
        EXPECT_TRUE(edit->IsComposing());
        EXPECT_EQ(edit->GetPlainText(), std::u16string(u"ab") + pre);
    }
    // The caret is the syllable's box.
    TQuad caret;
    ASSERT_TRUE(edit->GetCaretQuad(&caret));
    EXPECT_GT(caret.xMax - caret.xMin, 5);
    const std::u16string han = u"한";
    Compose(u"", &han);
    EXPECT_FALSE(edit->IsComposing());
    EXPECT_EQ(edit->GetPlainText(), u"ab한");
    EXPECT_EQ(edit->GetCaretPos(), 3);
    EXPECT_EQ(edit->GetAnchor(), 3);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(edit->GetPlainText(), u"ab");
    // A focus change mid-syllable keeps what was composed.
    Key(VK_END, kModCtrl);
    Compose(u"하");
    edit->OnKillFocus(true);
    EXPECT_FALSE(edit->IsComposing());
    EXPECT_EQ(edit->GetPlainText(), u"ab하");
    EXPECT_EQ(doneAsked, 0);
    // A composition withdrawn leaves the text as it was.
    Compose(u"ㄱ");
    Compose(u"");
    EXPECT_EQ(edit->GetPlainText(), u"ab하");
    EXPECT_EQ(UndoDepth(), 1);
}

// The final layout takes every style's font by name again: a font index
// chosen while typing (one of the temporary fonts that have since been
// dropped, here made stale) does not reach the written text.
TEST_F(RichEdit, TheFinalLayoutChoosesEveryStylesFontAgain) {
    Make({FreeText("100 600 400 700", "/Contents (ab)")});
    Open(4);
    Key(VK_END, kModCtrl);
    Type(u"한");
    CRichTextDoc *doc = edit->GetDocument();
    auto *fonts = dynamic_cast<FontManager *>(editor()->updateEditor()->GetFontManager());
    ASSERT_NE(fonts, nullptr);
    const int stale = fonts->GetFontCount() + 10;
    for (int i = 0; i < doc->getStyleCount(); ++i) doc->getStyle(i)->fontIndex = stale;
    {
        EditorPageHold hold(editor(), 1);
        edit->LayoutText(1);
    }
    for (int i = 0; i < doc->getStyleCount(); ++i) {
        const CRichTextStyle *style = doc->getStyle(i);
        ASSERT_NE(fonts->GetFont(style->fontIndex), nullptr) << i;
        EXPECT_EQ(style->fontIndex, fonts->SelectFontByResourceName(nullptr, style->fontName->getCString(), false));
    }
}

TEST_F(RichEdit, AClickPlacesTheCaretADoubleClickTakesTheWordATripleClickTheParagraph) {
    Make({FreeText("100 600 400 700", "/Contents (abc\ndef)")});
    Open(4);
    ASSERT_EQ(edit->GetLineCount(), 2);
    Key(VK_END, kModCtrl);
    TQuad end;
    ASSERT_TRUE(edit->GetCaretQuad(&end));
    edit->OnLButtonDown(0, {int(end.xMin) + 1, int((end.yMin + end.yMax) / 2)});
    edit->OnLButtonUp(0, {int(end.xMin) + 1, int((end.yMin + end.yMax) / 2)});
    EXPECT_EQ(edit->GetCaretPos(), 7);
    edit->OnLButtonDblClk(0, {int(end.xMin) - 3, int((end.yMin + end.yMax) / 2)});
    EXPECT_EQ(edit->GetAnchor(), 4);
    EXPECT_EQ(edit->GetCaretPos(), 7);
    // A third click at once selects the paragraph with its line feed.
    edit->OnLButtonDown(0, {int(end.xMin) - 3, int((end.yMin + end.yMax) / 2)});
    EXPECT_EQ(edit->GetAnchor(), 4);
    EXPECT_EQ(edit->GetCaretPos(), 8);
}

TEST_F(RichEdit, TextBlocksGetTheirMarginAndAngleAndLeaveTheListAsItWas) {
    Make({FreeText("100 600 400 700", "/Contents (ab)")});
    auto block = [](double size) {
        auto doc = std::make_unique<CRichTextDoc>();
        auto style = std::make_unique<CRichTextStyle>(nullptr, nullptr, nullptr);
        style->fontSize = size;
        CRichTextStyle *s = doc->InternStyle(std::move(style));
        doc->InsertText(0, u"block\n", s);
        return doc;
    };
    const int before = [&] {
        AnnotPageSelection selection(*editor(), 1);
        return editor()->GetAnnotCount();
    }();
    struct Case {
        double size;
        int rotation;
        double baseline[4];
        double margin;
        int rotate;
        double angle;  // 0: no private keys
    };
    const Case cases[] = {
        {6, 0, {100, 100, 200, 100}, 5, 0, 0},
        {24, 0, {100, 100, 200, 100}, 12, 0, 0},
        {10, 30, {100, 100, 100 + 86.6025, 150}, 5, 0, 0.5236},
        {10, 270, {100, 100, 100, 0}, 5, 270, 0},
    };
    for (const Case &c : cases) {
        double rect[4] = {100, 90, 200, 110};
        edit->OpenTextBlock(1, rect, c.baseline, c.rotation, block(c.size));
        ASSERT_TRUE(edit->IsOpen());
        EXPECT_DOUBLE_EQ(rect[0], 100 - c.margin) << c.size;
        PDFDict *d = edit->GetDict()->getDict();
        ScopedValue rotate, angle, baseline, it;
        d->getResolved("Rotate", &rotate);
        d->getResolved("_ROTARTE_", &angle);
        d->getResolved("_BASELINE_", &baseline);
        d->getResolved("IT", &it);
        EXPECT_EQ(rotate->getInt(), c.rotate) << c.rotation;
        EXPECT_TRUE(it->isName("FreeTextTypeWriter"));
        if (c.angle != 0) {
            ASSERT_TRUE(angle->isNumber());
            EXPECT_NEAR(angle->getNum(), c.angle, 1e-4);
            EXPECT_TRUE(baseline->isArray());
        } else {
            EXPECT_FALSE(angle->isNumber()) << c.rotation;
            EXPECT_FALSE(baseline->isArray());
        }
        // The temporary annotation names no object of the file.
        EXPECT_LT(edit->GetAnnot()->ref.num, 0);
        edit->LoadFromAnnot(nullptr, nullptr, nullptr);
        AnnotPageSelection selection(*editor(), 1);
        EXPECT_EQ(editor()->GetAnnotCount(), before);
    }
}

TEST_F(RichEdit, AnIndentedBlockKeepsItsBoxOnTheBaselineAndWrapsAtItsOwnWidth) {
    Make({FreeText("100 600 400 700", "/Contents (ab)")});
    struct Case {
        const char *what;
        int multiLine;
        int32_t indent;  // hundredths of a point
    };
    const Case cases[] = {{"indented paragraph", 1, 2000}, {"flush paragraph", 1, 0}, {"one line", 0, 0}};
    for (const Case &c : cases) {
        auto doc = std::make_unique<CRichTextDoc>();
        auto style = std::make_unique<CRichTextStyle>(nullptr, nullptr, nullptr);
        style->fontSize = 10;
        style->textIndent = c.indent;
        CRichTextStyle *s = doc->InternStyle(std::move(style));
        doc->InsertText(
            0, c.multiLine ? u"many words that fill more than one line of a box two hundred wide\n" : u"one\n", s);
        double rect[4] = {100, 600, 300, 700};
        const double baseline[4] = {100, 690, 300, 690};
        edit->m_multiLine = c.multiLine;
        edit->OpenTextBlock(1, rect, baseline, 0, std::move(doc));
        ASSERT_TRUE(edit->IsOpen()) << c.what;
        // The box's left edge, not the indented first line, starts the
        // baseline; the first line sits on it.
        const double *a = edit->GetAnnotRect(), *t = edit->GetTextBox(), *f = edit->GetFirstLineBox();
        EXPECT_NEAR(a[0] + t[0], 100, 0.01) << c.what;
        EXPECT_NEAR(a[1] + t[3] + f[1], 690, 0.01) << c.what;
        EXPECT_NEAR(f[0], c.indent / 100.0, 0.5) << c.what;
        // A paragraph re-wraps inside its own width, not the page's.
        if (c.multiLine) {
            EXPECT_GT(edit->GetLineCount(), 1) << c.what;
            EXPECT_LE(t[2] - t[0], 200.01) << c.what;
        }
        edit->LoadFromAnnot(nullptr, nullptr, nullptr);
    }
    edit->m_multiLine = 1;
}

TEST_F(RichEdit, HostileRichTextOpensWithinBoundsOrFallsBackToContents) {
    std::string big = "<body><p>";
    while (big.size() < (1u << 20)) big += "word ";
    big += "</p></body>";
    std::string deep = "<body><p>";
    for (int i = 0; i < 10000; ++i) deep += "<span>";
    deep += "x";
    for (int i = 0; i < 10000; ++i) deep += "</span>";
    deep += "</p></body>";
    Make({FreeText("100 600 400 700", "/Contents (fallback) /RC (" + big + ")"),
          FreeText("100 400 400 500", "/Contents (fallback) /RC (" + deep + ")"),
          FreeText("100 200 400 300", "/RC (<body><p style=\"font-family:NoSuchFontAnywhere\">unknown</p></body>)")});
    Open(4);
    ASSERT_TRUE(edit->IsOpen());
    EXPECT_EQ(edit->GetPlainText(), u"fallback");
    Open(5);
    ASSERT_TRUE(edit->IsOpen());
    EXPECT_FALSE(edit->GetPlainText().empty());
    Open(6);
    ASSERT_TRUE(edit->IsOpen());
    EXPECT_EQ(edit->GetPlainText(), u"unknown");
    Type(u"!");
    EXPECT_EQ(edit->GetPlainText(), u"!unknown");
}

// --- formats

TEST_F(RichEdit, BoldFollowsTheCellBesideTheCaretAndAPendingFontGoesWithACaretMove) {
    Make({FreeText("100 600 400 700", "/RC (<body><p>ab<b>cd</b></p></body>)")});
    Open(4);
    ASSERT_EQ(edit->GetPlainText(), u"abcd");
    // Selecting forwards ends on a bold cell: the whole selection goes plain.
    Key(VK_RIGHT, kModShift), Key(VK_RIGHT, kModShift), Key(VK_RIGHT, kModShift), Key(VK_RIGHT, kModShift);
    edit->OnCommand(kCmdBold);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(edit->GetDocument()->getCell(i).style->bold) << i;
    edit->OnCommand(kCmdBold);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(edit->GetDocument()->getCell(i).style->bold) << i;
    // Ctrl+B is the same command; undo gives the plain text back.
    edit->PreTranslateMessage(ViewMessage(WM_KEYDOWN, 'B', kModCtrl));
    EXPECT_FALSE(edit->GetDocument()->getCell(3).style->bold);
    edit->Undo();
    EXPECT_TRUE(edit->GetDocument()->getCell(3).style->bold);

    // A font chosen with no selection is for the next character here only.
    edit->SetCaret(1);
    edit->SetSelectionFontName("Courier");
    EXPECT_EQ(edit->GetSelectionFontName(), "Courier");
    Key(VK_RIGHT);
    Type(u"x");
    EXPECT_EQ(edit->GetPlainText(), u"abxcd");
    const CRichTextStyle *typed = edit->GetDocument()->getCell(2).style;
    EXPECT_FALSE(typed->fontName && std::string(typed->fontName->getCString()) == "Courier");
    edit->SetCaret(0);
    edit->SetSelectionFontName("Courier");
    Type(u"y");
    EXPECT_STREQ(edit->GetDocument()->getCell(0).style->fontName->getCString(), "Courier");
}

TEST_F(RichEdit, ASizeScalesItsSpacingsAndTheAdjustmentsKeepTheirLimits) {
    Make({FreeText("100 500 400 700", "/Contents (ab\ncd) /DA (0 g /Helv 10 Tf)")});
    Open(4);
    CRichTextDoc *doc = edit->GetDocument();
    CRichTextStyle *style = doc->getCell(0).style;
    style->letterSpacing = 50;
    style->lineHeight = -1200;
    edit->OnCommand(kCmdSelectAll);
    edit->SetSelectionFontSize(20);
    const CRichTextStyle *big = doc->getCell(0).style;
    EXPECT_DOUBLE_EQ(big->fontSize, 20);
    EXPECT_EQ(big->letterSpacing, 100);
    EXPECT_EQ(big->lineHeight, -2400);
    EXPECT_DOUBLE_EQ(edit->GetSelectionFontSize(), 20);

    // Ctrl+Up from the normal height of a free text: ten presses, ten
    // steps of 10 per mille from the font's normal height.
    Open(4);
    edit->SetCaret(0);
    Key(VK_UP, kModCtrl);
    const int32_t first = edit->GetDocument()->getCell(0).style->lineHeight;
    EXPECT_GT(first, 1000);
    EXPECT_EQ(first % 10, 0);
    for (int i = 1; i < 10; ++i) Key(VK_UP, kModCtrl);
    EXPECT_EQ(edit->GetDocument()->getCell(0).style->lineHeight, first + 90);
    // The other paragraph keeps its height.
    EXPECT_EQ(edit->GetDocument()->getCell(3).style->lineHeight, 0);
    for (int i = 0; i < 300; ++i) Key(VK_UP, kModCtrl);
    EXPECT_EQ(edit->GetDocument()->getCell(0).style->lineHeight, 3000);
    const struct {
        unsigned key, mods;
        int presses;
        int32_t CRichTextStyle::*field;
        int32_t expected;
    } limits[] = {
        {VK_RIGHT, kModCtrl, 150, &CRichTextStyle::horizontalScale, 200},
        {VK_LEFT, kModCtrl, 200, &CRichTextStyle::horizontalScale, 50},
        {VK_UP, kModCtrl | kModShift, 200, &CRichTextStyle::marginBottom, 7200},
        {VK_DOWN, kModCtrl | kModShift, 200, &CRichTextStyle::marginBottom, 0},
        {VK_DOWN, kModCtrl, 300, &CRichTextStyle::lineHeight, 1000},
    };
    for (const auto &l : limits) {
        for (int i = 0; i < l.presses; ++i) Key(l.key, l.mods);
        EXPECT_EQ(edit->GetDocument()->getCell(0).style->*l.field, l.expected) << l.key << " " << l.mods;
    }
}

TEST_F(RichEdit, AlignmentIsWholeTextInAFreeTextAndGreyForATypewriter) {
    Make({FreeText("100 500 400 700", "/Contents (ab\ncd)"),
          FreeText("100 300 400 400", "/IT /FreeTextTypewriter /Contents (ab\ncd)")});
    Open(4);
    edit->SetCaret(4);
    CmdUI state;
    ASSERT_TRUE(edit->OnUpdateCommand(kCmdAlignTextCenter, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    edit->OnCommand(kCmdAlignTextCenter);
    for (int i = 0; i < edit->GetDocument()->getCount(); ++i)
        EXPECT_EQ(edit->GetDocument()->getCell(i).style->textAlign, CRichTextStyle::AlignCenter) << i;
    EXPECT_EQ(edit->GetDocument()->getStyle(0)->textAlign, CRichTextStyle::AlignCenter);
    ASSERT_TRUE(edit->OnUpdateCommand(kCmdAlignTextCenter, state));
    EXPECT_TRUE(state.checked);
    EXPECT_EQ(edit->ContextMenu(), kMenuRichEditFreeText);
    edit->Undo();
    EXPECT_EQ(edit->GetDocument()->getStyle(0)->textAlign, CRichTextStyle::AlignLeft);

    // A typewriter: no alignment, and its whole-text line height comes back
    // with undo, first style included.
    edit->LoadFromAnnot(nullptr, nullptr, nullptr);
    Open(5);
    ASSERT_TRUE(edit->IsTypewriter());
    ASSERT_TRUE(edit->OnUpdateCommand(kCmdAlignTextRight, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.checked);
    EXPECT_EQ(edit->ContextMenu(), kMenuRichEditTypewriter);
    edit->OnCommand(kCmdAlignTextRight);
    EXPECT_EQ(edit->GetDocument()->getCell(0).style->textAlign, CRichTextStyle::AlignLeft);
    const int32_t firstStyle = edit->GetDocument()->getStyle(0)->lineHeight;
    Key(VK_UP, kModCtrl);
    // The first style keeps the whole text's value (unset counts 1200).
    EXPECT_EQ(edit->GetDocument()->getStyle(0)->lineHeight, 1210);
    const int32_t once = edit->GetDocument()->getCell(0).style->lineHeight;
    Key(VK_UP, kModCtrl);
    // Every cell moves by one step a press, those of the first style too.
    for (int i = 0; i < edit->GetDocument()->getCount(); ++i)
        EXPECT_EQ(edit->GetDocument()->getCell(i).style->lineHeight, once + 10) << i;
    edit->Undo();
    edit->Undo();
    EXPECT_EQ(edit->GetDocument()->getStyle(0)->lineHeight, firstStyle);
    EXPECT_EQ(edit->GetDocument()->getCell(0).style->lineHeight, firstStyle);
}

// --- clipboard

TEST_F(RichEdit, RichTextCopiedInOneFreeTextPastesRunForRunIntoAnotherAndAsPlainText) {
    Make({FreeText("100 600 400 700",
                   "/RC (<body><p>a<span style=\"font-size:20pt;color:#FF0000\">bc</span></p><p>d</p></body>)"),
          FreeText("100 300 400 400", "/Contents (xy)")});
    Open(4);
    ASSERT_EQ(edit->GetPlainText(), u"abc\nd");
    edit->OnCommand(kCmdSelectAll);
    ASSERT_TRUE(edit->OnCommand(kCmdCopy));
    EXPECT_EQ(ui.clipboard.text(), std::optional<std::string>("abc\nd\n"));
    ASSERT_TRUE(ui.clipboard.hasFormat("TAVRO_RICHTEXT"));
    EXPECT_FALSE(ui.clipboard.hasFormat("TAVRO_RT_INTERNAL"));
    const auto runs = [&](int first, int n) {
        std::vector<std::pair<double, double>> out;
        for (int i = first; i < first + n; ++i) {
            const CRichTextStyle *s = edit->GetDocument()->getCell(i).style;
            out.emplace_back(s->fontSize, s->r);
        }
        return out;
    };
    const auto copied = runs(0, 5);
    edit->LoadFromAnnot(nullptr, nullptr, nullptr);
    Open(5);
    edit->SetCaret(1);
    edit->OnCommand(kCmdPaste);
    // Select All took the final line feed along.
    EXPECT_EQ(edit->GetPlainText(), u"xabc\nd\ny");
    EXPECT_EQ(runs(1, 5), copied);
    EXPECT_EQ(edit->GetCaretPos(), 7);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(edit->GetPlainText(), u"xy");

    // Plain text from elsewhere: tabs become spaces, carriage returns go.
    ui.clipboard.setText("p\tq\r\nr");
    edit->SetCaret(0);
    edit->OnCommand(kCmdPaste);
    EXPECT_EQ(edit->GetPlainText(), u"p q\nrxy");
    // Rich text past its bound, or none that loads, falls back to the text.
    plat::ClipboardContents huge;
    huge.text = "plain";
    huge.formats["TAVRO_RICHTEXT"] = plat::Bytes((size_t(100) << 20), uint8_t('<'));
    ASSERT_TRUE(ui.clipboard.set(huge));
    edit->SetCaret(0);
    edit->OnCommand(kCmdPaste);
    EXPECT_EQ(edit->GetPlainText(), u"plainp q\nrxy");
}

TEST_F(RichEdit, AnInternalBlockPastesOnlyIntoItsOwnRunAndCraftedOnesAreRefused) {
    Make({});
    auto doc = std::make_unique<CRichTextDoc>();
    auto *fonts = dynamic_cast<FontManager *>(editor()->updateEditor()->GetFontManager());
    RichTextStyle properties(nullptr, nullptr, true);
    properties.parseFontFamily("Helvetica");
    CRichTextStyle *style = doc->InternStyle(std::make_unique<CRichTextStyle>(nullptr, &properties, fonts));
    doc->AppendUtf8("block\n", 6, style);
    double rect[4] = {100, 600, 300, 630};
    edit->OpenTextBlock(1, rect, nullptr, 0, std::move(doc));
    ASSERT_TRUE(edit->IsOpen());
    edit->OnCommand(kCmdSelectAll);
    ASSERT_TRUE(edit->OnCommand(kCmdCopy));
    ASSERT_TRUE(ui.clipboard.hasFormat("TAVRO_RT_INTERNAL"));
    EXPECT_FALSE(ui.clipboard.hasFormat("TAVRO_RICHTEXT"));
    const plat::Bytes block = *ui.clipboard.data("TAVRO_RT_INTERNAL");
    edit->SetCaret(5);
    edit->OnCommand(kCmdPaste);
    EXPECT_EQ(edit->GetPlainText(), u"blockblock\n");

    // Crafted blocks of this very run change nothing of the styles: each
    // is refused and the plain text is pasted instead.
    const auto put = [](plat::Bytes *b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    plat::Bytes huge = block, badIndex = block, shortBlock(block.begin(), block.end() - 3);
    put(&huge, 8, 0x80000000u);
    put(&badIndex, 12, 1000);
    for (const plat::Bytes &crafted : {huge, badIndex, shortBlock}) {
        std::vector<RichTextCell> cells;
        EXPECT_FALSE(UnpackInternalCells(crafted, *edit->GetDocument(), 0, &cells));
    }
    plat::ClipboardContents contents;
    contents.text = "Z";
    contents.formats["TAVRO_RT_INTERNAL"] = badIndex;
    ASSERT_TRUE(ui.clipboard.set(contents));
    edit->SetCaret(0);
    edit->OnCommand(kCmdPaste);
    EXPECT_EQ(edit->GetPlainText(), u"Zblockblock\n");

    // Another run (the editor opened anew) takes only the plain text.
    ASSERT_TRUE(ui.clipboard.set({std::string("block\n"), std::nullopt, {{"TAVRO_RT_INTERNAL", block}}}));
    edit->LoadFromAnnot(nullptr, nullptr, nullptr);
    auto again = std::make_unique<CRichTextDoc>();
    again->AppendUtf8("\n", 1, again->InternStyle(std::make_unique<CRichTextStyle>(nullptr, &properties, fonts)));
    double rect2[4] = {100, 600, 300, 630};
    edit->OpenTextBlock(1, rect2, nullptr, 0, std::move(again));
    edit->OnCommand(kCmdPaste);
    EXPECT_EQ(edit->GetPlainText(), u"block\n");
}

// A free-text block of a frame-editing owner over the rectangle, turned by
// rotation, along baseline when given.
class RichEditBox : public RichEdit {
protected:
    void OpenBlock(int rotation, const double *baseline, bool freeText = true) {
        auto doc = std::make_unique<CRichTextDoc>();
        auto *fonts = dynamic_cast<FontManager *>(editor()->updateEditor()->GetFontManager());
        RichTextStyle properties(nullptr, nullptr, true);
        properties.parseFontFamily("Helvetica");
        auto style = std::make_unique<CRichTextStyle>(nullptr, &properties, fonts);
        style->fontSize = 12;
        doc->AppendUtf8("box text\n", 9, doc->InternStyle(std::move(style)));
        double rect[4] = {200, 400, 300, 420};
        edit->m_keepAsFreeText = freeText ? 1 : 0;
        edit->m_frameEditing = 1;
        edit->OpenTextBlock(1, rect, baseline, rotation, std::move(doc));
        ASSERT_TRUE(edit->IsOpen());
    }
    std::array<double, 4> Rect() const {
        const double *r = edit->GetAnnot()->rect;
        return {r[0], r[1], r[2], r[3]};
    }
    std::vector<double> Baseline() const {
        const double *b = edit->GetBaselineBox();
        return b ? std::vector<double>(b, b + 4) : std::vector<double>();
    }
    // The dictionary's private baseline, empty when it has none.
    std::vector<double> DictBaseline() const {
        ScopedValue v;
        edit->GetDict()->getDict()->getResolved("_BASELINE_", &v);
        std::vector<double> out;
        for (int i = 0; v->isArray() && i < v->arrayGetLength(); ++i) {
            ScopedValue e;
            v->arrayGetResolved(i, &e);
            out.push_back(e->getNum());
        }
        return out;
    }
    // A client point of a text-space point.
    BookPoint Client(double x, double y) const {
        const TFPoint d = edit->TextToDevice({x, y});
        return {int(std::lround(d.x)), int(std::lround(d.y))};
    }
    // The page offset of a client step.
    TFPoint PageStep(int dx, int dy) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        book->DeviceToPagePointOn(1, &x0, &y0, 100, 100);
        book->DeviceToPagePointOn(1, &x1, &y1, 100 + dx, 100 + dy);
        return {double(x1) - x0, double(y1) - y0};
    }
};

TEST_F(RichEditBox, WideningGrowsTheSideTheRotationNamesOrTheTurnedBaselineAndUndoesAsOneStep) {
    Make({});
    const double turned[4] = {200, 400, 200 + 86.6025, 450};
    struct Case {
        int rotation;
        const double *baseline;
        int side;  // the Rect entry that moves, -1 the baseline instead
        double sign;
    };
    const Case cases[] = {
        {0, nullptr, 2, 1}, {90, nullptr, 3, 1}, {180, nullptr, 0, -1}, {270, nullptr, 1, -1}, {30, turned, -1, 0}};
    for (const Case &c : cases) {
        OpenBlock(c.rotation, c.baseline);
        const auto before = Rect();
        const auto baseBefore = Baseline();
        EXPECT_DOUBLE_EQ(edit->ResizeBox(10, true), 10) << c.rotation;
        const auto after = Rect();
        if (c.side >= 0) {
            EXPECT_NEAR(after[size_t(c.side)] - before[size_t(c.side)], 10 * c.sign, 1e-9) << c.rotation;
        } else {
            const auto b = Baseline();
            EXPECT_NEAR(b[2] - baseBefore[2], 10 * std::cos(std::atan2(50, 86.6025)), 1e-6);
            EXPECT_NEAR(b[3] - baseBefore[3], 10 * std::sin(std::atan2(50, 86.6025)), 1e-6);
            EXPECT_EQ(DictBaseline(), b);
        }
        edit->Undo();
        EXPECT_EQ(Rect(), before) << c.rotation;
        EXPECT_EQ(Baseline(), baseBefore);
        EXPECT_FALSE(edit->CanUndo());
        edit->Redo();
        EXPECT_EQ(Rect(), after) << c.rotation;
        // Without undo nothing is recorded.
        edit->Undo();
        edit->ResizeBox(5, false);
        EXPECT_FALSE(edit->CanUndo());
    }
    // The box never turns inside out.
    OpenBlock(0, nullptr);
    const double narrowed = edit->ResizeBox(-1000, true);
    EXPECT_LT(narrowed, 0);
    EXPECT_GT(Rect()[2], Rect()[0]);
}

TEST_F(RichEditBox, MovingCarriesTheBaselineAndTheBoxAndUndoPutsThemBackKeepingTheText) {
    Make({});
    const double flat[4] = {200, 405, 300, 405}, turned[4] = {200, 400, 200 + 86.6025, 450};
    for (const double *baseline : {flat, turned}) {
        OpenBlock(baseline == flat ? 0 : 30, baseline);
        Type(u"X");
        const auto before = Rect();
        const auto baseBefore = Baseline();
        edit->MoveBox(5, -7, true);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(Rect()[size_t(i)] - before[size_t(i)], i % 2 ? -7 : 5, 1e-6);
        EXPECT_NEAR(Baseline()[0] - baseBefore[0], 5, 1e-9);
        EXPECT_NEAR(Baseline()[3] - baseBefore[3], -7, 1e-9);
        if (baseline == turned) {
            EXPECT_EQ(DictBaseline(), Baseline());
        }
        edit->Undo();
        EXPECT_EQ(Baseline(), baseBefore);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(Rect()[size_t(i)], before[size_t(i)], 1e-9);
        EXPECT_EQ(edit->GetPlainText(), u"Xbox text");
        edit->Redo();
        EXPECT_NEAR(Rect()[0] - before[0], 5, 1e-6);
    }
}

TEST_F(RichEditBox, TheFrameBandMovesOrWidensByWhereItIsHit) {
    Make({});
    OpenBlock(0, nullptr);
    const double *f = edit->GetFrameBox();
    const double x0 = std::min(f[0], f[2]), x1 = std::max(f[0], f[2]);
    const double y0 = std::min(f[1], f[3]), y1 = std::max(f[1], f[3]), mid = (y0 + y1) / 2;
    const double px = 72 / RendererResolution(book.get());
    struct Case {
        double x, y;
        int typewriterToo;  // the answer for a typewriter block
        int answer;
    };
    const Case cases[] = {
        {(x0 + x1) / 2, mid, 0, 0},          // inside
        {x1 - px, y1 - px, 0, 0},            // just inside a corner
        {x1 + 3 * px, mid, 2, 3},            // the widening handle
        {x1 + 3 * px, y1 + 3 * px, 2, 2},    // beside the frame, away from its middle
        {(x0 + x1) / 2, y0 - 3 * px, 2, 2},  // above or below
    };
    for (const Case &c : cases) EXPECT_EQ(edit->HitTestFrame(Client(c.x, c.y)), c.answer) << c.x << "," << c.y;
    edit->m_frameEditing = 0;
    EXPECT_EQ(edit->HitTestFrame(Client(x1 + 3 * px, mid)), 0);
    OpenBlock(0, nullptr, false);
    ASSERT_TRUE(edit->IsTypewriter());
    const double *g = edit->GetFrameBox();
    const double gx1 = std::max(g[0], g[2]), gmid = (g[1] + g[3]) / 2;
    EXPECT_EQ(edit->HitTestFrame(Client(gx1 + 3 * px, gmid)), 2);
}

TEST_F(RichEditBox, CtrlAltArrowsWidenAndMoveByAPixelOnlyWhileTheFrameMayBeEdited) {
    Make({});
    const double px = 72 / RendererResolution(book.get());
    const TFPoint right = PageStep(1, 0), up = PageStep(0, -1);
    const unsigned ctrlAlt = kModCtrl | kModAlt, ctrlAltShift = ctrlAlt | kModShift;
    struct Case {
        bool typewriter, frameEditing;
        unsigned key, mods;
        double dx0, dy0, dx1, dy1;  // the Rect's change
        int scale;                  // the first cell's horizontal scale after
    };
    const Case cases[] = {
        {false, true, VK_RIGHT, ctrlAlt, 0, 0, px, 0, 100},
        {false, true, VK_LEFT, ctrlAlt, 0, 0, -px, 0, 100},
        {false, true, VK_UP, ctrlAlt, 0, 0, 0, 0, 100},
        {true, true, VK_RIGHT, ctrlAlt, 0, 0, 0, 0, 100},
        {false, true, VK_RIGHT, ctrlAltShift, right.x, right.y, right.x, right.y, 100},
        {true, true, VK_UP, ctrlAltShift, up.x, up.y, up.x, up.y, 100},
        // Without frame editing the Ctrl rows hold.
        {false, false, VK_RIGHT, ctrlAlt, 0, 0, 0, 0, 101},
    };
    for (const Case &c : cases) {
        OpenBlock(0, nullptr, !c.typewriter);
        edit->m_frameEditing = c.frameEditing ? 1 : 0;
        edit->OnCommand(kCmdSelectAll);
        const auto before = Rect();
        Key(c.key, c.mods);
        const auto after = Rect();
        EXPECT_NEAR(after[0] - before[0], c.dx0, 1e-4) << c.key << "/" << c.mods << "/" << c.typewriter;
        EXPECT_NEAR(after[1] - before[1], c.dy0, 1e-4) << c.key << "/" << c.mods;
        EXPECT_NEAR(after[2] - before[2], c.dx1, 1e-4) << c.key << "/" << c.mods << "/" << c.typewriter;
        EXPECT_NEAR(after[3] - before[3], c.dy1, 1e-4) << c.key << "/" << c.mods;
        EXPECT_EQ(FirstStyle()->horizontalScale, c.scale);
        const bool changed = after != before || c.scale != 100;
        EXPECT_EQ(edit->CanUndo(), changed) << c.key << "/" << c.mods;
    }
}

TEST_F(RichEditBox, DraggingTheBandMovesOrWidensTheBoxAsOneUndoStep) {
    Make({});
    const double px = 72 / RendererResolution(book.get());
    OpenBlock(0, nullptr);
    const double *f = edit->GetFrameBox();
    const double x1 = std::max(f[0], f[2]), y1 = std::max(f[1], f[3]), mid = (std::min(f[1], f[3]) + y1) / 2;
    const auto start = Rect();
    // Widening: from the handle 30 pixels to the right in three steps.
    BookPoint p = Client(x1 + 3 * px, mid);
    edit->OnLButtonDown(MK_LBUTTON, p);
    ASSERT_TRUE(edit->HasCapture());
    for (int i = 1; i <= 3; ++i) edit->OnMouseMove(MK_LBUTTON, {p.x + 10 * i, p.y});
    edit->OnLButtonUp(0, {p.x + 30, p.y});
    EXPECT_FALSE(edit->HasCapture());
    EXPECT_NEAR(Rect()[2] - start[2], 30 * px, 2 * px);
    EXPECT_DOUBLE_EQ(Rect()[0], start[0]);
    const auto widened = Rect();
    // Moving: from above the frame 20 pixels right and 10 down.
    p = Client((std::min(f[0], f[2]) + x1) / 2, y1 + 3 * px);
    edit->OnLButtonDown(MK_LBUTTON, p);
    edit->OnMouseMove(MK_LBUTTON, {p.x + 10, p.y + 5});
    edit->OnLButtonUp(0, {p.x + 20, p.y + 10});
    const TFPoint step = PageStep(20, 10);
    EXPECT_NEAR(Rect()[0] - widened[0], step.x, 1e-3);
    EXPECT_NEAR(Rect()[1] - widened[1], step.y, 1e-3);
    EXPECT_EQ(edit->GetPlainText(), u"box text");
    // Two records, one per drag; undo gives each box back.
    edit->Undo();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Rect()[size_t(i)], widened[size_t(i)], 1e-9);
    edit->Undo();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Rect()[size_t(i)], start[size_t(i)], 1e-9);
    EXPECT_FALSE(edit->CanUndo());
    // A press on the band that never moves leaves no record.
    edit->OnLButtonDown(MK_LBUTTON, p);
    edit->OnLButtonUp(0, p);
    EXPECT_FALSE(edit->CanUndo());
}

}  // namespace

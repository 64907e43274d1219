// The text field editor over a real book and view: what it loads and
// writes into its copy, the length limit, passwords, deleting, its undo,
// Enter and Escape, the mouse, a field turned 90 degrees, a widget of no
// field, and composition through the input-method seam.
#include "annotations/fieldedit/CAnnotTextEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/richedit/RichEditText.h"
#include "book/BookLayout.h"
#include "bookscripts/BookFormModel.h"
#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "document/PageAnnotation.h"
#include "support/book/AnnotModelBook.h"
#include "support/forms/FormFixtures.h"
#include "support/ui/TestUi.h"
#include "support/view/FieldEditorViewTest.h"
#include "support/view/ViewTestHost.h"
#include "ui/core/InputMethod.h"
#include "view/PageView.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

class FieldEdit : public test::FieldEditorViewTest {
protected:
    std::string Fixture() override { return test::MakeFieldEditorFixture(); }
    void SetUp() override {
        FieldEditorViewTest::SetUp();
        edit = std::make_unique<CAnnotTextEdit>(book.get());
        edit->Create(window.get(), {});
        edit->Show(true);
    }
    void ReleaseBooks() override {
        edit.reset();
        view.reset();
        book.reset();
    }
    void Open(int objNum) {
        edit->LoadFromField(Annot(objNum));
        ASSERT_TRUE(edit->IsLoaded());
        edit->OnSetFocus();
    }
    void Type(const std::u16string &text) {
        for (char16_t c : text) edit->OnChar(c);
    }
    void Key(unsigned key, unsigned mods = 0) { edit->OnKeyDown(key, mods); }
    // The copy's entry as text.
    std::u16string Entry(const char *key) {
        ScopedValue v;
        edit->GetDict()->getDict()->getResolved(key, &v);
        return v->isString() ? DecodedText(v->getString()) : u"(none)";
    }
    std::string Clipboard() { return ui.clipboard.text().value_or(""); }
    void Compose(const std::u16string &pre, const std::u16string *commit = nullptr) {
        plat::ImeStrings s;
        s.hasComposition = !pre.empty();
        s.composition = pre;
        if (commit) s.hasResult = true, s.result = *commit;
        plat::SetImeStrings(window.get(), s);
        edit->OnImeMessage(ImeMessage::Composition,
                           (commit ? plat::GCS_RESULTSTR : 0) | (pre.empty() ? 0 : plat::GCS_COMPSTR));
        plat::ClearImeStrings(window.get());
    }

    std::unique_ptr<CAnnotTextEdit> edit;
};

TEST_F(FieldEdit, AnEmptyFieldHoldsOneSpaceAndTheCaretAtItsStart) {
    Open(10);
    EXPECT_EQ(edit->GetText(), u"");
    EXPECT_EQ(edit->GetCaretPos(), 0);
    EXPECT_EQ(Entry("V"), u" ");
    TQuad caret;
    EXPECT_TRUE(edit->GetCaretQuad(&caret));
    Type(u"hi");
    EXPECT_EQ(Entry("V"), u"hi");
    EXPECT_TRUE(edit->IsModified());
}

TEST_F(FieldEdit, TheLengthLimitHoldsForTypingReplacingPastingAndComposing) {
    Open(12);
    Type(u"abcdef");
    EXPECT_EQ(edit->GetText(), u"abcde");
    // Two characters selected: one typed replaces them.
    Key(VK_HOME);
    Key(VK_RIGHT);
    Key(VK_RIGHT, kModShift);
    Key(VK_RIGHT, kModShift);
    Type(u"x");
    EXPECT_EQ(edit->GetText(), u"axde");
    EXPECT_EQ(edit->GetCaretPos(), 2);
    // Pasting into an empty field keeps the first five.
    Open(12);
    ui.clipboard.setText("abc\r\ndef");
    EXPECT_TRUE(edit->OnCommand(kCmdPaste));
    EXPECT_EQ(edit->GetText(), u"abc\nd");
    Open(12);
    ui.clipboard.setText("abc\tdef");
    edit->OnCommand(kCmdPaste);
    EXPECT_EQ(edit->GetText(), u"abc d");
    // A composition is cut to the room left.
    Open(12);
    Type(u"abcd");
    const std::u16string two = u"\uD55C\uAE00";
    Compose(u"", &two);
    EXPECT_EQ(edit->GetText(), u"abcd\uD55C");
}

TEST_F(FieldEdit, APasswordLaysOutPlainWhenEmptyAndCopiesAsStars) {
    Open(11);
    // Empty: laid out as plain text, so the caret has a box.
    TQuad caret;
    EXPECT_TRUE(edit->GetCaretQuad(&caret));
    EXPECT_EQ(Entry("V"), u" ");
    Type(u"secret");
    EXPECT_EQ(edit->GetText(), u"secret");
    edit->OnCommand(kCmdSelectAll);
    EXPECT_EQ(edit->Copy(), 6);
    EXPECT_EQ(Clipboard(), "******");
    // Cut goes through the same copy.
    edit->OnCommand(kCmdCut);
    EXPECT_EQ(Clipboard(), "******");
    EXPECT_EQ(edit->GetText(), u"");
}

TEST_F(FieldEdit, BackspaceAtTheStartChangesNothingAndUndoStepsBack) {
    Open(10);
    Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), u"");
    EXPECT_FALSE(edit->IsModified());
    Type(u"ab");
    edit->OnCommand(kCmdUndo);
    EXPECT_EQ(edit->GetText(), u"a");
    EXPECT_EQ(edit->GetCaretPos(), 1);
    edit->OnCommand(kCmdRedo);
    EXPECT_EQ(edit->GetText(), u"ab");
    EXPECT_EQ(edit->GetCaretPos(), 2);
    // Everything deleted is a step like any other: undo brings it back.
    edit->OnCommand(kCmdSelectAll);
    Key(VK_DELETE);
    EXPECT_EQ(edit->GetText(), u"");
    edit->OnCommand(kCmdUndo);
    EXPECT_EQ(edit->GetText(), u"ab");
    edit->OnCommand(kCmdUndo);
    edit->OnCommand(kCmdUndo);
    EXPECT_EQ(edit->GetText(), u"");
    EXPECT_FALSE(edit->IsModified());
}

TEST_F(FieldEdit, EnterEndsASingleLineFieldAndBreaksAMultilineOne) {
    Open(10);
    Type(u"a");
    EXPECT_TRUE(edit->PreTranslateMessage(ViewMessage(WM_KEYDOWN, VK_RETURN, 0)));
    EXPECT_EQ(edit->GetText(), u"a");
    EXPECT_EQ(doneAsked, 1);
    Open(15);
    Type(u"a");
    edit->PreTranslateMessage(ViewMessage(WM_KEYDOWN, VK_RETURN, 0));
    Type(u"b");
    EXPECT_EQ(edit->GetText(), u"a\nb");
    EXPECT_EQ(edit->GetLineCount(), 2);
    EXPECT_EQ(doneAsked, 1);
    // Escape asks for the end and takes nothing more.
    edit->OnChar(27);
    EXPECT_EQ(doneAsked, 2);
    Type(u"c");
    EXPECT_EQ(edit->GetText(), u"a\nb");
}

TEST_F(FieldEdit, AShiftPressExtendsAndARotatedFieldMovesAlongItsLines) {
    Open(13);
    EXPECT_EQ(edit->GetRotation(), 90);
    ASSERT_EQ(edit->GetLineCount(), 2);
    // The characters run up the page, the second line to the right.
    const TQuad a = edit->CharQuad(0), b = edit->CharQuad(1), c = edit->CharQuad(3);
    EXPECT_LT(b.yMin, a.yMin);
    EXPECT_NEAR(a.xMin, b.xMin, 1);
    EXPECT_GT(c.xMin, a.xMin);
    // A press on "b" and a Shift press on "d" select across the lines.
    edit->OnLButtonDown(MK_LBUTTON, {int(b.xMin + b.xMax) / 2, int(b.yMax) - 1});
    edit->OnLButtonUp(0, {int(b.xMin + b.xMax) / 2, int(b.yMax) - 1});
    EXPECT_EQ(edit->GetCaretPos(), 1);
    const TQuad d = edit->CharQuad(4);
    edit->OnLButtonDown(MK_LBUTTON | MK_SHIFT, {int(d.xMin + d.xMax) / 2, int(d.yMax) - 1});
    edit->OnLButtonUp(MK_SHIFT, {int(d.xMin + d.xMax) / 2, int(d.yMax) - 1});
    EXPECT_EQ(edit->GetAnchor(), 1);
    EXPECT_EQ(edit->GetCaretPos(), 4);
}

TEST_F(FieldEdit, UpAndDownKeepThePlaceAlongTurnedLines) {
    // "ab", a line feed and "cd": Down goes to the same place on the next
    // line, Up back, at every turn.
    struct Case {
        int from;
        unsigned key;
        int to;
    } cases[] = {{0, VK_DOWN, 3}, {1, VK_DOWN, 4}, {2, VK_DOWN, 5}, {5, VK_UP, 2},
                 {4, VK_UP, 1},   {3, VK_UP, 0},   {0, VK_UP, 0},   {4, VK_DOWN, 4}};
    for (int objNum : {13, 17, 18}) {
        Open(objNum);
        ASSERT_EQ(edit->GetLineCount(), 2) << objNum;
        for (const Case &c : cases) {
            Key(VK_HOME, kModCtrl);
            for (int i = 0; i < c.from; ++i) Key(VK_RIGHT);
            ASSERT_EQ(edit->GetCaretPos(), c.from);
            Key(c.key);
            EXPECT_EQ(edit->GetCaretPos(), c.to) << objNum << " from " << c.from;
        }
    }
}

TEST_F(FieldEdit, AWidgetOfNoFieldEditsContentsAndRevertsItsLook) {
    PageAnnotation *annot = Annot(14);
    PDFValue before;
    annot->appearance.copyTo(&before);
    Open(14);
    EXPECT_EQ(edit->GetFieldIndex(), -1);
    EXPECT_EQ(edit->GetText(), u"note");
    Key(VK_END, kModCtrl);
    Type(u"s");
    EXPECT_EQ(Entry("Contents"), u"notes");
    edit->RevertAppearance();
    EXPECT_EQ(annot->appearance.getType(), before.getType());
    EXPECT_DOUBLE_EQ(annot->rect[0], 10);
    EXPECT_DOUBLE_EQ(annot->rect[3], 120);
    before.clear();
}

TEST_F(FieldEdit, AReadOnlyFieldSelectsAndCopiesButNeverChanges) {
    Open(16);
    Type(u"x");
    Key(VK_BACK);
    ui.clipboard.setText("zz");
    edit->OnCommand(kCmdPaste);
    EXPECT_EQ(edit->GetText(), u"abc");
    EXPECT_FALSE(edit->IsModified());
    edit->OnCommand(kCmdSelectAll);
    EXPECT_EQ(edit->Copy(), 3);
    EXPECT_EQ(Clipboard(), "abc");
}

TEST_F(FieldEdit, AHangulSyllableComposesAsOneStepWithABoxCaret) {
    Open(10);
    Compose(u"\u314E");
    EXPECT_TRUE(edit->IsComposing());
    Compose(u"\uD638");
    EXPECT_EQ(edit->GetText(), u"\uD638");
    TQuad caret;
    ASSERT_TRUE(edit->GetCaretQuad(&caret));
    EXPECT_GT(caret.xMax - caret.xMin, 3);
    const std::u16string syllable = u"\uD64D";
    Compose(u"", &syllable);
    EXPECT_FALSE(edit->IsComposing());
    EXPECT_EQ(edit->GetText(), u"\uD64D");
    EXPECT_EQ(edit->GetCaretPos(), 1);
    edit->OnCommand(kCmdUndo);
    EXPECT_EQ(edit->GetText(), u"");
}

}  // namespace

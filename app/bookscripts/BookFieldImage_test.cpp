// A push button's picture chosen through the prompt, on a book that edits
// through its incremental writer, as one undo step; each state saved and
// read back by mutool.

// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "bookscripts/BookFieldImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PngFile.h"
#include "base/Utf16.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/FormBook.h"
#include "writer/XTavroIncrementalWriter.h"

namespace {

using namespace tavro::test;

constexpr int kImageWidth = 40, kImageHeight = 30;
// The push button "go" of the form fixture.
constexpr const char *kGoWidget = "29";

class FieldImage : public FormBookTest {
protected:
    void SetUp() override {
        FormBookTest::SetUp();
        tavro::PngImage png;
        png.width = kImageWidth;
        png.height = kImageHeight;
        png.channels = 3;
        png.pixels.assign(size_t(kImageWidth * kImageHeight * 3), 30);
        image = dir.file("dark.png");
        ASSERT_TRUE(tavro::WritePng(image, png));
    }
    void Choose(const std::string &path) { ui.prompt.answerFileDialog(plat::FileDialogResult{{path}, 0}); }
    // The button's icon box in the document saved now.
    std::string SavedIconBox() {
        const std::string saved = dir.file("saved" + std::to_string(++saves) + ".pdf");
        EXPECT_GT(book->m_editing->SaveUpdate(saved), 0);
        EXPECT_EQ(QpdfProblems(saved), "");
        std::string out;
        RunTool(CommandLine({"mutool", "show", saved, std::string(kGoWidget) + "/MK/I/BBox"}) + " 2>/dev/null", &out);
        return out;
    }

    std::string image;
    int saves = 0;
};

using FieldImageReference = FieldImage;

TEST_F(FieldImageReference, TheChosenPictureIsOneUndoStepThatComesAndGoes) {
    REQUIRE_TOOL("mutool", "qpdf");
    const int go = Field(u"go");
    ASSERT_GE(go, 0);
    Choose(image);
    ASSERT_EQ(tavro::SelectFieldImage(*book, go, 0), 1);
    ASSERT_EQ(ui.prompt.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.prompt.fileDialogs()[0].title, "Image File");
    EXPECT_EQ(ui.prompt.fileDialogs()[0].filters.size(), 2u);
    EXPECT_EQ(book->m_modified.load(), 1);
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    const std::string shown = SavedIconBox();
    EXPECT_NE(shown.find("40 30"), std::string::npos) << shown;

    // Undo takes the picture away, redo shows the same one again.
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(SavedIconBox(), "null\n");
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(SavedIconBox(), shown);
}

TEST_F(FieldImage, CancelsUnreadableFilesAndOtherFieldsChangeNothing) {
    const int go = Field(u"go"), agree = Field(u"agree");
    ASSERT_GE(agree, 0);
    ui.prompt.answerFileDialog(std::nullopt);
    EXPECT_EQ(tavro::SelectFieldImage(*book, go, 0), 0);
    Choose(dir.writeFile("text.png", "not an image"));
    EXPECT_EQ(tavro::SelectFieldImage(*book, go, 0), 0);
    Choose(image);
    EXPECT_EQ(tavro::SelectFieldImage(*book, agree, 0), 0);
    // A widget the field does not have asks nothing.
    EXPECT_EQ(tavro::SelectFieldImage(*book, go, 1), 0);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    EXPECT_EQ(book->m_modified.load(), 0);
    // The image the check box did not take was not left in the document.
    EXPECT_EQ(tavro::UpdateEditingOf(*book)->writer()->CountChangedObjects(), 0);
}

TEST_F(FieldImage, ScriptMessagesPickThePictureOfTheNamedField) {
    const int go = Field(u"go");
    const int goWidget = std::stoi(kGoWidget), nameWidget = 13;
    struct Case {
        const char16_t *message;
        int focused;
        int answer;
        bool asks;  // the dialog opens
    } cases[] = {
        {u"SelectImage;focus=go", 0, 1, true},             // no focus: the field's first widget
        {u";selectimage;;focus=go;x", goWidget, 1, true},  // its own widget, any case, blanks
        {u"SelectImage;focus=go", nameWidget, 1, false},   // another field's widget has the focus
        {u"SelectImage;focus=nobody", 0, 1, false},
        {u"Other;focus=go", 0, 0, false},
        {u";;", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.message));
        const size_t asked = ui.prompt.fileDialogs().size();
        if (c.asks) ui.prompt.answerFileDialog(std::nullopt);
        EXPECT_EQ(tavro::RunFormAppMessage(*book, c.message, c.focused), c.answer);
        EXPECT_EQ(ui.prompt.fileDialogs().size(), asked + (c.asks ? 1 : 0));
    }
    ASSERT_GE(go, 0);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    EXPECT_EQ(tavro::RunFormAppMessage(*book, u"POPUPWEBVIEW;page", 0), 0);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "POPUPWEBVIEW;page");
}

}  // namespace

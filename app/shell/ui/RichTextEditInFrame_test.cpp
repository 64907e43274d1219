// In-place free-text editing in the whole program's main window: a
// double-click opens the editor over a free text, typed keys and a
// composed Korean word go in, a click on the empty page commits; the saved
// file holds the text (mutool reads it back and draws the Hangul glyphs,
// qpdf finds nothing wrong) and one Ctrl+Z takes the text out again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/UndoStack.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/ui/qt/AnnotFrameTest.h"

namespace {

using tavro::BookPoint;

// One page of 600 x 800 with an empty free text (object 4) near its top.
std::string FreeTextPage() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [4 0 R] >>");
    b.addObject("<< /Type /Annot /Subtype /FreeText /Rect [100 600 400 700] /DA (0 0 0 rg /Helv 24 Tf) "
                "/C [1 1 0.8] /Contents () >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class RichTextEditInFrameReference : public tavro::test::AnnotFrameTest {
protected:
    QPoint At(double x, double y) {
        const BookPoint p = book->PagePointToDevice(1, float(x), float(y));
        return {p.x, p.y};
    }
    // A press whose release comes from inside the loop a press may run
    // (the view pans on the empty page).
    void Click(QPoint at) {
        QWidget *surface = view->viewport();
        QTimer::singleShot(0, surface, [=] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    void DoubleClick(QPoint at) {
        Click(at);
        QWidget *surface = view->viewport();
        QTimer::singleShot(0, surface, [=] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
        QMouseEvent second(QEvent::MouseButtonDblClick, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           {});
        QApplication::sendEvent(surface, &second);
        QApplication::processEvents();
    }
};

TEST_F(RichTextEditInFrameReference, TypedAndComposedTextIsSavedDrawnAndUndoneInOneStep) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string path = dir.writeFile("note.pdf", FreeTextPage());
    Start(path);
    ActualSize();
    const QImage before = Grab();
    DoubleClick(At(250, 650));
    ASSERT_TRUE(layer->RichTextEditorOpen());
    EXPECT_TRUE(view->testAttribute(Qt::WA_InputMethodEnabled));
    view->setFocus();
    QTest::keyClicks(view, "abc");
    QInputMethodEvent preedit(QString::fromUtf8("한"), {});
    QApplication::sendEvent(view, &preedit);
    EXPECT_TRUE(layer->GetRichTextEditor()->IsComposing());
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("한글"));
    QApplication::sendEvent(view, &commit);
    EXPECT_EQ(layer->GetRichTextEditor()->GetPlainText(), u"abc한글");
    // The typing shows while the editor is open.
    EXPECT_NE(Grab(), before);
    Click(At(300, 200));
    EXPECT_FALSE(layer->RichTextEditorOpen());
    CTavroAnnotation *model = FirstOfType(kAnnotFreeText);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->contents, u"abc한글");

    const std::string saved = dir.file("note-saved.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    std::string shown, text;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "show", saved, "4"}), &shown), 0);
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // Contents in UTF-16: "abc", U+D55C and U+AE00.
    EXPECT_NE(shown.find("FEFF006100620063D55CAE00"), std::string::npos) << shown;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", saved, "1"}), &text), 0);
    EXPECT_NE(text.find("abc한글"), std::string::npos) << text;
    tavro::test::RgbImage drawn;
    std::string error;
    ASSERT_TRUE(tavro::test::MutoolRenderRgb(saved, 1, 72, &drawn, &error)) << error;
    // Dark glyph pixels in the box, and some right of "abc" where the two
    // syllables stand.
    int dark = 0, darkRight = 0;
    for (int y = 100; y < 200 && y < drawn.height; ++y)
        for (int x = 100; x < 400 && x < drawn.width; ++x) {
            const uint8_t *p = drawn.at(x, y);
            if (p[0] < 100 && p[1] < 100 && p[2] < 100) {
                ++dark;
                if (x > 150) ++darkRight;
            }
        }
    EXPECT_GT(dark, 100);
    EXPECT_GT(darkRight, 50);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model->contents, u"");
    // The undone annotation comes back selected; without the selection
    // the window shows what it showed before the edit.
    layer->ClearSelection();
    view->viewport()->update();
    EXPECT_EQ(Grab(), before);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model->contents, u"abc한글");
    layer->ClearSelection();
    view->viewport()->update();
    EXPECT_NE(Grab(), before);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // The file after the undo holds no text again.
    const std::string undone = dir.file("note-undone.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(undone));
    std::string after;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", undone, "1"}), &after), 0);
    EXPECT_EQ(after.find("abc"), std::string::npos) << after;
}

TEST_F(RichTextEditInFrameReference, SavingWithTheEditorOpenWritesWhatIsTyped) {
    REQUIRE_TOOL("mutool");
    const std::string path = dir.writeFile("open.pdf", FreeTextPage());
    Start(path);
    ActualSize();
    DoubleClick(At(250, 650));
    ASSERT_TRUE(layer->RichTextEditorOpen());
    view->setFocus();
    QTest::keyClicks(view, "xyz");
    // A copy saved under another name, as Save As and --save-as do.
    const std::string saved = dir.file("open-saved.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    EXPECT_FALSE(layer->RichTextEditorOpen());
    std::string text;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", saved, "1"}), &text), 0);
    EXPECT_NE(text.find("xyz"), std::string::npos) << text;
}

}  // namespace

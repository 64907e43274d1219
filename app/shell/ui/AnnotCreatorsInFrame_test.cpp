// Every creator tool in the whole program's main window (Record Audio over
// the capture library's stand-in): chosen by its key (or its button), a drag or a click on the page makes the annotation of
// its kind where it was made, selected; the incremental save holds it (our
// lister, qpdf and mutool's picture agree); one Ctrl+Z takes it away with
// the picture as it was, and redo brings the same object back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/UndoStack.h"
#include "platform/ui/core/ModuleLoader.h"
#include "platform/ui/core/Services.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/ui/qt/AnnotFrameTest.h"

namespace {

using tavro::BookPoint;

// One page of 600 x 800 with two lines of text near its top.
std::string TextPage() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R "
                "/Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStream("", "BT /F1 24 Tf 40 700 Td (Hello world) Tj 0 -40 Td (second line here) Tj ET");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct Gesture {
    double x0, y0, x1, y1;  // page points; a click when both are the same
};

struct Case {
    const char *name;
    int command;
    Qt::Key key;  // Ctrl+Shift+key chooses it; Qt::Key_unknown: the button
    int type;
    const char *subtype;
    Gesture gesture;
    // The typewriter's annotation becomes an undo step, a change of the
    // document and part of its file once the editor commits its text.
    bool committed;
    // The file the tool asks for, in the test's folder ("" for none).
    const char *file = "";
};

class AnnotCreatorsInFrameReference : public tavro::test::AnnotFrameTest {
protected:
    BookPoint At(double x, double y) { return book->PagePointToDevice(1, float(x), float(y)); }
    CTavroAnnotManager *Manager() { return dynamic_cast<CTavroAnnotManager *>(book->m_annotManager.get()); }
    // Pixels that differ clearly between the two renderings, inside and
    // outside the rectangle (pixels of 72 dpi, y downwards) grown by a
    // margin. A page with a blended annotation is drawn as a group, which
    // moves the text's smoothing a little: that is not a change.
    static void CountChanges(const tavro::test::RgbImage &a, const tavro::test::RgbImage &b, const double *rect,
                             int *inside, int *outside) {
        *inside = *outside = 0;
        constexpr int kMargin = 4;
        const double x0 = std::min(rect[0], rect[2]) - kMargin, x1 = std::max(rect[0], rect[2]) + kMargin;
        const double y0 = a.height - std::max(rect[1], rect[3]) - kMargin;
        const double y1 = a.height - std::min(rect[1], rect[3]) + kMargin;
        for (int y = 0; y < std::min(a.height, b.height); ++y)
            for (int x = 0; x < std::min(a.width, b.width); ++x) {
                constexpr int kClear = 48;
                const uint8_t *p = a.at(x, y), *q = b.at(x, y);
                if (std::abs(p[0] - q[0]) <= kClear && std::abs(p[1] - q[1]) <= kClear &&
                    std::abs(p[2] - q[2]) <= kClear)
                    continue;
                (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? *inside : *outside) += 1;
            }
    }
    // Chooses the tool, makes its annotation on a fresh copy of the page
    // and checks it in the window, in the saved file against the page
    // drawn without it, and through undo and redo.
    void Exercise(const Case &c, const tavro::test::RgbImage &plain) {
        std::string error;
        const std::string path = dir.writeFile(std::string(c.name) + ".pdf", TextPage());
        Start(path);
        ActualSize();
        const QImage before = Grab();
        view->setFocus();
        if (c.key == Qt::Key_unknown)
            frame->dispatchCommand(c.command);
        else
            QTest::keyClick(view, c.key, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(view->core().toolId(), unsigned(c.command));
        if (*c.file) ui.prompt.answerFileDialog(plat::FileDialogResult{{dir.file(c.file)}, 0});
        const Gesture &g = c.gesture;
        const BookPoint from = At(g.x0, g.y0), to = At(g.x1, g.y1);
        Drag(QPoint(from.x, from.y), QPoint(to.x, to.y));
        QApplication::processEvents();
        ASSERT_EQ(Manager()->GetCount(), 1);
        CTavroAnnotation *made = Manager()->GetAnnotation(0);
        EXPECT_EQ(made->type, c.type);
        const int number = made->annotNumber;
        ASSERT_GT(number, 0);
        // A free text opens the in-place editor, which takes the selection;
        // Escape ends it (an empty typewriter goes with it).
        const bool edited = c.type == kAnnotFreeText;
        EXPECT_EQ(layer->RichTextEditorOpen(), edited);
        EXPECT_EQ(layer->selection().size(), edited ? 0 : 1);
        if (!edited) {
            EXPECT_EQ(layer->GetSelectedModel(0), made);
        }
        double rect[4];
        std::copy(made->rect, made->rect + 4, rect);
        if (g.x0 != g.x1) {
            // Text markup ends at character edges.
            EXPECT_LT(std::min(rect[0], rect[2]), std::min(g.x0, g.x1) + 8);
            EXPECT_GT(std::max(rect[0], rect[2]), std::max(g.x0, g.x1) - 8);
        }
        if (edited) {
            QTest::keyClick(view, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(layer->RichTextEditorOpen());
            if (!c.committed) {
                EXPECT_EQ(Manager()->GetCount(), 0);
            }
        }

        if (!c.committed) {
            EXPECT_EQ(book->m_modified.load(), 0);
            EXPECT_EQ(book->m_undoStack->GetCount(), 0);
            EXPECT_EQ(app->ExitInstance(), 0);
            app.reset();
            return;
        }
        const std::string saved = dir.file(std::string(c.name) + "-saved.pdf");
        ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
        std::string in, out;
        ASSERT_TRUE(tavro::test::ReadFileBytes(path, &in));
        ASSERT_TRUE(tavro::test::ReadFileBytes(saved, &out));
        EXPECT_EQ(out.compare(0, in.size(), in), 0);
        EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
        std::string list;
        ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({TAVRO_ANNOT_PATH, "--list", saved}), &list), 0);
        EXPECT_NE(list.find("\t" + std::to_string(number) + "\t" + c.subtype + "\t"), std::string::npos) << list;
        tavro::test::RgbImage drawn;
        ASSERT_TRUE(tavro::test::MutoolRenderRgb(saved, 1, 72, &drawn, &error)) << error;
        int inside = 0, outside = 0;
        CountChanges(plain, drawn, rect, &inside, &outside);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0) << rect[0] << " " << rect[1] << " " << rect[2] << " " << rect[3] << " " << saved;

        view->setFocus();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Manager()->GetCount(), 0);
        const QImage undone = Grab();
        EXPECT_EQ(undone, before) << tavro::test::SaveGrab(undone, QString("creator-undone-") + c.name).toStdString();
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_GE(Manager()->FindByObjNum(number), 0);
        EXPECT_EQ(app->ExitInstance(), 0);
        app.reset();
    }
};

TEST_F(AnnotCreatorsInFrameReference, EachToolMakesItsKindSelectedSavedAndUndoneInOneStep) {
    REQUIRE_TOOL("mutool", "qpdf");
    const Case cases[] = {
        {"rectangle", tavro::kToolRectangle, Qt::Key_R, kAnnotRectangle, "Square", {100, 550, 250, 450}, true},
        {"oval", tavro::kToolEllipse, Qt::Key_E, kAnnotEllipse, "Circle", {100, 550, 250, 450}, true},
        {"line", tavro::kToolLine, Qt::Key_W, kAnnotLine, "Line", {100, 550, 250, 450}, true},
        {"ink", tavro::kToolInk, Qt::Key_Q, kAnnotInk, "Ink", {100, 550, 250, 450}, true},
        {"redaction", tavro::kToolRedact, Qt::Key_unknown, kAnnotRedact, "Redact", {100, 550, 250, 450}, true},
        {"area highlight",
         tavro::kToolAreaHighlight,
         Qt::Key_A,
         kAnnotHighlight,
         "Highlight",
         {100, 550, 250, 450},
         true},
        {"text box", tavro::kToolTextBox, Qt::Key_B, kAnnotFreeText, "FreeText", {100, 550, 250, 450}, true},
        {"highlight", tavro::kToolHighlight, Qt::Key_H, kAnnotHighlight, "Highlight", {45, 712, 150, 706}, true},
        {"strike-out", tavro::kToolStrikeOut, Qt::Key_C, kAnnotStrikeOut, "StrikeOut", {45, 712, 150, 706}, true},
        {"underline", tavro::kToolUnderline, Qt::Key_X, kAnnotUnderline, "Underline", {45, 672, 200, 666}, true},
        {"sticky note", tavro::kToolStickyNote, Qt::Key_M, kAnnotStickyNote, "Text", {300, 500, 300, 500}, true},
        {"typewriter", tavro::kToolTypewriter, Qt::Key_T, kAnnotFreeText, "FreeText", {300, 500, 300, 500}, false},
        {"attachment",
         tavro::kToolFileAttach,
         Qt::Key_F,
         kAnnotFileAttach,
         "FileAttachment",
         {300, 500, 300, 500},
         true,
         "notes.txt"},
        {"image", tavro::kToolImage, Qt::Key_I, kAnnotStamp, "Stamp", {100, 550, 250, 450}, true, "picture.png"},
    };
    dir.writeFile("notes.txt", "attached notes\n");
    {
        // A picture of one colour.
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(QColor(20, 120, 220));
        ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("picture.png"))));
    }
    const std::string source = dir.writeFile("page.pdf", TextPage());
    tavro::test::RgbImage plain;
    std::string error;
    ASSERT_TRUE(tavro::test::MutoolRenderRgb(source, 1, 72, &plain, &error)) << error;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exercise(c, plain);
    }
}

TEST_F(AnnotCreatorsInFrameReference, RecordAudioStoresTheRecordingOfTheCaptureLibrary) {
    REQUIRE_TOOL("mutool", "qpdf", "sox");
    const std::string wave = dir.file("tone.wav");
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", wave,
                                                             "synth", "0.2", "sine", "440"}) +
                                       " 2>&1",
                                   nullptr),
              0);
    setenv("TAVRO_AUDIO_WAVE", wave.c_str(), 1);
    // The capture library's stand-in, found where the program looks.
    plat::DlModuleLoader loader(TAVRO_BUILD_DIR "/fixtures/audio");
    plat::Services withLibrary = plat::services();
    withLibrary.modules = &loader;
    plat::ScopedServices scope(withLibrary);
    tavro::test::RgbImage plain;
    std::string error;
    ASSERT_TRUE(tavro::test::MutoolRenderRgb(dir.writeFile("page.pdf", TextPage()), 1, 72, &plain, &error)) << error;
    Exercise({"sound", tavro::kToolSound, Qt::Key_unknown, kAnnotSound, "Sound", {300, 500, 300, 500}, true}, plain);
    unsetenv("TAVRO_AUDIO_WAVE");
}

}  // namespace

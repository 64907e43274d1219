// The annotation layer in the whole program's main window: a click on a
// highlight draws its selection frame by XOR over exactly the frame's
// pixels, and Delete then Ctrl+Z gives the picture back bit for bit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/AnnotModelBook.h"
#include "support/shell/ui/TestFrameOptions.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/AnnotFrameTest.h"
#include "support/ui/qt/GrabCheck.h"
#include "tavro/ResourceStrings.h"
#include "ui/qt/QtTimers.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

class AnnotLayerInFrame : public tavro::test::AnnotFrameTest {};

using AnnotLayerInFrameCorpus = AnnotLayerInFrame;
using AnnotLayerInFrameCorpusReference = AnnotLayerInFrame;

TEST_F(AnnotLayerInFrameCorpus, AClickXorsTheFrameAndDeleteThenUndoGivesThePictureBack) {
    REQUIRE_CORPUS();
    const std::string source = tavro::test::CorpusFolder() + "/py-pdf-sample-files/024-annotations_annotated_pdf.pdf";
    // The program saves nothing into the corpus: it works on a copy.
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(source, &bytes));
    Start(dir.writeFile("annotated.pdf", bytes));
    // At 100 %, the page's top in sight, once the start's own view settled.
    ASSERT_TRUE(Settle());
    frame->postCommand(tavro::kCmdZoom100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoom() == 100; }, 5000));
    view->core().ScrollToPosition(0, 0);
    const QImage before = Grab();
    ASSERT_EQ(view->core().scrollPos(), (tavro::BookPoint{0, 0}));
    QPoint at;
    ASSERT_TRUE(HighlightPoint(&at));

    // The release comes from the loop in case the press starts a drag.
    QWidget *surface = view->viewport();
    QTimer::singleShot(0, surface, [&] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_EQ(layer->selection().size(), 1);
    const QImage selected = Grab();
    // What changed is the selection figure XORed over the picture before.
    QImage expected = before.copy();
    tavro::ViewDC dc{nullptr,
                     {expected.bits(), expected.width(), expected.height(), int(expected.bytesPerLine())},
                     {0, 0, expected.width(), expected.height()}};
    layer->DrawSelectionXor(&dc, 0, 0, nullptr);
    EXPECT_NE(expected, before);
    EXPECT_EQ(selected, expected) << tavro::test::SaveGrab(selected, "annot-layer-selected").toStdString();

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(layer->selection().empty());
    const QImage deleted = Grab();
    EXPECT_NE(deleted, before);
    EXPECT_FALSE(book->AnnotAt(at.x(), at.y()));

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(layer->selection().size(), 1);
    const QImage undone = Grab();
    EXPECT_EQ(undone, selected) << tavro::test::SaveGrab(undone, "annot-layer-undone").toStdString() << " "
                                << tavro::test::SaveGrab(selected, "annot-layer-selected").toStdString() << " "
                                << tavro::test::SaveGrab(deleted, "annot-layer-deleted").toStdString();
}

TEST_F(AnnotLayerInFrameCorpusReference, ADragMovesTheInkAsSavedAndCtrlZGivesThePictureBack) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string source = tavro::test::CorpusFolder() + "/py-pdf-sample-files/024-annotations_annotated_pdf.pdf";
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(source, &bytes));
    Start(dir.writeFile("annotated.pdf", bytes));
    ActualSize();
    // Text markup stays on its text: a drag on the highlight selects it
    // and moves nothing.
    QPoint at;
    ASSERT_TRUE(HighlightPoint(&at));
    CTavroAnnotation *highlight = book->AnnotAt(at.x(), at.y());
    const double highlightX = highlight->rect[0];
    Drag(at, at + QPoint(60, 0));
    EXPECT_EQ(highlight->rect[0], highlightX);
    EXPECT_EQ(layer->selection().size(), 1);

    CTavroAnnotation *ink = FirstOfType(kAnnotInk);
    ASSERT_NE(ink, nullptr);
    const tavro::BookPoint corner = book->PagePointToDevice(ink->page, 28.35f, 501.73f);
    const QPoint press(corner.x + 1, corner.y);
    ASSERT_EQ(book->AnnotAt(press.x(), press.y()), ink);
    const auto firstPoint = [&] {
        auto *strokes = dynamic_cast<CTavroPointListAnnot *>(FirstOfType(kAnnotInk));
        return strokes && !strokes->lists.empty() && !strokes->lists[0].empty() ? strokes->lists[0][0] : TFPoint{};
    };
    const TFPoint p0 = firstPoint();
    Drag(press, press);  // a press without a move selects
    ASSERT_EQ(layer->selection().size(), 1);

    // 60 pixels at 100 % are 45 points, one undo step.
    const int steps = book->m_undoStack->GetCount();
    Drag(press, press + QPoint(60, 0));
    // Within the tenth of a point the document's writer rounds to.
    EXPECT_NEAR(firstPoint().x, p0.x + 45, 0.2);
    EXPECT_NEAR(firstPoint().y, p0.y, 0.2);
    EXPECT_EQ(book->m_undoStack->GetCount(), steps + 1);
    const std::string saved = dir.file("moved.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    std::string out;
    ASSERT_TRUE(tavro::test::ReadFileBytes(saved, &out));
    EXPECT_GT(out.size(), bytes.size());
    EXPECT_EQ(out.compare(0, bytes.size(), bytes), 0);
    std::string check;
    EXPECT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"qpdf", "--check", saved}) + " 2>&1", &check), 0) << check;
    // The saved stroke starts 45 points further right (the file's own
    // Rect lies elsewhere, so its appearance is not where its points are).
    std::string shown;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "show", saved, "10"}) + " 2>&1", &shown), 0);
    const size_t list = shown.find("/InkList [ [ ");
    ASSERT_NE(list, std::string::npos) << shown;
    EXPECT_NEAR(std::strtod(shown.c_str() + list + 13, nullptr), p0.x + 45, 0.2) << shown;

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(firstPoint().x, p0.x, 0.2);
    EXPECT_EQ(layer->selection().size(), 1);
}

TEST_F(AnnotLayerInFrameCorpus, AShiftCornerDragKeepsTheProportions) {
    REQUIRE_CORPUS();
    const std::string source = tavro::test::CorpusFolder() + "/py-pdf-sample-files/024-annotations_annotated_pdf.pdf";
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(source, &bytes));
    Start(dir.writeFile("annotated.pdf", bytes));
    ActualSize();
    CTavroAnnotation *ink = FirstOfType(kAnnotInk);
    ASSERT_NE(ink, nullptr);
    double shape[4];
    ink->GetShapeRect(shape);
    const plat::ui::Rect r = book->PageRectToDevice(ink->page, shape);
    // The stroke's left corner.
    const tavro::BookPoint corner = book->PagePointToDevice(ink->page, 28.35f, 501.73f);
    const QPoint inside(corner.x + 1, corner.y);
    ASSERT_EQ(book->AnnotAt(inside.x(), inside.y()), ink);
    Drag(inside, inside);
    ASSERT_EQ(layer->selection().size(), 1);
    const double w0 = shape[2] - shape[0], h0 = shape[3] - shape[1];

    // The bottom-right handle dragged 40 right and 5 down with Shift.
    Drag(QPoint(r.right, r.bottom), QPoint(r.right + 40, r.bottom + 5), Qt::ShiftModifier);
    ink->GetShapeRect(shape);
    const double w1 = shape[2] - shape[0], h1 = shape[3] - shape[1];
    EXPECT_GT(w1, w0 + 20);
    EXPECT_NEAR(w1 / h1, w0 / h0, 0.05);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ink->GetShapeRect(shape);
    EXPECT_NEAR(shape[2] - shape[0], w0, 0.01);
}

TEST_F(AnnotLayerInFrame, OnAPageRotated90ADragMovesTheSquareAsShown) {
    std::string pdf = tavro::test::AnnotPages(
        {{"<< /Type /Annot /Subtype /Square /Rect [100 100 200 160] /C [1 0 0] /Border [0 0 2] >>"}});
    pdf.insert(pdf.find("/MediaBox"), "/Rotate 90 ");
    Start(dir.writeFile("rotated.pdf", pdf));
    ActualSize();
    CTavroAnnotation *square = FirstOfType(kAnnotRectangle);
    ASSERT_NE(square, nullptr);
    const plat::ui::Rect before = square->DeviceRect(book);
    // On the left edge, a quarter down: no handle there.
    const QPoint inside(before.left + 1, before.top + before.height() / 4);
    ASSERT_EQ(book->AnnotAt(inside.x(), inside.y()), square);
    Drag(inside, inside);  // a press without a move selects
    ASSERT_EQ(layer->selection().size(), 1);
    const QImage selected = Grab();
    Drag(inside, inside + QPoint(60, 0));
    const plat::ui::Rect after = square->DeviceRect(book);
    EXPECT_NEAR(after.left - before.left, 60, 1);
    EXPECT_NEAR(after.top - before.top, 0, 1);
    // Right on the screen is up the page at 90 degrees.
    EXPECT_NEAR(square->rect[1] - 100, 45, 1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(square->DeviceRect(book), before);
    ASSERT_EQ(layer->selection().size(), 1);
    const QImage undone = Grab();
    EXPECT_EQ(undone, selected) << tavro::test::SaveGrab(undone, "annot-rotated-undone").toStdString();
}

}  // namespace

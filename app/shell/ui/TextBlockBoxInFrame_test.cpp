// A text block being edited in the whole program's main window moves by
// its keys and by dragging the band around its frame, and the editor's
// Ctrl+Z puts it back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <array>
#include <string>

#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/ui/qt/AnnotFrameTest.h"

namespace {

using tavro::BookPoint;

// One page of 600 x 800 with a paragraph of two lines.
std::string BlockPage() {
    tavro::test::PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int content = b.addStream("", "BT /F1 20 Tf 100 600 Td (First line here) Tj 0 -24 Td (and the second) Tj ET");
    return tavro::test::PagesDocument(b, {"/MediaBox [0 0 600 800] /Resources << /Font << /F1 20 0 R >> >> /Contents " +
                                          std::to_string(content) + " 0 R"});
}

class TextBlockBoxInFrame : public tavro::test::AnnotFrameTest {
protected:
    QPoint At(double x, double y) {
        const BookPoint p = book->PagePointToDevice(1, float(x), float(y));
        return {p.x, p.y};
    }
    CLayerScrap *Scrap() { return dynamic_cast<CLayerScrap *>(view->core().FindLayer(kScrapLayerName)); }
    std::array<double, 4> Rect() {
        const double *r = Scrap()->ActiveEditor()->GetAnnotRect();
        return {r[0], r[1], r[2], r[3]};
    }
    // One device pixel of the page, in points.
    double Pixel() {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        book->DeviceToPagePointOn(1, &x0, &y0, 100, 100);
        book->DeviceToPagePointOn(1, &x1, &y1, 101, 100);
        return double(x1) - x0;
    }
};

TEST_F(TextBlockBoxInFrame, KeysAndTheFrameBandMoveTheBlockAndCtrlZPutsItBack) {
    Start(dir.writeFile("block.pdf", BlockPage()));
    ActualSize();
    ASSERT_NE(Scrap(), nullptr);
    frame->dispatchCommand(tavro::kToolEditText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->core().toolId() == unsigned(tavro::kToolEditBlock); }, 5000));
    QWidget *surface = view->viewport();
    const QPoint inside = At(150, 606);
    QTimer::singleShot(0, surface, [=] { QTest::mouseRelease(surface, Qt::LeftButton, {}, inside); });
    QTest::mousePress(surface, Qt::LeftButton, {}, inside);
    QApplication::processEvents();
    ASSERT_TRUE(Scrap()->IsEditing());
    const auto start = Rect();
    const double px = Pixel();

    view->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const auto moved = Rect();
    EXPECT_NEAR(moved[0] - start[0], 5 * px, 0.01);
    EXPECT_NEAR(moved[1] - start[1], -3 * px, 0.01);

    // A drag on the band just above the frame moves it by the drag.
    CAnnotRichTextEdit *edit = Scrap()->ActiveEditor();
    const double *f = edit->GetFrameBox();
    const TFPoint top = edit->TextToDevice({(f[0] + f[2]) / 2, std::max(f[1], f[3])});
    const QPoint from(int(top.x), int(top.y) - 3), to = from + QPoint(20, 10);
    ASSERT_EQ(edit->HitTestFrame({from.x(), from.y()}), CAnnotRichTextEdit::kFrameMove);
    QTimer::singleShot(0, surface, [=] {
        QTest::mouseMove(surface, from + QPoint(10, 5));
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QApplication::processEvents();
    const auto dragged = Rect();
    EXPECT_NEAR(dragged[0] - moved[0], 20 * px, 2 * px);
    EXPECT_NEAR(dragged[1] - moved[1], -10 * px, 2 * px);
    EXPECT_EQ(edit->GetPlainText().substr(0, 10), u"First line");

    // The drag is one step, the keys one each.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Rect()[size_t(i)], moved[size_t(i)], 1e-6);
    for (int i = 0; i < 8; ++i) QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Rect()[size_t(i)], start[size_t(i)], 1e-6);
    // Another tool ends the edit, unchanged.
    frame->dispatchCommand(tavro::kToolHand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Scrap()->IsEditing(); }, 5000));
}

}  // namespace

// Text selection in the real view on the offscreen platform: a mouse drag
// through the tracker's own loop, keys, copying, and the pixels it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/ui/qt/ShownView.h"
#include "text/PDFTextExtractor.h"
#include "text/TextSelection.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/ui/CTavroEditorView.h"

namespace {

// Past the caret line (2 pixels) drawn at the selection's end.
constexpr int kInside = 3;

class ViewText : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        tavro::test::PdfBuilder b;
        b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int content = b.addStream("", "BT /F1 40 Tf 40 300 Td (Hello world) Tj 0 -60 Td (second line) Tj ET");
        const std::string path = dir.writeFile(
            "text.pdf", tavro::test::PagesDocument(b, {"/MediaBox [0 0 500 400] /Resources << /Font << /F1 20 0 R >> "
                                                       ">> /Contents " +
                                                       std::to_string(content) + " 0 R"}));
        ASSERT_TRUE(window.Open(path, tavro::kViewModeOneColumn, 1000, 800));
    }
    void TearDown() override {
        frame.reset();
        book.reset();
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
    }
    bool Settle() { return window.Settle(); }
    QImage Grab() { return window.Grab(); }
    // The viewport point in the middle of a caret of page 1.
    QPoint At(int word, int caret) {
        TextPosition pos{word, caret};
        double edge[4];
        EXPECT_TRUE(book->GetTextPage()->GetCharRect(1, &pos, edge));
        const tavro::BookPoint p = book->PagePointToDeviceD(1, (edge[0] + edge[2]) / 2, (edge[1] + edge[3]) / 2);
        return {p.x, p.y};
    }
    // The selection's boxes on the screen, each shrunk by kInside.
    std::vector<QRect> SelectedBoxes() {
        std::vector<QRect> boxes;
        book->LockFirstTextSelection();
        for (const auto &s : book->m_selections)
            for (const TOrientedBox &q : s->quads) {
                double b[4];
                q.GetBounds(b);
                const tavro::BookPoint a = book->PagePointToDeviceD(1, b[0], b[1]);
                const tavro::BookPoint c = book->PagePointToDeviceD(1, b[2], b[3]);
                boxes.push_back(QRect(QPoint(a.x, a.y), QPoint(c.x, c.y))
                                    .normalized()
                                    .adjusted(kInside, kInside, -kInside, -kInside));
            }
        book->m_selectionLock.unlock();
        return boxes;
    }

    tavro::test::RealClockUi seam;
    plat::test::TestUi &ui = seam.ui;
    tavro::test::TempDir dir;
    tavro::test::ViewWindow window;
    std::unique_ptr<CPDFBook> &book = window.book;
    std::unique_ptr<QMainWindow> &frame = window.frame;
    CTavroEditorView *&view = window.view;
};

TEST_F(ViewText, ADragSelectsTheWordsInvertedAndCopiesThem) {
    const QImage clean = Grab();
    ASSERT_TRUE(view->runCommand(tavro::kToolTextSelect));
    QWidget *surface = view->viewport();
    const QPoint from = At(0, 0), to = At(1, 5);
    QTimer::singleShot(0, surface, [&] {
        QTest::mouseMove(surface, (from + to) / 2);
        QTest::mouseMove(surface, to);
        const QImage during = Grab();
        EXPECT_NE(during, clean);
        tavro::test::SaveGrab(during, "view-text-drag-in-progress");
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    ASSERT_TRUE(Settle());

    // Every channel of every pixel inside the words is inverted.
    const QImage selected = Grab();
    const std::vector<QRect> boxes = SelectedBoxes();
    ASSERT_FALSE(boxes.empty());
    int checked = 0, wrong = 0;
    for (const QRect &box : boxes)
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x, ++checked)
                wrong += (selected.pixel(x, y) & 0xFFFFFF) != (~clean.pixel(x, y) & 0xFFFFFF);
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0);
    if (wrong) tavro::test::SaveGrab(selected, "view-text-selected");

    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(*ui.clipboard.text(), "Hello world");
    // Shift with an arrow takes the caret back one character.
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(*ui.clipboard.text(), "Hello worl");

    // Escape, then the hand tool: highlight and caret go, bit for bit.
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(view->runCommand(tavro::kToolHand));
    ASSERT_TRUE(Settle());
    const QImage after = Grab();
    EXPECT_EQ(after, clean);
    if (after != clean) tavro::test::SaveGrab(after, "view-text-after-escape");
}

TEST_F(ViewText, TheSelectionScrollsWithThePageAndStillGoesBitForBit) {
    view->setZoom(200);
    ASSERT_TRUE(Settle());
    const auto wheel = [&](int delta) {
        const QPoint at(500, 400);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        return Settle();
    };
    ASSERT_TRUE(wheel(-120));
    ASSERT_GT(view->core().scrollPos().y, 0);
    const QImage scrolledClean = Grab();
    ASSERT_TRUE(wheel(120));

    ASSERT_TRUE(view->runCommand(tavro::kToolTextSelect));
    QWidget *surface = view->viewport();
    const QPoint from = At(0, 0), to = At(1, 5);
    QTimer::singleShot(0, surface, [&] {
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    ASSERT_FALSE(book->m_selections.empty());
    // Scrolled: the kept pixels move, the uncovered strip is painted anew.
    ASSERT_TRUE(wheel(-120));
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(view->runCommand(tavro::kToolHand));
    ASSERT_TRUE(Settle());
    const QImage after = Grab();
    EXPECT_EQ(after, scrolledClean);
    if (after != scrolledClean) tavro::test::SaveGrab(after, "view-text-after-scroll");
}

}  // namespace

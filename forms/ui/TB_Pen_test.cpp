// The pen window under real Qt input: a mouse stroke and "Insert" hand
// over a white bitmap of the client size with dark ink where the stroke
// ran, "Delete" clears and tells the view, the buttons take the focus
// without committing, Enter commits once, an empty drawing gives no bitmap,
// and the buttons sit where their rule puts them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "book/DocEvents.h"
#include "forms/ui/TB_Pen.h"
#include "gdiplus/GpBitmap.h"
#include "support/ui/TestWindow.h"

namespace {

class PenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.setDocEventHandler([this](uint32_t code, intptr_t) {
            sent.push_back(code);
            return intptr_t(0);
        });
        parent.resize(600, 400);
        parent.show();
        QApplication::setActiveWindow(&parent);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
        pen = new TB_Pen(&view, &parent);
        pen->Open({20, 20, 420, 220}, 75);
        QApplication::processEvents();
    }
    int Count(uint32_t code) const { return int(std::count(sent.begin(), sent.end(), code)); }
    void Stroke() {
        QTest::mousePress(pen, Qt::LeftButton, {}, QPoint(30, 100));
        for (int x = 40; x <= 300; x += 20) QTest::mouseMove(pen, QPoint(x, 100));
        QTest::mouseRelease(pen, Qt::LeftButton, {}, QPoint(300, 100));
    }

    plat::test::TestWindow view;
    QWidget parent;
    TB_Pen *pen = nullptr;  // the parent's
    std::vector<uint32_t> sent;
};

TEST_F(PenWindowTest, AStrokeAndInsertHandOverDarkInkOnWhiteOfTheClientSize) {
    EXPECT_EQ(pen->geometry(), QRect(20, 20, 400, 200));
    EXPECT_TRUE(pen->IsCollecting());
    Stroke();
    ASSERT_EQ(pen->strokes().size(), 1u);
    // The button takes the focus and "Insert" commits once by its command,
    // then asks the view to fit the width.
    QTest::mouseClick(pen->insertButton(), Qt::LeftButton);
    EXPECT_EQ(Count(DOC_EVENT_PEN_DONE), 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], uint32_t(DOC_EVENT_PEN_FIT_WIDTH));
    std::unique_ptr<plat::Bitmap> bitmap = pen->RenderInkBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 400);
    EXPECT_EQ(bitmap->GetHeight(), 200);
    plat::ARGB c = 0;
    bitmap->GetPixel(150, 100, &c);
    EXPECT_LT(c & 0xFF, 60u);
    bitmap->GetPixel(150, 20, &c);
    EXPECT_EQ(c & 0xFFFFFF, 0xFFFFFFu);
    // Handed over, the window holds no stroke: nothing the next time.
    EXPECT_EQ(pen->RenderInkBitmap(), nullptr);
}

TEST_F(PenWindowTest, DeleteClearsAndTellsTheViewAndEnterCommitsAnEmptyDrawing) {
    Stroke();
    QTest::mouseClick(pen->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(Count(DOC_EVENT_PEN_CLEARED), 1);
    EXPECT_EQ(Count(DOC_EVENT_PEN_DONE), 0);
    EXPECT_TRUE(pen->strokes().empty());
    EXPECT_FALSE(pen->IsCollecting());
    // Collection comes back with the focus; Enter commits, nothing drawn.
    pen->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(pen->IsCollecting());
    QTest::keyClick(pen, Qt::Key_Return);
    EXPECT_EQ(Count(DOC_EVENT_PEN_DONE), 1);
    EXPECT_EQ(pen->RenderInkBitmap(), nullptr);
}

TEST_F(PenWindowTest, TheButtonsArePlacedByTheClientSizeOnly) {
    pen->Open({0, 0, 331, 21}, 25);
    QApplication::processEvents();
    EXPECT_EQ(pen->deleteButton()->geometry(), QRect(0, 0, 120, 40));
    EXPECT_EQ(pen->insertButton()->geometry(), QRect(125, 0, 120, 40));
    // Too small: both keep their places.
    pen->Open({0, 0, 330, 100}, 25);
    QApplication::processEvents();
    EXPECT_EQ(pen->deleteButton()->geometry(), QRect(0, 0, 120, 40));
    EXPECT_EQ(pen->GetPenWidth(), 25.0f);
    EXPECT_EQ(pen->deleteButton()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(pen->insertButton()->text(), QStringLiteral("Insert"));
}

}  // namespace

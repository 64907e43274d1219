// Handwriting in a pen field of the whole program's main window: a click
// opens the pen window over the field, a mouse stroke and "Insert" put the
// drawing on the page (mutool draws dark pixels inside the writing area of
// the saved file), and "Delete" takes it off again (white once more).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <string>

#include "bookscripts/BookFormModel.h"
#include "bookscripts/BookScriptService.h"
#include "commands/CommandIds.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/ui/TB_Pen.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/forms/FormFixtures.h"
#include "support/ui/qt/AnnotFrameTest.h"
#include "view/widget/CLayerWidget.h"

namespace {

class PenInFrameReference : public tavro::test::AnnotFrameTest {
protected:
    void TearDown() override {
        tavro::test::AnnotFrameTest::TearDown();
        tavro::SetBookServiceFactory(previous);
    }
    void StartPen() {
        const std::string path = dir.file("pen.pdf");
        std::ofstream(path, std::ios::binary) << tavro::test::MakePenFieldFixture();
        // The program's form model, as its main installs it.
        tavro::InstallBookScripts();
        Start(path);
        ActualSize();
        widgets = dynamic_cast<CLayerWidget *>(view->core().FindLayer(kWidgetLayerName));
        ASSERT_NE(widgets, nullptr);
    }
    void Click(QWidget *surface, QPoint at) {
        QTimer::singleShot(0, surface, [=] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The pen field's centre clicked: the shown pen window.
    TB_Pen *OpenPen() {
        const double sign[4] = {100, 120, 200, 160};
        const plat::ui::Rect r = book->PageRectToDevice(1, sign).normalized();
        Click(view->viewport(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        auto *pen = view->viewport()->findChild<TB_Pen *>();
        return pen && pen->isVisible() ? pen : nullptr;
    }
    std::u16string Value() {
        CFormModel *form = tavro::FormModelOf(*book);
        return tavro::TextStringToU16(form->GetFieldValue(form->FindFieldByName(u"sign")).get());
    }
    // Dark pixels of the saved file's page inside the writing area (72 dpi:
    // x 50..250, y 100..180 in page space).
    int DarkInArea(const std::string &name) {
        const std::string saved = dir.file(name);
        EXPECT_TRUE(book->SaveCopyAs(saved));
        tavro::test::RgbImage image;
        std::string error;
        EXPECT_TRUE(tavro::test::MutoolRenderRgb(saved, 1, 72, &image, &error)) << error;
        int dark = 0;
        for (int y = 300 - 180; y < 300 - 100 && y < image.height; ++y)
            for (int x = 50; x < 250 && x < image.width; ++x) {
                const uint8_t *p = &image.pixels[(size_t(y) * image.width + x) * 3];
                dark += p[0] < 220 && p[1] < 220 && p[2] < 220;
            }
        return dark;
    }

    tavro::BookServiceFactory previous = tavro::GetBookServiceFactory();
    CLayerWidget *widgets = nullptr;
};

TEST_F(PenInFrameReference, AStrokeInsertedIsDrawnOnThePageAndDeleteTakesItOff) {
    REQUIRE_TOOL("mutool");
    StartPen();
    TB_Pen *pen = OpenPen();
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(DarkInArea("before.pdf"), 0);
    // A stroke across the middle of the window, then "Insert".
    const int y = pen->height() / 3;
    QTest::mousePress(pen, Qt::LeftButton, {}, QPoint(pen->width() / 8, y));
    for (int i = 2; i <= 14; ++i) QTest::mouseMove(pen, QPoint(pen->width() * i / 16, y));
    QTest::mouseRelease(pen, Qt::LeftButton, {}, QPoint(pen->width() * 7 / 8, y));
    ASSERT_TRUE(pen->insertButton()->isVisible());
    QTest::mouseClick(pen->insertButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(pen->isVisible());
    EXPECT_FALSE(Value().empty());
    EXPECT_GT(DarkInArea("inserted.pdf"), 50);

    // Open again: "Delete" takes the placed drawing off.
    pen = OpenPen();
    ASSERT_NE(pen, nullptr);
    ASSERT_TRUE(pen->deleteButton()->isVisible());
    QTest::mouseClick(pen->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Value(), u"");
    EXPECT_EQ(DarkInArea("deleted.pdf"), 0);
}

TEST_F(PenInFrameReference, AfterAZoomTheWindowStaysOverTheWritingAreaWithItsStroke) {
    REQUIRE_TOOL("mutool");
    StartPen();
    TB_Pen *pen = OpenPen();
    ASSERT_NE(pen, nullptr);
    const int y = pen->height() / 3;
    QTest::mousePress(pen, Qt::LeftButton, {}, QPoint(pen->width() / 8, y));
    for (int i = 2; i <= 14; ++i) QTest::mouseMove(pen, QPoint(pen->width() * i / 16, y));
    QTest::mouseRelease(pen, Qt::LeftButton, {}, QPoint(pen->width() * 7 / 8, y));
    const QRect before = pen->geometry();
    frame->postCommand(tavro::kCmdZoomOut);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pen->geometry() != before; }, 5000));
    ASSERT_TRUE(Settle());
    // Over the writing area (twice the field around its centre) where the
    // new zoom put it, 30 pixels of room for the buttons below.
    const double area[4] = {50, 100, 250, 180};
    const plat::ui::Rect r = book->PageRectToDevice(1, area).normalized();
    ASSERT_TRUE(pen->isVisible());
    EXPECT_EQ(pen->geometry(), QRect(r.left, r.top, r.width() + 1, r.height() + 31));
    EXPECT_FALSE(pen->strokes().empty());
    QTest::mouseClick(pen->insertButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle());
    EXPECT_GT(DarkInArea("zoomed.pdf"), 50);
}

}  // namespace

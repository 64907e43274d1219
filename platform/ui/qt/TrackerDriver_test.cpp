#include "ui/qt/TrackerDriver.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace plat {
namespace {

class TrackerDriverTest : public testing::Test {
protected:
    void SetUp() override {
        view_.resize(200, 200);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    // Runs the input once the nested loop of the drag is running.
    template <class F>
    void Later(F input) {
        QTimer::singleShot(0, &view_, input);
    }
    QWidget view_;
};

TEST_F(TrackerDriverTest, ReleaseGivesTheCoresRectangle) {
    RubberBand band;
    int changes = 0;
    band.onChangedRect = [&](const ui::Rect &) { ++changes; };
    Later([&] {
        QTest::mouseMove(&view_, QPoint(50, 60));
        QTest::mouseMove(&view_, QPoint(120, 90));
        QTest::mouseRelease(&view_, Qt::LeftButton, {}, QPoint(130, 95));
    });
    EXPECT_TRUE(TrackMouse(&view_, band, {10, 20}));
    EXPECT_EQ(band.rect(), (ui::Rect{10, 20, 130, 95}));
    EXPECT_GE(changes, 2);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(TrackerDriverTest, EscapeAndTheRightButtonCancel) {
    RubberBand escaped;
    Later([&] {
        QTest::mouseMove(&view_, QPoint(50, 60));
        QTest::keyClick(&view_, Qt::Key_Escape);
        QTest::mouseRelease(&view_, Qt::LeftButton, {}, QPoint(90, 90));  // after the end: not seen
    });
    EXPECT_FALSE(TrackMouse(&view_, escaped, {10, 20}));
    EXPECT_EQ(escaped.state(), TrackerCore::State::Cancelled);

    RubberBand right;
    Later([&] { QTest::mousePress(&view_, Qt::RightButton, {}, QPoint(70, 70)); });
    EXPECT_FALSE(TrackMouse(&view_, right, {10, 20}));
    EXPECT_EQ(right.state(), TrackerCore::State::Cancelled);
}

}  // namespace
}  // namespace plat

// The quiz trackers under Qt's mouse loop: a pair-line drag and a spot
// click made with QTest events over a view that shows its back buffer
// leave the buffer's pixels as they were.
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "forms/quiz/QuizTrackers.h"
#include "support/forms/QuizFixtures.h"
#include "support/forms/QuizTestBook.h"
#include "support/view/PatternedBuffer.h"
#include "ui/qt/TrackerDriver.h"

namespace tavro {
namespace {

// A widget over a back buffer that runs drags through the mouse driver.
class BufferView : public QWidget, public ViewFeedback, public test::PatternedBuffer {
public:
    BufferView() : PatternedBuffer(300, 300) { resize(300, 300); }
    PixelBuffer FeedbackPixels() override { return buffer.pixels(); }
    void ShowFeedback(const plat::ui::Rect &r) override { update(r.left, r.top, r.width(), r.height()); }
    unsigned FeedbackModifiers() const override { return 0; }
    bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) override {
        plat::RubberBand band(true);
        band.onChangedRect = [&](const plat::ui::Rect &before) {
            const plat::ui::Rect &now = band.rect();
            changed({before.left, before.top, before.right, before.bottom}, {now.left, now.top, now.right, now.bottom});
            if (Pixels() != original) ++linesSeen;
        };
        return plat::TrackMouse(this, band, {start.x, start.y});
    }
    void Repaint(const plat::ui::Rect &) override {}
    plat::ui::Rect FeedbackClient() const override { return {0, 0, 300, 300}; }

    std::vector<uint32_t> original;
    int linesSeen = 0;
};

TEST(QuizTrackerGui, MouseDragsLeaveTheBufferAsItWas) {
    test::QuizTestBook b(test::MakeQuizFixture());
    BufferView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.original = view.Pixels();
    // The pair line from its widget (client centre (40, 190)) to d1 (client
    // (150, 220)-(200, 240)).
    auto *line = dynamic_cast<CPairLineWidget *>(b.widget("TAVROTEST_q.ln.A"));
    ASSERT_NE(line, nullptr);
    QTimer::singleShot(0, &view, [&] {
        QTest::mouseMove(&view, QPoint(100, 200));
        QTest::mouseMove(&view, QPoint(170, 230));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(170, 230));
    });
    EXPECT_EQ(line->OnClick(&view, 40, 190), kClickChanged);
    EXPECT_EQ(line->SelectedDestination(), 1);
    EXPECT_GT(view.linesSeen, 0);
    EXPECT_TRUE(view.Pixels() == view.original);

    // Escape after a move: nothing changes, and the line is gone too.
    QTimer::singleShot(0, &view, [&] {
        QTest::mouseMove(&view, QPoint(120, 200));
        QTest::keyClick(&view, Qt::Key_Escape);
    });
    EXPECT_EQ(line->OnClick(&view, 40, 190), kClickHandled);
    EXPECT_EQ(line->SelectedDestination(), 1);
    EXPECT_TRUE(view.Pixels() == view.original);

    // A spot (client (250, 60)-(290, 100)) clicked in place.
    CTavroTestWidget *spot = b.widget("TAVROTEST_q.sp.A");
    QTimer::singleShot(0, &view, [&] { QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(270, 80)); });
    EXPECT_EQ(spot->OnClick(&view, 270, 80), kClickChanged);
    EXPECT_EQ(spot->ResultState(), 1);
    EXPECT_TRUE(view.Pixels() == view.original);
}

}  // namespace
}  // namespace tavro

// The attachment badge over the real view on the offscreen platform: where
// it sits, how it is blended over the page, and what a click and the view's
// hiding do to it.
#include "view/attach/ui/CEmFileSummaryWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <memory>

#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/UpdateEditingService.h"
#include "book/ViewerSettings.h"
#include "support/Corpus.h"
#include "support/Require.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/ui/qt/ShownView.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/attach/CLayerEmbeddedFile.h"
#include "view/ui/CTavroEditorView.h"

namespace {

constexpr int kWaitMs = 20000;

class SummaryBadgeViewCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        previous = tavro::GetBookServiceFactory();
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        tavro::SetBookServiceFactory(f);
        tavro::InstallSummaryBadges();
        ui.profile.write(GetSettingsKeyPath(), "EmbeddedFileSummaryIcon.Show", plat::ProfileValue::Dword(1));
    }
    void TearDown() override {
        frame.reset();
        book.reset();
        tavro::SummarySurfaces::SetFactory({});
        tavro::SetBookServiceFactory(previous);
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
    }
    void Show(const std::string &path) {
        ASSERT_TRUE(window.Open(path, -1, 600, 500, kWaitMs, [this](CTavroEditorView &v) {
            v.setFrameHandler([this](uint32_t code, intptr_t lParam) {
                if (code == DOC_EVENT_FRAME_COMMAND) commands.push_back(int(lParam));
                return intptr_t(0);
            });
        }));
    }
    CEmFileSummaryWidget *Badge() const { return view->viewport()->findChild<CEmFileSummaryWidget *>(); }
    bool BadgeShown() {
        return QTest::qWaitFor([&] { return Badge() && Badge()->isVisible(); }, kWaitMs);
    }
    QImage Grab() { return window.Grab(); }

    tavro::test::RealClockUi seam;
    plat::test::TestUi &ui = seam.ui;
    tavro::BookServiceFactory previous;
    tavro::test::ViewWindow window;
    std::unique_ptr<CPDFBook> &book = window.book;
    std::unique_ptr<QMainWindow> &frame = window.frame;
    CTavroEditorView *&view = window.view;
    std::vector<int> commands;
};

TEST_F(SummaryBadgeViewCorpus, ShowsTheCountInTheCornerBlendedOverThePageAndAClickPutsItAway) {
    REQUIRE_CORPUS();
    const std::string corpus = tavro::test::CorpusFolder();
    Show(corpus + "/py-pdf-sample-files/025-attachment_with-attachment.pdf");
    ASSERT_TRUE(BadgeShown());
    CEmFileSummaryWidget *badge = Badge();
    EXPECT_EQ(badge->geometry(), QRect(10, 10, 50, 50));
    EXPECT_NEAR(badge->opacity(), 0.8, 0.01);

    // Every pixel is the badge's own colour at its alpha times 0.8 over
    // what lies beneath.
    const QImage with = Grab();
    view->core().OnDocEvent(DOC_EVENT_WINDOW_MOVED, tavro::kViewHidden);
    EXPECT_FALSE(badge->isVisible());
    QTest::qWait(50);
    const QImage without = Grab();
    const QImage &picture = badge->picture();
    int blended = 0, countPixels = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const QColor p = picture.pixelColor(x, y), under = without.pixelColor(10 + x, 10 + y);
            const QColor got = with.pixelColor(10 + x, 10 + y);
            const double a = p.alphaF() * 0.8;
            const auto mix = [&](int top, int bottom) { return top * a + bottom * (1 - a); };
            ASSERT_NEAR(got.red(), mix(p.red(), under.red()), 3) << x << "," << y;
            ASSERT_NEAR(got.green(), mix(p.green(), under.green()), 3) << x << "," << y;
            if (p.alpha() == 255) ++blended;
            // The count: white glyphs inside the red counter (34, 34 of 42).
            if (std::hypot(x - 40.5, y - 40.5) < 7 && p.red() > 240 && p.green() > 240) ++countPixels;
        }
    EXPECT_GT(blended, 100);
    EXPECT_GT(countPixels, 3) << tavro::test::SaveGrab(with, "summary-badge").toStdString();

    view->core().OnDocEvent(DOC_EVENT_WINDOW_MOVED, tavro::kViewShown);
    ASSERT_TRUE(BadgeShown());
    // The view's own hiding and showing tell the layer.
    auto *layer = static_cast<tavro::CLayerEmbeddedFile *>(view->core().FindLayer(tavro::kEmbeddedFileLayerName));
    ASSERT_NE(layer, nullptr);
    view->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return layer->SummaryWindow()->m_hiddenByView; }, kWaitMs));
    view->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !layer->SummaryWindow()->m_hiddenByView; }, kWaitMs));
    ASSERT_TRUE(BadgeShown());

    // A click puts it away and asks the frame for the attachments pane.
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(badge->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.empty(); }, kWaitMs));
    EXPECT_EQ(commands, std::vector<int>{tavro::kCmdAttachmentsWindow});
}

}  // namespace

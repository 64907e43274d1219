// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The page view and the full-screen window land on the same place for
// every kind of destination, on pages turned every way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "document/PageDestination.h"
#include "shell/AppViewSettings.h"
#include "support/PagesDocument.h"
#include "support/TempDir.h"
#include "support/shell/FullScreenTestHost.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestWindow;

constexpr int kWidth = 1000, kHeight = 800;

// One window of either kind over its own book of the same file.
struct Shown {
    std::unique_ptr<ViewTestWindow> window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, kWidth, kHeight});
    std::unique_ptr<CPDFBook> book = std::make_unique<CPDFBook>(kEditorBookName);
    PageCore *core = nullptr;

    // The page's device rectangle of a page area, in client coordinates.
    plat::ui::Rect AreaOnScreen(int page, double x0, double y0, double x1, double y1) const {
        const BookPoint s = core->scrollPos();
        return book->PageAreaToDevice(page, x0, y0, x1, y1).offset(-s.x, -s.y);
    }
};

class BothWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewSettings();
        AppViewSettings() = AppViewSettingValues{};
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        view.reset();
        fullScreen.reset();
        shownView.book.reset();
        shownFull.book.reset();
        ShutdownEngineGlobals();
        ResetViewSettings();
        AppViewSettings() = AppViewSettingValues{};
    }

    // Three pages of 612 x 792 turned by `rotation`, in both windows.
    void Open(int rotation) {
        tavro::test::PdfBuilder b;
        const std::string page = "/MediaBox [0 0 612 792] /Rotate " + std::to_string(rotation);
        const std::string path = dir.writeFile("turned" + std::to_string(rotation) + ".pdf",
                                               tavro::test::PagesDocument(b, {page, page, page}));
        for (Shown *shown : {&shownView, &shownFull}) {
            ASSERT_EQ(shown->book->OpenFile(path), 1);
            shown->book->m_viewMode = kViewModeOneColumn;
        }
        view = std::make_unique<PageView>(viewHost, *shownView.window);
        shownView.core = view.get();
        shownView.window->view = view.get();
        shownView.window->setDocEventHandler([this](uint32_t c, intptr_t l) { return view->OnDocEvent(c, l); });
        view->OnCreate(nullptr);
        view->AttachBook(shownView.book.get());

        fullScreen = std::make_unique<FullScreenPage>(fullHost, *shownFull.window);
        shownFull.core = fullScreen.get();
        shownFull.window->view = fullScreen.get();
        shownFull.window->setDocEventHandler([this](uint32_t c, intptr_t l) { return fullScreen->OnDocEvent(c, l); });
        fullScreen->OnCreate(shownFull.book.get(), {});
        fullScreen->AttachBook(shownFull.book.get());
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    tavro::test::ViewTestHost viewHost;
    tavro::test::FullScreenTestHost fullHost;
    Shown shownView, shownFull;
    std::unique_ptr<PageView> view;
    std::unique_ptr<FullScreenPage> fullScreen;
};

TEST_F(BothWindows, LandOnTheSamePointAndZoomForEveryDestinationOnTurnedPages) {
    // The area every destination names, away from the page's edges; FitR
    // and XYZ bring its top-left as shown to the window's top-left.
    constexpr double kLeft = 150, kBottom = 300, kRight = 350, kTop = 500;
    struct Case {
        const char *name;
        int kind;
    };
    const Case cases[] = {{"XYZ", destXYZ},   {"Fit", destFit},   {"FitH", destFitH},   {"FitV", destFitV},
                          {"FitR", destFitR}, {"FitB", destFitB}, {"FitBH", destFitBH}, {"FitBV", destFitBV}};
    for (const int rotation : {0, 90, 180, 270}) {
        Open(rotation);
        for (const Case &c : cases) {
            const std::string what = std::string(c.name) + " on a page turned " + std::to_string(rotation);
            PageDestination d(nullptr);
            d.ok = 1;
            d.kind = c.kind;
            d.page = 2;
            d.left = kLeft, d.bottom = kBottom, d.right = kRight, d.top = kTop;
            d.zoom = 3;
            d.changeLeft = d.changeTop = d.changeZoom = 1;
            for (Shown *shown : {&shownView, &shownFull}) {
                // Both start alike: page 1 at 100 % from the top.
                shown->core->ZoomTo(100);
                shown->core->ScrollToPosition(0, 0);
                shown->book->SetCurrentPage(1, false);
                ASSERT_TRUE(shown->core->GoToDestination(&d)) << what;
                EXPECT_EQ(shown->book->m_currentPage, 2) << what;
            }
            EXPECT_EQ(shownView.book->GetZoom(), shownFull.book->GetZoom()) << what;
            EXPECT_EQ(view->scrollPos(), fullScreen->scrollPos()) << what;
            EXPECT_EQ(view->fitMode(), fullScreen->fitMode()) << what;
            for (Shown *shown : {&shownView, &shownFull}) {
                // XYZ: its point at the top-left; FitR: the area's top-left
                // as the page shows it, whichever way the page turns.
                if (c.kind != destFitR && c.kind != destXYZ) break;
                const plat::ui::Rect area = c.kind == destFitR ? shown->AreaOnScreen(2, kLeft, kBottom, kRight, kTop)
                                                               : shown->AreaOnScreen(2, kLeft, kTop, kLeft, kTop);
                // Short of where the layout ends, which stops the scroll.
                const BookPoint scroll = shown->core->scrollPos();
                if (scroll.x < shown->book->m_layoutWidth - kWidth) {
                    EXPECT_NEAR(area.left, 0, 2) << what;
                }
                if (scroll.y < shown->book->m_layoutHeight - kHeight) {
                    EXPECT_NEAR(area.top, 0, 2) << what;
                }
                EXPECT_TRUE(area.left >= 0 && area.top >= 0) << what;
            }
            if (c.kind == destFitR) {
                // The area fills the window on its longer side.
                const plat::ui::Rect area = shownView.AreaOnScreen(2, kLeft, kBottom, kRight, kTop);
                EXPECT_NEAR(std::max(area.width() * kHeight, area.height() * kWidth), kWidth * kHeight,
                            kWidth * kHeight / 50)
                    << what;
            }
        }
    }
}

}  // namespace

// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "shell/fullscreen/FullScreenPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "book/BookServices.h"
#include "book/BookZoom.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "document/PageDestination.h"
#include "shell/AppViewSettings.h"
#include "support/NumeralPages.h"
#include "support/TempDir.h"
#include "support/shell/FullScreenTestHost.h"
#include "support/ui/TestUi.h"
#include "view/PageViewInfo.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using tavro::test::FullScreenTestHost;
using tavro::test::ViewTestWindow;
using Log = std::vector<std::string>;

// A layer that writes down what reaches it and consumes what it is told to.
class RecordingLayer : public CLayerBase {
public:
    RecordingLayer(const char16_t *name, Log &log, CPDFBook *book, plat::Window *window)
        : CLayerBase(name, book, window), log_(log), tag_(std::string(1, char(name[0]))) {}
    std::string consume;

    bool OnKeyDown(unsigned, unsigned, unsigned) override { return note("keydown"); }
    bool PreTranslateMessage(const ViewMessage &) override { return note("pretranslate"); }
    bool OnCmdMsg(int) override { return note("cmd"); }
    bool OnScroll(int dx, int dy, bool) override {
        return note("scroll " + std::to_string(dx) + "," + std::to_string(dy));
    }

private:
    bool note(const std::string &what) {
        log_.push_back(tag_ + "." + what);
        return what == consume;
    }
    Log &log_;
    std::string tag_;
};

class RecordingTool : public CToolBase {
public:
    explicit RecordingTool(Log &log) : CToolBase(nullptr, nullptr, 999), log_(log) {}
    bool consumeKeys = false;
    bool PreTranslateMessage(const ViewMessage &) override {
        log_.push_back("T.pretranslate");
        return consumeKeys;
    }
    bool OnKeyDown(unsigned) override {
        log_.push_back("T.keydown");
        return consumeKeys;
    }

private:
    Log &log_;
};

class FullScreenPageCore : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewSettings();
        AppViewSettings() = AppViewSettingValues{};
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        page.reset();
        book.reset();
        FullScreenPage::SetLayerFactory({});
        ShutdownEngineGlobals();
        ResetViewSettings();
        AppViewSettings() = AppViewSettingValues{};
    }

    // A window of 1000 x 800 showing a book of `pages` pages in `mode`.
    void Make(int mode, int pages = 5, bool recording = false, std::vector<PopupButtonSpec> buttons = {},
              const std::string &catalog = "") {
        if (recording)
            FullScreenPage::SetLayerFactory([this](CPDFBook *b, plat::Window *w) {
                FullScreenPage::LayerList layers;
                for (const char16_t *name : {u"A", u"B", u"C"})
                    layers.push_back(std::make_unique<RecordingLayer>(name, log, b, w));
                return layers;
            });
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        page = std::make_unique<FullScreenPage>(host, *window);
        window->view = page.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return page->OnDocEvent(code, lParam); });
        book = std::make_unique<CPDFBook>(kEditorBookName);
        std::string pdf;
        if (catalog.empty()) {
            pdf = tavro::test::NumeralPagesDocument(pages);
        } else {
            tavro::test::PdfBuilder b;
            std::vector<std::string> dicts(size_t(pages), "/MediaBox [0 0 612 792]");
            pdf = tavro::test::PagesDocument(b, dicts, "", catalog);
        }
        ASSERT_EQ(book->OpenFile(dir.writeFile("doc.pdf", pdf)), 1);
        book->m_viewMode = mode;
        page->OnCreate(book.get(), std::move(buttons));
        page->AttachBook(book.get());
        host.commands.clear();
        host.posted.clear();
        host.sent.clear();
        log.clear();
    }
    RecordingLayer &Layer(int i) { return static_cast<RecordingLayer &>(*page->layers()[size_t(i)]); }
    int Zoom() const { return book->GetZoom(); }
    int Fit(int kind) const { return book->ComputeFitZoom(book->m_currentPage, kind); }
    int MaxY() const { return book->m_layoutHeight - 800; }
    void Key(unsigned key, unsigned mods = 0) { page->OnKeyDown(key, 1, mods); }
    // Runs what the page window posted to itself.
    void RunPostedToSelf() {
        const auto commands = host.commands;
        host.commands.clear();
        for (const auto &c : commands)
            if (!c.second) page->OnCmdMsg(c.first);
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    Log log;
    FullScreenTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<FullScreenPage> page;
    std::unique_ptr<CPDFBook> book;
};

TEST_F(FullScreenPageCore, EscapeLeavesOnceTheToolAndTheLayersDeclinedIt) {
    Make(kViewModeSinglePage, 3, true);
    auto tool = std::make_unique<RecordingTool>(log);
    RecordingTool *recorder = tool.get();
    page->SetCurrentTool(0, 0, std::move(tool));
    const ViewMessage escape{WM_KEYDOWN, VK_ESCAPE, 0};

    // Declined by all: the key table makes it the restore command, which
    // the frame routes to the page window first; that closes the frame.
    EXPECT_TRUE(page->PreTranslateMessage(escape));
    EXPECT_EQ(log, (Log{"T.pretranslate", "A.pretranslate", "B.pretranslate", "C.pretranslate"}));
    ASSERT_EQ(host.commands, (std::vector<std::pair<int, bool>>{{kCmdRestoreNormalView, true}}));
    log.clear();
    EXPECT_TRUE(page->OnCmdMsg(kCmdRestoreNormalView));
    EXPECT_EQ(log, (Log{"C.cmd", "B.cmd", "A.cmd"}));
    EXPECT_EQ(host.closes, 1);
    host.commands.clear();
    Key(VK_ESCAPE);
    EXPECT_EQ(host.commands, (std::vector<std::pair<int, bool>>{{kCmdRestoreNormalView, true}}));

    // Taken by the tool or by a layer: the mode stays.
    host.commands.clear();
    recorder->consumeKeys = true;
    EXPECT_TRUE(page->PreTranslateMessage(escape));
    Key(VK_ESCAPE);
    recorder->consumeKeys = false;
    Layer(1).consume = "keydown";
    Key(VK_ESCAPE);
    Layer(1).consume = "cmd";
    EXPECT_TRUE(page->OnCmdMsg(kCmdRestoreNormalView));
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.closes, 1);
}

TEST_F(FullScreenPageCore, FitCommandsToggleAndZoomStepsFindTheFits) {
    Make(kViewModeSinglePage);
    ASSERT_EQ(page->fitMode(), kFitPage);
    const int fitWidth = Fit(kFitWidth), fitHeight = Fit(kFitHeight);
    // A portrait page in a landscape window: fit page is fit height.
    ASSERT_LT(fitHeight, fitWidth);
    ASSERT_EQ(Zoom(), fitHeight);

    page->OnCmdMsg(kCmdFitWidth);
    EXPECT_EQ(page->fitMode(), kFitWidth);
    EXPECT_EQ(Zoom(), fitWidth);
    page->OnCmdMsg(kCmdFitWidth);  // the second press only unfits
    EXPECT_EQ(page->fitMode(), 0);
    EXPECT_EQ(Zoom(), fitWidth);

    // 100 % is the smaller fit, so it runs fit page; 200 % is a plain zoom.
    page->OnCmdMsg(kCmdZoom200);
    EXPECT_EQ(page->fitMode(), 0);
    EXPECT_EQ(Zoom(), fitHeight * 2);
    page->OnCmdMsg(kCmdZoom100);
    EXPECT_EQ(page->fitMode(), kFitPage);
    EXPECT_EQ(Zoom(), fitHeight);

    // Zoom steps stop on both fits and take their modes there.
    int steps = 0;
    while (Zoom() < fitWidth && steps++ < 20) page->OnCmdMsg(kCmdZoomIn);
    EXPECT_EQ(Zoom(), fitWidth);
    EXPECT_EQ(page->fitMode(), kFitWidth);
    page->OnCmdMsg(kCmdZoomIn);
    EXPECT_EQ(page->fitMode(), 0);
    while (Zoom() > fitHeight && steps++ < 40) page->OnCmdMsg(kCmdZoomOut);
    EXPECT_EQ(Zoom(), fitHeight);
    EXPECT_EQ(page->fitMode(), kFitPage);
}

TEST_F(FullScreenPageCore, SpaceAndPageKeysScrollThenTurnInBothViewKinds) {
    // A page mode whose page fits: the keys turn pages.
    Make(kViewModeSinglePage);
    EXPECT_TRUE(page->PreTranslateMessage({WM_KEYDOWN, VK_SPACE, 0}));
    EXPECT_TRUE(page->PreTranslateMessage({WM_KEYUP, VK_SPACE, 0}));  // consumed
    EXPECT_EQ(book->m_currentPage, 2);
    Key(VK_NEXT);
    EXPECT_EQ(book->m_currentPage, 3);
    Key(VK_PRIOR);
    EXPECT_EQ(book->m_currentPage, 2);
    Key(VK_NEXT, kModCtrl);
    EXPECT_EQ(book->m_currentPage, 5);
    Key(VK_PRIOR, kModCtrl);
    EXPECT_EQ(book->m_currentPage, 1);

    // A continuous mode taller than the window: a window height at a time.
    Make(kViewModeOneColumn);
    ASSERT_EQ(page->fitMode(), kFitWidth);
    const int top = book->GetPageLayoutRect(1).top;
    EXPECT_EQ(page->scrollPos().y, top);
    Key(VK_SPACE);
    EXPECT_EQ(page->scrollPos().y, top + 800);
    Key(VK_NEXT);
    EXPECT_EQ(page->scrollPos().y, top + 1600);
    Key(VK_PRIOR);
    EXPECT_EQ(page->scrollPos().y, top + 800);
    Key(VK_NEXT, kModCtrl);
    EXPECT_EQ(book->m_currentPage, 5);
    EXPECT_EQ(page->scrollPos().y, MaxY());
    Key(VK_PRIOR, kModCtrl);
    EXPECT_EQ(book->m_currentPage, 1);
    EXPECT_EQ(page->scrollPos().y, top);

    // Without a view mode the keys post the page commands.
    Make(kViewModeNone);
    Key(VK_SPACE);
    EXPECT_EQ(host.commands, (std::vector<std::pair<int, bool>>{{kCmdNextPage, false}}));
}

TEST_F(FullScreenPageCore, WheelAddsUpSmallDeltasAndTurnsPagesAtTheEdges) {
    Make(kViewModeOneColumn);
    page->ScrollToPosition(0, 1000);
    page->OnMouseWheel(0, -WHEEL_DELTA, {0, 0});
    const int notch = page->scrollPos().y - 1000;
    EXPECT_EQ(notch, 3 * ViewSettings().ScrollSize);  // three lines a notch

    // Fifteen touchpad events of 8 units make one notch, a line at a time.
    page->ScrollToPosition(0, 1000);
    for (int i = 0; i < 4; ++i) page->OnMouseWheel(0, -8, {0, 0});
    EXPECT_EQ(page->scrollPos().y, 1000);
    for (int i = 0; i < 11; ++i) page->OnMouseWheel(0, -8, {0, 0});
    EXPECT_EQ(page->scrollPos().y, 1000 + notch);

    // Control zooms one step per notch added up.
    const int zoom = Zoom();
    for (int i = 0; i < 14; ++i) page->OnMouseWheel(MK_CONTROL, 8, {500, 400});
    EXPECT_EQ(Zoom(), zoom);
    page->OnMouseWheel(MK_CONTROL, 8, {500, 400});
    EXPECT_GT(Zoom(), zoom);
    EXPECT_EQ(page->fitMode(), 0);

    // The top of a page taller than the window in a page mode: turning up
    // shows the bottom of the page before.
    Make(kViewModeSinglePage);
    page->OnCmdMsg(kCmdFitWidth);
    book->GoToPage(3);
    // The page's top margin first, then the turn.
    page->OnMouseWheel(0, WHEEL_DELTA, {0, 0});
    ASSERT_EQ(book->m_currentPage, 3);
    ASSERT_EQ(page->scrollPos().y, 0);
    page->OnMouseWheel(0, WHEEL_DELTA, {0, 0});
    EXPECT_EQ(book->m_currentPage, 2);
    EXPECT_EQ(page->scrollPos().y, MaxY());
    EXPECT_GT(MaxY(), 0);
    // At the bottom, turning down shows the next page.
    page->OnMouseWheel(0, -WHEEL_DELTA, {0, 0});
    EXPECT_EQ(book->m_currentPage, 3);
}

TEST_F(FullScreenPageCore, SlideShowStopsOnTheLastPageUnlessItRepeats) {
    Make(kViewModeSinglePage, 3);
    const auto interval = std::chrono::milliseconds(ViewSettings().SlideShowInterval.load());
    ViewSettings().SlideShowRepeat = 0;
    page->OnCmdMsg(kCmdSlideShow);
    ui.timers.advance(interval);
    EXPECT_EQ(book->m_currentPage, 2);
    ui.timers.advance(interval);
    ui.timers.advance(interval);
    EXPECT_EQ(book->m_currentPage, 3);
    EXPECT_FALSE(page->slideShowRunning());

    ViewSettings().SlideShowRepeat = 1;
    page->OnCmdMsg(kCmdSlideShow);
    ui.timers.advance(interval);
    EXPECT_EQ(book->m_currentPage, 1);
    EXPECT_TRUE(page->slideShowRunning());
    page->OnCmdMsg(kCmdSlideShow);  // the second press stops it
    EXPECT_FALSE(page->slideShowRunning());
}

TEST_F(FullScreenPageCore, ViewModesTakeTheirInitialFitSettings) {
    struct Case {
        int command, single, dual, fit;
    };
    // Settings of 1-4 are fits; anything else is the mode's own fit.
    const Case cases[] = {
        {kCmdSinglePage, 0, 3, kFitPage},          {kCmdSinglePage, 2, 0, kFitWidth},
        {kCmdSinglePage, 150, 0, kFitPage},        {kCmdSinglePageScroll, 0, 0, kFitWidth},
        {kCmdSinglePageScroll, 150, 0, kFitWidth}, {kCmdTwoPages, 3, 0, kFitPage},
        {kCmdTwoPages, 0, 2, kFitWidth},           {kCmdTwoPageScroll, 0, 150, kFitWidth},
    };
    for (const Case &c : cases) {
        const int start = c.command == kCmdTwoPages ? kViewModeSinglePage : kViewModeTwoPages;
        Make(start);
        AppViewSettings().InitialFitSingle = c.single;
        AppViewSettings().InitialFitDouble = c.dual;
        page->OnCmdMsg(c.command);
        EXPECT_EQ(book->m_viewMode, c.command - kCmdSinglePage + 1) << c.command << " " << c.single << c.dual;
        EXPECT_EQ(page->fitMode(), c.fit) << c.command << " " << c.single << " " << c.dual;
        EXPECT_EQ(Zoom(), Fit(c.fit)) << c.command << " " << c.single << " " << c.dual;
    }
    // On attaching, a setting above 10 is a fixed zoom.
    AppViewSettings().InitialFitSingle = 150;
    book->m_viewMode = kViewModeSinglePage;
    page->AttachBook(book.get());
    EXPECT_EQ(page->fitMode(), 0);
    EXPECT_EQ(Zoom(), 150);
}

TEST_F(FullScreenPageCore, GoesToEveryKindOfDestination) {
    Make(kViewModeOneColumn);
    const auto dest = [](int kind, int pageNumber) {
        PageDestination d(nullptr);
        d.ok = 1;
        d.kind = kind;
        d.page = pageNumber;
        return d;
    };
    PageDestination keep = dest(destXYZ, 2);
    PageDestination xyz = dest(destXYZ, 2);
    xyz.changeZoom = 1;
    xyz.zoom = 1.5;
    xyz.changeTop = 1;
    xyz.top = 700;
    PageDestination fitr = dest(destFitR, 3);
    fitr.left = 100, fitr.right = 400, fitr.bottom = 100, fitr.top = 400;
    struct Case {
        const char *name;
        PageDestination d;
        int zoom;  // 0: kept, -1..-3: the fit page, width and height zoom
        int fit;
    };
    const Case cases[] = {
        {"xyz without zoom", keep, 0, 0},
        {"xyz 1.5", xyz, 150, 0},
        {"fith", dest(destFitH, 4), -2, kFitWidth},
        {"fitv", dest(destFitV, 4), -3, kFitHeight},
        {"fitr", fitr, 200, 0},  // 300 points are 400 pixels at 100 %: twice fills 800
        {"fit", dest(destFit, 5), -1, kFitPage},
    };
    for (const Case &c : cases) {
        CPageViewInfo at100;
        at100.zoom = 100;
        at100.page = 1;
        page->OnDocEvent(DOC_EVENT_SET_VIEW, reinterpret_cast<intptr_t>(&at100));
        ASSERT_EQ(Zoom(), 100);
        const int before = Zoom();
        ASSERT_EQ(page->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&c.d)), 1) << c.name;
        EXPECT_EQ(page->fitMode(), c.fit) << c.name;
        EXPECT_EQ(book->m_currentPage, c.d.page) << c.name;
        int want = c.zoom > 0 ? c.zoom : before;
        if (c.zoom == -1) want = Fit(kFitPage);
        if (c.zoom == -2) want = Fit(kFitWidth);
        if (c.zoom == -3) want = Fit(kFitHeight);
        EXPECT_NEAR(Zoom(), want, 2) << c.name;
    }
    // The destination's point comes to the window's top-left.
    page->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&xyz));
    PagePoint p;
    ASSERT_TRUE(book->DevicePointToPage(page->scrollPos().x, page->scrollPos().y, &p));
    EXPECT_EQ(p.page, 2);
    EXPECT_NEAR(p.y, 700, 1);
    PageDestination outside = dest(destFit, 6);
    EXPECT_EQ(page->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&outside)), 0);
}

TEST_F(FullScreenPageCore, ScrollToClampsAndTellsEveryLayerTheMove) {
    Make(kViewModeOneColumn, 5, true);
    page->ScrollToPosition(0, 0);
    log.clear();
    EXPECT_TRUE(page->ScrollToPosition(300, 100));  // the layout is no wider: x stays 0
    // Layers hear the move as the view's do: down is positive.
    EXPECT_EQ(log, (Log{"A.scroll 0,100", "B.scroll 0,100", "C.scroll 0,100"}));
    EXPECT_EQ(host.scrolls.back(), std::make_pair(0, -100));
    log.clear();
    EXPECT_TRUE(page->ScrollToPosition(0, 1 << 30));
    EXPECT_EQ(page->scrollPos().y, MaxY());
    const std::string move = "scroll 0," + std::to_string(MaxY() - 100);
    EXPECT_EQ(log, (Log{"A." + move, "B." + move, "C." + move}));
    log.clear();
    EXPECT_FALSE(page->ScrollToPosition(0, MaxY() + 5));
    EXPECT_FALSE(page->OnScrollBy(0, 0, true));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(page->OnDocEvent(DOC_EVENT_GET_SCROLL_Y, 0), MaxY());
    EXPECT_EQ(page->OnDocEvent(DOC_EVENT_GET_SCROLL_POS, 0), intptr_t(MaxY()) << 16);
}

TEST_F(FullScreenPageCore, PopupButtonsShowByModeAndLayout) {
    ViewSettings().FullScreenScroller = 1;
    PopupButtonSpec prev, next;
    prev.command = kCmdPrevPage;
    next.command = kCmdNextPage;
    prev.horizontal = 'L', prev.vertical = 'B';
    Make(kViewModeSinglePage, 5, false, {prev, next});
    ASSERT_EQ(page->popupButtons().size(), 6u);  // four scrollers, then the skin's
    const auto shown = [this] {
        std::vector<bool> s;
        for (const auto &p : host.placed) s.push_back(p.second);
        return s;
    };
    // Fit page in a page mode: only the page buttons.
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_EQ(host.placed[4].first, (BookPoint{4, 800 - 24 - 4}));
    EXPECT_EQ(host.placed[2].first, (BookPoint{500 - 12, 4}));  // up: centre top
    page->OnCmdMsg(kCmdFitWidth);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, true, true}));
    page->OnCmdMsg(kCmdSinglePageScroll);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, false, false}));
    page->OnCmdMsg(kCmdZoom400);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, false, false}));
}

TEST_F(FullScreenPageCore, RightButtonShowsTheMenuUnlessTheDocumentHidesIt) {
    Make(kViewModeSinglePage);
    page->OnRButtonDown(MK_RBUTTON, {10, 10}, {10, 10});
    EXPECT_EQ(host.menus, (std::vector<int>{352}));

    // Read when the window is made: the document's property map hides it.
    book->m_properties = std::make_unique<CPropertyMap>();
    book->m_properties->SetString("HideContextMenu", "1");
    page->OnCreate(book.get(), {});
    page->OnRButtonDown(MK_RBUTTON, {10, 10}, {10, 10});
    EXPECT_EQ(host.menus.size(), 1u);
}

TEST_F(FullScreenPageCore, HandPansALargerLayoutAndZoomToolsGoBackToTheHand) {
    Make(kViewModeOneColumn);
    page->ScrollToPosition(0, 500);
    host.pan = {{0, -30}, {0, -20}};  // the mouse goes up 50 pixels
    page->OnLButtonDown(MK_LBUTTON, {400, 400});
    EXPECT_EQ(host.pans, 1);
    EXPECT_EQ(page->scrollPos().y, 550);
    EXPECT_EQ(host.cursor, kCursorHandTool);  // the grab cursor only while panning

    // A layout inside the window has nothing to pan.
    Make(kViewModeSinglePage);
    host.pans = 0;
    page->OnLButtonDown(MK_LBUTTON, {400, 400});
    EXPECT_EQ(host.pans, 0);

    host.pan.clear();  // a click: the zoom tool zooms in at the point
    const int zoom = Zoom();
    page->OnCmdMsg(kToolZoomIn);
    EXPECT_EQ(page->toolId(), unsigned(kToolZoomIn));
    CmdUI state;
    page->OnUpdateCmd(kToolZoomIn, state);
    EXPECT_TRUE(state.checked);
    page->OnLButtonDown(MK_LBUTTON, {400, 400});
    EXPECT_GT(Zoom(), zoom);
    EXPECT_EQ(page->toolId(), unsigned(kToolHand));
}

}  // namespace

// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "view/PageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/EngineStartup.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "document/PageDestination.h"
#include "support/NumeralPages.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/CMyMemDC.h"
#include "view/CToolImageCapture.h"
#include "view/CToolZoom.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;
using Log = std::vector<std::string>;

// The events the recording layers and tool write down.
bool Watched(uint32_t code) {
    return code == DOC_EVENT_SHOW_RECT || code == DOC_EVENT_UNDO_BEGIN || code == DOC_EVENT_UNDO_END;
}

// Layout changes, which most tests leave out of what they compare.
Log WithoutShows(const Log &log) {
    Log kept;
    for (const std::string &e : log)
        if (e.find(".show") == std::string::npos && e.find(".hide") == std::string::npos) kept.push_back(e);
    return kept;
}

// A layer that writes down what reaches it and consumes what it is told to.
class RecordingLayer : public CLayerBase {
public:
    RecordingLayer(const char16_t *name, Log &log, CPDFBook *book, plat::Window *window)
        : CLayerBase(name, book, window), log_(log), tag_(std::string(1, char(name[0]))) {}
    std::string consume;  // the call it answers nonzero

    bool OnLButtonDown(unsigned, BookPoint) override { return note("down"); }
    bool OnKeyDown(unsigned, unsigned, unsigned) override { return note("keydown"); }
    bool OnKeyUp(unsigned, unsigned, unsigned) override { return note("keyup"); }
    bool OnCmdMsg(int) override { return note("cmd"); }
    int OnDocEvent(uint32_t code, intptr_t) override { return Watched(code) ? note("event") : 0; }
    void Draw(ViewDC *) override { note("draw"); }
    bool OnScroll(int dx, int dy, bool) override {
        return note("scroll " + std::to_string(dx) + "," + std::to_string(dy));
    }
    int Show(bool show) override {
        note(show ? "show" : "hide");
        return CLayerBase::Show(show);
    }
    void Deselect() override { note("deselect"); }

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
    RecordingTool(Log &log, unsigned id, bool *gone = nullptr)
        : CToolBase(nullptr, nullptr, id), log_(log), gone_(gone) {}
    ~RecordingTool() override {
        if (gone_) *gone_ = true;
    }
    std::function<void()> onDown;  // runs inside the press handler

    bool OnLButtonDown(unsigned, BookPoint) override {
        log_.push_back("T.down");
        if (onDown) onDown();
        // Still this tool's own state after a handler that replaced it.
        log_.push_back("T.after " + std::to_string(GetToolId()));
        return false;
    }
    bool OnKeyDown(unsigned) override { return note("keydown"); }
    bool OnKeyUp(unsigned) override { return note("keyup"); }
    bool OnCmdMsg(int) override { return note("cmd"); }
    int OnDocEvent(uint32_t code, intptr_t) override { return Watched(code) ? note("event") : 0; }
    void Draw(ViewDC *) override { note("draw"); }
    bool OnScroll(int dx, int dy, bool) override {
        return note("scroll " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void Deselect() override { note("deselect"); }

private:
    bool note(const std::string &what) {
        log_.push_back("T." + what);
        return false;
    }
    Log &log_;
    bool *gone_;
};

class PageViewCore : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
        ShutdownEngineGlobals();
        ResetViewSettings();
    }

    // A view of 1000 x 800; with recording layers A, B, C when asked.
    void Make(bool recording = false, int width = 1000, int height = 800) {
        if (recording)
            PageView::SetLayerFactory([this](CPDFBook *b, plat::Window *w) {
                PageView::LayerList layers;
                for (const char16_t *name : {u"A", u"B", u"C"})
                    layers.push_back(std::make_unique<RecordingLayer>(name, log, b, w));
                return layers;
            });
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, width, height});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        view->OnCreate(nullptr);
    }
    void Open(int mode, int pages = 5) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("doc.pdf", tavro::test::NumeralPagesDocument(pages))), 1);
        book->m_viewMode = mode;
        view->AttachBook(book.get());
        host.posted.clear();
        host.sent.clear();
        log.clear();
    }
    void Paint() {
        const plat::ui::Rect c = window->clientRect();
        buffer.Resize(c.right, c.bottom);
        view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
    }
    RecordingLayer &Layer(int i) { return static_cast<RecordingLayer &>(*view->layers()[size_t(i)]); }
    void OfferTool(std::unique_ptr<CToolBase> tool) { view->TakeTool(std::move(tool)); }
    // The page point at the window's top-left.
    PagePoint TopLeft() {
        PagePoint p;
        book->DevicePointToPage(view->scrollPos().x, view->scrollPos().y, &p);
        return p;
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    Log log;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    std::unique_ptr<CPDFBook> book;
    CMyMemDC buffer;
};

TEST_F(PageViewCore, MakesTheSevenLayersInDispatchOrder) {
    Make();
    std::vector<std::u16string> names;
    for (const auto &layer : view->layers()) names.push_back(layer->GetName());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"ANNOTATION", u"EMBEDDEDFILE", u"BOOKMARK", u"TEXT", u"LINK",
                                                  u"SCRAP", u"WIDGET"}));
    EXPECT_EQ(view->FindLayer(u"text"), view->layers()[3].get());
}

TEST_F(PageViewCore, DispatchesInTheViewsOrders) {
    Make(true);
    Open(kViewModeOneColumn);
    OfferTool(std::make_unique<RecordingTool>(log, 999));
    log.clear();

    view->OnLButtonDown(MK_LBUTTON, {10, 10});
    view->OnKeyUp(VK_SPACE, 1, 0);
    view->OnCmdMsg(kCmdZoom100);
    Paint();
    EXPECT_EQ(WithoutShows(log),
              (Log{"T.down",     "T.after 999", "A.down",  "B.down",  "C.down",  "T.deselect", "A.deselect",
                   "B.deselect", "C.deselect",  "A.keyup", "B.keyup", "C.keyup", "T.keyup",    "T.cmd",
                   "C.cmd",      "B.cmd",       "A.cmd",   "C.draw",  "B.draw",  "A.draw",     "T.draw"}));

    // The first nonzero answer ends the chain.
    log.clear();
    Layer(1).consume = "down";
    view->OnLButtonDown(MK_LBUTTON, {10, 10});
    EXPECT_EQ(log, (Log{"T.down", "T.after 999", "A.down", "B.down"}));
    log.clear();
    host.sent.clear();
    Layer(1).consume = "event";
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_SHOW_RECT, 0), 1);
    EXPECT_EQ(log, (Log{"T.event", "A.event", "B.event"}));
    EXPECT_TRUE(host.sent.empty());  // consumed events are not relayed
}

TEST_F(PageViewCore, ScrollsAreClampedAndToldToLayersThenTheTool) {
    Make(true);
    Open(kViewModeOneColumn);
    OfferTool(std::make_unique<RecordingTool>(log, 999));
    const BookPoint limit = host.ScrollLimit();
    ASSERT_GT(limit.y, 200);
    view->ScrollToPosition(100, 100);
    log.clear();
    EXPECT_TRUE(view->OnScrollBy(0, 40, true));
    EXPECT_EQ(log, (Log{"A.scroll 0,40", "B.scroll 0,40", "C.scroll 0,40", "T.scroll 0,40"}));
    EXPECT_EQ(host.scrolls.back(), std::make_pair(0, -40));

    log.clear();
    EXPECT_TRUE(view->OnScrollBy(0, 1 << 30, true));
    EXPECT_EQ(view->scrollPos().y, limit.y);
    EXPECT_FALSE(view->OnScrollBy(0, 40, true));
    EXPECT_FALSE(view->OnScrollBy(-10000, 0, true));  // no horizontal bar: nothing moves
    EXPECT_EQ(log, (Log{"A.scroll 0," + std::to_string(limit.y - 140), "B.scroll 0," + std::to_string(limit.y - 140),
                        "C.scroll 0," + std::to_string(limit.y - 140), "T.scroll 0," + std::to_string(limit.y - 140)}));
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_GET_SCROLL_POS, 0), intptr_t(limit.y) << 16 | 0);
}

TEST_F(PageViewCore, NestedLayoutChangesEndOnceAndDropEventsMeanwhile) {
    Make(true);
    Open(kViewModeOneColumn);
    ViewSettings().LastViewFit = -1;
    view->BeginLayoutChange();
    view->BeginLayoutChange();
    EXPECT_TRUE(host.suspended);
    EXPECT_EQ(book->m_overlayEnable, -1);
    view->EndLayoutChange();
    EXPECT_TRUE(host.posted.empty());
    EXPECT_TRUE(host.suspended);

    // Dropped while the layout changes; the scroll questions still answer.
    bool gone = false;
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_SHOW_PAGE, 3), 0);
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_GET_SCROLL_Y, 0), view->scrollPos().y);
    OfferTool(std::make_unique<RecordingTool>(log, 999, &gone));
    EXPECT_TRUE(gone);
    EXPECT_EQ(view->toolId(), unsigned(kToolHand));

    view->EndLayoutChange();
    EXPECT_EQ(host.count(DOC_EVENT_VIEW_UPDATED, host.posted), 1);
    EXPECT_FALSE(host.suspended);
    EXPECT_EQ(book->m_overlayEnable, 1);
    EXPECT_EQ(ViewSettings().LastViewFit.load(), view->fitMode());
    EXPECT_EQ(log, (Log{"A.hide", "B.hide", "C.hide", "A.hide", "B.hide", "C.hide", "A.show", "B.show", "C.show",
                        "A.show", "B.show", "C.show"}));
}

TEST_F(PageViewCore, RelaysWhatNobodyTookExceptTheCodesItAnswers) {
    Make();
    Open(kViewModeOneColumn);
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_GOTO_DEST, 0), 0);
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_ACTION, 0), 0);
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_ACTIVATE, 2), DOC_EVENT_ACTIVATE);
    EXPECT_EQ(book->m_currentPage, 2);
    for (const int code : {DOC_EVENT_GOTO_DEST, DOC_EVENT_ACTION, DOC_EVENT_ACTIVATE})
        EXPECT_EQ(host.count(uint32_t(code), host.sent), 0) << code;
    host.sent.clear();
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_TITLE_CHANGED, 7), 1);
    EXPECT_EQ(host.sent, (std::vector<std::pair<uint32_t, intptr_t>>{{DOC_EVENT_TITLE_CHANGED, 7}}));
}

TEST_F(PageViewCore, ToolOffersOfTheCurrentIdAreFreedAndReplacedToolsLiveOutTheirHandler) {
    Make();
    Open(kViewModeOneColumn);
    bool firstGone = false, secondGone = false;
    OfferTool(std::make_unique<RecordingTool>(log, 999, &firstGone));
    OfferTool(std::make_unique<RecordingTool>(log, 999, &secondGone));
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(firstGone);

    // The tool ends its own mode inside its press handler.
    auto *tool = static_cast<RecordingTool *>(view->tool());
    tool->onDown = [this, &firstGone] {
        view->OnCmdMsg(kToolHand);
        EXPECT_FALSE(firstGone);
    };
    log.clear();
    view->OnLButtonDown(MK_LBUTTON, {10, 10});
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(log, (Log{"T.down", "T.cmd", "T.after 999"}));
    EXPECT_EQ(view->toolId(), unsigned(kToolHand));
    EXPECT_EQ(view->tool(), nullptr);
}

// A layer that hands a tool to its window, as the measure layer does.
class HandingLayer : public CLayerBase {
public:
    HandingLayer(CPDFBook *book, plat::Window *window) : CLayerBase(u"H", book, window) {}
    void Hand(std::unique_ptr<CToolBase> tool) { HandOverTool(std::move(tool)); }
};

TEST_F(PageViewCore, ToolsHandedOverHaveOneOwnerWithAWindowOrWithout) {
    Make();
    Open(kViewModeOneColumn);
    // No window to take it: the tool goes with the call.
    HandingLayer alone(book.get(), nullptr);
    bool gone = false;
    alone.Hand(std::make_unique<RecordingTool>(log, 999, &gone));
    EXPECT_TRUE(gone);

    // The view takes it and owns it; while the layout changes it is freed.
    HandingLayer shown(book.get(), window.get());
    shown.SetFeedback(view.get());
    gone = false;
    view->BeginLayoutChange();
    shown.Hand(std::make_unique<RecordingTool>(log, 999, &gone));
    view->EndLayoutChange();
    EXPECT_TRUE(gone);
    EXPECT_EQ(view->toolId(), unsigned(kToolHand));
    gone = false;
    shown.Hand(std::make_unique<RecordingTool>(log, 999, &gone));
    EXPECT_FALSE(gone);
    EXPECT_EQ(view->toolId(), 999u);
    window->view = nullptr;
    view.reset();
    EXPECT_TRUE(gone);
}

TEST_F(PageViewCore, TheFirstPaintIsAnnouncedOnceAfterTheSettlePass) {
    Make();
    Open(kViewModeOneColumn);
    book->m_firstPaintDone = 1;  // paints defer what is not rendered yet
    window->takePosts();
    Paint();
    ASSERT_TRUE(view->settleTimerPending());
    const auto count = [this] {
        int n = 0;
        for (const auto &post : window->takePosts()) n += post.first == DOC_EVENT_FIRST_PAINT;
        return n;
    };
    EXPECT_EQ(count(), 0);
    ui.timers.advance(std::chrono::milliseconds(kSettleDelayMs));
    EXPECT_FALSE(view->settleTimerPending());
    Paint();  // the settle pass
    EXPECT_EQ(count(), 1);
    book->WaitRenderJobs();
    Paint();
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(view->firstPaintDone());
}

// An undo stack that writes down its calls.
class RecordingUndo : public ViewUndoStack {
public:
    RecordingUndo(Log &log, CPDFBook &book) : log_(log), book_(book) {}
    bool IsIdle() const override { return true; }
    int GetPosition() const override { return position; }
    int GetCount() const override { return 2; }
    int GetUndoPage(int) const override {
        log_.push_back("page " + std::to_string(book_.m_currentPage));
        return 4;
    }
    int GetRedoPage(int) const override { return 4; }
    void Undo() override {
        log_.push_back("undo");
        --position;
    }
    void Redo() override { ++position; }
    void Clear() override { log_.push_back("clear"); }
    int position = 2;

private:
    Log &log_;
    CPDFBook &book_;
};

TEST_F(PageViewCore, UndoPreparesRevealsTheRecordsPageAndEnds) {
    Make(true);
    Open(kViewModeSinglePage);
    RecordingUndo undo(log, *book);
    ViewNeighbours neighbours;
    neighbours.undo = &undo;
    neighbours.destroyPlayers = [this] { log.push_back("players"); };
    view->SetNeighbours(neighbours);
    log.clear();
    view->OnCmdMsg(kCmdUndo);
    Log events;
    for (const auto &e : host.sent)
        if (e.first == DOC_EVENT_UNDO_BEGIN || e.first == DOC_EVENT_UNDO_END) events.push_back(std::to_string(e.first));
    EXPECT_EQ(events, (Log{"267", "268"}));
    // The command itself is offered to the layers first (reverse order).
    const Log want{"C.cmd",      "B.cmd",      "A.cmd",  "A.event", "B.event", "C.event", "players", "A.deselect",
                   "B.deselect", "C.deselect", "page 1", "undo",    "page 4",  "A.event", "B.event", "C.event"};
    EXPECT_EQ(WithoutShows(log), want);
    EXPECT_EQ(book->m_currentPage, 4);
    CmdUI state;
    view->OnUpdateCmd(kCmdRedo, state);
    EXPECT_TRUE(state.enabled);
    view->OnDocEvent(DOC_EVENT_CLEAR_UNDO, 0);
    EXPECT_EQ(log.back(), "clear");
}

// A record of the book's stack that reports the pages of its change.
class PageRecord : public CUndoInfo {
public:
    int Undo() override { return 1; }
    int Redo() override { return 1; }
    int GetUndoPage() override { return 3; }
    int GetRedoPage() override { return 4; }
};

TEST_F(PageViewCore, UndoAndRedoRunOnTheBooksStackAndShowTheRecordsPage) {
    Make();
    Open(kViewModeSinglePage);
    book->CreateUndoStack();
    ASSERT_TRUE(book->m_undoStack);
    // Edits are recorded inside a group, one undo step.
    ASSERT_GT(book->m_undoStack->BeginGroup(3), 0);
    book->m_undoStack->Push(std::make_unique<PageRecord>());
    book->m_undoStack->EndGroup();
    const int redoPage = book->m_undoStack->PeekUndo()->GetRedoPage();
    CmdUI state;
    view->OnUpdateCmd(kCmdUndo, state);
    EXPECT_TRUE(state.enabled);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(book->m_undoStack->GetPosition(), 0);
    EXPECT_EQ(book->m_firstShownPage, 3);
    view->OnCmdMsg(kCmdRedo);
    EXPECT_EQ(book->m_undoStack->GetPosition(), 1);
    EXPECT_EQ(book->m_firstShownPage, redoPage);
}

TEST_F(PageViewCore, TheSlideShowTurnsPagesOnTheClockAndRepeatsWhenAsked) {
    for (const bool repeat : {false, true}) {
        Make();
        Open(kViewModeSinglePage, 3);
        ViewSettings().SlideShowInterval = 1000;
        ViewSettings().SlideShowRepeat = repeat ? 1 : 0;
        view->OnCmdMsg(kCmdSlideShow);
        EXPECT_TRUE(view->slideShowRunning());
        std::vector<int> pages;
        for (int i = 0; i < 4; ++i) {
            ui.timers.advance(std::chrono::milliseconds(1000));
            pages.push_back(book->m_currentPage);
        }
        EXPECT_EQ(pages, repeat ? (std::vector<int>{2, 3, 1, 2}) : (std::vector<int>{2, 3, 3, 3})) << repeat;
        EXPECT_EQ(view->slideShowRunning(), repeat);
        view->OnCmdMsg(kCmdEscape);
        EXPECT_FALSE(view->slideShowRunning());
        view.reset();
        book.reset();
    }
}

TEST_F(PageViewCore, FitPageTogglesAndModesKeepThePagePoint) {
    Make();
    Open(kViewModeSinglePage);
    EXPECT_EQ(view->fitMode(), kFitPage);
    const int zoom = view->GetZoomPercent();
    view->OnCmdMsg(kCmdFitPage);
    EXPECT_EQ(view->fitMode(), 0);
    EXPECT_EQ(view->GetZoomPercent(), zoom);
    view->OnCmdMsg(kCmdFitPage);
    EXPECT_EQ(view->fitMode(), kFitPage);

    view->OnCmdMsg(kCmdNextPage);
    view->OnCmdMsg(kCmdZoom200);
    view->ScrollToPosition(120, 300);
    const PagePoint before = TopLeft();
    view->OnCmdMsg(kCmdSinglePageScroll);
    EXPECT_EQ(book->m_viewMode, kViewModeOneColumn);
    EXPECT_EQ(view->fitMode(), kFitWidth);
    const PagePoint after = TopLeft();
    EXPECT_EQ(after.page, before.page);
    EXPECT_NEAR(after.y, before.y, 2);

    view->OnZoomCombo(u"150 %");
    EXPECT_EQ(view->GetZoomPercent(), 150);
    EXPECT_EQ(view->fitMode(), 0);
    view->OnZoomCombo(u"abc");
    EXPECT_EQ(view->GetZoomPercent(), 10);
    view->OnZoomSlider(5, 620);
    EXPECT_EQ(view->GetZoomPercent(), 172);
}

TEST_F(PageViewCore, GoesToEveryKindOfDestination) {
    Make();
    Open(kViewModeOneColumn);
    const auto dest = [](int kind, int page) {
        PageDestination d(nullptr);
        d.ok = 1;
        d.kind = kind;
        d.page = page;
        return d;
    };
    struct Case {
        const char *name;
        PageDestination d;
        int zoom;  // 0: the zoom kept
        int fit;
    };
    PageDestination xyz0 = dest(destXYZ, 2);
    xyz0.changeZoom = 1;
    PageDestination xyz15 = xyz0;
    xyz15.zoom = 1.5;
    xyz15.changeTop = 1;
    xyz15.top = 700;
    PageDestination huge = xyz0;
    huge.zoom = 1e300;
    PageDestination fitr = dest(destFitR, 3);
    fitr.left = 100, fitr.right = 100, fitr.bottom = 100, fitr.top = 300;  // no width: by height
    PageDestination dot = fitr;
    dot.top = 100;  // no area
    const Case cases[] = {
        {"xyz zoom 0", xyz0, 0, 0},
        {"xyz 1.5", xyz15, 150, 0},
        {"huge", huge, 6400, 0},
        {"fith", dest(destFitH, 4), -2, kFitWidth},
        {"fitv", dest(destFitV, 4), -3, kFitHeight},
        {"fit", dest(destFit, 5), -1, kFitPage},
        {"fitr line", fitr, -4, 0},
        {"fitr dot", dot, 0, 0},
    };
    for (const Case &c : cases) {
        view->ZoomTo(100);
        const int before = view->GetZoomPercent();
        ASSERT_EQ(view->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&c.d)), 1) << c.name;
        EXPECT_EQ(view->fitMode(), c.fit) << c.name;
        const int page = c.d.page;
        const int zoom = view->GetZoomPercent();
        int want = c.zoom > 0 ? c.zoom : before;
        if (c.zoom == -1) want = book->ComputeFitZoom(page, kFitPage);
        if (c.zoom == -2) want = book->ComputeFitZoom(page, kFitWidth);
        if (c.zoom == -3) want = book->ComputeFitZoom(page, kFitHeight);
        if (c.zoom == -4) want = int(100.0 * 800 / (200 * 96 / 72.0));
        EXPECT_NEAR(zoom, want, 2) << c.name;
        EXPECT_EQ(book->m_currentPage, page) << c.name;
    }
    // The page point of a destination comes to the window's top-left.
    view->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&xyz15));
    EXPECT_NEAR(TopLeft().y, 700, 1);
    // A FitH whose top is null keeps the top shown: on another page its top
    // edge, not its bottom (as a document's open action [page /FitH null]).
    PageDestination fithAt = dest(destFitH, 4);
    fithAt.changeTop = 1;
    fithAt.top = 300;
    view->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&fithAt));
    EXPECT_NEAR(TopLeft().y, 300, 1);
    PageDestination fithNull = dest(destFitH, 5);
    view->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&fithNull));
    EXPECT_EQ(TopLeft().page, 5);
    EXPECT_GT(TopLeft().y, 700);
    PageDestination outside = dest(destFit, 6);
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&outside)), 0);
    PageDestination invalid = dest(destFit, 2);
    invalid.ok = 0;
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(&invalid)), 0);
}

TEST_F(PageViewCore, HistoryRecordsNewViewsAndGoesBackWithoutRecording) {
    Make();
    Open(kViewModeOneColumn);
    CViewHistoryManager &h = view->history();
    view->RecordHistory(1000, 800, 0, 0);
    view->RecordHistory(1000, 800, 0, 300);  // a fit: the same view wherever it scrolls
    EXPECT_EQ(h.entries.size(), 1u);
    view->OnCmdMsg(kCmdZoom200);
    view->RecordHistory(1000, 800, 0, 0);
    view->RecordHistory(1000, 800, 0, 399);  // less than half a window
    EXPECT_EQ(h.entries.size(), 2u);
    view->RecordHistory(1000, 800, 0, 400);
    EXPECT_EQ(h.entries.size(), 3u);
    view->OnCmdMsg(kCmdHistoryBack);
    view->OnCmdMsg(kCmdHistoryBack);
    EXPECT_EQ(h.current, 0);
    EXPECT_EQ(view->fitMode(), kFitPage);
    Paint();  // a paint after a move records nothing
    EXPECT_EQ(h.entries.size(), 3u);
    CmdUI state;
    view->OnUpdateCmd(kCmdHistoryForward, state);
    EXPECT_TRUE(state.enabled);
    view->OnUpdateCmd(kCmdHistoryBack, state);
    EXPECT_FALSE(state.enabled);
}

// The page point the window's centre shows.
PagePoint CentrePoint(CPDFBook &book, PageView &view, int width, int height) {
    PagePoint p;
    book.DevicePointToPage(view.scrollPos().x + width / 2, view.scrollPos().y + height / 2, &p);
    return p;
}

TEST_F(PageViewCore, ZoomToolsZoomAboutTheClickOrToTheDraggedRectangle) {
    Make(false, 900, 600);
    Open(kViewModeOneColumn);
    struct Case {
        const char *name;
        int tool;
        std::vector<BookPoint> drag;  // from the press at (450, 300)
        int zoom;
        BookPoint centre;  // the point that comes to the middle
    } cases[] = {
        {"click in", kToolZoomIn, {}, 120, {450, 300}},
        {"click out", kToolZoomOut, {}, 80, {}},  // narrower than the window: centred by the layout
        {"300 x 100", kToolZoomIn, {{500, 350}, {750, 400}}, 300, {600, 350}},
        {"6 pixels", kToolZoomIn, {{456, 306}}, 120, {453, 303}},
    };
    for (const Case &c : cases) {
        view->ZoomTo(100);
        view->ScrollToPosition(0, 500);
        view->OnCmdMsg(c.tool);
        ASSERT_EQ(view->toolId(), unsigned(c.tool)) << c.name;
        host.drag = c.drag;
        PagePoint clicked;
        book->DevicePointToPage(c.centre.x + view->scrollPos().x, c.centre.y + view->scrollPos().y, &clicked);
        view->OnLButtonDown(MK_LBUTTON, {450, 300});
        EXPECT_EQ(view->GetZoomPercent(), c.zoom) << c.name;
        const PagePoint centre = CentrePoint(*book, *view, 900, 600);
        if (c.centre.x) {
            EXPECT_EQ(centre.page, clicked.page) << c.name;
            EXPECT_NEAR(centre.x, clicked.x, 1) << c.name;
            EXPECT_NEAR(centre.y, clicked.y, 1) << c.name;
        }
        EXPECT_EQ(view->toolId(), unsigned(c.tool)) << c.name;  // the tool stays
        view->OnCmdMsg(kToolHand);
    }
}

// A clipboard that refuses everything.
class RefusingClipboard : public plat::test::TestClipboard {
public:
    bool set(const plat::ClipboardContents &) override { return false; }
};

TEST_F(PageViewCore, SnapshotCopiesTheClampedAreaOfTheBackBuffer) {
    Make();
    Open(kViewModeOneColumn);
    Paint();
    CMyMemDC clean;
    clean.Resize(1000, 800);
    const PixelBuffer pixels = buffer.pixels();
    std::memcpy(clean.pixels().pixels, pixels.pixels, size_t(pixels.stride) * 800);
    view->OnCmdMsg(kToolSnapshot);
    ASSERT_EQ(view->toolId(), unsigned(kToolSnapshot));
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    host.drag = {{900, 700}, {1300, 1100}};  // out of the window
    view->OnLButtonDown(MK_LBUTTON, {700, 500});
    const auto image = ui.clipboard.image();
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 1000 - 700 - 4);
    ASSERT_EQ(image->height, 800 - 500 - 4);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            ASSERT_EQ(image->pixels[size_t(y * image->width + x)], clean.row(502 + y)[702 + x]) << x << "," << y;
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "The area you selected has been copied to your clipboard.");
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Image Capture");

    // When the clipboard does not take it, an error says so.
    RefusingClipboard refusing;
    plat::ScopedServices scope(plat::Services{&ui.timers, &refusing, &ui.prompt, &ui.launcher, &ui.modules,
                                              &ui.printers, &ui.http, &ui.profile});
    host.drag = {{750, 550}};
    view->OnLButtonDown(MK_LBUTTON, {700, 500});
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 2u);
    EXPECT_EQ(ui.prompt.messageBoxes()[1].icon, plat::Icon::Error);
    EXPECT_NE(ui.prompt.messageBoxes()[1].text, ui.prompt.messageBoxes()[0].text);
}

}  // namespace

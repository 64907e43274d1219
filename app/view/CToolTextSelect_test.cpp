// The text selection tool, its range tracker and the text layer on the
// real text service, in a view without a display: drags scripted on the
// test host, keys through the view, pixels of the view's back buffer.
#include "view/CToolTextSelect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/TempDir.h"
#include "support/text/TextPageDoc.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "text/PDFTextExtractor.h"
#include "text/TextSelection.h"
#include "view/CLayerText.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/TextRangeTracker.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

// Page 1: "Hello world" over "second line here"; page 2: "Page two".
std::string TwoPages() {
    return tavro::test::TextDocBytes({
        {"BT /F1 24 Tf 40 300 Td (Hello world) Tj 0 -40 Td (second line here) Tj ET", 0, 400, 400},
        {"BT /F1 24 Tf 40 300 Td (Page two) Tj ET", 0, 400, 400},
    });
}

class TextTool : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        view.reset();
        book.reset();
        ShutdownEngineGlobals();
        ResetViewSettings();
    }

    void Open(int mode) {
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        view->OnCreate(nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("two.pdf", TwoPages())), 1);
        book->m_viewMode = mode;
        view->AttachBook(book.get());
        Paint();
        ASSERT_TRUE(view->OnCmdMsg(kToolTextSelect));
        ASSERT_EQ(view->toolId(), unsigned(kToolTextSelect));
    }
    void Paint() {
        const plat::ui::Rect c = window->clientRect();
        buffer.Resize(c.right, c.bottom);
        // Pages render on workers; a paint after they finished shows them.
        for (int i = 0; i < 200 && (i == 0 || book->GetRenderJobCount() > 0); ++i) {
            view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
            book->WaitRenderJobs();
        }
        view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> all;
        for (int y = 0; y < buffer.height(); ++y) all.insert(all.end(), buffer.row(y), buffer.row(y) + buffer.width());
        return all;
    }
    CLayerText &Layer() { return *dynamic_cast<CLayerText *>(view->FindLayer(kTextLayerName)); }
    // The client point in the middle of caret (word, caret) of a page.
    BookPoint At(int page, int word, int caret) {
        TextPosition pos{word, caret};
        double edge[4];
        EXPECT_TRUE(book->GetTextPage()->GetCharRect(page, &pos, edge));
        return book->PagePointToDeviceD(page, (edge[0] + edge[2]) / 2, (edge[1] + edge[3]) / 2);
    }
    std::u16string Selected() {
        std::u16string all;
        book->LockFirstTextSelection();
        for (const auto &s : book->m_selections) all += s->text;
        book->m_selectionLock.unlock();
        return all;
    }
    void Drag(BookPoint from, BookPoint to) {
        host.drag = {{(from.x + to.x) / 2, (from.y + to.y) / 2}, to};
        view->OnLButtonDown(MK_LBUTTON, from);
        view->OnLButtonUp(0, to);
    }
    void Key(unsigned key, unsigned modifiers = 0) {
        host.modifiers = modifiers;
        view->OnKeyDown(key, 1, modifiers);
        host.modifiers = 0;
    }
    TextPoint Caret() { return {Layer().caretPage, Layer().caretPos[0], Layer().caretPos[1]}; }
    TextPoint Anchor() { return {Layer().anchorPage, Layer().anchorPos[0], Layer().anchorPos[1]}; }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    std::unique_ptr<CPDFBook> book;
    CMyMemDC buffer;
};

TEST_F(TextTool, ADragSelectsItsWordsAndEveryFigureGoesWithASecondXor) {
    Open(kViewModeOneColumn);
    const std::vector<uint32_t> clean = Pixels();
    Drag(At(1, 0, 0), At(1, 1, 5));
    EXPECT_EQ(Selected(), u"Hello world");
    EXPECT_EQ(Caret(), (TextPoint{1, 1, 5}));
    EXPECT_EQ(Anchor(), (TextPoint{1, 0, 0}));
    EXPECT_TRUE(Layer().caretVisible);

    // Inside the words every channel is inverted.
    const std::vector<uint32_t> selected = Pixels();
    const BookPoint inside = At(1, 0, 2);
    const size_t i = size_t(inside.y) * size_t(buffer.width()) + size_t(inside.x + 3);
    EXPECT_EQ(selected[i] & 0xFFFFFF, ~clean[i] & 0xFFFFFF);
    EXPECT_EQ(selected[i] >> 24, 0xFFu);
    // What the drag left by XOR is what a full paint draws from the state,
    // and what a paint of a part through the words draws there.
    Paint();
    EXPECT_EQ(Pixels(), selected);
    view->OnDraw(buffer.pixels(), {inside.x - 20, inside.y - 5, inside.x + 40, inside.y + 5});
    EXPECT_EQ(Pixels(), selected);

    view->OnCmdMsg(kCmdCopy);
    EXPECT_EQ(*ui.clipboard.text(), "Hello world");

    // Onto the next page, out of sight below: both pages take part, and
    // the picture still equals a full paint.
    Drag(At(1, 1, 0), At(2, 0, 4));
    view->OnCmdMsg(kCmdCopy);
    EXPECT_EQ(*ui.clipboard.text(), "world\r\nsecond line here\r\n\r\nPage");
    const std::vector<uint32_t> across = Pixels();
    Paint();
    EXPECT_EQ(Pixels(), across);
    Drag(At(1, 0, 0), At(1, 1, 5));

    // Deselect, then the hand tool: highlight and caret go by a second XOR.
    view->OnEditDeselect();
    EXPECT_TRUE(book->m_selections.empty());
    view->OnCmdMsg(kToolHand);
    EXPECT_FALSE(Layer().caretVisible);
    EXPECT_EQ(Pixels(), clean);
}

TEST_F(TextTool, ClicksShiftClicksAndSearchHits) {
    Open(kViewModeOneColumn);
    const std::vector<uint32_t> clean = Pixels();
    // A click sets anchor and caret and selects nothing.
    Drag(At(1, 1, 2), At(1, 1, 2));
    EXPECT_TRUE(book->m_selections.empty());
    EXPECT_EQ(Anchor(), (TextPoint{1, 1, 2}));
    EXPECT_EQ(Caret(), Anchor());
    // Shift-click extends from the anchor.
    host.modifiers = kModShift;
    Drag(At(1, 2, 3), At(1, 2, 3));
    host.modifiers = 0;
    // The two lines of one paragraph keep their break.
    EXPECT_EQ(Selected(), u"rld\r\nsec");
    EXPECT_EQ(Anchor(), (TextPoint{1, 1, 2}));
    // Shift-click where there is no text: the caret goes back to the
    // anchor, drawn where a full paint draws it.
    const BookPoint below = At(1, 2, 0);
    host.modifiers = kModShift;
    Drag({below.x, below.y + 150}, {below.x, below.y + 150});
    host.modifiers = 0;
    EXPECT_EQ(Caret(), Anchor());
    TextPosition anchor{1, 2};
    double edge[4];
    ASSERT_TRUE(book->GetTextPage()->GetCharRect(1, &anchor, edge));
    EXPECT_EQ(std::vector<double>(Layer().caretLine, Layer().caretLine + 4), std::vector<double>(edge, edge + 4));
    EXPECT_TRUE(book->m_selections.empty());
    const std::vector<uint32_t> atAnchor = Pixels();
    Paint();
    EXPECT_EQ(Pixels(), atAnchor);

    // A press over search hits only clears them: that drag selects nothing.
    book->ClearTextSelection();
    std::unique_ptr<CTextSelection> found(book->GetTextPage()->FindTextOnPage(1, u"line", false, false, 0, false));
    ASSERT_TRUE(found);
    std::unique_ptr<CTextSelection> hits(book->GetTextPage()->BuildSelectionQuads(found.get()));
    ASSERT_GT(book->AddTextSelection(std::move(hits), 1), 0);
    Paint();
    Drag(At(1, 0, 0), At(1, 1, 5));
    EXPECT_TRUE(book->m_selections.empty());
    EXPECT_EQ(book->m_selectionMode, 0);
    view->OnCmdMsg(kToolHand);
    Paint();
    EXPECT_EQ(Pixels(), clean);
}

TEST_F(TextTool, TheRangeTrackerStaysWithinItsBounds) {
    Open(kViewModeOneColumn);
    CTextRangeSelectTracker tracker(view.get(), book.get(), {}, 0, At(1, 0, 1).x, At(1, 0, 1).y);
    EXPECT_EQ(tracker.m_current, (TextPoint{1, 0, 1}));
    tracker.m_lowerBound = {1, 0, 1};
    tracker.m_upperBound = {1, 1, 3};
    tracker.Begin(At(1, 0, 1));
    for (BookPoint p : {At(1, 1, 2), At(1, 2, 6)}) tracker.MoveTo(p);
    EXPECT_EQ(tracker.m_current, (TextPoint{1, 1, 3}));
    EXPECT_EQ(Selected(), u"ello wor");
    tracker.MoveTo(At(1, 0, 0));  // before the lower bound
    EXPECT_EQ(tracker.m_current, (TextPoint{1, 0, 1}));
    EXPECT_TRUE(book->m_selections.empty());
}

TEST_F(TextTool, TheCaretMovesThroughTheTextAndThePages) {
    for (int mode : {kViewModeSinglePage, kViewModeOneColumn}) {
        SCOPED_TRACE(mode);
        Open(mode);
        Drag(At(1, 2, 3), At(1, 2, 3));  // "sec|ond"
        // Up, Down, Up keeps the column of the last horizontal move.
        Key(VK_UP);
        const TextPoint up = Caret();
        EXPECT_EQ(up.word, 0);
        const double x = Layer().caretLine[0];
        Key(VK_DOWN);
        EXPECT_EQ(Caret(), (TextPoint{1, 2, 3}));
        Key(VK_UP);
        EXPECT_EQ(Caret(), up);
        EXPECT_DOUBLE_EQ(Layer().caretLine[0], x);
        EXPECT_TRUE(book->m_selections.empty());

        // Shift extends, an arrow without Shift collapses; digits are arrows.
        Key(VK_RIGHT, kModShift);
        Key('6', kModShift);
        EXPECT_EQ(Anchor(), up);
        EXPECT_EQ(Caret(), (TextPoint{1, up.word, up.caret + 2}));
        EXPECT_EQ(Selected().size(), 2u);
        Key('4');
        EXPECT_EQ(Caret(), (TextPoint{1, up.word, up.caret + 1}));
        EXPECT_EQ(Anchor(), Caret());
        EXPECT_TRUE(book->m_selections.empty());
        Key('2');
        EXPECT_EQ(Caret().word, 2);
        Key('8');
        EXPECT_EQ(Caret().word, up.word);

        // Right on the last character of page 1 goes to page 2, made current.
        Layer().caretPos[0] = 4;
        Layer().caretPos[1] = 4;
        Key(VK_LEFT);
        Key(VK_RIGHT);
        EXPECT_EQ(Caret(), (TextPoint{1, 4, 4}));
        Key(VK_RIGHT);
        EXPECT_EQ(Caret(), (TextPoint{2, 0, 0}));
        EXPECT_EQ(book->m_currentPage, 2);
        // At the end of the last page the caret stays and the key is taken.
        Key(VK_RIGHT, kModCtrl);
        for (int i = 0; i < 3; ++i) Key(VK_RIGHT);
        const TextPoint last = Caret();
        EXPECT_EQ(last, (TextPoint{2, 1, 3}));
        EXPECT_TRUE(view->tool()->OnKeyDown(VK_RIGHT));
        EXPECT_EQ(Caret(), last);
        // Left at the first character goes back to page 1's end.
        Key(VK_LEFT, kModCtrl);
        Key(VK_LEFT, kModCtrl);
        Key(VK_LEFT);
        EXPECT_EQ(Caret().page, 1);
        EXPECT_EQ(book->m_currentPage, 1);
        view.reset();
        book.reset();
    }
}

TEST_F(TextTool, SelectAllTakesTheShownPagesAndCopiesThem) {
    Open(kViewModeOneColumn);
    view->OnCmdMsg(kToolHand);
    const std::vector<uint32_t> clean = Pixels();
    view->OnCmdMsg(kCmdSelectAll);
    EXPECT_EQ(view->toolId(), unsigned(kToolTextSelect));
    ASSERT_EQ(book->m_selections.size(), 2u);
    const std::vector<uint32_t> selected = Pixels();
    EXPECT_NE(selected, clean);
    Paint();
    EXPECT_EQ(Pixels(), selected);
    view->OnCmdMsg(kCmdCopy);
    EXPECT_EQ(*ui.clipboard.text(), "Hello world\r\nsecond line here\r\n\r\nPage two");
    view->OnEditDeselect();
    EXPECT_EQ(Pixels(), clean);
}

TEST_F(TextTool, TheCaretIsAnXorLineOnShownPagesOnly) {
    Open(kViewModeSinglePage);
    view->OnCmdMsg(kToolHand);
    const std::vector<uint32_t> clean = Pixels();
    view->OnCmdMsg(kToolTextSelect);
    Drag(At(1, 1, 2), At(1, 1, 2));
    const std::vector<uint32_t> caret = Pixels();
    // The caret's pixels are XORed with RGB(155, 155, 155), the rest kept.
    const BookPoint on = At(1, 1, 2);
    const size_t i = size_t(on.y) * size_t(buffer.width()) + size_t(on.x);
    EXPECT_EQ(caret[i] & 0xFFFFFF, (clean[i] ^ 0x9B9B9B) & 0xFFFFFF);
    size_t changed = 0;
    for (size_t k = 0; k < caret.size(); ++k) changed += caret[k] != clean[k];
    EXPECT_GT(changed, 10u);
    EXPECT_LT(changed, 200u);
    // Drawn twice the screen is as it was.
    Layer().DrawCaret(nullptr);
    EXPECT_EQ(Pixels(), clean);
    Layer().DrawCaret(nullptr);
    EXPECT_EQ(Pixels(), caret);

    // A caret on a page not shown is neither drawn nor erased.
    Layer().DrawCaret(nullptr);
    Layer().caretPage = 2;
    Layer().DrawCaret(nullptr);
    EXPECT_EQ(Pixels(), clean);
    Layer().caretPage = 1;
    Layer().DrawCaret(nullptr);

    // Attaching hides the caret without erasing; a full paint no longer has it.
    Layer().Attach(book.get(), window.get());
    EXPECT_FALSE(Layer().caretVisible);
    EXPECT_EQ(Layer().caretPage, -1);
    EXPECT_EQ(Pixels(), caret);
    Paint();
    EXPECT_EQ(Pixels(), clean);
}

}  // namespace

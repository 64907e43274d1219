// The link selection tool in the page view without a display: clicks and
// drags through the view, the book's editor and undo stack underneath,
// pixels of the view's back buffer.
#include "view/linkedit/CToolLinkSel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/text/TextPageDoc.h"
#include "support/ui/TestUi.h"
#include "support/view/LinkViewTest.h"
#include "support/view/ViewTestHost.h"
#include "text/PDFTextExtractor.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/linkedit/LinkCreateTools.h"
#include "view/linkedit/LinkTrackers.h"

namespace {

using plat::ui::Rect;
using tavro::BookPoint;
using tavro::LinkRef;
using tavro::test::LinkAnnot;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

// The rectangles of handle drags from {100, 100, 200, 150}.
TEST(LinkScaleTracker, HandlesWithShiftAndCtrl) {
    const plat::ui::Rect start{100, 100, 200, 150};
    struct {
        int handle, dx, dy;
        bool shift, ctrl;
        plat::ui::Rect out;
    } const cases[] = {
        {2, 20, 10, false, false, {100, 100, 220, 160}},  // corner
        {4, 7, -10, false, false, {100, 90, 200, 150}},   // edge: one side only
        {2, 20, 0, true, false, {100, 100, 220, 160}},    // Shift: the height follows
        {0, -50, 0, true, false, {50, 75, 200, 150}},     // Shift on the opposite corner
        {1, 0, -25, true, false, {100, 75, 250, 150}},    // Shift: the width follows
        {5, 20, 30, true, false, {100, 100, 220, 150}},   // Shift on an edge: no effect
        {2, 20, 10, false, true, {80, 90, 220, 160}},     // Ctrl: about the centre
        {5, 20, 0, false, true, {80, 100, 220, 150}},     // Ctrl on an edge
        {2, 20, 0, true, true, {80, 90, 220, 160}},       // both: proportions about the centre
    };
    for (const auto &c : cases)
        EXPECT_EQ(tavro::ScaledLinkRect(start, c.handle, c.dx, c.dy, c.shift, c.ctrl), c.out)
            << c.handle << " " << c.shift << c.ctrl;
}

class LinkSelTool : public tavro::test::LinkViewTest {};

// A click selects one link, Ctrl+click toggles, a plain click on a selected
// link keeps the whole selection, a click beside the links empties it.
TEST_F(LinkSelTool, ClicksSelectAndCtrlToggles) {
    OpenView();
    Click(Centre(5));
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
    Click(Centre(6), tavro::MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6}));
    Click(Centre(5));
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6}));
    Click(Centre(5), tavro::MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{6}));
    Click(Centre(6));
    EXPECT_EQ(Selected(), (std::vector<int>{6}));
    Click({Centre(6).x + 300, Centre(6).y});
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
}

// A drag of 4 pixels changes nothing; a longer one moves every selected
// single-area link as one step, never the link of two areas.
TEST_F(LinkSelTool, DragsMoveTheSelectionAsOneStep) {
    OpenView();
    Click(Centre(5));
    Click(Centre(6), tavro::MK_CONTROL);
    Click(Centre(7), tavro::MK_CONTROL);
    ASSERT_EQ(Selected(), (std::vector<int>{5, 6, 7}));
    const auto before = Rects();
    Drag(Centre(5), 4, -4);
    EXPECT_EQ(Rects(), before);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);

    const plat::ui::Rect r5 = Device(5), r6 = Device(6);
    Drag(Centre(5), 40, 20);
    EXPECT_EQ(Device(5), r5.offset(40, 20));
    EXPECT_EQ(Device(6), r6.offset(40, 20));
    EXPECT_EQ(Rects()[2], before[2]);
    ASSERT_EQ(book->m_undoStack->GetCount(), 1);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Device(5), r5);
    EXPECT_EQ(Device(6), r6);

    // Pressed alone, the link of two areas is selected but does not move.
    Click(Centre(7));
    Drag(Centre(7), 40, 20);
    EXPECT_EQ(Rects()[2], before[2]);
}

// A handle drag of 1 pixel changes nothing; a longer one resizes the link
// (Shift keeps its proportions) as one undo step.
TEST_F(LinkSelTool, HandlesResize) {
    OpenView();
    Click(Centre(5));
    const plat::ui::Rect r = Device(5);
    const BookPoint corner{r.right, r.bottom};
    Drag(corner, 1, 1);
    EXPECT_EQ(Device(5), r);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    Drag(corner, 30, 10);
    EXPECT_EQ(Device(5), (plat::ui::Rect{r.left, r.top, r.right + 30, r.bottom + 10}));
    ASSERT_EQ(book->m_undoStack->GetCount(), 1);
    const plat::ui::Rect grown = Device(5);
    Drag({grown.right, grown.bottom}, grown.width() / 2, 0, tavro::kModShift);
    EXPECT_NEAR(Device(5).width() * 1.0 / grown.width(), 1.5, 0.02);
    EXPECT_NEAR(Device(5).height() * 1.0 / grown.height(), 1.5, 0.05);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Device(5), r);
}

// Every link is outlined in translucent blue 3 pixels wide; the selection
// is XOR: filled handles on links that can be resized, outlined ones on the
// link of two areas, and a second drawing restores every pixel.
TEST_F(LinkSelTool, OutlinesAndTheXorSelection) {
    OpenView();
    for (int n : {5, 6, 7}) {
        const plat::ui::Rect r = Device(n);
        // Somewhere across the left edge the pen lies on the white page
        // (the link's own border is black).
        const int y = (r.top + r.bottom) / 2;
        bool outlined = false;
        for (int x = r.left - 2; x <= r.left + 2; ++x) {
            const uint32_t p = Pixel(x, y);
            outlined = outlined || ((p & 0xFF) == 0xFF && std::abs(int(p >> 16 & 0xFF) - 155) <= 3);
        }
        EXPECT_TRUE(outlined) << n;  // red 255 x (1 - 0x64 / 255), blue full
        const uint32_t inside = Pixel(r.left + 6, y);
        EXPECT_EQ(inside & 0xFFFFFF, 0xFFFFFFu) << n;  // the page inside
    }
    Click(Centre(5));
    Click(Centre(7), tavro::MK_CONTROL);
    Paint();
    const std::vector<uint32_t> shown = Pixels();
    Tool().DrawSelection(0, 0, nullptr);
    const std::vector<uint32_t> removed = Pixels();
    EXPECT_NE(removed, shown);
    Tool().DrawSelection(0, 0, nullptr);
    EXPECT_EQ(Pixels(), shown);

    // A filled handle inverts its centre; an outlined one only its edge.
    const plat::ui::Rect r5 = Device(5), r7 = Device(7);
    const auto inverted = [&](int x, int y) {
        const size_t i = size_t(y) * size_t(buffer.width()) + size_t(x);
        return ((shown[i] ^ removed[i]) & 0xFFFFFF) == 0xFFFFFF;
    };
    const int mid5 = (r5.left + r5.right) / 2, mid7 = (r7.left + r7.right) / 2;
    EXPECT_TRUE(inverted(mid5, r5.bottom - 2));
    EXPECT_FALSE(inverted(mid7, r7.bottom + 2));
    EXPECT_TRUE(inverted(mid7 - CToolLinkSel::kHandleSize / 2, r7.bottom + 2));
}

// Delete asks first: No keeps the links, Yes removes the selection as one
// step that undo puts back.
TEST_F(LinkSelTool, DeleteAsksAndUndoes) {
    OpenView();
    Click(Centre(5));
    Click(Centre(6), tavro::MK_CONTROL);
    const auto all = PageAnnots(1);
    ui.prompt.answerMessageBox(plat::Answer::No);
    view->OnCmdMsg(tavro::kCmdDeleteLinks);
    EXPECT_EQ(PageAnnots(1), all);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Confirmation of Link Deletion");
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    view->OnCmdMsg(tavro::kCmdDeleteLinks);
    EXPECT_EQ(PageAnnots(1), (std::vector<int>{7}));
    EXPECT_TRUE(Selected().empty());
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(PageAnnots(1), all);
}

// Properties: a double click opens the dialog on the link's record; OK
// with changes writes them as one step, which undo takes back.
TEST_F(LinkSelTool, PropertiesEditTheLink) {
    OpenView();
    ui.prompt.answerDialog("LinkDialog", plat::Answer::Ok,
                           {{"actionKind", "1"}, {"url", "https://example.org/p"}, {"highlightStyle", "2"}});
    Click(Centre(5));
    Click(Centre(6), tavro::MK_CONTROL);
    const int focused = window->focusCount();
    view->OnLButtonDblClk(tavro::MK_LBUTTON, Centre(6));
    EXPECT_EQ(window->focusCount(), focused + 1);  // the keys go back to the view
    EXPECT_EQ(Selected(), (std::vector<int>{6}));
    EXPECT_EQ(Entry(6, "H"), "/O");
    EXPECT_NE(Entry(6, "A").find("(https://example.org/p)"), std::string::npos) << Entry(6, "A");
    ASSERT_EQ(book->m_undoStack->GetCount(), 1);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Entry(6, "H"), "/I");
    EXPECT_NE(Entry(6, "A").find("(https://example.org/x)"), std::string::npos) << Entry(6, "A");
    // Cancel changes nothing.
    ui.prompt.answerDialog("LinkDialog", plat::Answer::Cancel);
    view->OnLButtonDblClk(tavro::MK_LBUTTON, Centre(5));
    EXPECT_EQ(book->m_undoStack->GetPosition(), 0);
    EXPECT_EQ(window->focusCount(), focused + 2);
}

// A drag and OK write a link over the rectangle, shown selected, one undo
// step that removes it; a click or a flat rectangle opens no dialog, and
// Cancel leaves the page as it was.
using LinkSelToolReference = LinkSelTool;

TEST_F(LinkSelToolReference, RectangleToolDrawsLinks) {
    REQUIRE_TOOL("qpdf");
    ASSERT_TRUE(Open({"", ""}, {}));
    ShowWith(std::make_unique<CToolLinkRectangle>(book.get(), nullptr, 0));
    const BookPoint at = book->PagePointToDeviceD(1, 100, 700);
    Click(at);
    Drag(at, 80, 0);
    EXPECT_TRUE(ui.prompt.dialogs().empty());
    EXPECT_TRUE(PageAnnots(1).empty());

    ui.prompt.answerDialog("LinkDialog", plat::Answer::Cancel);
    Drag(at, 80, 40);
    EXPECT_TRUE(PageAnnots(1).empty());

    ui.prompt.answerDialog("LinkDialog", plat::Answer::Ok,
                           {{"borderType", "1"}, {"actionKind", "1"}, {"url", "https://example.org/r"}});
    Drag(at, 80, 40);
    const std::vector<int> made = PageAnnots(1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Selected(), made);
    // A new object is read back from a saved copy.
    EXPECT_EQ(SavedEntry(made[0], "BS"), "<< /Type /Border /S /D /W 1 /D [1 2] >>");
    EXPECT_NE(SavedEntry(made[0], "A").find("(https://example.org/r)"), std::string::npos);
    EXPECT_EQ(tavro::test::QpdfProblems(savedPath), "");
    const plat::ui::Rect r = Device(made[0]);
    EXPECT_NEAR(r.left, at.x, 1);
    EXPECT_NEAR(r.right, at.x + 80, 1);
    EXPECT_NEAR(r.bottom, at.y + 40, 1);
    ASSERT_EQ(book->m_undoStack->GetCount(), 1);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_TRUE(PageAnnots(1).empty());
}

// Text over two lines gets a link of one quadrilateral per line.
TEST_F(LinkSelTool, TextToolLinksTheSelectedText) {
    ASSERT_TRUE(OpenBytes(tavro::test::TextDocBytes(
        {{"BT /F1 24 Tf 40 300 Td (Hello world) Tj 0 -40 Td (second line here) Tj ET", 0, 400, 400}})));
    ShowWith(std::make_unique<CToolLinkText>(book.get(), nullptr, 0));
    const auto at = [&](int word, int caret) {
        TextPosition pos{word, caret};
        double edge[4];
        EXPECT_TRUE(book->GetTextPage()->GetCharRect(1, &pos, edge));
        return book->PagePointToDeviceD(1, (edge[0] + edge[2]) / 2, (edge[1] + edge[3]) / 2);
    };
    const BookPoint from = at(0, 0), to = at(3, 2);
    ui.prompt.answerDialog("LinkDialog", plat::Answer::Ok);
    Drag(from, to.x - from.x, to.y - from.y);
    const std::vector<int> made = PageAnnots(1);
    ASSERT_EQ(made.size(), 1u);
    const std::string quads = SavedEntry(made[0], "QuadPoints");
    EXPECT_EQ(std::count(quads.begin(), quads.end(), ' '), 15) << quads;  // 16 numbers: two quads
    EXPECT_EQ(Selected(), made);
    EXPECT_EQ(book->m_selections.size(), 0u);

    // Cancel: no link, and the text selection goes.
    ui.prompt.answerDialog("LinkDialog", plat::Answer::Cancel);
    Drag(from, to.x - from.x, to.y - from.y);
    EXPECT_EQ(PageAnnots(1).size(), 1u);
    EXPECT_EQ(book->m_selections.size(), 0u);
}

// The view's commands 244 to 246 make the link tools current; with links
// selected a right press opens the link menu.
TEST_F(LinkSelTool, ViewCommandsMakeTheLinkTools) {
    OpenView();
    tavro::RegisterLinkTools();
    for (int id : {244, 245, 246}) {
        ASSERT_TRUE(view->OnCmdMsg(id));
        EXPECT_EQ(view->toolId(), unsigned(id));
        tavro::CmdUI state;
        ASSERT_TRUE(view->OnUpdateCmd(id, state));
        EXPECT_TRUE(state.enabled && state.checked) << id;
    }
    host.menus.clear();
    view->OnRButtonDown(tavro::MK_RBUTTON, Centre(5));
    EXPECT_TRUE(host.menus.empty());  // nothing selected: no menu
    Click(Centre(5));
    view->OnRButtonDown(tavro::MK_RBUTTON, Centre(5));
    EXPECT_EQ(host.menus, (std::vector<int>{338}));
    tavro::CmdUI one;
    ASSERT_TRUE(view->OnUpdateCmd(tavro::kCmdLinkProperties, one));
    EXPECT_TRUE(one.enabled);
}

}  // namespace

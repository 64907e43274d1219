// The combo and list editors over a real book and view: stepping and
// committing options, typed values, the drop-down button and where the
// drop-down opens, a click on an option and a miss, multiple selection by
// mouse, keys, the scroll bar's thumb and its repeat timers, and hostile
// option lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/CAnnotTextList.h"
#include "annotations/fieldedit/DrawRotatedFieldFrame.h"
#include "book/DocEvents.h"
#include "gdiplus/GpGraphics.h"
#include "support/forms/FormFixtures.h"
#include "support/view/FieldEditorViewTest.h"

namespace {

using namespace tavro;

constexpr int kCombo = 20, kEditable = 21, kTurned = 22, kLow = 23, kMany = 24, kList = 25, kMulti = 26, kOdd = 27,
              kEmpty = 28;

BookPoint Centre(const plat::ui::Rect &r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class ChoiceEdit : public test::FieldEditorViewTest {
protected:
    std::string Fixture() override { return fixture.empty() ? test::MakeChoiceFieldFixture() : fixture; }
    void SetUp() override {
        FieldEditorViewTest::SetUp();
        combo = std::make_unique<CAnnotTextCombo>(book.get());
        combo->Create(window.get(), {});
        combo->Show(true);
        list = std::make_unique<CAnnotTextList>(book.get(), nullptr);
        list->Create(window.get(), {});
    }
    // The drop-down's choice reaches its combo as the widget layer passes
    // it on.
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override {
        if (code == uint32_t(DOC_EVENT_LIST_PICK) && combo) combo->OnDocEvent(int(code), lParam);
        return FieldEditorViewTest::OnDocEvent(code, lParam);
    }
    void ReleaseBooks() override {
        combo.reset();
        list.reset();
        view.reset();
        book.reset();
    }
    void OpenCombo(int objNum) {
        combo->LoadFromField(Annot(objNum));
        ASSERT_TRUE(combo->IsLoaded());
        combo->OnSetFocus();
    }
    void OpenList(int objNum, int selected = -1) {
        list->Populate(Annot(objNum), -1, selected);
        ASSERT_TRUE(list->IsLoaded());
        list->OnSetFocus();
    }
    CAnnotTextList *Drop() { return combo->GetDropDown(); }
    std::vector<int32_t> Selected() { return list->SelectedIndices(); }
    void Click(const plat::ui::Rect &r, unsigned flags = MK_LBUTTON) {
        list->OnLButtonDown(flags, Centre(r));
        list->OnLButtonUp(flags, Centre(r));
    }

    std::string fixture;
    std::unique_ptr<CAnnotTextCombo> combo;
    std::unique_ptr<CAnnotTextList> list;
};

TEST_F(ChoiceEdit, AComboStepsThroughItsOptionsAndCommitsTheChosenOnesExportValue) {
    OpenCombo(kCombo);
    EXPECT_FALSE(combo->IsEditable());
    EXPECT_EQ(combo->GetText(), u"Two");
    EXPECT_EQ(combo->GetChosenIndex(), 1);
    combo->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(combo->GetText(), u"Two");
    combo->OnKeyDown(VK_UP, 0);
    EXPECT_EQ(combo->GetText(), u"One");
    EXPECT_EQ(combo->GetChosenIndex(), 0);
    EXPECT_EQ(combo->GetValue(), u"1");
    EXPECT_EQ(combo->GetAnchor(), 0);
    EXPECT_EQ(combo->GetCaretPos(), 3);
    // Without the Edit flag typing does nothing.
    combo->OnChar(u'x');
    EXPECT_EQ(combo->GetText(), u"One");

    // Typed text that names no option is the value itself.
    OpenCombo(kEditable);
    EXPECT_TRUE(combo->IsEditable());
    combo->OnCommand(kCmdSelectAll);
    for (char16_t c : std::u16string(u"Three")) combo->OnChar(c);
    EXPECT_EQ(combo->GetValue(), u"Three");
    EXPECT_EQ(combo->GetChosenIndex(), -1);
    // Typing an option's text chooses it.
    combo->OnCommand(kCmdSelectAll);
    for (char16_t c : std::u16string(u"Two")) combo->OnChar(c);
    EXPECT_EQ(combo->GetChosenIndex(), 1);
    EXPECT_EQ(combo->GetValue(), u"Two");
}

TEST_F(ChoiceEdit, TheButtonLiesAtTheTrailingEdgeAndOnlyItOpensAnEditableCombo) {
    struct Case {
        int objNum, side;
    };
    for (const Case c : {Case{kCombo, 0}, Case{kTurned, 1}}) {
        OpenCombo(c.objNum);
        const plat::ui::Rect inner = combo->GetInnerRect(), button = combo->GetButtonRect();
        EXPECT_EQ(combo->GetButtonSide(), c.side) << c.objNum;
        if (c.side == 0) {
            EXPECT_EQ(button.right, inner.right);
            EXPECT_EQ(button.width(), kFieldButtonWidth);
            EXPECT_EQ(button.height(), inner.height());
        } else {
            EXPECT_EQ(button.bottom, inner.bottom);
            EXPECT_EQ(button.height(), kFieldButtonWidth);
            EXPECT_EQ(button.width(), inner.width());
        }
    }
    // A combo that is not editable opens on any click in it.
    OpenCombo(kCombo);
    combo->OnLButtonDown(MK_LBUTTON, {combo->GetInnerRect().left + 3, Centre(combo->GetInnerRect()).y});
    EXPECT_TRUE(combo->IsDropDownVisible());
    combo->OnLButtonDown(MK_LBUTTON, {combo->GetInnerRect().left + 3, Centre(combo->GetInnerRect()).y});
    EXPECT_FALSE(combo->IsDropDownVisible());
    // An editable one only on its button.
    OpenCombo(kEditable);
    combo->OnLButtonDown(MK_LBUTTON, {combo->GetInnerRect().left + 3, Centre(combo->GetInnerRect()).y});
    EXPECT_FALSE(combo->IsDropDownVisible());
    combo->OnLButtonDown(MK_LBUTTON, Centre(combo->GetButtonRect()));
    EXPECT_TRUE(combo->IsDropDownVisible());
    combo->OnKillFocus(false);
    EXPECT_FALSE(combo->IsDropDownVisible());
}

TEST_F(ChoiceEdit, TheButtonIsDrawnAlongTheSideItsTurnGives) {
    // A box 20 wide and 40 high turned a quarter: the button is the bottom
    // 16 rows, framed in grey.
    std::vector<uint32_t> pixels(20 * 40, 0xFFFFFFFF);
    auto g = plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 20, 40, 20 * 4);
    DrawRotatedFieldFrame({0, 0, 20, 40}, true, g.get(), 90);
    g->Flush();
    auto dark = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 20; ++x) n += (pixels[size_t(y * 20 + x)] & 0xFF) < 0xF0;
        return n;
    };
    EXPECT_EQ(dark(0, 24), 0);
    EXPECT_GT(dark(24, 40), 40);
}

TEST_F(ChoiceEdit, AnOptionClickedInTheDropDownBecomesTheTextAndAMissChoosesNothing) {
    OpenCombo(kCombo);
    combo->OpenDropDown();
    ASSERT_TRUE(combo->IsDropDownVisible());
    // It opens below the combo with both rows and no scroll bar.
    EXPECT_EQ(Drop()->VisibleRows(), 2);
    EXPECT_TRUE(Drop()->UpRect().isEmpty());
    EXPECT_LT(Drop()->AnnotRect()[3], 576.0);
    EXPECT_TRUE(Drop()->IsSelected(1));
    Drop()->OnLButtonDown(MK_LBUTTON, Centre(Drop()->ItemRect(0)));
    window->drain();
    EXPECT_EQ(combo->GetText(), u"One");
    EXPECT_EQ(combo->GetAnchor(), 0);
    EXPECT_EQ(combo->GetCaretPos(), 3);
    EXPECT_FALSE(combo->IsDropDownVisible());
    // A press in the drop-down that hits no row closes it and changes
    // nothing.
    combo->OpenDropDown();
    const plat::ui::Rect w = Drop()->WindowRect();
    Drop()->OnLButtonDown(MK_LBUTTON, {Centre(w).x, w.bottom - 1});
    window->drain();
    EXPECT_FALSE(combo->IsDropDownVisible());
    EXPECT_EQ(combo->GetText(), u"One");
    // The detached copy names no object of the file.
    combo->OpenDropDown();
    EXPECT_EQ(Drop()->GetAnnot()->ref.num, kDropDownAnnotNum);
    EXPECT_EQ(book->GetPageAnnotList(1)->findAnnot(ObjRef{3, 20000}), nullptr);
}

TEST_F(ChoiceEdit, TheDropDownOpensWhereItsRowsFit) {
    // Near the bottom: above the combo.
    OpenCombo(kLow);
    combo->OpenDropDown();
    EXPECT_GE(Drop()->AnnotRect()[1], 26.0);
    EXPECT_EQ(Drop()->VisibleRows(), 5);
    // Room on neither side: the roomier one, fewer rows and a scroll bar,
    // with the chosen option (o50) the first row shown.
    OpenCombo(kMany);
    combo->OpenDropDown();
    CAnnotTextList *d = Drop();
    EXPECT_LT(d->VisibleRows(), 80);
    EXPECT_GT(d->VisibleRows(), 10);
    EXPECT_FALSE(d->UpRect().isEmpty());
    EXPECT_EQ(d->TopRow(), 50);
    EXPECT_TRUE(d->IsSelected(50));
    // Down in the combo moves the drop-down's selection along.
    combo->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(combo->GetText(), u"o51");
    EXPECT_TRUE(d->IsSelected(51));
}

TEST_F(ChoiceEdit, AMultipleSelectionListTakesShiftCtrlAndCtrlDrag) {
    OpenList(kMulti);
    ASSERT_EQ(list->Count(), 10);
    ASSERT_EQ(list->VisibleRows(), 10);
    Click(list->ItemRect(1));
    Click(list->ItemRect(3), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2, 3}));
    Click(list->ItemRect(5), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2, 3, 5}));
    Click(list->ItemRect(2), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 3, 5}));
    // Ctrl+drag from a selected item deselects the range dragged over.
    list->OnLButtonDown(MK_LBUTTON | MK_CONTROL, Centre(list->ItemRect(3)));
    list->OnMouseMove(MK_LBUTTON | MK_CONTROL, Centre(list->ItemRect(4)));
    list->OnMouseMove(MK_LBUTTON | MK_CONTROL, Centre(list->ItemRect(5)));
    list->OnLButtonUp(MK_CONTROL, Centre(list->ItemRect(5)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    // A Ctrl press on no item keeps the selection.
    list->OnLButtonDown(MK_LBUTTON | MK_CONTROL, {Centre(list->InnerRect()).x, list->InnerRect().bottom + 3});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    EXPECT_EQ(list->GetTopIndex(), 0);
}

TEST_F(ChoiceEdit, UpAndDownMoveTheFocusFromTheSelectionOrTheStartAndEnterEnds) {
    struct Case {
        int selected;
        unsigned key;
        int focus;
    };
    for (const Case c : {Case{2, VK_DOWN, 3}, Case{-1, VK_DOWN, 0}, Case{2, VK_UP, 1}, Case{-1, VK_UP, 9}}) {
        OpenList(kList, c.selected);
        list->OnKeyDown(c.key, 0);
        EXPECT_EQ(list->FocusIndex(), c.focus) << c.selected;
        EXPECT_EQ(Selected(), std::vector<int32_t>{c.focus}) << c.selected;
        // A focus below the rows shown scrolls it into view.
        EXPECT_LE(list->TopRow(), c.focus);
        EXPECT_GT(list->TopRow() + list->VisibleRows(), c.focus);
    }
    list->Show(true);
    EXPECT_TRUE(list->PreTranslateMessage(ViewMessage(WM_KEYDOWN, VK_RETURN, 0)));
    EXPECT_EQ(doneAsked, 1);
    EXPECT_FALSE(list->IsVisible());
}

TEST_F(ChoiceEdit, TheThumbShowsTheShareOfRowsAndTheDownButtonRepeatsEvery200ms) {
    OpenList(kList);
    ASSERT_EQ(list->Count(), 10);
    ASSERT_EQ(list->VisibleRows(), 4);
    const plat::ui::Rect up = list->UpRect(), down = list->DownRect(), thumb = list->ThumbRect();
    ASSERT_FALSE(up.isEmpty());
    const int track = down.top - up.bottom;
    EXPECT_EQ(thumb.top, up.bottom);
    EXPECT_EQ(thumb.height(), track * 4 / 10);
    // Held on the down button: a row at once, then one every 200 ms until
    // the last row shows.
    list->OnLButtonDown(MK_LBUTTON, Centre(down));
    EXPECT_EQ(list->TopRow(), 1);
    EXPECT_EQ(list->RepeatTimer(), CAnnotTextList::kTimerRowForward);
    std::vector<int> tops;
    for (int i = 0; i < 7; ++i) {
        ui.timers.advance(CAnnotTextList::kRepeatPeriod);
        tops.push_back(list->TopRow());
    }
    EXPECT_EQ(tops, (std::vector<int>{2, 3, 4, 5, 6, 6, 6}));
    EXPECT_EQ(list->RepeatTimer(), 0);
    // The thumb ends at the track's end.
    EXPECT_EQ(list->ThumbRect().bottom, down.top);
    list->OnLButtonUp(0, Centre(down));
    // A page back from the track before the thumb.
    list->OnLButtonDown(MK_LBUTTON, {Centre(up).x, up.bottom + 1});
    EXPECT_EQ(list->TopRow(), 2);
    list->OnLButtonUp(0, {Centre(up).x, up.bottom + 1});
    EXPECT_EQ(list->RepeatTimer(), 0);
}

TEST_F(ChoiceEdit, TheThumbDraggedAlongItsTrackScrollsTheRowsAndADoubleClickStepsOnce) {
    OpenList(kList);
    const plat::ui::Rect up = list->UpRect(), down = list->DownRect(), thumb = list->ThumbRect();
    const BookPoint grab = Centre(thumb);
    const int free = (down.top - up.bottom) - thumb.height();
    list->OnLButtonDown(MK_LBUTTON, grab);
    EXPECT_EQ(list->RepeatTimer(), 0);
    // Half the free track is half the rows that can scroll, and the end
    // (or beyond it) the last of them; the thumb follows the pointer.
    list->OnMouseMove(MK_LBUTTON, {grab.x, grab.y + free / 2});
    EXPECT_EQ(list->TopRow(), 3);
    list->OnMouseMove(MK_LBUTTON, {grab.x, grab.y + free + 40});
    EXPECT_EQ(list->TopRow(), 6);
    EXPECT_EQ(list->ThumbRect().bottom, down.top);
    list->OnMouseMove(MK_LBUTTON, {grab.x, grab.y - 40});
    EXPECT_EQ(list->TopRow(), 0);
    list->OnLButtonUp(0, {grab.x, grab.y - 40});
    // Moving after the release selects nothing and scrolls nothing.
    list->OnMouseMove(0, {grab.x, grab.y + free});
    EXPECT_EQ(list->TopRow(), 0);
    EXPECT_TRUE(Selected().empty());
    list->OnLButtonDblClk(MK_LBUTTON, Centre(down));
    EXPECT_EQ(list->TopRow(), 1);
}

TEST_F(ChoiceEdit, AnOpenListFollowsTheViewWhenItZooms) {
    OpenList(kList);
    list->Show(true);
    const plat::ui::Rect before = list->ItemRect(1);
    book->SetZoom(200);
    window->drain();
    std::vector<uint32_t> pixels(1000 * 1000, 0xFFFFFFFF);
    auto g = plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 1000, 1000, 4000);
    ViewDC dc{g.get(), {reinterpret_cast<uint8_t *>(pixels.data()), 1000, 1000, 4000}, {}};
    list->Paint(&dc);
    const plat::ui::Rect after = list->ItemRect(1);
    double page[4] = {160, 100, 290, 144};
    EXPECT_NE(after, before);
    EXPECT_TRUE(list->InnerRect().contains(Centre(after).x, Centre(after).y));
    EXPECT_EQ(list->InnerRect(), book->PageRectToDevice(1, page).normalized());
}

TEST_F(ChoiceEdit, HostileOptionListsOpenAndStep) {
    // Options that are no text are no options: the field has no value
    // either, and Down chooses the one text.
    OpenCombo(kOdd);
    EXPECT_EQ(combo->GetOptionCount(), 1);
    EXPECT_EQ(combo->GetChosenIndex(), -1);
    combo->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(combo->GetChosenIndex(), 0);
    EXPECT_EQ(combo->GetText(), u"ok");
    combo->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(combo->GetText(), u"ok");
    combo->OpenDropDown();
    EXPECT_TRUE(combo->IsDropDownVisible());
    // A list with no options lays out nothing.
    OpenList(kEmpty);
    list->Show(true);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(list->UpRect().isEmpty());
    list->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(list->FocusIndex(), -1);
}

class LargeCombo : public ChoiceEdit {
protected:
    std::string Fixture() override { return test::MakeLargeComboFixture(100000); }
};

TEST_F(LargeCombo, AComboOfAHundredThousandOptionsOpensItsDropDown) {
    OpenCombo(20);
    EXPECT_EQ(combo->GetText(), u"o0");
    EXPECT_GT(combo->GetOptionCount(), 1000);
    combo->OpenDropDown();
    ASSERT_TRUE(combo->IsDropDownVisible());
    EXPECT_FALSE(Drop()->UpRect().isEmpty());
    combo->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(combo->GetText(), u"o1");
}

}  // namespace

// Pen fields in a real page view with a stand-in pen window: a click opens
// it over the writing area with the field's list, commits place the
// drawing and append placement ids, clearing takes the listed images off
// (and only those), and hostile lists neither erase other handwriting nor
// hang.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "base/Utf16.h"
#include "bookscripts/BookPageEdits.h"
#include "forms/pen/PenWindow.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"
#include "support/forms/FormFixtures.h"
#include "support/view/WidgetLayerViewTest.h"

namespace tavro::test {
namespace {

// The window as the layer sees it: what it was opened with and a drawing
// of a black bar to hand over.
class StandInPen : public PenWindow {
public:
    void Open(const plat::ui::Rect &r, float width) override {
        area = r;
        penWidth = width;
        open = true;
        ++opened;
    }
    void Move(const plat::ui::Rect &r) override { area = r; }
    void Hide() override { open = false; }
    bool IsOpen() const override { return open; }
    std::u16string GetInkList() const override { return list; }
    void SetInkList(const std::u16string &l) override { list = l; }
    std::unique_ptr<plat::Bitmap> RenderInkBitmap() override {
        if (!drawn) return nullptr;
        drawn = false;
        auto bitmap = plat::Bitmap::Create(area.width(), area.height(), plat::PixelFormat32bppRGB);
        auto g = plat::Graphics::FromImage(bitmap.get());
        g->Clear(0xFFFFFFFF);
        g->FillRectangle(plat::SolidBrush(0xFF000000), plat::RectF{10, 10, float(area.width() - 20), 10});
        return bitmap;
    }

    plat::ui::Rect area;
    float penWidth = 0;
    bool open = false, drawn = false;
    int opened = 0;
    std::u16string list;
};

class WidgetPenTest : public WidgetLayerTest {
protected:
    void SetUp() override {
        WidgetLayerTest::SetUp();
        SetPenWindowFactory([this](plat::Window *) {
            auto p = std::make_unique<StandInPen>();
            pen = p.get();
            return p;
        });
    }
    void TearDown() override {
        SetPenWindowFactory({});
        WidgetLayerTest::TearDown();
    }
    // A stroke and a commit: the new placement id.
    int Commit() {
        pen->drawn = true;
        const std::u16string before = Value(u"sign");
        view->OnDocEvent(DOC_EVENT_PEN_DONE, 0);
        window->drain();
        const std::u16string after = Value(u"sign");
        const std::u16string added = after.substr(before.empty() ? 0 : before.size() + 1);
        return std::atoi(plat::Utf16ToUtf8(added).c_str());
    }
    // The first open is a click; later ones come by the focus, as the
    // view has zoomed onto the writing area meanwhile.
    void OpenSign() {
        if (pen)
            layer->SetFieldFocus(10);
        else
            Click(1, 150, 140);
        window->drain();
        ASSERT_TRUE(layer->IsPenOpen());
    }

    StandInPen *pen = nullptr;
};

TEST_F(WidgetPenTest, CommitsAppendPlacementsAndClearingTakesTheListedOnesOff) {
    Make(MakePenFieldFixture());
    OpenSign();
    // The writing area is twice the widget around its centre; the window
    // reaches 30 pixels below it; a 200-point area writes with 75.
    EXPECT_EQ(pen->penWidth, 75.0f);
    const plat::ui::Rect area = book->PageRectToDevice(1, std::array<double, 4>{50, 100, 250, 180}.data()).normalized();
    EXPECT_EQ(pen->area.left, area.left);
    EXPECT_EQ(pen->area.bottom, area.bottom + 31);
    EXPECT_EQ(pen->list, u"");

    // Nothing drawn: nothing placed, the window closes.
    view->OnDocEvent(DOC_EVENT_PEN_DONE, 0);
    EXPECT_EQ(Value(u"sign"), u"");
    EXPECT_FALSE(layer->IsPenOpen());
    EXPECT_EQ(book->m_modified, 0);

    OpenSign();
    const int first = Commit();
    OpenSign();
    EXPECT_EQ(pen->list, plat::Utf8ToUtf16(std::to_string(first)));
    const int second = Commit();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(Value(u"sign"), plat::Utf8ToUtf16(std::to_string(first) + "," + std::to_string(second)));
    EXPECT_EQ(book->m_modified, 1);

    // Cleared from a list with spaces and an empty token: both come off,
    // the field empties and the window opens again.
    OpenSign();
    pen->list = plat::Utf8ToUtf16(" " + std::to_string(first) + " , ," + std::to_string(second) + " ");
    const int opened = pen->opened;
    view->OnDocEvent(DOC_EVENT_PEN_CLEARED, 0);
    EXPECT_EQ(Value(u"sign"), u"");
    EXPECT_EQ(pen->list, u"");
    EXPECT_EQ(pen->opened, opened + 1);
    EXPECT_EQ(WritePenFields(*book, first), 0);
    EXPECT_EQ(WritePenFields(*book, second), 0);
}

TEST_F(WidgetPenTest, ListsThatNameNoPlacementEraseNothingAndReadOnlyFieldsTakeNone) {
    Make(MakePenFieldFixture());
    OpenSign();
    const int kept = Commit();
    ASSERT_GT(kept, 0);
    // "0" and "-3" would name every pen field of the document; 10,000 ids
    // of nothing are gone through.
    std::u16string many = u"0,-3,x7, 2.5";
    for (int i = 0; i < 10000; ++i) many += u"," + plat::Utf8ToUtf16(std::to_string(100000 + i));
    OpenSign();
    pen->list = many;
    view->OnDocEvent(DOC_EVENT_PEN_CLEARED, 0);
    EXPECT_EQ(Value(u"sign"), u"");
    EXPECT_EQ(WritePenFields(*book, kept), 1);

    // A read-only pen field opens its window but keeps its value.
    layer->SetFieldFocus(11);
    ASSERT_TRUE(layer->IsPenOpen());
    pen->drawn = true;
    view->OnDocEvent(DOC_EVENT_PEN_DONE, 0);
    EXPECT_EQ(Value(u"ro"), u"");
    // Another field's focus closes the window.
    OpenSign();
    layer->SetFieldFocus(12);
    EXPECT_FALSE(layer->IsPenOpen());
    EXPECT_FALSE(pen->open);
}

// Where the window belongs: over the writing area at the view's zoom and
// scroll, reaching 30 pixels below it.
plat::ui::Rect PenPlace(CPDFBook &book) {
    plat::ui::Rect r = book.PageRectToDevice(1, std::array<double, 4>{50, 100, 250, 180}.data()).normalized();
    r.right += 1;
    r.bottom += 31;
    return r;
}

TEST_F(WidgetPenTest, TheWindowFollowsThePageThroughZoomResizeAndScrollAndKeepsItsDrawing) {
    Make(MakePenFieldFixture());
    OpenSign();
    EXPECT_EQ(pen->area, PenPlace(*book));
    pen->drawn = true;
    const plat::ui::Rect opened = pen->area;
    struct Step {
        const char *what;
        std::function<void()> run;
    } steps[] = {
        {"zoom", [&] { view->ZoomTo(250); }},
        {"scroll", [&] { view->OnScrollBy(40, 60, true); }},
        {"resize",
         [&] {
             window->setClientRect({0, 0, 500, 700});
             view->OnSize();
         }},
    };
    plat::ui::Rect last = opened;
    for (const Step &s : steps) {
        s.run();
        window->drain();
        EXPECT_TRUE(layer->IsPenOpen()) << s.what;
        EXPECT_EQ(pen->area, PenPlace(*book)) << s.what;
        EXPECT_NE(pen->area, last) << s.what;
        last = pen->area;
    }
    EXPECT_TRUE(pen->drawn);
    EXPECT_EQ(pen->opened, 1);
}

TEST_F(WidgetPenTest, AnEditEndedByAnotherFieldsFocusPlacesTheDrawing) {
    Make(MakePenFieldFixture());
    OpenSign();
    pen->drawn = true;
    layer->SetFieldFocus(12);
    EXPECT_FALSE(layer->IsPenOpen());
    const int id = std::atoi(plat::Utf16ToUtf8(Value(u"sign")).c_str());
    EXPECT_GT(id, 0);
    EXPECT_EQ(WritePenFields(*book, id), 1);
    EXPECT_EQ(book->m_modified, 1);
}

}  // namespace
}  // namespace tavro::test

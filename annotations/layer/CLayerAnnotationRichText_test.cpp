// In-place free-text editing through the annotation layer of a real view:
// a typewriter placed and typed into becomes an annotation with one undo
// step, one left empty leaves nothing, emptied annotations are deleted or
// keep their box, and undo gives back the text, RC and Rect.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/CMyPDF.h"
#include "book/UndoStack.h"
#include "core/DynString.h"
#include "core/TextString.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpBitmap.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

class RichTextLayer : public test::AnnotModelBookTest {
protected:
    void Make(const std::vector<std::string> &annots) {
        ASSERT_TRUE(OpenBytes(test::AnnotPages({annots})));
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        PageView::SetLayerFactory(MakeProgramLayers);
        view->OnCreate(nullptr);
        book->m_viewMode = kViewModeSinglePage;
        view->AttachBook(book.get());
        window->drain();
        layer = dynamic_cast<CLayerAnnotation *>(view->FindLayer(kAnnotationLayerName));
        ASSERT_NE(layer, nullptr);
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
    }
    BookPoint At(double x, double y) { return book->PagePointToDeviceD(1, x, y); }
    void Type(const std::u16string &text) {
        ViewMessage typed(WM_CHAR, 0, 0);
        typed.text = text;
        EXPECT_TRUE(view->PreTranslateMessage(typed));
    }
    void Key(unsigned key, unsigned mods = 0) { view->PreTranslateMessage(ViewMessage(WM_KEYDOWN, key, mods)); }
    // A press on the empty page with the hand tool.
    void ClickAway() {
        view->OnCmdMsg(kToolHand);
        view->OnLButtonDown(0, At(500, 50));
        view->OnLButtonUp(0, At(500, 50));
        window->drain();
    }
    void PlaceTypewriter(double x, double y) {
        view->OnCmdMsg(kToolTypewriter);
        view->OnLButtonDown(0, At(x, y));
        view->OnLButtonUp(0, At(x, y));
        window->drain();
    }
    std::u16string Entry(int number, const char *key) {
        AnnotPageSelection selection(*editor(), 1);
        const int at = editor()->FindAnnotByObjNum(number);
        const tavro::DynStringPtr v = editor()->GetStringValue(at, key);
        if (!v) return u"(none)";
        const int n = DecodePDFTextString(v.get(), nullptr, 0);
        std::u16string out(size_t(n) + 1, u'\0');
        DecodePDFTextString(v.get(), out.data(), n + 1);
        out.resize(size_t(n));
        return out;
    }
    int PageAnnotCount() {
        AnnotPageSelection selection(*editor(), 1);
        return editor()->GetAnnotCount();
    }
    CTavroAnnotation *Model(int number) { return manager()->GetAnnotation(manager()->FindByObjNum(number)); }
    void OpenByDoubleClick(CTavroAnnotation *m) {
        const plat::ui::Rect r = book->PageRectToDevice(1, m->rect).normalized();
        view->OnLButtonDblClk(0, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        window->drain();
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    CLayerAnnotation *layer = nullptr;
};

TEST_F(RichTextLayer, ATypewriterLeftEmptyLeavesNothingAndTypedTextMakesOneCreationStep) {
    Make({});
    const int records = book->m_undoStack->GetCount();
    PlaceTypewriter(100, 700);
    ASSERT_TRUE(layer->RichTextEditorOpen());
    ClickAway();
    EXPECT_FALSE(layer->RichTextEditorOpen());
    EXPECT_EQ(manager()->GetCount(), 0);
    EXPECT_EQ(PageAnnotCount(), 0);
    EXPECT_EQ(book->m_undoStack->GetCount(), records);

    PlaceTypewriter(100, 700);
    ASSERT_TRUE(layer->RichTextEditorOpen());
    Type(u"abc");
    ClickAway();
    ASSERT_EQ(manager()->GetCount(), 1);
    CTavroAnnotation *m = manager()->GetAnnotation(0);
    EXPECT_EQ(m->contents, u"abc");
    EXPECT_EQ(Entry(m->annotNumber, "Contents"), u"abc");
    EXPECT_NE(Entry(m->annotNumber, "RC").find(u"abc"), std::u16string::npos);
    // The Rect lies around the text, which starts at the click.
    EXPECT_NEAR(m->rect[0], 100, 2);
    EXPECT_GT(m->rect[2] - m->rect[0], 10);
    EXPECT_GT(m->rect[3] - m->rect[1], 5);
    EXPECT_LT(m->rect[1], 700);
    EXPECT_EQ(book->m_undoStack->GetCount(), records + 1);
    book->m_undoStack->Undo();
    window->drain();
    EXPECT_EQ(PageAnnotCount(), 0);
}

TEST_F(RichTextLayer, AnEmptiedTypewriterIsDeletedAndAnEmptiedTextBoxKeepsItsBox) {
    Make({"<< /Type /Annot /Subtype /FreeText /IT /FreeTextTypewriter /Rect [100 600 200 620] "
          "/DA (0 g /Helv 12 Tf) /Contents (typed) >>",
          "<< /Type /Annot /Subtype /FreeText /Rect [100 300 300 400] /DA (0 g /Helv 12 Tf) /Contents (boxed) >>"});
    OpenByDoubleClick(Model(4));
    ASSERT_TRUE(layer->RichTextEditorOpen());
    Key('A', kModCtrl);
    Key(VK_BACK);
    ClickAway();
    EXPECT_EQ(Model(4), nullptr);
    EXPECT_EQ(PageAnnotCount(), 1);
    book->m_undoStack->Undo();
    window->drain();
    ASSERT_NE(Model(4), nullptr);
    EXPECT_EQ(Entry(4, "Contents"), u"typed");

    const int records = book->m_undoStack->GetPosition();
    OpenByDoubleClick(Model(5));
    ASSERT_TRUE(layer->RichTextEditorOpen());
    Key('A', kModCtrl);
    Key(VK_DELETE);
    ClickAway();
    ASSERT_NE(Model(5), nullptr);
    EXPECT_EQ(Model(5)->contents, u"");
    EXPECT_EQ(Entry(5, "Contents"), u"(none)");
    // RC stays, with an empty paragraph.
    EXPECT_NE(Entry(5, "RC").find(u"<p dir=\"ltr\"></p>"), std::u16string::npos);
    EXPECT_EQ(book->m_undoStack->GetPosition(), records + 1);
}

TEST_F(RichTextLayer, UndoingAnEditGivesBackContentsRcAndRect) {
    Make({"<< /Type /Annot /Subtype /FreeText /Rect [100 300 300 400] /DA (0 g /Helv 12 Tf) /Contents (old) >>"});
    const double before[4] = {Model(4)->rect[0], Model(4)->rect[1], Model(4)->rect[2], Model(4)->rect[3]};
    OpenByDoubleClick(Model(4));
    ASSERT_TRUE(layer->RichTextEditorOpen());
    EXPECT_TRUE(layer->selection().empty());
    Key(VK_END, kModCtrl);
    Type(u" and new\rlines\rmore\rand more\rand more");
    // The editor's own undo takes back the last typed character only.
    Key('Z', kModCtrl);
    ClickAway();
    EXPECT_EQ(Model(4)->contents, u"old and new\nlines\nmore\nand more\nand mor");
    EXPECT_EQ(Entry(4, "Contents"), u"old and new\nlines\nmore\nand more\nand mor");
    EXPECT_NE(Entry(4, "RC").find(u"and mor"), std::u16string::npos);
    book->m_undoStack->Undo();
    window->drain();
    EXPECT_EQ(Model(4)->contents, u"old");
    EXPECT_EQ(Entry(4, "Contents"), u"old");
    EXPECT_EQ(Entry(4, "RC"), u"(none)");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Model(4)->rect[i], before[i], 0.01) << i;
    book->m_undoStack->Redo();
    window->drain();
    EXPECT_EQ(Entry(4, "Contents"), u"old and new\nlines\nmore\nand more\nand mor");
    // Reopening reuses the same editor.
    CAnnotRichTextEdit *first = layer->GetRichTextEditor();
    OpenByDoubleClick(Model(4));
    EXPECT_EQ(layer->GetRichTextEditor(), first);
}

// The editor draws the annotation's image turned with the page at every
// view rotation: the red box, wider than high, fills its turned place, and
// its left-aligned text stays at the page's left end of it.
TEST_F(RichTextLayer, TheEditedImageTurnsWithThePageAtEveryViewRotation) {
    Make({"<< /Type /Annot /Subtype /FreeText /Rect [100 500 400 560] /DA (0 g /Helv 20 Tf) /C [1 0 0] /BS << /W 0 >> "
          "/Contents (WWW) >>"});
    CMyMemDC buffer;
    const double leftEnd[4] = {100, 500, 180, 560}, rightEnd[4] = {320, 500, 400, 560};
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        ClickAway();
        if (rotation > 0) view->OnCmdMsg(kCmdRotateClockwise);
        window->drain();
        OpenByDoubleClick(Model(4));
        ASSERT_TRUE(layer->RichTextEditorOpen());
        const plat::ui::Rect c = window->clientRect();
        ASSERT_TRUE(buffer.Resize(c.right, c.bottom));
        view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
        auto count = [&](const plat::ui::Rect &r, auto test) {
            int n = 0;
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, c.bottom); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.right, c.right); ++x) {
                    const uint32_t p = buffer.row(y)[x];
                    n += test(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)) ? 1 : 0;
                }
            return n;
        };
        const auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
        const auto dark = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
        const plat::ui::Rect box = book->PageRectToDevice(1, Model(4)->rect).normalized();
        const int inside = count(box.inflated(1), red);
        EXPECT_GT(inside, box.width() * box.height() * 6 / 10);
        EXPECT_LT(count(c, red) - inside, 20);
        EXPECT_GT(count(book->PageRectToDevice(1, leftEnd).normalized(), dark), 40);
        EXPECT_EQ(count(book->PageRectToDevice(1, rightEnd).normalized(), dark), 0);
    }
}

// What the page shows of the annotation follows undo and redo of an edit:
// the appearance rewritten in the same object is drawn anew each time.
TEST_F(RichTextLayer, UndoAndRedoOfAnEditRedrawTheAnnotation) {
    Make({"<< /Type /Annot /Subtype /FreeText /Rect [100 300 300 400] /DA (0 g /Helv 24 Tf) /C [1 1 0.8] "
          "/Contents () >>"});
    const auto dark = [&] {
        std::unique_ptr<plat::Bitmap> image =
            book->m_renderer->RenderAnnotAppearance(72, 1, 4, false, false, nullptr, nullptr, nullptr, false);
        plat::BitmapData data;
        if (!image || image->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data) != plat::Ok)
            return -1;
        int n = 0;
        for (int y = 0; y < int(data.Height); ++y)
            for (int x = 0; x < int(data.Width); ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(data.Scan0) +
                                                                      ptrdiff_t(y) * data.Stride)[x];
                n += (p >> 24) > 200 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) < 80 ? 1 : 0;
            }
        image->UnlockBits(&data);
        return n;
    };
    const int empty = dark();
    OpenByDoubleClick(Model(4));
    Type(u"abcdef");
    ClickAway();
    const int typed = dark();
    EXPECT_GT(typed, empty + 100);
    for (int round = 0; round < 2; ++round) {
        view->OnCmdMsg(kCmdUndo);
        window->drain();
        EXPECT_EQ(dark(), empty) << round;
        view->OnCmdMsg(kCmdRedo);
        window->drain();
        EXPECT_EQ(dark(), typed) << round;
    }
}

}  // namespace

// In-place free-text editing through the annotation layer of a real view:
// a typewriter placed and typed into becomes an annotation with one undo
// step, one left empty leaves nothing, emptied annotations are deleted or
// keep their box, and undo gives back the text, RC and Rect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/UndoStack.h"
#include "core/DynString.h"
#include "core/TextString.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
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

}  // namespace

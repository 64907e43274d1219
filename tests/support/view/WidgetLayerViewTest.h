#pragma once
// The widget layer in a real page view of 800 x 1400 over a book with the
// form model, for the layer's tests. Header only: its users link
// app/view/widget.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "bookscripts/BookFormModel.h"
#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "gdiplus/GpGraphics.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "ui/core/Window.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/ViewDC.h"
#include "view/widget/CLayerWidget.h"

namespace tavro::test {

class WidgetLayerTest : public AnnotModelBookTest {
protected:
    WidgetLayerTest() {
        BookServiceFactory f = GetBookServiceFactory();
        f.formModel = MakeBookFormModel;
        SetBookServiceFactory(f);
    }
    void Make(const std::string &pdf) {
        ASSERT_TRUE(OpenBytes(pdf));
        Attach();
    }
    // The view over the open book.
    void Attach() {
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 800, 1400});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        PageView::SetLayerFactory([](CPDFBook *b, plat::Window *w) {
            PageView::LayerList layers = PageView::DefaultLayers(b, w);
            InstallWidgetLayer(&layers, b, w);
            return layers;
        });
        view->OnCreate(nullptr);
        book->m_viewMode = kViewModeOneColumn;
        view->AttachBook(book.get());
        window->drain();
        layer = dynamic_cast<CLayerWidget *>(view->FindLayer(kWidgetLayerName));
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(FormModelOf(*book), nullptr);
    }
    void SetUp() override {
        AnnotModelBookTest::SetUp();
        GetEngineConfig()->addSystemFontDirs(nullptr);
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
    }
    BookPoint At(int page, double x, double y) { return book->PagePointToDeviceD(page, x, y); }
    void Click(int page, double x, double y) {
        view->OnLButtonDown(MK_LBUTTON, At(page, x, y));
        view->OnLButtonUp(0, At(page, x, y));
        window->drain();
    }
    void Key(unsigned key, unsigned mods = 0) {
        if (!view->PreTranslateMessage(ViewMessage(WM_KEYDOWN, key, mods))) view->OnKeyDown(key, 1, mods);
        window->drain();
    }
    void Type(const std::u16string &text) {
        ViewMessage typed(WM_CHAR, 0, 0);
        typed.text = text;
        EXPECT_TRUE(view->PreTranslateMessage(typed));
        window->drain();
    }
    CFormModel *form() { return FormModelOf(*book); }
    // V as a name (check boxes and radio buttons), empty when not one.
    std::string Name(const char16_t *name) {
        const DynStringPtr v = form()->GetFieldString(form()->FindFieldByName(name), "V");
        return v ? v->getCString() : "";
    }
    std::u16string Value(const char16_t *name) {
        return TextStringToU16(form()->GetFieldValue(form()->FindFieldByName(name)).get());
    }
    int Checked(const char16_t *name, int widget = 0) {
        return form()->IsBoxChecked(form()->FindFieldByName(name), widget);
    }

    // What the layer alone draws over a white client area, as 0xAARRGGBB.
    std::vector<uint32_t> LayerPixels() {
        const plat::ui::Rect client = window->clientRect();
        std::vector<uint32_t> pixels(size_t(client.width()) * client.height(), 0xFFFFFFFF);
        const PixelBuffer buffer{reinterpret_cast<uint8_t *>(pixels.data()), client.width(), client.height(),
                                 client.width() * 4};
        std::unique_ptr<plat::Graphics> g =
            plat::Graphics::FromPixels(buffer.pixels, buffer.width, buffer.height, buffer.stride);
        ViewDC dc{g.get(), buffer, client};
        layer->Draw(&dc);
        g->Flush();
        return pixels;
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    CLayerWidget *layer = nullptr;
};

}  // namespace tavro::test

#pragma once
// The program's annotation layer in a real page view of 1000 x 800 over a
// book with the annotation services, for the layer's tests. Header only:
// its users link annotations/layer.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "annotations/layer/CLayerAnnotation.h"
#include "book/BookPaint.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace tavro::test {

class AnnotLayerViewTest : public AnnotModelBookTest {
protected:
    // A view of 1000 x 800 over the pages, page 1 shown.
    void Make(const std::vector<std::vector<std::string>> &pages, int viewMode = kViewModeSinglePage) {
        ASSERT_TRUE(OpenBytes(test::AnnotPages(pages)));
        MakeView(viewMode);
    }
    void MakeView(int viewMode = kViewModeSinglePage) {
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        PageView::SetLayerFactory(MakeProgramLayers);
        view->OnCreate(nullptr);
        book->m_viewMode = viewMode;
        view->AttachBook(book.get());
        window->drain();
        layer = dynamic_cast<CLayerAnnotation *>(view->FindLayer(kAnnotationLayerName));
        ASSERT_NE(layer, nullptr);
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
        ViewSettings().AutoSaveAnnotation = 0;
    }
    // The model of the annotation with that object number.
    CTavroAnnotation *Model(int number) { return manager()->GetAnnotation(manager()->FindByObjNum(number)); }
    // The client point at the middle of a model.
    BookPoint Middle(CTavroAnnotation *m) {
        const plat::ui::Rect r = book->PageRectToDevice(m->page, m->rect).normalized();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    BookPoint Corner(CTavroAnnotation *m) {
        const plat::ui::Rect r = book->PageRectToDevice(m->page, m->rect).normalized();
        return {r.right, r.bottom};
    }
    std::vector<int> Selected() {
        std::vector<int> numbers;
        for (uint32_t n : layer->selection().order()) numbers.push_back(int(n));
        return numbers;
    }
    std::vector<intptr_t> ChangesPosted() {
        std::vector<intptr_t> out;
        for (const auto &[code, arg] : window->takePosts())
            if (code == DOC_EVENT_ANNOTS_CHANGED) out.push_back(arg);
        return out;
    }
    // The highlight's yellow on the view's picture once the pages are drawn.
    int YellowPixels() {
        std::vector<uint32_t> pixels(1000 * 800);
        const PixelBuffer buffer{reinterpret_cast<uint8_t *>(pixels.data()), 1000, 800, 4000};
        for (int round = 0; round < 2; ++round) {
            PaintBookWindow(*book, buffer);
            book->WaitRenderJobs();
            window->drain();
        }
        PaintBookWindow(*book, buffer);
        return int(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFF00; }));
    }
    int PageAnnotCount(int page) {
        AnnotPageSelection selection(*editor(), page);
        return editor()->GetAnnotCount();
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    CLayerAnnotation *layer = nullptr;
};

}  // namespace tavro::test

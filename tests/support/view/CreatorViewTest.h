#pragma once
// A page view without a display over a book with the program's annotation
// services, for the tools that make annotations: drags and clicks played
// through the view, what the tools post, the view's back buffer and the
// annotations of the pages. The program's layers (the annotation layer's
// with them) are optional. Header only: its users link the creators.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace tavro::test {

class CreatorViewTest : public AnnotModelBookTest {
protected:
    // A view of 1000 x 800 over the document, drawn once. layers: the
    // view's layers (its own by default).
    void Make(const std::string &bytes, int viewMode = kViewModeOneColumn, PageView::LayerFactory layers = {}) {
        ASSERT_TRUE(OpenBytes(bytes));
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            sent.emplace_back(code, lParam);
            return view->OnDocEvent(code, lParam);
        });
        PageView::SetLayerFactory(std::move(layers));
        view->OnCreate(nullptr);
        book->m_viewMode = viewMode;
        view->AttachBook(book.get());
        Paint();
        window->takePosts();
        sent.clear();
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
    }
    // Draws the view into the buffer once the pages are rendered.
    void Paint() {
        const plat::ui::Rect c = window->clientRect();
        buffer.Resize(c.right, c.bottom);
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
    // The client point of a page point.
    BookPoint At(int page, double x, double y) { return book->PagePointToDeviceD(page, x, y); }
    // A left-button drag through the view: the pointer passes the points
    // between (the middle when none are given) and is released at `to`.
    void Drag(BookPoint from, BookPoint to, std::vector<BookPoint> between = {}) {
        if (between.empty()) between.push_back({(from.x + to.x) / 2, (from.y + to.y) / 2});
        between.push_back(to);
        host.drag = std::move(between);
        view->OnLButtonDown(MK_LBUTTON, from);
        view->OnLButtonUp(0, to);
        host.drag.clear();
    }
    // A press and release without a move.
    void Click(BookPoint at) {
        host.drag.clear();
        view->OnLButtonDown(MK_LBUTTON, at);
        view->OnLButtonUp(0, at);
    }
    // The annotation-change arguments posted since the last call.
    std::vector<intptr_t> ChangesPosted() {
        std::vector<intptr_t> out;
        for (const auto &[code, arg] : window->takePosts())
            if (code == DOC_EVENT_ANNOTS_CHANGED) out.push_back(arg);
        return out;
    }
    int PageAnnotCount(int page) {
        AnnotPageSelection selection(*editor(), page);
        return editor()->GetAnnotCount();
    }
    CTavroAnnotation *Last() { return manager()->GetAnnotation(manager()->GetCount() - 1); }
    int UndoCount() { return book->m_undoStack->GetCount(); }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    CMyMemDC buffer;
    // What reached the window's event handler, in order.
    std::vector<std::pair<uint32_t, intptr_t>> sent;
};

}  // namespace tavro::test

#include "annotations/richedit/EditorCaret.h"

#include <cmath>

#include "annotations/model/AnnotDrawing.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPageImageCache.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"

namespace tavro {

namespace {

// Scrolling the caret into view keeps this much room around it.
constexpr int kCaretScrollMargin = 20;

}  // namespace

void CaretBlink::Start(std::chrono::milliseconds period, std::function<void()> toggled) {
    Stop();
    if (plat::Timers *timers = plat::services().timers) id_ = timers->start(period, std::move(toggled));
}

void CaretBlink::Stop() {
    plat::Timers *timers = plat::services().timers;
    if (timers && id_) timers->stop(id_);
    id_ = 0;
}

void InvalidateCaretQuad(plat::Window *view, const TQuad &q) {
    view->invalidate({int(std::floor(q.xMin)) - 1, int(std::floor(q.yMin)) - 1, int(std::ceil(q.xMax)) + 1,
                      int(std::ceil(q.yMax)) + 1});
}

void ScrollCaretQuadIntoView(plat::Window *view, CPDFBook *book, const TQuad &q) {
    if (!view || !book) return;
    const plat::ui::Rect client = view->clientRect();
    const BookSize layout = book->GetLayoutSize(RendererResolution(book), 0);
    if (client.width() >= layout.width && client.height() >= layout.height) return;
    const plat::ui::Rect box{int(std::floor(q.xMin)) - kCaretScrollMargin, int(std::floor(q.yMin)) - kCaretScrollMargin,
                             int(std::ceil(q.xMax)) + kCaretScrollMargin, int(std::ceil(q.yMax)) + kCaretScrollMargin};
    plat::ui::Point pos = view->scrollPosition();
    const plat::ui::Point before = pos;
    auto axis = [](int lo, int hi, int clientLo, int clientHi, int *p) {
        if (lo >= clientLo && hi <= clientHi) return;
        if (hi - lo < clientHi - clientLo && lo >= clientLo)
            *p += hi - clientHi;
        else
            *p += lo - clientLo;
        if (*p < 1) *p = 0;
    };
    if (client.width() < layout.width) axis(box.left, box.right, client.left, client.right, &pos.x);
    if (client.height() < layout.height) axis(box.top, box.bottom, client.top, client.bottom, &pos.y);
    if (!(pos == before)) view->setScrollPosition(pos);
}

void DrawEditedAnnotImage(ViewDC *dc, CPDFBook *book, plat::Window *view, const plat::ui::Rect &windowRect, int page,
                          PageAnnotation *annot, const double *annotRect) {
    if (!book || !book->m_bitmaps || !dc->graphics || !view || !annot) return;
    if (windowRect.intersected(view->clientRect()).isEmpty()) return;
    const int zoom = CurrentScreenZoom(book);
    annot->flags &= ~AnnotHiddenInView;
    CachedImage image = book->m_bitmaps->GetAnnotBitmap(page, annot->ref.num, zoom, false, false, nullptr, nullptr,
                                                        true, nullptr, false);
    annot->flags |= AnnotHiddenInView;
    if (!image) return;
    // The image shows the annotation unturned, as the page's image does:
    // it turns with the page at the view rotation.
    plat::Graphics *g = dc->graphics;
    const plat::GraphicsState state = g->Save();
    TransformPageImageToView(g, book, page);
    const plat::ui::Rect r = book->PageRectToImage(page, annotRect, RendererResolution(book)).normalized();
    g->DrawImage(image.get(), float(r.left), float(r.top));
    g->Restore(state);
    image.release();
}

}  // namespace tavro

#include "view/pageturn/PageTurnAnnotations.h"

#include <algorithm>
#include <mutex>

#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpGraphics.h"

namespace tavro {

namespace {

constexpr int32_t kNotDrawn = kAnnotFlagHidden | kAnnotFlagNoView | kAnnotFlagHiddenInView;
constexpr double kPointsPerInch = 72;

// Whether the page bitmaps leave the model out: the self-drawn models
// (notes, attachments, sounds) when a view layer draws them. The others are
// in the bitmaps already and are not drawn twice.
bool LeftOutOfPages(CTavroAnnotManager &manager, const CTavroAnnotation &m) {
    auto *loading = dynamic_cast<LoadingAnnotManager *>(&manager);
    return m.selfDrawn && (!loading || loading->layerDrawsModels);
}

bool Drawn(CTavroAnnotManager &manager, const CTavroAnnotation &m, int page) {
    if (m.page != page || !LeftOutOfPages(manager, m)) return false;
    if (m.dragDrop && (m.dragDrop->type == 0 || m.dragDrop->type == 3)) return true;
    return manager.IsShown(&m, page) && m.opacity > 0 && !(m.flags & kNotDrawn);
}

}  // namespace

void DrawPageAnnotations(CPDFBook &book, plat::Graphics *g, int page, int rotation, const plat::ui::Rect &rect) {
    auto *manager = dynamic_cast<CTavroAnnotManager *>(book.m_annotManager.get());
    double crop[4];
    if (!manager || !g || rect.isEmpty() || !book.GetPageCropBox(page, crop)) return;
    // The resolution at which the page's unturned image is as wide as the
    // rectangle shows it.
    const plat::ui::Rect at72 = book.PageRectToImage(page, crop, kPointsPerInch).normalized();
    const bool turned = rotation == 90 || rotation == 270;
    const int shownWidth = turned ? rect.height() : rect.width();
    if (at72.width() <= 0 || shownWidth <= 0) return;
    const double resolution = kPointsPerInch * shownWidth / at72.width();
    const plat::GraphicsState state = g->Save();
    switch (rotation) {
        case 90: TranslateWorld(g, rect.right, rect.top); break;
        case 180: TranslateWorld(g, rect.right, rect.bottom); break;
        case 270: TranslateWorld(g, rect.left, rect.bottom); break;
        default: TranslateWorld(g, rect.left, rect.top); break;
    }
    if (rotation == 90 || rotation == 180 || rotation == 270) RotateWorld(g, rotation);
    std::lock_guard<std::recursive_mutex> hold(manager->m_lock);
    for (int i = 0, n = manager->GetCount(); i < n; ++i)
        if (CTavroAnnotation *m = manager->GetAnnotation(i); m && Drawn(*manager, *m, page))
            m->DrawOnPage(&book, g, resolution);
    g->Restore(state);
}

void DrawVisibleAnnotations(CPDFBook &book, plat::Graphics *g) {
    if (!book.IsOpen() || !IsPageMode(book.m_viewMode)) return;
    const int last = book.m_firstShownPage + (book.m_viewMode == kViewModeTwoPages ? 1 : 0);
    const int rotation = ViewRotation(&book);
    for (int page = std::max(1, book.m_firstShownPage); page <= last && page <= book.m_pageCount; ++page)
        DrawPageAnnotations(book, g, page, rotation, book.GetPageLayoutRect(page));
}

}  // namespace tavro

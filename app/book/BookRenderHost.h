#pragma once
// What the render jobs and page bitmaps need of their book: the document,
// the layout's page rectangles, the window (reached only by posting and
// invalidating, from any thread) and a few pieces of the book's state. The
// book implements it; tests implement it without a window.
#include <cstdint>

#include "ui/core/Geometry.h"

class CMyPDF;

namespace plat {
class Bitmap;
}

namespace tavro {

class BookRenderHost {
public:
    virtual ~BookRenderHost() = default;

    // --- the document
    virtual CMyPDF *renderer() = 0;  // null when the book has none
    virtual bool isOpen() = 0;
    virtual int pageCount() = 0;
    virtual int currentPage() = 0;

    // --- layout, in layout pixels
    virtual bool isPageVisible(int page) = 0;
    virtual plat::ui::Rect pageLayoutRect(int page) = 0;
    // The window's client rectangle moved by the scroll position; empty
    // without a window.
    virtual plat::ui::Rect visibleLayoutRect() = 0;
    virtual int viewMode() = 0;
    virtual int pageTurnMode() = 0;

    // --- the window (any thread; nothing happens without one)
    virtual bool hasWindow() = 0;
    virtual void invalidateWindow() = 0;
    virtual void notifyThumbnail(int page) = 0;        // DOC_EVENT_THUMBNAIL_READY
    virtual void postAnnotsChanged(intptr_t arg) = 0;  // DOC_EVENT_ANNOTS_CHANGED

    // --- state of the book the bitmaps depend on
    virtual int layerStateKey() = 0;
    // An incremental writer is attached: page bitmaps carry annotations.
    virtual bool writerAttached() = 0;
    // Player books load a page's annotation models before it is rendered.
    virtual bool loadsAnnotModelsFirst() = 0;
    virtual void loadPageAnnots(int page) = 0;
    // Draws the quiz result marks into a rendered image (player books).
    virtual void drawQuizMarks(plat::Bitmap *image, int page, const plat::ui::Rect &rect, double resolution) {}
    // The text service forgets a page, or everything.
    virtual void invalidateTextPage(int page) {}
    virtual void resetTextCache() {}
};

}  // namespace tavro

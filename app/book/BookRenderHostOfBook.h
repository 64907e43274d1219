#pragma once
// The render host of a CPDFBook: what its render jobs and page bitmaps ask
// of the book. Workers never call the window: they post through the book's
// view, and read the visible pages, current page, modes and layer key from
// a copy the user-interface thread keeps current (UpdateVisiblePages after
// layout, scrolling, zoom and layer changes), since the book's own fields
// are plain values its thread writes.
#include <atomic>
#include <mutex>
#include <vector>

#include "book/BookRenderHost.h"

class CPDFBook;

namespace tavro {

// Posted by workers when a visible result is in a cache; the view's handler
// invalidates the whole window.
constexpr int kDocEventBitmapsReady = 56;

class BookRenderHostOfBook : public BookRenderHost {
public:
    explicit BookRenderHostOfBook(CPDFBook &bookA) : book(bookA) {}

    // User-interface thread: records which pages the window shows and the
    // view state workers read.
    void UpdateVisiblePages();

    CMyPDF *renderer() override;
    bool isOpen() override;
    int pageCount() override;
    int currentPage() override;
    bool isPageVisible(int page) override;
    plat::ui::Rect pageLayoutRect(int page) override;
    plat::ui::Rect visibleLayoutRect() override;
    int viewMode() override;
    int pageTurnMode() override;
    bool hasWindow() override;
    void invalidateWindow() override;
    void notifyThumbnail(int page) override;
    void postAnnotsChanged(intptr_t arg) override;
    int layerStateKey() override;
    bool writerAttached() override;
    bool loadsAnnotModelsFirst() override;
    void loadPageAnnots(int page) override;
    void drawQuizMarks(plat::Bitmap *image, int page, const plat::ui::Rect &rect, double resolution) override;

private:
    CPDFBook &book;
    std::mutex lock;
    std::vector<int> visiblePages;  // sorted
    std::atomic<int> shownCurrentPage{1}, shownViewMode{0}, shownPageTurnMode{0}, shownLayerStateKey{0};
    std::atomic<bool> shownWriterAttached{false};
};

}  // namespace tavro

#pragma once
// The page view until the real one is in: binds the document's book to a
// window of the seam, lays the pages out in one column, draws them on a
// worker thread and paints and scrolls them.
#include <QAbstractScrollArea>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ui/core/Window.h"

namespace tavro {

class RendererBook;

class BookView : public QAbstractScrollArea, public plat::Window {
public:
    // Zoom limits in percent.
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 6400;

    explicit BookView(QWidget *parent = nullptr);
    ~BookView() override;

    // The book whose pages are shown; its events come to this window.
    void setBook(RendererBook *book);
    // A document was opened or closed in the book.
    void documentOpened();
    void documentClosed();

    int zoom() const { return zoom_; }
    // A fixed zoom; the window no longer follows the width.
    void setZoom(int percent);
    // Fits the widest page to the window's width, and keeps it fitted when
    // the window changes size.
    void fitWidth();
    bool fitsWidth() const { return fitWidth_; }
    // The first page shown at the top of the window.
    int topPage() const;
    // Scrolls the page to the top of the window.
    void showPage(int page);

    // Where the page lies in the window (viewport coordinates); empty for
    // a page that does not exist.
    QRect pageRect(int page) const;

    // True once a paint left no page of the window waiting for its bitmap.
    bool settled() const;
    bool hasDocument() const { return !pages_.empty(); }

    // --- the window seam
    plat::Rect clientRect() const override;
    plat::Point scrollPosition() const override;
    void setScrollPosition(plat::Point position) override;
    void invalidate(const plat::Rect &rect) override;
    void invalidateAll() override;
    void update() override;
    void setCapture() override;
    void releaseCapture() override;
    bool hasCapture() const override;
    void setCursor(plat::Cursor cursor) override;
    plat::Point clientToScreen(plat::Point p) const override;
    plat::Point screenToClient(plat::Point p) const override;
    int dpi() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void queuePost(uint32_t code, intptr_t lParam) override;

private:
    struct PageBox {
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct Job {
        int page;
        double dpi;
        uint64_t generation;
    };

    double resolution() const;
    void applyZoom(int percent);
    void layoutPages();
    void updateScrollBars();
    // Pages meeting the window (first, last), 0 0 for none.
    void visiblePages(int *first, int *last) const;
    void requestVisiblePages();
    // Drops queued drawings and bitmaps (new zoom or document).
    void resetRendering();
    void pageDrawn(int page, uint64_t generation, QImage image);
    void renderLoop();
    intptr_t onDocEvent(uint32_t code, intptr_t lParam);

    RendererBook *book_ = nullptr;
    int zoom_ = 100;
    bool fitWidth_ = false;
    std::vector<PageBox> pages_;
    int layoutWidth_ = 0, layoutHeight_ = 0;
    std::map<int, QImage> bitmaps_;  // drawn pages of this generation (null: could not be drawn)
    std::set<int> waiting_;          // pages asked of the worker
    bool painted_ = false;

    std::thread worker_;
    std::mutex jobLock_;
    std::condition_variable jobReady_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic<uint64_t> generation_{1};
    std::atomic<bool> cancelDrawing_{false};
};

}  // namespace tavro

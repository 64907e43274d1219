#pragma once
// The page view until the real one is in: binds the document's book to a
// window of the seam, lets the book paint its pages into the view's own
// pixels (CPDFBook::Draw through the paint contract) and scrolls them.
#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <memory>

class CPDFBook;

namespace tavro {

class BookWindow;

class BookView : public QAbstractScrollArea {
public:
    explicit BookView(QWidget *parent = nullptr);
    ~BookView() override;

    // The book shown; its events come to this view's window.
    void setBook(CPDFBook *book);
    // A document was opened or closed in the book.
    void documentOpened();
    void documentClosed();

    int zoom() const;
    // A fixed zoom; the window no longer follows the width.
    void setZoom(int percent);
    // Fits the current page to the window's width, and keeps it fitted when
    // the window changes size.
    void fitWidth();
    bool fitsWidth() const { return fitWidth_; }
    // Scrolls the page to the top of the window.
    void showPage(int page);

    // Where the page lies in the window (viewport coordinates); empty for
    // a page that does not exist or is not laid out.
    QRect pageRect(int page) const;

    // True once a paint left no render job and nothing to repaint.
    bool settled() const;

    // The view's window of the seam (the book's window).
    BookWindow &window() const { return *window_; }
    // Called by the window when the book asks for a repaint.
    void markDirty() { dirty_ = true; }
    // Told when the book's current page changes.
    void setPageListener(std::function<void()> listener) { pageListener_ = std::move(listener); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyZoom(int percent);
    void updateScrollBars();
    intptr_t onDocEvent(uint32_t code, intptr_t lParam);

    CPDFBook *book_ = nullptr;
    std::unique_ptr<BookWindow> window_;
    QImage pixels_;  // premultiplied ARGB, the size of the viewport
    bool fitWidth_ = false;
    bool painted_ = false;
    bool dirty_ = true;
    std::function<void()> pageListener_;
};

}  // namespace tavro

#include "shell/ui/BookView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "book/BookLayout.h"
#include "book/BookPaint.h"
#include "book/BookZoom.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/ViewerSettings.h"
#include "ui/qt/QtWindow.h"

namespace tavro {

// The book's window: the seam's window over the view, seen by the book as
// a scroll window too; a repaint it asks for marks the view unsettled.
class BookWindow : public plat::QtWindow, public CPDFBookScrollWnd {
public:
    explicit BookWindow(BookView *view) : QtWindow(view), view_(view) {}
    void invalidate(const plat::Rect &rect) override {
        view_->markDirty();
        QtWindow::invalidate(rect);
    }
    void invalidateAll() override {
        view_->markDirty();
        QtWindow::invalidateAll();
    }
    bool HasVerticalScrollBar() const override { return view_->verticalScrollBar()->isVisible(); }
    bool HasHorizontalScrollBar() const override { return view_->horizontalScrollBar()->isVisible(); }
    int VerticalScrollBarWidth() const override { return view_->verticalScrollBar()->sizeHint().width(); }
    int HorizontalScrollBarHeight() const override { return view_->horizontalScrollBar()->sizeHint().height(); }

private:
    BookView *view_;
};

namespace {

constexpr int kZoomStepPercent = 10;
constexpr int kScrollStep = 20;

}  // namespace

BookView::BookView(QWidget *parent) : QAbstractScrollArea(parent), window_(std::make_unique<BookWindow>(this)) {
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    window_->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return onDocEvent(code, lParam); });
}

BookView::~BookView() {
    if (book_) book_->m_bookView->Attach(nullptr);
}

void BookView::setBook(CPDFBook *book) {
    if (book_) book_->m_bookView->Attach(nullptr);
    book_ = book;
    if (book_) book_->m_bookView->Attach(window_.get());
    documentOpened();
}

void BookView::documentOpened() {
    painted_ = false;
    dirty_ = true;
    if (book_ && book_->IsOpen()) {
        book_->InitPageRange(book_->m_bookView.get(), std::max(1, book_->m_currentPage));
        applyZoom(book_->GetZoom());
        // A page wider than the window is shown at the window's width.
        const BookRect first = book_->GetPageLayoutRect(book_->m_currentPage);
        if (fitWidth_ || first.right - first.left > viewport()->width()) fitWidth();
    }
    updateScrollBars();
    viewport()->update();
}

void BookView::documentClosed() {
    painted_ = false;
    updateScrollBars();
    viewport()->update();
}

int BookView::zoom() const { return book_ && book_->IsOpen() ? book_->GetZoom() : 100; }

void BookView::setZoom(int percent) {
    fitWidth_ = false;
    applyZoom(percent);
}

void BookView::applyZoom(int percent) {
    if (!book_ || !book_->IsOpen()) return;
    const int page = book_->m_currentPage;
    book_->SetZoom(percent);
    dirty_ = true;
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

void BookView::fitWidth() {
    fitWidth_ = true;
    if (!book_ || !book_->IsOpen()) return;
    applyZoom(book_->ComputeFitZoom(book_->m_currentPage, kFitWidth));
}

void BookView::showPage(int page) {
    if (!book_ || !book_->IsOpen()) return;
    if (!IsContinuousMode(book_->m_viewMode)) {
        verticalScrollBar()->setValue(0);
        return;
    }
    const BookRect r = book_->GetPageLayoutRect(page);
    verticalScrollBar()->setValue(r.top - ViewSettings().PageMargin);
}

QRect BookView::pageRect(int page) const {
    if (!book_ || !book_->IsOpen() || page < 1 || page > book_->m_pageCount) return {};
    const BookRect r = book_->GetPageLayoutRect(page);
    if (r.right <= r.left || r.bottom <= r.top) return {};
    return QRect(r.left - horizontalScrollBar()->value(), r.top - verticalScrollBar()->value(), r.right - r.left,
                 r.bottom - r.top);
}

bool BookView::settled() const {
    return book_ && book_->IsOpen() && painted_ && !dirty_ && book_->GetRenderJobCount() == 0;
}

void BookView::updateScrollBars() {
    const QSize view = viewport()->size();
    const bool open = book_ && book_->IsOpen();
    const int width = open ? book_->m_layoutWidth : 0, height = open ? book_->m_layoutHeight : 0;
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(kScrollStep);
}

void BookView::paintEvent(QPaintEvent *) {
    const QSize size = viewport()->size();
    if (pixels_.size() != size) pixels_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    dirty_ = false;
    if (book_ && book_->IsOpen()) {
        const PixelBuffer buffer{pixels_.bits(), pixels_.width(), pixels_.height(), int(pixels_.bytesPerLine())};
        book_->m_bookView->LendPixels(buffer);
        PaintBookWindow(*book_, buffer);
        painted_ = true;
    } else {
        const uint32_t c = ViewSettings().BackdropColor();
        pixels_.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    QPainter painter(viewport());
    painter.drawImage(0, 0, pixels_);
}

void BookView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    dirty_ = true;
    if (fitWidth_) {
        fitWidth();
    } else {
        if (book_ && book_->IsOpen()) book_->LayoutPages(book_->m_bookView.get());
        updateScrollBars();
    }
}

void BookView::scrollContentsBy(int, int) {
    dirty_ = true;
    if (book_ && book_->IsOpen()) book_->UpdateCurrentPage({0, 0, viewport()->width(), viewport()->height()});
    viewport()->update();
}

void BookView::wheelEvent(QWheelEvent *event) {
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(zoom() + (event->angleDelta().y() > 0 ? kZoomStepPercent : -kZoomStepPercent));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

intptr_t BookView::onDocEvent(uint32_t code, intptr_t lParam) {
    switch (code) {
        case DOC_EVENT_SHOW_PAGE: showPage(int(lParam)); break;
        case DOC_EVENT_CURRENT_PAGE:
            if (pageListener_) pageListener_();
            break;
        case DOC_EVENT_BEFORE_CLOSE:
        case DOC_EVENT_DOC_CLOSED: documentClosed(); break;
        case DOC_EVENT_BOOK_DESTROYED: book_ = nullptr; break;
        default: break;
    }
    return 0;
}

}  // namespace tavro

#include "shell/ui/BookView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "shell/RendererBook.h"
#include "shell/ui/PageImage.h"

namespace tavro {
namespace {

// Pixels per inch at 100 %.
constexpr double kDeviceResolution = 96;
// Space around each page and the backdrop's colour.
constexpr int kPageMargin = 10;
const QColor kBackdrop(40, 40, 40);
// Bitmaps kept beyond the pages in the window, on each side.
constexpr int kKeptPagesAround = 2;
constexpr int kZoomStepPercent = 10;

// Document events the view answers.
constexpr uint32_t kEventDocClosed = 1024;
constexpr uint32_t kEventBeforeClose = 1280;

const QEvent::Type kDocEventType = QEvent::Type(QEvent::User + 100);

class DocEventPost : public QEvent {
public:
    DocEventPost(uint32_t c, intptr_t l) : QEvent(kDocEventType), code(c), lParam(l) {}
    uint32_t code;
    intptr_t lParam;
};

Qt::CursorShape CursorShape(plat::Cursor c) {
    switch (c) {
        case plat::Cursor::IBeam: return Qt::IBeamCursor;
        case plat::Cursor::Wait: return Qt::WaitCursor;
        case plat::Cursor::AppStarting: return Qt::BusyCursor;
        case plat::Cursor::Cross: return Qt::CrossCursor;
        case plat::Cursor::Hand: return Qt::PointingHandCursor;
        case plat::Cursor::SizeAll: return Qt::SizeAllCursor;
        case plat::Cursor::SizeNS: return Qt::SizeVerCursor;
        case plat::Cursor::SizeWE: return Qt::SizeHorCursor;
        case plat::Cursor::SizeNWSE: return Qt::SizeFDiagCursor;
        case plat::Cursor::SizeNESW: return Qt::SizeBDiagCursor;
        case plat::Cursor::No: return Qt::ForbiddenCursor;
        case plat::Cursor::Arrow: break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

BookView::BookView(QWidget *parent) : QAbstractScrollArea(parent) {
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setDocEventHandler([this](uint32_t code, intptr_t lParam) { return onDocEvent(code, lParam); });
    worker_ = std::thread([this] { renderLoop(); });
}

BookView::~BookView() {
    closePosts();
    {
        std::lock_guard<std::mutex> hold(jobLock_);
        stopping_ = true;
        jobs_.clear();
    }
    cancelDrawing_ = true;
    jobReady_.notify_all();
    worker_.join();
    if (book_) book_->bindWindow(nullptr);
}

void BookView::setBook(RendererBook *book) {
    if (book_) book_->bindWindow(nullptr);
    book_ = book;
    if (book_) book_->bindWindow([this](uint32_t code, intptr_t lParam) { return send(code, lParam); });
    documentOpened();
}

double BookView::resolution() const { return zoom_ * kDeviceResolution / 100.0; }

void BookView::documentOpened() {
    resetRendering();
    pages_.clear();
    if (book_ && book_->IsOpen()) {
        layoutPages();
        // A page wider than the window is shown at the window's width.
        if (fitWidth_ || (!pages_.empty() && pages_[0].width + 2 * kPageMargin > viewport()->width())) fitWidth();
    }
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void BookView::documentClosed() {
    resetRendering();
    pages_.clear();
    layoutWidth_ = layoutHeight_ = 0;
    updateScrollBars();
    viewport()->update();
}

void BookView::layoutPages() {
    const int count = book_ ? book_->pageCount() : 0;
    pages_.assign(size_t(count), {});
    int y = kPageMargin, widest = 0;
    for (int i = 0; i < count; ++i) {
        int w = 0, h = 0;
        book_->pageSize(i + 1, resolution(), &w, &h);
        pages_[size_t(i)] = {0, y, std::max(w, 1), std::max(h, 1)};
        widest = std::max(widest, pages_[size_t(i)].width);
        y += pages_[size_t(i)].height + kPageMargin;
    }
    layoutWidth_ = widest + 2 * kPageMargin;
    layoutHeight_ = count ? y : 0;
    for (PageBox &p : pages_) p.x = (layoutWidth_ - p.width) / 2;
}

void BookView::updateScrollBars() {
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, layoutWidth_ - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, layoutHeight_ - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
}

void BookView::setZoom(int percent) {
    fitWidth_ = false;
    applyZoom(percent);
}

void BookView::applyZoom(int percent) {
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    if (percent == zoom_ && !pages_.empty()) return;
    const int page = topPage();
    zoom_ = percent;
    resetRendering();
    layoutPages();
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

void BookView::fitWidth() {
    if (pages_.empty()) return;
    // The widest page at 100 %, then the zoom that makes it fill the window.
    int widest = 0;
    for (int i = 0; i < int(pages_.size()); ++i) {
        int w = 0, h = 0;
        book_->pageSize(i + 1, kDeviceResolution, &w, &h);
        widest = std::max(widest, w);
    }
    const int available = viewport()->width() - 2 * kPageMargin - verticalScrollBar()->sizeHint().width();
    fitWidth_ = true;
    if (widest > 0 && available > 0) applyZoom(int(std::floor(100.0 * available / widest)));
}

void BookView::showPage(int page) {
    if (page < 1 || page > int(pages_.size())) return;
    verticalScrollBar()->setValue(pages_[size_t(page - 1)].y - kPageMargin);
}

int BookView::topPage() const {
    int first = 0, last = 0;
    visiblePages(&first, &last);
    return first;
}

void BookView::visiblePages(int *first, int *last) const {
    *first = *last = 0;
    const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
    for (int i = 0; i < int(pages_.size()); ++i) {
        const PageBox &p = pages_[size_t(i)];
        if (p.y + p.height < top || p.y > bottom) continue;
        if (!*first) *first = i + 1;
        *last = i + 1;
    }
}

bool BookView::settled() const {
    if (!painted_ || pages_.empty()) return false;
    int first = 0, last = 0;
    visiblePages(&first, &last);
    for (int p = first; p && p <= last; ++p)
        if (!bitmaps_.count(p)) return false;
    return true;
}

void BookView::resetRendering() {
    {
        std::lock_guard<std::mutex> hold(jobLock_);
        jobs_.clear();
        ++generation_;
        cancelDrawing_ = true;
    }
    bitmaps_.clear();
    waiting_.clear();
    painted_ = false;
}

void BookView::requestVisiblePages() {
    int first = 0, last = 0;
    visiblePages(&first, &last);
    if (!first) return;
    // Bitmaps far from the window are let go.
    for (auto it = bitmaps_.begin(); it != bitmaps_.end();)
        it = it->first < first - kKeptPagesAround || it->first > last + kKeptPagesAround ? bitmaps_.erase(it)
                                                                                         : std::next(it);
    std::lock_guard<std::mutex> hold(jobLock_);
    for (int p = first; p <= last; ++p) {
        if (bitmaps_.count(p) || waiting_.count(p)) continue;
        waiting_.insert(p);
        jobs_.push_back({p, resolution(), generation_.load()});
    }
    jobReady_.notify_one();
}

void BookView::renderLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(jobLock_);
            jobReady_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = jobs_.front();
            jobs_.pop_front();
            cancelDrawing_ = false;
        }
        QImage image = RenderPageImage(*book_, job.page, job.dpi, &cancelDrawing_);
        if (job.generation != generation_.load()) continue;
        // Delivered on the user-interface thread; dropped when the view is gone.
        QMetaObject::invokeMethod(
            this, [this, job, image] { pageDrawn(job.page, job.generation, image); }, Qt::QueuedConnection);
    }
}

void BookView::pageDrawn(int page, uint64_t generation, QImage image) {
    if (generation != generation_.load()) return;
    waiting_.erase(page);
    bitmaps_[page] = std::move(image);
    viewport()->update(pageRect(page));
}

QRect BookView::pageRect(int page) const {
    if (page < 1 || page > int(pages_.size())) return {};
    const PageBox &box = pages_[size_t(page - 1)];
    // A window wider than the pages shows them centred.
    const int offsetX = std::max(0, (viewport()->width() - layoutWidth_) / 2);
    return QRect(box.x - horizontalScrollBar()->value() + offsetX, box.y - verticalScrollBar()->value(), box.width,
                 box.height);
}

void BookView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kBackdrop);
    int first = 0, last = 0;
    visiblePages(&first, &last);
    for (int p = first; p && p <= last; ++p) {
        const QRect target = pageRect(p);
        if (!target.intersects(event->rect())) continue;
        auto it = bitmaps_.find(p);
        if (it != bitmaps_.end() && !it->second.isNull())
            painter.drawImage(target, it->second);
        else
            painter.fillRect(target, Qt::white);
    }
    painted_ = true;
    requestVisiblePages();
}

void BookView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    if (fitWidth_)
        fitWidth();
    else
        updateScrollBars();
}

void BookView::scrollContentsBy(int, int) { viewport()->update(); }

void BookView::wheelEvent(QWheelEvent *event) {
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(zoom_ + (event->angleDelta().y() > 0 ? kZoomStepPercent : -kZoomStepPercent));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool BookView::event(QEvent *event) {
    if (event->type() == kDocEventType) {
        auto *post = static_cast<DocEventPost *>(event);
        deliver(post->code, post->lParam);
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void BookView::queuePost(uint32_t code, intptr_t lParam) {
    QCoreApplication::postEvent(this, new DocEventPost(code, lParam));
}

intptr_t BookView::onDocEvent(uint32_t code, intptr_t) {
    if (code == kEventBeforeClose || code == kEventDocClosed) documentClosed();
    return 0;
}

plat::Rect BookView::clientRect() const { return {0, 0, viewport()->width(), viewport()->height()}; }

plat::Point BookView::scrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void BookView::setScrollPosition(plat::Point position) {
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

void BookView::invalidate(const plat::Rect &r) { viewport()->update(r.left, r.top, r.width(), r.height()); }
void BookView::invalidateAll() { viewport()->update(); }
void BookView::update() { viewport()->repaint(); }
void BookView::setCapture() { viewport()->grabMouse(); }
void BookView::releaseCapture() { viewport()->releaseMouse(); }
bool BookView::hasCapture() const { return QWidget::mouseGrabber() == viewport(); }
void BookView::setCursor(plat::Cursor cursor) { viewport()->setCursor(CursorShape(cursor)); }

plat::Point BookView::clientToScreen(plat::Point p) const {
    const QPoint g = viewport()->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

plat::Point BookView::screenToClient(plat::Point p) const {
    const QPoint c = viewport()->mapFromGlobal(QPoint(p.x, p.y));
    return {c.x(), c.y()};
}

int BookView::dpi() const { return logicalDpiX(); }

}  // namespace tavro

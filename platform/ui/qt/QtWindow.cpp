#include "ui/qt/QtWindow.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace plat {
namespace {

const QEvent::Type kDocEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct DocEvent : QEvent {
    DocEvent(uint32_t c, intptr_t l) : QEvent(kDocEventType), code(c), lParam(l) {}
    uint32_t code;
    intptr_t lParam;
};

QRect ToQRect(const ui::Rect &r) { return QRect(r.left, r.top, r.width(), r.height()); }

}  // namespace

class QtWindow::Receiver : public QObject {
public:
    explicit Receiver(QtWindow *owner) : owner_(owner) {}
    bool event(QEvent *e) override {
        if (e->type() != kDocEventType) return QObject::event(e);
        auto *doc = static_cast<DocEvent *>(e);
        owner_->deliver(doc->code, doc->lParam);
        return true;
    }

private:
    QtWindow *owner_;
};

QtWindow::QtWindow(QWidget *widget) : widget_(widget), receiver_(std::make_unique<Receiver>(this)) {}

// Closing posts first: no worker may reach the receiver while it goes, and
// Qt drops the events still queued for it.
QtWindow::~QtWindow() { closePosts(); }

void QtWindow::queuePost(uint32_t code, intptr_t lParam) {
    QCoreApplication::postEvent(receiver_.get(), new DocEvent(code, lParam));
}

QWidget *QtWindow::surface() const {
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget_.data())) return area->viewport();
    return widget_;
}

ui::Rect QtWindow::clientRect() const {
    QWidget *w = surface();
    return w ? ui::Rect{0, 0, w->width(), w->height()} : ui::Rect{};
}

ui::Point QtWindow::scrollPosition() const {
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget_.data()))
        return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
    return scroll_;
}

void QtWindow::setScrollPosition(ui::Point position) {
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget_.data())) {
        area->horizontalScrollBar()->setValue(position.x);
        area->verticalScrollBar()->setValue(position.y);
        return;
    }
    scroll_ = position;
}

void QtWindow::invalidate(const ui::Rect &rect) {
    if (QWidget *w = surface()) {
        pending_ |= ToQRect(rect);
        w->update(ToQRect(rect));
    }
}

void QtWindow::invalidateAll() {
    if (QWidget *w = surface()) {
        pending_ = w->rect();
        w->update();
    }
}

void QtWindow::deliverPendingInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtWindow::setFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void QtWindow::update() {
    QWidget *w = surface();
    if (!w || pending_.isEmpty()) return;
    w->repaint(pending_);
    pending_ = QRect();
}

void QtWindow::setCapture() {
    if (QWidget *w = surface()) w->grabMouse();
}

void QtWindow::releaseCapture() {
    if (QWidget *w = surface()) w->releaseMouse();
}

bool QtWindow::hasCapture() const { return surface() && QWidget::mouseGrabber() == surface(); }

void QtWindow::setCursor(Cursor cursor) {
    if (QWidget *w = surface()) w->setCursor(QtCursorShape(cursor));
}

ui::Point QtWindow::clientToScreen(ui::Point p) const {
    QWidget *w = surface();
    if (!w) return p;
    const QPoint g = w->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

ui::Point QtWindow::screenToClient(ui::Point p) const {
    QWidget *w = surface();
    if (!w) return p;
    const QPoint c = w->mapFromGlobal(QPoint(p.x, p.y));
    return {c.x(), c.y()};
}

int QtWindow::dpi() const {
    QWidget *w = surface();
    return w ? w->logicalDpiX() : 96;
}

// The native window the widget lies in: asking a child for its own id
// would make it a native window of its own.
uintptr_t QtWindow::nativeId() const { return widget_ ? uintptr_t(widget_->effectiveWinId()) : 0; }

Qt::CursorShape QtCursorShape(Cursor cursor) {
    switch (cursor) {
        case Cursor::Arrow: return Qt::ArrowCursor;
        case Cursor::IBeam: return Qt::IBeamCursor;
        case Cursor::Wait: return Qt::WaitCursor;
        case Cursor::AppStarting: return Qt::BusyCursor;
        case Cursor::Cross: return Qt::CrossCursor;
        case Cursor::Hand: return Qt::PointingHandCursor;
        case Cursor::SizeAll: return Qt::SizeAllCursor;
        case Cursor::SizeNS: return Qt::SizeVerCursor;
        case Cursor::SizeWE: return Qt::SizeHorCursor;
        case Cursor::SizeNWSE: return Qt::SizeFDiagCursor;
        case Cursor::SizeNESW: return Qt::SizeBDiagCursor;
        case Cursor::No: return Qt::ForbiddenCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace plat

#include "ui/qt/TrackerDriver.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace plat {
namespace {

// Sees every input event of the application while a drag runs; the events
// it feeds the core go no further.
class TrackFilter : public QObject {
public:
    TrackFilter(QWidget *view, TrackerCore &core, QEventLoop &loop) : view_(view), core_(core), loop_(loop) {}

    bool eventFilter(QObject *, QEvent *e) override {
        switch (e->type()) {
            case QEvent::MouseMove: {
                core_.moveTo(ViewPoint(static_cast<QMouseEvent *>(e)));
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto *me = static_cast<QMouseEvent *>(e);
                if (me->button() == Qt::LeftButton) {
                    core_.finish(ViewPoint(me));
                    loop_.exit(0);
                }
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) Cancel();
                return true;
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) Cancel();
                return true;
            case QEvent::KeyRelease:
            case QEvent::Wheel: return true;
            case QEvent::ApplicationDeactivate: Cancel(); return false;
            default: return false;
        }
    }

    void Cancel() {
        core_.cancel();
        loop_.exit(0);
    }

private:
    ui::Point ViewPoint(QMouseEvent *e) const {
        if (!view_) return {};
        const QPoint p = view_->mapFromGlobal(e->globalPosition().toPoint());
        return {p.x(), p.y()};
    }

    QPointer<QWidget> view_;
    TrackerCore &core_;
    QEventLoop &loop_;
};

}  // namespace

bool TrackMouse(QWidget *view, TrackerCore &core, ui::Point start) {
    if (!view) return false;
    core.begin(start);
    QPointer<QWidget> guard(view);
    QEventLoop loop;
    TrackFilter filter(view, core, loop);
    // The view going away ends the drag as a cancel.
    const QMetaObject::Connection gone = QObject::connect(view, &QObject::destroyed, &loop, [&] { filter.Cancel(); });
    qApp->installEventFilter(&filter);
    view->grabMouse();
    loop.exec();
    qApp->removeEventFilter(&filter);
    QObject::disconnect(gone);
    if (guard) guard->releaseMouse();
    if (core.state() == TrackerCore::State::Tracking) core.cancel();
    return core.state() == TrackerCore::State::Finished;
}

}  // namespace plat

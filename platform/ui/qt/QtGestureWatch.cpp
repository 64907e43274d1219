#include "ui/qt/QtGestureWatch.h"

#include <QCoreApplication>
#include <QEvent>

#include "ui/core/UserGesture.h"

namespace plat {

QtGestureWatch::QtGestureWatch() {
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

QtGestureWatch::~QtGestureWatch() {
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool QtGestureWatch::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            if (event->spontaneous()) NoteUserGesture();
            break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace plat

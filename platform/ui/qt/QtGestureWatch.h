#pragma once
// Notes the user's own presses of mouse buttons and keys anywhere in the
// application as gestures (ui/core/UserGesture.h); events the program posts
// itself are not spontaneous and are not counted.
#include <QObject>

namespace plat {

class QtGestureWatch : public QObject {
public:
    // Watches the running QApplication (none: does nothing).
    QtGestureWatch();
    ~QtGestureWatch() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace plat

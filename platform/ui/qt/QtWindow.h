#pragma once
// plat::Window over a QWidget. Posted document events travel as queued Qt
// events to a receiver on the user-interface thread. A QAbstractScrollArea
// is seen through its viewport and scroll bars.
#include "ui/core/Window.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

namespace plat {

class QtWindow : public Window {
public:
    // Does not own the widget; construct on the user-interface thread.
    explicit QtWindow(QWidget *widget);
    ~QtWindow() override;

    ui::Rect clientRect() const override;
    ui::Point scrollPosition() const override;
    void setScrollPosition(ui::Point position) override;
    void invalidate(const ui::Rect &rect) override;
    void invalidateAll() override;
    void update() override;
    void deliverPendingInput() override;
    void setFocus() override;
    void setCapture() override;
    void releaseCapture() override;
    bool hasCapture() const override;
    void setCursor(Cursor cursor) override;
    ui::Point clientToScreen(ui::Point p) const override;
    ui::Point screenToClient(ui::Point p) const override;
    int dpi() const override;
    uintptr_t nativeId() const override;

    QWidget *widget() const { return widget_; }

protected:
    void queuePost(uint32_t code, intptr_t lParam) override;

private:
    class Receiver;
    QWidget *surface() const;  // where painting and the mouse happen

    QPointer<QWidget> widget_;
    std::unique_ptr<Receiver> receiver_;
    ui::Point scroll_;  // for widgets without scroll bars
    QRect pending_;
};

// The Qt cursor shape of a seam cursor.
Qt::CursorShape QtCursorShape(Cursor cursor);

}  // namespace plat

#pragma once
// The back buffer of a book window on Qt: the pixels the core draws into,
// the image over them that paints, and what the next paint recomposes.
#include <QImage>
#include <QRegion>
#include <functional>

#include "view/CMyMemDC.h"

class QPaintDevice;

namespace tavro {

class ViewBackBuffer {
public:
    CMyMemDC &dc() { return buffer_; }
    const CMyMemDC &dc() const { return buffer_; }
    // Something waits to be recomposed.
    bool pending() const { return !invalid_.isEmpty(); }
    void invalidate(const QRegion &area) { invalid_ += area; }
    // The pixels move by (dx, dy): what waited moves with them, and the
    // strips they uncover wait too.
    void scroll(int dx, int dy);
    // Matches size, handing adopt the new pixels (empty ones when they
    // could not be had); everything waits after a change. False without
    // pixels.
    bool fit(QSize size, const std::function<void(const PixelBuffer &)> &adopt);
    // Takes what waits, clipped to size, as area; false when nothing waits.
    bool takePending(QSize size, plat::ui::Rect *area);
    // The rectangle of the pixels onto device, as they stand.
    void paint(QPaintDevice *device, const QRect &rect) const;

private:
    CMyMemDC buffer_;
    QImage image_;     // over buffer_'s pixels
    QRegion invalid_;  // what the next paint recomposes
};

}  // namespace tavro

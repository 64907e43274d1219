#include "view/ui/ViewBackBuffer.h"

#include <QPainter>

void tavro::ViewBackBuffer::scroll(int dx, int dy) {
    const QRect all(0, 0, buffer_.width(), buffer_.height());
    invalid_.translate(dx, dy);
    invalid_ &= all;
    for (const plat::ui::Rect &r : buffer_.Scroll(dx, dy)) invalid_ += QRect(r.left, r.top, r.width(), r.height());
}

bool tavro::ViewBackBuffer::fit(QSize size, const std::function<void(const PixelBuffer &)> &adopt) {
    if (buffer_.width() == size.width() && buffer_.height() == size.height()) return true;
    const bool resized = buffer_.Resize(size.width(), size.height());
    // The old pixels are gone: nothing may draw into them.
    adopt(resized ? buffer_.pixels() : PixelBuffer{});
    if (!resized) {
        image_ = QImage();
        return false;
    }
    const PixelBuffer p = buffer_.pixels();
    image_ = QImage(p.pixels, p.width, p.height, p.stride, QImage::Format_ARGB32_Premultiplied);
    invalid_ = QRect(QPoint(0, 0), size);
    return true;
}

bool tavro::ViewBackBuffer::takePending(QSize size, plat::ui::Rect *area) {
    if (invalid_.isEmpty()) return false;
    const QRect r = invalid_.boundingRect() & QRect(QPoint(0, 0), size);
    invalid_ = QRegion();
    *area = plat::ui::Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return true;
}

void tavro::ViewBackBuffer::paint(QPaintDevice *device, const QRect &rect) const {
    if (image_.isNull()) return;
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), image_, rect);
}

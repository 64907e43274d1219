#include "ui/qt/QtImage.h"

#include <cstring>

namespace plat {

QImage ToQImage(const Image &image) {
    if (image.empty() || image.pixels.size() < size_t(image.width) * size_t(image.height)) return {};
    QImage wrapped(reinterpret_cast<const uchar *>(image.pixels.data()), image.width, image.height, image.width * 4,
                   QImage::Format_ARGB32_Premultiplied);
    return wrapped.copy();
}

Image FromQImage(const QImage &source) {
    if (source.isNull()) return {};
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Image out;
    out.width = argb.width();
    out.height = argb.height();
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[size_t(y) * out.width], argb.constScanLine(y), size_t(out.width) * 4);
    return out;
}

}  // namespace plat

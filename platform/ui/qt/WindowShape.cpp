#include "ui/qt/WindowShape.h"

#include <QWidget>
#include <algorithm>

namespace plat {
namespace {

constexpr int kOpaquePercent = 100;

}  // namespace

QRegion RegionWithoutColor(const QImage &picture, QColor key) {
    if (picture.isNull()) return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb k = key.rgb() | 0xFF000000u;
    // Each row's runs of other colours, joined into one region at the end.
    QList<QRect> runs;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && (row[x] | 0xFF000000u) == k) ++x;
            const int start = x;
            while (x < rgb.width() && (row[x] | 0xFF000000u) != k) ++x;
            if (x > start) runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

void ShapeLayeredWindow(QWidget *window, const QImage &background, std::optional<QColor> key, int opacityPercent) {
    if (!window) return;
    if (key && !background.isNull())
        window->setMask(RegionWithoutColor(background, *key));
    else
        window->clearMask();
    window->setWindowOpacity(std::clamp(opacityPercent, 0, kOpaquePercent) / double(kOpaquePercent));
}

}  // namespace plat

#include "support/ui/qt/GrabCheck.h"

#include <QDir>
#include <QSet>
#include <QWidget>
#include <cstring>

#include "support/Fixtures.h"

namespace tavro::test {

RgbImage RgbOfImage(const QImage &in) {
    const QImage rgb = in.convertToFormat(QImage::Format_RGB888);
    RgbImage out;
    out.width = rgb.width();
    out.height = rgb.height();
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * size_t(out.width) * 3, rgb.constScanLine(y), size_t(out.width) * 3);
    return out;
}

QImage GrabWidget(QWidget *widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

int DistinctColors(const QImage &image, int limit) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(row[x]);
            if (seen.size() >= limit) return limit;
        }
    }
    return int(seen.size());
}

QString SaveGrab(const QImage &image, const QString &name) {
    const QString folder = QString::fromStdString(SourcePath("out"));
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    image.save(path);
    return path;
}

}  // namespace tavro::test

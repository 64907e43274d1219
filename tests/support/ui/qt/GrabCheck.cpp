#include "support/ui/qt/GrabCheck.h"

#include <QDir>
#include <QSet>
#include <QWidget>

#include "support/Fixtures.h"

namespace tavro::test {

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

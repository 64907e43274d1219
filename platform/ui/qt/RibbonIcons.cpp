#include "ui/qt/RibbonIcons.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "ui/qt/RibbonStrips.h"

#include <algorithm>

namespace plat {
namespace {

constexpr int kMarks = 5;
constexpr int kHues = 12;
constexpr int kHueStep = 360 / kHues;

}  // namespace

namespace {

bool HoldsCells(QSize strip, int size, size_t count) {
    return size > 0 && strip.isValid() && strip.width() >= size * int(count) && strip.height() >= size;
}

}  // namespace

bool RibbonIcons::addStrip(const QImage &strip, int size, const std::vector<int> &ids) {
    if (strip.isNull() || !HoldsCells(strip.size(), size, ids.size())) return false;
    putCells(strip, size, ids, strips_++);
    return true;
}

bool RibbonIcons::addStripFile(const QString &path, int size, const std::vector<int> &ids) {
    // The header alone: the picture is decoded when an icon is wanted.
    if (!HoldsCells(QImageReader(path).size(), size, ids.size())) return false;
    files_.push_back({path, size, ids, strips_++});
    return true;
}

void RibbonIcons::putCells(const QImage &strip, int size, const std::vector<int> &ids, int order) const {
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == 0) continue;
        auto it = cells_.find({ids[i], size});
        if (it != cells_.end() && it->second.strip > order) continue;
        cells_[{ids[i], size}] = {strip.copy(int(i) * size, 0, size, size), order};
    }
}

void RibbonIcons::readFilesOf(int id) const {
    for (StripFile &file : files_) {
        if (file.read || std::find(file.ids.begin(), file.ids.end(), id) == file.ids.end()) continue;
        file.read = true;
        // A picture that does not decode leaves its icons drawn.
        const QImage strip(file.path);
        if (!strip.isNull() && HoldsCells(strip.size(), file.size, file.ids.size()))
            putCells(strip, file.size, file.ids, file.strip);
    }
}

bool RibbonIcons::has(int id, int size) const {
    readFilesOf(id);
    return cells_.count({id, size}) != 0;
}

int LoadProgramStrips(RibbonIcons &icons, bool basic) {
    // The strips make-ribbon-icons drew, beside the program.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/Ribbon/");
    int taken = 0;
    for (const Strip &s : kStrips) {
        if (IsBasicStrip(s.id) != basic) continue;
        if (icons.addStripFile(folder + QStringLiteral("strip-%1.png").arg(s.id), s.size, s.commands)) ++taken;
    }
    return taken;
}

QIcon ProgramIcon(int id, int size) {
    static RibbonIcons *icons = [] {
        auto *loaded = new RibbonIcons;
        LoadProgramStrips(*loaded, false);
        return loaded;
    }();
    return icons->icon(id, size);
}

QIcon RibbonIcons::icon(int id, int size) const {
    readFilesOf(id);
    auto it = cells_.find({id, size});
    if (it != cells_.end()) return QIcon(QPixmap::fromImage(it->second.image));
    for (const auto &[key, cell] : cells_)
        if (key.first == id)
            return QIcon(
                QPixmap::fromImage(cell.image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return QIcon(QPixmap::fromImage(DrawPlainIcon(id, size)));
}

QImage DrawPlainIcon(int id, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const unsigned h = unsigned(id) * 2654435761u;  // spreads neighbouring ids
    const QColor base = QColor::fromHsv(int((h >> 8) % kHues) * kHueStep, 150, 200);
    const qreal m = size / 16.0;
    QRectF tile(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QPen(base.darker(140), m));
    p.setBrush(base);
    p.drawRoundedRect(tile, 3 * m, 3 * m);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    const QRectF inner = tile.adjusted(4 * m, 4 * m, -4 * m, -4 * m);
    switch ((h >> 16) % kMarks) {
        case 0: p.drawEllipse(inner); break;
        case 1: p.drawRect(inner.adjusted(m, m, -m, -m)); break;
        case 2: {
            QPainterPath tri;
            tri.moveTo(inner.center().x(), inner.top());
            tri.lineTo(inner.bottomRight());
            tri.lineTo(inner.bottomLeft());
            tri.closeSubpath();
            p.drawPath(tri);
            break;
        }
        case 3:
            for (int i = 0; i < 3; ++i)
                p.drawRect(
                    QRectF(inner.left(), inner.top() + i * inner.height() / 3, inner.width(), inner.height() / 5));
            break;
        default: {
            QPainterPath diamond;
            diamond.moveTo(inner.center().x(), inner.top());
            diamond.lineTo(inner.right(), inner.center().y());
            diamond.lineTo(inner.center().x(), inner.bottom());
            diamond.lineTo(inner.left(), inner.center().y());
            diamond.closeSubpath();
            p.drawPath(diamond);
        }
    }
    return image;
}

}  // namespace plat

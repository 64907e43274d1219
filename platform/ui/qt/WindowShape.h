#pragma once
// The nearest Qt gives to layered windows with a colour key and to window
// regions: the pixels of the key colour become a mask (clicks fall through
// them, as with a region; edges are not blended), and the opacity in
// percent becomes the window opacity (on platforms that composite).
#include <QColor>
#include <QImage>
#include <QRegion>
#include <optional>

class QWidget;

namespace plat {

// The region of the picture's pixels whose colour is not the key.
QRegion RegionWithoutColor(const QImage &picture, QColor key);
// Shapes a top-level window: the key's pixels of its background picture
// are cut out and the rest drawn at opacity percent (0..100, clamped).
void ShapeLayeredWindow(QWidget *window, const QImage &background, std::optional<QColor> key, int opacityPercent);

}  // namespace plat

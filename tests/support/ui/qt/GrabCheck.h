#pragma once
// Pixel checks of what a widget drew, by QWidget::grab(). A failing check
// saves the grab as out/<name>.png in the source tree.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include "support/ImageCompare.h"
#include "support/ui/qt/QtPrinters.h"

class QWidget;

namespace tavro::test {

// The widget drawn into an image now.
QImage GrabWidget(QWidget *widget);
// How many distinct colours the image has (stops counting at limit).
int DistinctColors(const QImage &image, int limit = 64);
// The image's RGB, for comparisons with a reference rendering.
RgbImage RgbOfImage(const QImage &image);
// Saves the image to out/<name>.png; returns the path.
QString SaveGrab(const QImage &image, const QString &name);

// Pixels inside the area (clipped to the image) for which test holds.
template <class Test>
int CountPixels(const QImage &image, const QRect &area, Test test) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += test(QColor(image.pixel(x, y))) ? 1 : 0;
    return n;
}

}  // namespace tavro::test

// True when the grab has at least minColors colours; saves it otherwise.
#define EXPECT_DRAWN(widget, name, minColors)                                                                          \
    do {                                                                                                               \
        const QImage grab_ = tavro::test::GrabWidget(widget);                                                          \
        const int colors_ = tavro::test::DistinctColors(grab_);                                                        \
        EXPECT_GE(colors_, minColors) << "saved " << tavro::test::SaveGrab(grab_, name).toStdString();                 \
    } while (0)

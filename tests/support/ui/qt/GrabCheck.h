#pragma once
// Pixel checks of what a widget drew, by QWidget::grab(). A failing check
// saves the grab as out/<name>.png in the source tree.
#include <QImage>
#include <QString>

#include "support/ui/qt/QtPrinters.h"

class QWidget;

namespace tavro::test {

// The widget drawn into an image now.
QImage GrabWidget(QWidget *widget);
// How many distinct colours the image has (stops counting at limit).
int DistinctColors(const QImage &image, int limit = 64);
// Saves the image to out/<name>.png; returns the path.
QString SaveGrab(const QImage &image, const QString &name);

}  // namespace tavro::test

// True when the grab has at least minColors colours; saves it otherwise.
#define EXPECT_DRAWN(widget, name, minColors)                                                                          \
    do {                                                                                                               \
        const QImage grab_ = tavro::test::GrabWidget(widget);                                                          \
        const int colors_ = tavro::test::DistinctColors(grab_);                                                        \
        EXPECT_GE(colors_, minColors) << "saved " << tavro::test::SaveGrab(grab_, name).toStdString();                 \
    } while (0)

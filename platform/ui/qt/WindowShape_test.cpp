#include "ui/qt/WindowShape.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(WindowShapeTest, TheKeyColourIsCutOutAndOpacityClamped) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 255));  // the key
    QPainter(&picture).fillRect(QRect(10, 5, 20, 10), QColor(30, 60, 90));
    const QRegion region = RegionWithoutColor(picture, QColor(255, 0, 255));
    EXPECT_EQ(region.boundingRect(), QRect(10, 5, 20, 10));
    EXPECT_TRUE(region.contains(QPoint(15, 8)));
    EXPECT_FALSE(region.contains(QPoint(2, 2)));

    QWidget window;
    ShapeLayeredWindow(&window, picture, QColor(255, 0, 255), 150);
    EXPECT_EQ(window.mask().boundingRect(), QRect(10, 5, 20, 10));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    ShapeLayeredWindow(&window, picture, std::nullopt, 40);
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_NEAR(window.windowOpacity(), 0.4, 0.01);
}

}  // namespace
}  // namespace plat

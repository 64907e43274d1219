// The link tools' cursors: each id has a picture of its own with its hot
// spot on it; other ids have none.
#include "view/ui/LinkCursors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <vector>

namespace {

TEST(LinkCursors, EachIdHasItsOwnPicture) {
    const int ids[] = {502, 503, 504, 323, 328, 7057, 30983, 30984, 30985, 30986};
    std::vector<QImage> seen;
    for (int id : ids) {
        const std::optional<QCursor> c = tavro::LinkCursor(id);
        ASSERT_TRUE(c) << id;
        const QImage image = c->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << id;
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 20) << id;
        EXPECT_TRUE(QRect(0, 0, image.width(), image.height()).contains(c->hotSpot())) << id;
        for (const QImage &other : seen) EXPECT_NE(image, other) << id;
        seen.push_back(image);
    }
    EXPECT_FALSE(tavro::LinkCursor(505));
}

}  // namespace

#include "book/BookTransforms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavro {
namespace {

constexpr CropBox kCrop{50, 30, 662, 822};  // away from the origin

// The page rectangle of the crop box at 150 % (pixels per point 1.5).
PageFrame Frame(int theta, bool wholePage) {
    const double s = 1.5;
    const int w = int(std::lround((kCrop.x1 - kCrop.x0) * s)), h = int(std::lround((kCrop.y1 - kCrop.y0) * s));
    const bool swap = theta == 90 || theta == 270;
    plat::ui::Rect r{37, 11, 37 + (swap ? h : w), 11 + (swap ? w : h)};
    if (wholePage) r = WholePageShift(r, theta);
    return {r, theta, s, kCrop};
}

TEST(BookTransforms, DeviceToPageAndBackWithinAPixel) {
    for (int theta : {0, 90, 180, 270})
        for (bool whole : {false, true}) {
            const PageFrame f = Frame(theta, whole);
            for (int y = f.rect.top; y < f.rect.bottom; y += 37)
                for (int x = f.rect.left; x < f.rect.right; x += 41) {
                    double px, py;
                    ASSERT_TRUE(PixelToPage(f, x, y, &px, &py));
                    const BookPoint back = PageToPixelPoint(f, float(px), float(py));
                    EXPECT_LE(std::abs(back.x - x), 1) << theta << " " << x << "," << y;
                    EXPECT_LE(std::abs(back.y - y), 1) << theta << " " << x << "," << y;
                }
        }
}

TEST(BookTransforms, CornersAndShift) {
    // The crop origin maps to the bottom-left corner at 0 degrees.
    const PageFrame f0 = Frame(0, false);
    EXPECT_EQ(PageToPixelPoint(f0, kCrop.x0, kCrop.y0), (BookPoint{f0.rect.left, f0.rect.bottom}));
    // Whole-page bitmaps at 180 degrees: 2 pixels right and down.
    const BookPoint tiled = PageToPixelPoint(Frame(180, false), 100, 100);
    const BookPoint whole = PageToPixelPoint(Frame(180, true), 100, 100);
    EXPECT_EQ(whole.x - tiled.x, 2);
    EXPECT_EQ(whole.y - tiled.y, 2);
    EXPECT_EQ(WholePageShift({0, 0, 10, 10}, 90), (plat::ui::Rect{2, 0, 12, 10}));
    EXPECT_EQ(WholePageShift({0, 0, 10, 10}, 270), (plat::ui::Rect{0, 2, 10, 12}));
    EXPECT_EQ(WholePageShift({0, 0, 10, 10}, 0), (plat::ui::Rect{0, 0, 10, 10}));
    // Rotate 90 under a view rotation of 270 is no rotation at all.
    EXPECT_EQ(TotalRotation(270, 90), 0);
    EXPECT_EQ(TotalRotation(90, 90), 180);
    // An unhandled angle gives the origin.
    PageFrame odd = f0;
    odd.theta = 45;
    EXPECT_EQ(PageToPixelPoint(odd, 100, 100), (BookPoint{0, 0}));
}

TEST(BookTransforms, PointsFarOffThePageStayWithinWholePixels) {
    const PageFrame f = Frame(0, false);
    const BookPoint far = PageToPixelPoint(f, 1e30, -1e30);
    EXPECT_EQ(far.x, int32_t(kMaxPixelCoordinate));
    EXPECT_EQ(far.y, int32_t(kMaxPixelCoordinate));
    EXPECT_EQ(PageToPixelPoint(f, std::nan(""), 0).x, 0);
}

TEST(BookTransforms, ImageSpaceRoundTrip) {
    for (int rotate : {0, 90, 180, 270, -90}) {
        double ix, iy, x, y;
        PageToImage(rotate, kCrop, 144, 100, 200, &ix, &iy);
        ImageToPage(rotate, kCrop, 144, ix, iy, &x, &y);
        EXPECT_NEAR(x, 100, 1e-9) << rotate;
        EXPECT_NEAR(y, 200, 1e-9) << rotate;
    }
    double ix, iy;
    PageToImage(0, kCrop, 72, kCrop.x0, kCrop.y1, &ix, &iy);  // top-left corner
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(iy, 0);
}

TEST(BookTransforms, BoxMappingAndFitScale) {
    const CropBox crop{0, 0, 200, 100};
    struct Case {
        int rotation;
        double x, y, ex, ey;
    };
    // Box (10, 20) - (110, 220): 100 wide, 200 high.
    for (const Case &c :
         {Case{0, 0, 0, 10, 220}, Case{0, 200, 100, 110, 20}, Case{90, 0, 0, 10, 20}, Case{90, 200, 100, 110, 220},
          Case{180, 0, 0, 110, 20}, Case{270, 0, 0, 110, 220}, Case{450, 0, 0, 10, 20}, Case{45, 50, 50, 0, 0}}) {
        double x, y;
        PageToBox(crop, c.rotation, c.x, c.y, 10, 20, 110, 220, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.ex) << c.rotation;
        EXPECT_DOUBLE_EQ(y, c.ey) << c.rotation;
    }
    EXPECT_DOUBLE_EQ(FitScale(100, crop, 0, 0, 0, 100, 100), 100 * (100 / 100.0 + 100 / 200.0) / 2);
    EXPECT_DOUBLE_EQ(FitScale(100, crop, 90, 0, 0, 100, 100), 100 * (100 / 100.0 + 100 / 200.0) / 2);
    EXPECT_DOUBLE_EQ(FitScale(100, crop, 90, 0, 0, 100, 200), 100 * (100 / 100.0 + 200 / 200.0) / 2);
    EXPECT_DOUBLE_EQ(FitScale(100, crop, 45, 0, 0, 100, 100), 100);
    EXPECT_DOUBLE_EQ(FitScale(100, crop, 0, 0, 0, 0, 100), 0);
}

}  // namespace
}  // namespace tavro

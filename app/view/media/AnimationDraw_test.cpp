// Drawing the current frame: fitted and centred in the rectangle, turned
// with the page (drawing-layer types only).
#include <gtest/gtest.h>

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGifFrames.h"
#include "gdiplus/GpGraphics.h"
#include "support/BmpFile.h"
#include "support/GifBuilder.h"
#include "support/TempDir.h"
#include "view/media/AnimationPackage.h"

namespace {

constexpr plat::ARGB kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;

// A landscape frame: its left half red, its right half blue (two frames
// of one colour each are not enough to see the turn, so one BMP with
// halves is written by hand).
std::string HalvesBmp(int width, int height) {
    std::string bmp = tavro::test::SolidBmp(width, height, 255, 0, 0);
    const int row = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) {
            const size_t at = 54 + size_t(y * row + x * 3);
            bmp[at] = char(255), bmp[at + 1] = 0, bmp[at + 2] = 0;  // blue, green, red
        }
    return bmp;
}

struct Canvas {
    Canvas()
        : bitmap(plat::Bitmap::Create(100, 100, plat::PixelFormat32bppARGB)),
          graphics(plat::Graphics::FromImage(bitmap.get())) {
        plat::SolidBrush white(kWhite);
        graphics->FillRectangle(white, plat::RectF{0, 0, 100, 100});
    }
    plat::ARGB At(int x, int y) {
        plat::ARGB c = 0;
        bitmap->GetPixel(x, y, &c);
        return c;
    }
    std::unique_ptr<plat::Bitmap> bitmap;
    std::unique_ptr<plat::Graphics> graphics;
};

TEST(AnimationPackage, FrameIsFittedCentredAndTurnedWithThePage) {
    tavro::test::TempDir dir;
    const std::string path = dir.writeFile("wide.bmp", HalvesBmp(40, 20));
    AnimationPackage package(nullptr, 1);
    package.LoadImageFrames(path);
    package.SetBackgroundColor(128, 128, 128);
    package.rect = {10, 10, 90, 90};  // 80 x 80
    package.Restart();
    struct Case {
        int rotation;
        // Probes: inside the fitted frame, and the background beside it.
        int x1, y1;
        plat::ARGB c1;
        int x2, y2;
        plat::ARGB c2;
        int bx, by;
    } cases[] = {
        // Unturned: 80 x 40 centred, red left, blue right; grey above.
        {0, 20, 50, kRed, 80, 50, kBlue, 50, 20},
        // Turned by 90 clockwise: 40 x 80, red on top, blue below; grey left.
        {90, 50, 20, kRed, 50, 80, kBlue, 20, 50},
        {180, 20, 50, kBlue, 80, 50, kRed, 50, 20},
        {270, 50, 20, kBlue, 50, 80, kRed, 20, 50},
    };
    for (const Case &c : cases) {
        Canvas canvas;
        package.Draw(canvas.graphics.get(), c.rotation);
        EXPECT_EQ(canvas.At(c.x1, c.y1), c.c1) << c.rotation;
        EXPECT_EQ(canvas.At(c.x2, c.y2), c.c2) << c.rotation;
        EXPECT_EQ(canvas.At(c.bx, c.by), kGrey) << c.rotation;
        EXPECT_EQ(canvas.At(5, 5), kWhite) << c.rotation;  // outside the rectangle
    }
}

}  // namespace

namespace {

TEST(GifFrames, FramesAreComposedWithTheirDisposal) {
    const std::string gif = tavro::test::BuildGif(
        8, 8, {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF},
        {{0, 0, 8, 8, 0, 5, 1}, {0, 0, 4, 4, 1, 7, 2}, {4, 4, 4, 4, 2, 3, 3}, {0, 4, 2, 2, 3, 3, 1}}, 2);
    plat::GifAnimation a;
    ASSERT_TRUE(plat::DecodeGifFrames(reinterpret_cast<const uint8_t *>(gif.data()), gif.size(), &a));
    ASSERT_EQ(a.frames.size(), 4u);
    EXPECT_EQ(a.loopCount, 2);
    const auto at = [&](size_t frame, int x, int y) {
        plat::ARGB c = 0;
        a.frames[frame]->GetPixel(x, y, &c);
        return c;
    };
    constexpr plat::ARGB kGreen = 0xFF00FF00u, kNone = 0;
    EXPECT_EQ(at(0, 1, 1), kRed);
    EXPECT_EQ(at(1, 1, 1), kBlue);  // kept over the red
    EXPECT_EQ(at(1, 6, 6), kRed);
    EXPECT_EQ(at(2, 1, 1), kNone);  // the blue went back to the background
    EXPECT_EQ(at(2, 6, 6), kGreen);
    EXPECT_EQ(at(3, 6, 6), kRed);  // the green went back to what was before it
    EXPECT_EQ(at(3, 0, 4), kWhite);
    // Damaged data gives no frames rather than a crash.
    plat::GifAnimation cut;
    EXPECT_FALSE(plat::DecodeGifFrames(reinterpret_cast<const uint8_t *>(gif.data()), 20, &cut));
    plat::GifAnimation none;
    EXPECT_FALSE(plat::DecodeGifFrames(reinterpret_cast<const uint8_t *>("GIF89a"), 6, &none));
}

}  // namespace

#include "book/BookImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdiplus/GpImageAttributes.h"

namespace {

// The log line of one rotated drawing.
std::string RotatedDrawing(int angle) {
    std::unique_ptr<plat::Bitmap> target = plat::Bitmap::Create(100, 100, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Bitmap> image = plat::Bitmap::Create(20, 10, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(target.get());
    std::vector<std::string> log;
    g->SetCallLog(&log);
    EXPECT_EQ(DrawImageRotated(g.get(), image.get(), angle, nullptr, 10, 20, 30, 40), plat::Ok);
    return log.empty() ? "" : log.back();
}

TEST(BookImages, QuarterTurnsWrapAndMapTheCorners) {
    EXPECT_EQ(RotatedDrawing(-90), RotatedDrawing(270));
    EXPECT_EQ(RotatedDrawing(-180), RotatedDrawing(180));
    EXPECT_EQ(RotatedDrawing(450), RotatedDrawing(90));
    EXPECT_EQ(RotatedDrawing(720), RotatedDrawing(0));
    EXPECT_NE(RotatedDrawing(90), RotatedDrawing(270));
    EXPECT_EQ(RotatedDrawing(0).find("(10, 20, 30, 40)") != std::string::npos, true) << RotatedDrawing(0);
    // A quarter turn sends the source's upper-left corner to the upper right.
    EXPECT_EQ(RotatedDrawing(90).rfind("DrawImage 20x10 (40, 20) (40, 60) (10, 20)", 0), 0u) << RotatedDrawing(90);
}

TEST(BookImages, SharedImagesAreMadeOnceAndReleased) {
    for (int id : {kPageTurnHandleNext, kPageTurnHandlePrev, kPageTurnHandlePrevV, kPageTurnHandleNextV}) {
        plat::Bitmap *image = GetPageTurnHandleImage(id);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(GetPageTurnHandleImage(id), image);
        plat::ARGB corner = 0;
        image->GetPixel(0, 0, &corner);
        EXPECT_EQ(corner, 0xFF00FF00u);  // the colour key around the arrow
    }
    EXPECT_EQ(GetPageTurnHandleImage(175), nullptr);
    const plat::ImageAttributes *attributes = GetPageTurnHandleAttributes();
    plat::ARGB pixels[2] = {0xFF00FF00, 0xFF404040};
    attributes->Apply(pixels, 2);
    EXPECT_EQ(pixels[0] >> 24, 0u);
    EXPECT_NEAR(int(pixels[1] >> 24), 128, 1);
    ReleaseBookImages();
    EXPECT_NE(GetPageTurnHandleImage(kPageTurnHandleNext), nullptr);

    plat::Bitmap *gradient = CreateShadowGradientImage();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetWidth(), 64);
    plat::ARGB dark = 0, clear = 0xFFFFFFFF;
    gradient->GetPixel(0, 32, &dark);
    gradient->GetPixel(63, 32, &clear);
    EXPECT_NEAR(int(dark >> 24), 0x50, 3);
    EXPECT_EQ(clear >> 24, 0u);
    ReleaseShadowGradientImage();
}

TEST(BookImages, HandlesComeFromTheSkinWhereItNamesThem) {
    std::vector<std::string> asked;
    SetSkinImageSource([&asked](const std::string &section, const std::string &entry) {
        asked.push_back(section + "/" + entry);
        if (entry != "PrevV") return std::unique_ptr<plat::Bitmap>();
        std::unique_ptr<plat::Bitmap> picture = plat::Bitmap::Create(8, 8, plat::PixelFormat32bppARGB);
        plat::Graphics::FromImage(picture.get())->Clear(0xFFFF0000);
        return picture;
    });
    plat::Bitmap *skinned = GetPageTurnHandleImage(kPageTurnHandlePrevV);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->GetWidth(), 8);
    plat::ARGB pixel = 0;
    skinned->GetPixel(4, 4, &pixel);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    // An entry the skin lacks falls back to our own artwork.
    plat::Bitmap *own = GetPageTurnHandleImage(kPageTurnHandleNext);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetWidth(), 32);
    EXPECT_EQ(asked, (std::vector<std::string>{"PageTurnHandle/PrevV", "PageTurnHandle/Next"}));
    // Removing the lookup drops the skin's picture.
    SetSkinImageSource(nullptr);
    EXPECT_EQ(GetPageTurnHandleImage(kPageTurnHandlePrevV)->GetWidth(), 32);
    ReleaseBookImages();
}

}  // namespace

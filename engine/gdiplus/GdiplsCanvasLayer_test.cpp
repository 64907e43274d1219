// Offscreen bitmaps composited onto the canvas: scale, clip, opacity,
// blend modes, and the printers' pieces, regions and raised opacity.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "support/GdiplsTestBitmaps.h"

using namespace tavro::test;

namespace {

plat::ARGB Pixel(GdiplsBitmap &b, int x, int y) {
    plat::ARGB c = 0;
    b.getImage()->GetPixel(x, y, &c);
    return c;
}

}  // namespace

TEST(GdiplsComposite, ScaleClipAndOpacityOnAnOwnBitmap) {
    const uint8_t white[3] = {255, 255, 255};
    // Scale 2: a 100 x 100 bitmap covers 200 x 200 device pixels.
    {
        GdiplsCanvas canvas(300, 300, GdiplsBitmap::kindARGB, nullptr, false, 0);
        canvas.clear(white, 255);
        auto b = BitmapWith(100, 100, {{0, 0, 100, 100}});
        canvas.compositeBitmap(b.get(), 10, 10, 100, 100, 2, 2, false);
        EXPECT_EQ(Pixel(*canvas.getBitmap(), 10, 10), 0xFF000000u);
        EXPECT_EQ(Pixel(*canvas.getBitmap(), 209, 209), 0xFF000000u);
        EXPECT_EQ(Pixel(*canvas.getBitmap(), 210, 210), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(*canvas.getBitmap(), 9, 9), 0xFFFFFFFFu);
    }
    // Partly off the canvas: the part on it lands where it belongs.
    {
        GdiplsCanvas canvas(50, 50, GdiplsBitmap::kindARGB, nullptr, false, 0);
        canvas.clear(white, 255);
        auto b = BitmapWith(20, 20, {{15, 15, 5, 5}});
        canvas.compositeBitmap(b.get(), -10, -10, 20, 20, 1, 1, false);
        EXPECT_EQ(Pixel(*canvas.getBitmap(), 5, 5), 0xFF000000u);
        EXPECT_EQ(Pixel(*canvas.getBitmap(), 4, 4), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(*canvas.getBitmap(), 10, 10), 0xFFFFFFFFu);
        // Entirely off it, or no image: nothing.
        canvas.compositeBitmap(b.get(), 60, 0, 20, 20, 1, 1, false);
        GdiplsBitmap none(10, 10, 0);
        canvas.compositeBitmap(&none, 0, 0, 10, 10, 1, 1, false);
    }
    // Fill opacity 0.5: black over white is mid grey.
    {
        GdiplsCanvas canvas(20, 20, GdiplsBitmap::kindARGB, nullptr, false, 0);
        canvas.clear(white, 255);
        canvas.getState()->fillOpacity = 0.5;
        auto b = BitmapWith(10, 10, {{0, 0, 10, 10}});
        canvas.compositeBitmap(b.get(), 0, 0, 10, 10, 1, 1, false);
        EXPECT_NEAR(plat::RedOf(Pixel(*canvas.getBitmap(), 5, 5)), 128, 2);
    }
}

TEST(GdiplsComposite, BlendModeAgainstTheOwnBitmap) {
    // Multiply: red over a grey backdrop keeps only the red channel's grey.
    GdiplsCanvas canvas(20, 20, GdiplsBitmap::kindARGB, nullptr, false, 0);
    const uint8_t grey[3] = {128, 128, 128};
    canvas.clear(grey, 255);
    canvas.getState()->blendFunction = GdiplsBlendFunction(1);
    auto b = BitmapWith(10, 10, {{0, 0, 10, 10}}, 0xFFFF0000);
    canvas.compositeBitmap(b.get(), 5, 5, 10, 10, 1, 1, false);
    const plat::ARGB inside = Pixel(*canvas.getBitmap(), 8, 8);
    EXPECT_NEAR(plat::RedOf(inside), 128, 1);
    EXPECT_NEAR(plat::GreenOf(inside), 0, 1);
    EXPECT_EQ(Pixel(*canvas.getBitmap(), 2, 2), Pixel(*canvas.getBitmap(), 17, 17));
    EXPECT_NEAR(plat::GreenOf(Pixel(*canvas.getBitmap(), 2, 2)), 128, 1);
}

TEST(GdiplsComposite, PrintersGetPiecesRegionsAndRaisedOpacity) {
    struct Case {
        int mode;
        int blendMode;
        int scale;
        size_t regions;  // rectangles recorded instead of drawing
        size_t draws;
    };
    // A 2000 x 2000 bitmap with content in its left and right quarters.
    const Case cases[] = {
        {3, 0, 1, 2, 0},  // PostScript printers record everything
        {4, 0, 1, 0, 2},  // Normal blend at scale 1 is drawn, piece by piece
        {4, 1, 1, 2, 0},  // Multiply is recorded
        {4, 0, 2, 2, 0},  // so is a scaled bitmap
        {1, 1, 1, 0, 2},  // no region list: drawn keyed and lighter
    };
    auto b = BitmapWith(2000, 2000, {{0, 0, 500, 2000}, {1500, 0, 500, 2000}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.blendMode);
        auto target = plat::Bitmap::Create(4000, 4000, plat::PixelFormat32bppARGB);
        auto g = plat::Graphics::FromImage(target.get());
        std::vector<std::string> log;
        g->SetCallLog(&log);
        GdiplsRegionList regions;
        GdiplsCanvas canvas(4000, 4000, GdiplsBitmap::kindARGB, g.get(), true, c.mode);
        if (c.mode != 1) canvas.setRegionList(&regions);
        canvas.getState()->blendFunction = GdiplsBlendFunction(c.blendMode);
        log.clear();
        canvas.compositeBitmap(b.get(), 0, 0, 2000, 2000, c.scale, c.scale, false);
        EXPECT_EQ(regions.size(), c.regions);
        size_t draws = 0;
        for (const std::string &line : log) draws += line.rfind("DrawImage", 0) == 0;
        EXPECT_EQ(draws, c.draws);
        if (c.regions == 2) {
            EXPECT_EQ(RectText(regions[1]), RectText({1500 * c.scale, 0, 500 * c.scale, 2000 * c.scale}));
        }
    }
}

TEST(GdiplsComposite, FaintBitmapsOnPrintersAreRaised) {
    // Printing onto a lent graphics at fill opacity 0.05: drawn at 0.1.
    auto target = plat::Bitmap::Create(20, 20, plat::PixelFormat32bppARGB);
    auto g = plat::Graphics::FromImage(target.get());
    g->Clear(0xFFFFFFFF);
    GdiplsCanvas canvas(20, 20, GdiplsBitmap::kindARGB, g.get(), true, 1);
    canvas.getState()->fillOpacity = 0.05;
    auto b = BitmapWith(10, 10, {{0, 0, 10, 10}});
    canvas.compositeBitmap(b.get(), 0, 0, 10, 10, 1, 1, false);
    plat::ARGB c = 0;
    target->GetPixel(5, 5, &c);
    EXPECT_NEAR(plat::RedOf(c), 230, 2);
}

// Offscreen bitmaps onto the canvas, and the clear-band splitting that
// sends printers only the non-transparent parts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsClearBands.h"

namespace {

// An ARGB bitmap, transparent but for the filled rectangles (image pixels).
std::unique_ptr<GdiplsBitmap> BitmapWith(int w, int h, const std::vector<plat::Rect> &filled,
                                         plat::ARGB colour = 0xFF000000) {
    auto b = std::make_unique<GdiplsBitmap>(w, h, GdiplsBitmap::kindARGB);
    plat::BitmapData d;
    EXPECT_EQ(b->getImage()->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &d), plat::Ok);
    for (const plat::Rect &r : filled)
        for (int y = r.Y; y < r.Y + r.Height; ++y)
            for (int x = r.X; x < r.X + r.Width; ++x) memcpy(d.Scan0 + size_t(y) * d.Stride + 4 * x, &colour, 4);
    b->getImage()->UnlockBits(&d);
    return b;
}

// The bitmap locked whole for the band functions.
struct Locked {
    explicit Locked(GdiplsBitmap &b) : image(b.getImage()) {
        EXPECT_EQ(image->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data), plat::Ok);
    }
    ~Locked() { image->UnlockBits(&data); }
    plat::Bitmap *image;
    plat::BitmapData data;
};

std::string Str(const plat::Rect &r) {
    return std::to_string(r.X) + "," + std::to_string(r.Y) + " " + std::to_string(r.Width) + "x" +
           std::to_string(r.Height);
}

plat::ARGB Pixel(GdiplsBitmap &b, int x, int y) {
    plat::ARGB c = 0;
    b.getImage()->GetPixel(x, y, &c);
    return c;
}

}  // namespace

TEST(GdiplsClearBands, ContentBounds) {
    auto b = BitmapWith(50, 40, {{10, 5, 3, 2}, {30, 20, 1, 10}});
    Locked l(*b);
    EXPECT_EQ(Str(ContentBounds(l.data, {0, 0, 50, 40})), "10,5 21x25");
    // Only what lies inside rect counts; a rect without content is answered
    // as it is, and scans never leave the locked window.
    EXPECT_EQ(Str(ContentBounds(l.data, {0, 0, 20, 40})), "10,5 3x2");
    EXPECT_EQ(Str(ContentBounds(l.data, {40, 0, 10, 40})), "40,0 10x40");
    EXPECT_EQ(Str(ContentBounds(l.data, {-5, -5, 100, 100})), "10,5 21x25");
}

TEST(GdiplsClearBands, FindClearBands) {
    // Rows 300..399 and 500..699 clear: the longer run wins. Columns are
    // never clear (content in columns 0 and 999 of every other band).
    auto b = BitmapWith(1000, 1000, {{0, 0, 1000, 300}, {0, 400, 1000, 100}, {0, 700, 1000, 300}});
    Locked l(*b);
    EXPECT_EQ(FindClearRowBand(l.data, {0, 0, 1000, 1000}), 500);
    EXPECT_EQ(FindClearColumnBand(l.data, {0, 0, 1000, 1000}), -1);
    // 600 pixels or less on a side: no band.
    EXPECT_EQ(FindClearRowBand(l.data, {0, 0, 600, 1000}), -1);
    EXPECT_EQ(FindClearRowBand(l.data, {0, 0, 1000, 600}), -1);
    // Rows within 200 of an edge are not looked at: rows 850..999 are clear,
    // and none of them before row 800.
    auto edge = BitmapWith(1000, 1000, {{0, 0, 1000, 850}});
    Locked le(*edge);
    EXPECT_EQ(FindClearRowBand(le.data, {0, 0, 1000, 1000}), -1);
    // Equally long runs: the earliest.
    auto two = BitmapWith(1000, 1000, {{0, 0, 1000, 300}, {0, 350, 1000, 300}, {0, 700, 1000, 300}});
    Locked lt(*two);
    EXPECT_EQ(FindClearRowBand(lt.data, {0, 0, 1000, 1000}), 300);
}

TEST(GdiplsClearBands, SplitByClearBands) {
    // Content in the left and right quarters only: two pieces.
    auto b = BitmapWith(2000, 2000, {{0, 0, 500, 2000}, {1500, 0, 500, 2000}});
    Locked l(*b);
    GdiplsRectList list;
    EXPECT_TRUE(SplitByClearBands(l.data, 1, &list, {0, 0, 2000, 2000}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(Str(list[0]), "0,0 500x2000");
    EXPECT_EQ(Str(list[1]), "1500,0 500x2000");
    // Four corner blocks: cut across, then each half along, four pieces;
    // halves of 600 rows or less would stay whole.
    auto corners =
        BitmapWith(2000, 2000, {{0, 0, 700, 700}, {1300, 0, 700, 700}, {0, 1300, 700, 700}, {1300, 1300, 700, 700}});
    Locked lc(*corners);
    list.clear();
    EXPECT_TRUE(SplitByClearBands(lc.data, 1, &list, {0, 0, 2000, 2000}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(Str(list[3]), "1300,1300 700x700");
    // Nothing to cut, or too deep: the rect itself.
    auto full = BitmapWith(1000, 1000, {{0, 0, 1000, 1000}});
    Locked lf(*full);
    list.clear();
    EXPECT_FALSE(SplitByClearBands(lf.data, 1, &list, {0, 0, 1000, 1000}));
    EXPECT_FALSE(SplitByClearBands(l.data, 5, &list, {0, 0, 2000, 2000}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(Str(list[1]), "0,0 2000x2000");
}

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
            EXPECT_EQ(Str(regions[1]), Str({1500 * c.scale, 0, 500 * c.scale, 2000 * c.scale}));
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

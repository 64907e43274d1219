// Bitmaps, tile grids and masks on the canvas: placement, the printer
// rules, bands and blend modes, against the drawing layer's call log and
// pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsImageDraw.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

constexpr int kSide = 400;
constexpr int kBlendMultiply = 1, kBlendScreen = 2;

// A canvas on a lent graphics (a printer's or a window's) whose calls are
// logged.
struct LentCanvas {
    std::unique_ptr<plat::Bitmap> target;
    std::unique_ptr<plat::Graphics> graphics;
    std::unique_ptr<GdiplsCanvas> canvas;
    std::vector<std::string> log;
    GdiplsRegionList regions;
    LentCanvas(bool printing, GdiplsTargetMode mode, int side = kSide) {
        target = plat::Bitmap::Create(side, side, plat::PixelFormat32bppARGB);
        graphics = plat::Graphics::FromImage(target.get());
        graphics->Clear(0xFF0000FF);
        canvas = std::make_unique<GdiplsCanvas>(side, side, GdiplsBitmap::kindARGB, graphics.get(), printing, mode);
        if (RecordsRegions(mode)) canvas->setRegionList(&regions);
        graphics->SetCallLog(&log);
    }
    int draws() const {
        int n = 0;
        for (const std::string &line : log) n += line.rfind("DrawImage", 0) == 0;
        return n;
    }
};

std::unique_ptr<plat::Bitmap> Solid(int w, int h, plat::ARGB colour, plat::PixelFormat format) {
    auto b = plat::Bitmap::Create(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->SetPixel(x, y, colour);
    return b;
}

std::unique_ptr<plat::Bitmap> Solid(int w, int h, plat::ARGB colour) {
    return Solid(w, h, colour, plat::PixelFormat32bppARGB);
}

// The image matrix of a device CTM: the unit square, top row first.
void ImageMatrix(const double *c, double *m) {
    const double im[6] = {c[0], c[1], -c[2], -c[3], c[2] + c[4], c[3] + c[5]};
    std::copy(im, im + 6, m);
}

plat::ARGB PixelAt(plat::Bitmap *b, int x, int y) {
    plat::ARGB c = 0;
    b->GetPixel(x, y, &c);
    return c;
}

}  // namespace

// Upright images take the rectangle form, others the parallelogram; the
// canvas keeps its own interpolation unless the samples are enlarged.
TEST(GdiplsCanvasImage, ScreenPlacement) {
    const struct {
        double ctm[6];
        int w, h;
        const char *line;  // null: nothing drawn
    } cases[] = {
        {{200, 0, 0, -100, 50, 160},
         400,
         200,
         "DrawImage 400x200 (50, 60, 200, 100) src (0, 0, 400, 200) interpolation=7"},
        {{-200, 0, 0, -100, 250, 160},
         400,
         200,
         "DrawImage 400x200 (250, 60, -200, 100) src (0, 0, 400, 200) interpolation=7"},
        {{0, 100, -100, 0, 300, 300},
         400,
         200,
         "DrawImage 400x200 (200, 300) (200, 400) (300, 300) src (0, 0, 400, 200) interpolation=7"},
        {{200, 0, 0, -100, 50, 160}, 10, 5, "DrawImage 10x5 (50, 60, 200, 100) src (0, 0, 10, 5) interpolation=5"},
        {{5e-4, 0, 0, -1e-3, 10, 10}, 10, 5, nullptr},  // a d - b c = 5e-7
        {{200, 0, 0, -100, 500, 160}, 10, 5, nullptr},  // off the canvas
    };
    for (const auto &c : cases) {
        LentCanvas lc(false, GdiplsTargetMode::Screen);
        auto bitmap = Solid(c.w, c.h, 0xFFFF0000);
        double m[6];
        ImageMatrix(c.ctm, m);
        lc.canvas->drawBitmap(bitmap.get(), c.w, c.h, m, nullptr, false, 1.0);
        if (!c.line) {
            EXPECT_EQ(lc.draws(), 0) << c.ctm[0];
            continue;
        }
        ASSERT_EQ(lc.log.size(), 1u) << c.line;
        EXPECT_EQ(lc.log[0], c.line);
    }
}

// Printers: region lists take what they cannot print, faint images are
// raised, thin ones printed opaque.
TEST(GdiplsCanvasImage, PrinterRules) {
    const struct {
        GdiplsTargetMode mode;
        int w, h;
        double opacity;
        bool masked, keyed;
        int drawn, recorded;
        bool attributes;
    } cases[] = {
        {GdiplsTargetMode::PostScriptPrinter, 400, 200, 0.5, false, false, 0, 1, false},  // PostScript: recorded
        {GdiplsTargetMode::OtherPrinter, 400, 200, 0.5, false, false, 1, 0, true},       // other printers draw it faded
        {GdiplsTargetMode::OtherPrinter, 400, 200, 1.0, true, false, 0, 1, false},       // masked: recorded
        {GdiplsTargetMode::PostScriptPrinter, 400, 200, 1.0, false, true, 0, 1, false},  // colour key: recorded
        {GdiplsTargetMode::OtherPrinter, 400, 200, 1.0, false, true, 1, 0, true},
        {GdiplsTargetMode::PrinterDirect, 3, 100, 0.5, false, false, 1, 0, false},    // thin: opaque
        {GdiplsTargetMode::PrinterDirect, 400, 200, 0.01, false, false, 1, 0, true},  // raised to 0.1, still drawn
    };
    const double ctm[6] = {200, 0, 0, -100, 50, 160};
    double m[6];
    ImageMatrix(ctm, m);
    const plat::ARGB key[2] = {0x00000000, 0x00101010};
    for (const auto &c : cases) {
        LentCanvas lc(true, c.mode);
        auto bitmap = Solid(c.w, c.h, 0xFFFF0000);
        lc.canvas->drawBitmap(bitmap.get(), c.w, c.h, m, c.keyed ? key : nullptr, c.masked, c.opacity);
        EXPECT_EQ(lc.draws(), c.drawn) << static_cast<int>(c.mode) << " " << c.opacity;
        ASSERT_EQ(int(lc.regions.size()), c.recorded) << static_cast<int>(c.mode) << " " << c.opacity;
        if (c.recorded) {
            EXPECT_EQ(lc.regions[0].X, 50);
            EXPECT_EQ(lc.regions[0].Y, 60);
            EXPECT_EQ(lc.regions[0].Width, 200);
            EXPECT_EQ(lc.regions[0].Height, 100);
        }
        if (c.drawn) {
            EXPECT_EQ(lc.log.back().find(" attributes") != std::string::npos, c.attributes) << lc.log.back();
        }
    }
}

TEST(GdiplsCanvasImage, BandGrid) {
    const struct {
        int bits, w, h, columns, rows;
    } cases[] = {
        {24, 1000, 1000, 1, 6},                          // 3,000,000 bytes / 6 = 500,000
        {24, 100, 100, 1, 1},   {32, 200000, 10, 2, 8},  // rows of 800,000 bytes split in two columns
        {1, 8, 4000000, 1, 31}, {32, 1, 1000000, 1, 8},
    };
    for (const auto &c : cases) {
        int columns = 0, rows = 0;
        tavro::ImageBandGrid(c.bits, c.w, c.h, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.bits << " " << c.w << "x" << c.h;
        EXPECT_EQ(rows, c.rows) << c.bits << " " << c.w << "x" << c.h;
    }
}

// A 1000 x 1000 24-bit bitmap printed on kind 4 goes in six row bands that
// cover it exactly; on kind 1 it goes at once.
TEST(GdiplsCanvasImage, PrintedInBands) {
    auto bitmap = Solid(1000, 1000, 0xFF00FF00, plat::PixelFormat24bppRGB);
    const double m[6] = {500, 0, 0, 500, 0, 0};
    for (GdiplsTargetMode mode : {GdiplsTargetMode::OtherPrinter, GdiplsTargetMode::PrinterDirect}) {
        LentCanvas lc(true, mode, 600);
        lc.canvas->drawBitmap(bitmap.get(), 1000, 1000, m, nullptr, false, 1.0);
        if (mode == GdiplsTargetMode::PrinterDirect) {
            EXPECT_EQ(lc.draws(), 1);
            continue;
        }
        ASSERT_EQ(lc.draws(), 6);
        EXPECT_EQ(lc.log[0], "DrawImage 1000x1000 (0, 0) (500, 0) (0, 83) src (0, 0, 1000, 166) interpolation=1");
        EXPECT_EQ(lc.log[5],
                  "DrawImage 1000x1000 (0, 416) (500, 416) (0, 500) src (0, 833, 1000, 167) interpolation=1");
    }
}

// Tiles share the image's corners by integer division; tiles off the
// canvas and missing tiles are not drawn.
TEST(GdiplsCanvasImage, TiledBitmapCorners) {
    auto tile = Solid(50, 40, 0xFFFF0000);
    const double m[6] = {101, 0, 0, 80, 10, 20};
    {
        LentCanvas lc(false, GdiplsTargetMode::Screen);
        plat::Bitmap *tiles[4] = {tile.get(), tile.get(), tile.get(), nullptr};
        lc.canvas->drawTiledBitmap(2, 2, tiles, 100, 80, m, nullptr, false, 1.0);
        const std::vector<std::string> want = {
            "DrawImage 50x40 (10, 20, 50, 40) src (0, 0, 50, 40) interpolation=7",
            "DrawImage 50x40 (60, 20, 51, 40) src (0, 0, 50, 40) interpolation=7",
            "DrawImage 50x40 (10, 60, 50, 40) src (0, 0, 50, 40) interpolation=7",
        };
        EXPECT_EQ(lc.log, want);
    }
    {
        LentCanvas lc(false, GdiplsTargetMode::Screen, 60);
        plat::Bitmap *tiles[4] = {tile.get(), tile.get(), tile.get(), tile.get()};
        lc.canvas->drawTiledBitmap(2, 2, tiles, 100, 80, m, nullptr, false, 1.0);
        EXPECT_EQ(lc.draws(), 1);  // only the top-left tile lies on the canvas
    }
}

// A blended image is blended against the own bitmap or the lent target's
// pixels; where those cannot be read (a scaled target) it is drawn at 0.6
// of its opacity with near-white dropped.
TEST(GdiplsCanvasImage, BlendModes) {
    auto bitmap = plat::Bitmap::Create(2, 1, plat::PixelFormat32bppARGB);
    bitmap->SetPixel(0, 0, 0xFFFFFFFF);
    bitmap->SetPixel(1, 0, 0xFFFF0000);
    const double m[6] = {200, 0, 0, 100, 0, 0};
    const struct {
        bool printing;
        GdiplsTargetMode mode;
        bool scaled;   // a scaled target cannot be read back
        bool blended;  // else approximated
    } targets[] = {
        {false, GdiplsTargetMode::Screen, false, true},
        {false, GdiplsTargetMode::Screen, true, false},
        {true, GdiplsTargetMode::PrintAsImage, false, true},  // printing as one image reads its target
        {true, GdiplsTargetMode::PrinterDirect, false, false},
    };
    for (const auto &t : targets) {
        LentCanvas lc(t.printing, t.mode);
        lc.canvas->getState()->blendFunction = GdiplsBlendFunction(kBlendMultiply);
        const double half[6] = {100, 0, 0, 50, 0, 0};
        if (t.scaled) lc.graphics->SetTransform(plat::Matrix(2, 0, 0, 2, 0, 0));
        lc.canvas->drawBitmap(bitmap.get(), 2, 1, t.scaled ? half : m, nullptr, false, 1.0);
        EXPECT_EQ(PixelAt(lc.target.get(), 50, 50), 0xFF0000FFu)
            << static_cast<int>(t.mode);  // white: the backdrop stays
        const plat::ARGB red = PixelAt(lc.target.get(), 150, 50);
        if (t.blended) {
            EXPECT_EQ(red, 0xFF000000u) << static_cast<int>(t.mode);  // red times blue
            continue;
        }
        EXPECT_NE(lc.log.back().find(" attributes"), std::string::npos) << static_cast<int>(t.mode);
        EXPECT_NEAR(plat::RedOf(red), 153, 2) << static_cast<int>(t.mode);
        EXPECT_NEAR(plat::BlueOf(red), 102, 2) << static_cast<int>(t.mode);
    }
    const struct {
        int mode;
        plat::ARGB overWhite, overRed;  // grey page 0x808080 under each half
    } cases[] = {
        {kBlendMultiply, 0xFF808080, 0xFF800000},
        {kBlendScreen, 0xFFFFFFFF, 0xFFFF8080},
    };
    for (const auto &c : cases) {
        GdiplsCanvas canvas(kSide, kSide, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
        const uint8_t grey[4] = {128, 128, 128, 0};
        canvas.clear(grey, 255);
        canvas.getState()->blendFunction = GdiplsBlendFunction(c.mode);
        canvas.drawBitmap(bitmap.get(), 2, 1, m, nullptr, false, 1.0);
        plat::Bitmap *page = canvas.getBitmap()->getImage();
        EXPECT_EQ(PixelAt(page, 50, 50), c.overWhite) << c.mode;
        EXPECT_EQ(PixelAt(page, 150, 50), c.overRed) << c.mode;
        EXPECT_EQ(PixelAt(page, 250, 50), 0xFF808080u) << c.mode;  // outside the image
    }
}

// Stencil masks: set samples paint the fill colour, the others nothing;
// large masks and printed ones use the fast modes.
TEST(GdiplsCanvasImage, ImageMaskModes) {
    const struct {
        int w, h;
        bool printing;
        const char *interpolation;
    } cases[] = {
        {801, 801, false, "interpolation=1"},
        {801, 800, false, "interpolation=7"},
        {100, 100, true, "interpolation=1"},
    };
    for (const auto &c : cases) {
        const std::string bits(size_t((c.w + 7) / 8) * c.h, '\0');
        std::unique_ptr<Stream> stream(MemOver(bits));
        stream->rewind();
        MaskRowSource rows(stream.get(), c.w, c.h, 1);
        LentCanvas lc(c.printing, c.printing ? GdiplsTargetMode::PrinterDirect : GdiplsTargetMode::Screen);
        const double m[6] = {300, 0, 0, 300, 0, 0};
        lc.canvas->drawImageMask(&rows, c.w, c.h, m);
        ASSERT_EQ(lc.draws(), 1) << c.w << "x" << c.h;
        EXPECT_NE(lc.log[0].find(c.interpolation), std::string::npos) << lc.log[0];
    }
    // Painting pixels: the left half of each row (samples 0) in red.
    const std::string bits(4 * 1, '\x0f');
    std::unique_ptr<Stream> stream(MemOver(bits));
    stream->rewind();
    MaskRowSource rows(stream.get(), 8, 4, 1);
    GdiplsCanvas canvas(kSide, kSide, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
    const uint8_t red[4] = {255, 0, 0, 0};
    canvas.setFillColor(red);
    const double m[6] = {80, 0, 0, 40, 0, 0};
    canvas.drawImageMask(&rows, 8, 4, m);
    EXPECT_EQ(PixelAt(canvas.getBitmap()->getImage(), 20, 20), 0xFFFF0000u);
    EXPECT_EQ(plat::AlphaOf(PixelAt(canvas.getBitmap()->getImage(), 60, 20)), 0);
}

// Image masks along the axes take every pixel row and column they reach
// into, bar slivers at their far edges; other images round to the nearest
// pixel, and turned masks keep the rounding.
TEST(GdiplsCanvasImage, MasksCoverThePixelsTheyReachInto) {
    const struct {
        double m[6];
        bool mask;
        int x, y, w, h;  // the device bounds
    } cases[] = {
        {{375, 0, 0, 0.625, 20.83, 41.04}, true, 20, 41, 376, 1},
        {{375, 0, 0, 0.625, 20.83, 41.04}, false, 21, 41, 375, 1},
        {{375, 0, 0, 1.04, 20.83, 82.29}, true, 20, 82, 376, 2},
        {{20.001, 0, 0, 3, 10.999, 5}, true, 10, 5, 21, 3},  // 10.999 .. 31.000: a sliver of 0.001
        {{20.003, 0, 0, 3, 10.999, 5}, true, 10, 5, 22, 3},
        {{-375, 0, 0, -0.625, 395.83, 41.67}, true, 20, 41, 376, 1},  // mirrored both ways
        {{0, 0.42, -375, 0, 395.83, 186.87}, true, 20, 186, 376, 2},  // turned a quarter
        {{0.84, 0, 0, 166.67, 406.25, 20.83}, true, 406, 20, 2, 168},
        {{0.3, 0, 0, 0.3, 10.2, 10.2}, true, 10, 10, 1, 1},  // inside one pixel
    };
    GdiplsCanvas canvas(kSide + 100, kSide, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m[4]);
        plat::Point P[3];
        plat::Rect bounds;
        ASSERT_TRUE(canvas.imageParallelogram(c.m, P, &bounds, c.mask));
        EXPECT_EQ(bounds.X, c.x);
        EXPECT_EQ(bounds.Y, c.y);
        EXPECT_EQ(bounds.Width, c.w);
        EXPECT_EQ(bounds.Height, c.h);
    }
}

// A cached mask takes the fill opacity once, on screen and on printers,
// for stencil bits and coverage bytes alike.
TEST(GdiplsCanvasImage, CachedMasksTakeTheFillOpacityOnce) {
    const struct {
        bool printing;
        plat::PixelFormat format;
        int channel;  // red over blue on the printer, green over white on screen
    } cases[] = {
        {false, plat::PixelFormat1bppIndexed, 127},
        {false, plat::PixelFormat8bppIndexed, 127},
        {true, plat::PixelFormat1bppIndexed, 127},
    };
    const uint8_t red[4] = {255, 0, 0, 0}, white[4] = {255, 255, 255, 0};
    const double m[6] = {40, 0, 0, 40, 10, 10};
    for (const auto &c : cases) {
        GdiplsImageCache cache;
        auto mask = plat::Bitmap::Create(4, 4, c.format);
        plat::BitmapData bits;
        ASSERT_EQ(mask->LockBits(nullptr, plat::ImageLockModeWrite, c.format, &bits), plat::Ok);
        memset(bits.Scan0, 0xff, size_t(bits.Stride) * 4);
        mask->UnlockBits(&bits);
        cache.addImage("imgm-3", std::move(mask), nullptr);
        LentCanvas lc(c.printing, GdiplsTargetMode::PrinterDirect);
        GdiplsCanvas own(kSide, kSide, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
        GdiplsCanvas &canvas = c.printing ? *lc.canvas : own;
        if (!c.printing) own.clear(white, 255);
        canvas.setFillColor(red);
        canvas.getState()->fillOpacity = 0.5;
        EXPECT_EQ(canvas.drawCachedMask(&cache, "imgm-3", 4, 4, m), 0);
        EXPECT_EQ(canvas.drawCachedMask(&cache, "imgm-4", 4, 4, m), 11);
        const plat::ARGB p = PixelAt(c.printing ? lc.target.get() : own.getBitmap()->getImage(), 30, 30);
        EXPECT_NEAR(c.printing ? plat::RedOf(p) : plat::GreenOf(p), c.channel, 2) << c.printing << " " << c.format;
    }
}

// Offscreen bitmaps reaching printers: pieces, region recording and
// drawing, against the drawing layer's call log; and the doubled scale.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"

namespace {

constexpr int kSide = 2000;

// A kSide square bitmap with opaque content in its left and right quarters.
std::unique_ptr<GdiplsBitmap> QuartersBitmap() {
    auto b = std::make_unique<GdiplsBitmap>(kSide, kSide, GdiplsBitmap::kindARGB);
    plat::BitmapData data;
    b->getImage()->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &data);
    for (int y = 0; y < kSide; ++y) {
        auto *row = reinterpret_cast<plat::ARGB *>(data.Scan0 + size_t(y) * data.Stride);
        for (int x = 0; x < kSide; ++x) row[x] = x < kSide / 4 || x >= kSide * 3 / 4 ? 0xFF0000FF : 0;
    }
    b->getImage()->UnlockBits(&data);
    return b;
}

int Count(const std::vector<std::string> &log, const char *prefix) {
    int n = 0;
    for (const std::string &line : log) n += line.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

TEST(GdiplsCanvasLayer, PrintersGetPiecesOrRecordThem) {
    const struct {
        GdiplsTargetMode mode;
        bool multiply;
        int drawn, recorded;
    } cases[] = {
        {GdiplsTargetMode::OtherPrinter, false, 2, 0},       // drawn piece by piece
        {GdiplsTargetMode::OtherPrinter, true, 0, 2},        // no readable backdrop: recorded
        {GdiplsTargetMode::PostScriptPrinter, false, 0, 2},  // PostScript printers record every bitmap
    };
    std::unique_ptr<GdiplsBitmap> bitmap = QuartersBitmap();
    for (const auto &c : cases) {
        auto target = plat::Bitmap::Create(kSide, kSide, plat::PixelFormat32bppARGB);
        auto graphics = plat::Graphics::FromImage(target.get());
        GdiplsCanvas canvas(kSide, kSide, 2, graphics.get(), true, c.mode);
        GdiplsRegionList regions;
        canvas.setRegionList(&regions);
        if (c.multiply) canvas.getState()->blendFunction = GdiplsBlendFunction(1);
        std::vector<std::string> log;
        graphics->SetCallLog(&log);
        canvas.compositeBitmap(bitmap.get(), 0, 0, kSide, kSide, 1, 1, false);
        EXPECT_EQ(Count(log, "DrawImage"), c.drawn) << static_cast<int>(c.mode);
        ASSERT_EQ(int(regions.size()), c.recorded) << static_cast<int>(c.mode);
        if (c.recorded) {
            EXPECT_EQ(regions[0].X, 0);
            EXPECT_EQ(regions[0].Width, kSide / 4);
            EXPECT_EQ(regions[1].X, kSide * 3 / 4);
        }
    }
}

// Each bitmap pixel covers sx x sy device pixels.
TEST(GdiplsCanvasLayer, ScaledBitmapCoversItsDoubledArea) {
    GdiplsCanvas canvas(300, 300, 2, nullptr, false, GdiplsTargetMode::Screen);
    auto cell = std::make_unique<GdiplsBitmap>(100, 100, GdiplsBitmap::kindARGB);
    const uint8_t red[4] = {255, 0, 0, 0};
    GdiplsCanvas painter(std::move(cell), GdiplsTargetMode::Screen);
    painter.clear(red, 255);
    std::unique_ptr<GdiplsBitmap> painted = painter.takeBitmap();
    canvas.compositeBitmap(painted.get(), 10, 20, 100, 100, 2, 2, false);
    plat::ARGB inside = 0, outside = 0;
    canvas.getBitmap()->getImage()->GetPixel(205, 215, &inside);
    canvas.getBitmap()->getImage()->GetPixel(215, 225, &outside);
    EXPECT_EQ(inside, 0xFFFF0000u);
    EXPECT_EQ(outside >> 24, 0u);
}

// Opacity on printers drawn onto a lent graphics: raised to 0.1 at the
// least; under a blend mode (no readable backdrop) 0.6 of it, with
// near-white pixels left out. A screen target is read back and blended.
TEST(GdiplsCanvasLayer, OpacityAndBlendsOnLentTargets) {
    const struct {
        GdiplsTargetMode mode;
        bool printing;
        double opacity;
        int blend;
        plat::ARGB red, nearWhite;  // what each half of the bitmap leaves on white
    } cases[] = {
        {GdiplsTargetMode::PrinterDirect, true, 0.05, 0, 0xFFFFE6E6, 0xFFFFFFFF},
        {GdiplsTargetMode::PrinterDirect, true, 1.0, 1, 0xFFFF6666, 0xFFFFFFFF},
        {GdiplsTargetMode::PrinterDirect, true, 0.5, 0, 0xFFFF8080, 0xFFFAFAFA},
        {GdiplsTargetMode::Screen, false, 1.0, 1, 0xFFFF0000, 0xFFF5F5F5},
    };
    auto bitmap = std::make_unique<GdiplsBitmap>(20, 10, GdiplsBitmap::kindARGB);
    plat::BitmapData data;
    ASSERT_EQ(bitmap->getImage()->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &data),
              plat::Ok);
    for (int y = 0; y < 10; ++y) {
        auto *row = reinterpret_cast<plat::ARGB *>(data.Scan0 + size_t(y) * data.Stride);
        for (int x = 0; x < 20; ++x) row[x] = x < 10 ? 0xFFFF0000 : 0xFFF5F5F5;
    }
    bitmap->getImage()->UnlockBits(&data);
    for (const auto &c : cases) {
        auto target = plat::Bitmap::Create(20, 10, plat::PixelFormat32bppARGB);
        auto graphics = plat::Graphics::FromImage(target.get());
        graphics->Clear(0xFFFFFFFF);
        GdiplsCanvas canvas(20, 10, 2, graphics.get(), c.printing, c.mode);
        canvas.getState()->fillOpacity = c.opacity;
        canvas.getState()->blendFunction = GdiplsBlendFunction(c.blend);
        canvas.compositeBitmap(bitmap.get(), 0, 0, 20, 10, 1, 1, false);
        plat::ARGB red = 0, nearWhite = 0;
        target->GetPixel(5, 5, &red);
        target->GetPixel(15, 5, &nearWhite);
        EXPECT_NEAR(plat::GreenOf(red), plat::GreenOf(c.red), 1) << static_cast<int>(c.mode) << " " << c.opacity;
        EXPECT_EQ(plat::RedOf(red), plat::RedOf(c.red)) << static_cast<int>(c.mode) << " " << c.opacity;
        EXPECT_NEAR(plat::GreenOf(nearWhite), plat::GreenOf(c.nearWhite), 1)
            << static_cast<int>(c.mode) << " " << c.opacity;
    }
}

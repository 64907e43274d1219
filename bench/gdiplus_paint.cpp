// The GDI+ device's canvas on an A4 page at 150 dpi: a large anti-aliased
// fill, a dashed stroke, clipping to a stroke outline; and the drawing
// layer's pixel conversions (locking a page, drawing a scaled image).
#include <benchmark/benchmark.h>

#include "PageShapes.h"
#include "gdiplus/GdiplsCanvas.h"

namespace {

using tavro::bench::kPageH;
using tavro::bench::kPageW;

GdiplsPath Star(int spikes) {
    GdiplsPath p;
    tavro::bench::TraceStar(p, spikes);
    p.close();
    return p;
}

// A zigzag across the page.
GdiplsPath Zigzag(int teeth) {
    GdiplsPath p;
    p.moveTo(20, 100);
    for (int i = 1; i <= teeth; ++i) p.lineTo(20 + i * (kPageW - 40.0) / teeth, (i & 1) ? 1600 : 100);
    return p;
}

void BM_GdiplsFillStar(benchmark::State &state) {
    GdiplsCanvas canvas(kPageW, kPageH, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
    const GdiplsPath star = Star(200);
    const uint8_t colour[4] = {0, 0, 255, 0};
    for (auto _ : state) canvas.fillPath(star, false, colour);
}
BENCHMARK(BM_GdiplsFillStar)->Unit(benchmark::kMillisecond);

void BM_GdiplsDashedStroke(benchmark::State &state) {
    GdiplsCanvas canvas(kPageW, kPageH, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
    canvas.getState()->lineWidth = 3;
    canvas.getState()->lineJoin = 1;
    const double dashes[2] = {12, 6};
    canvas.setLineDash(0, dashes, 2);
    const GdiplsPath zigzag = Zigzag(40);
    for (auto _ : state) canvas.strokePath(zigzag);
}
BENCHMARK(BM_GdiplsDashedStroke)->Unit(benchmark::kMillisecond);

void BM_GdiplsClipToStroke(benchmark::State &state) {
    GdiplsCanvas canvas(kPageW, kPageH, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
    const GdiplsPath zigzag = Zigzag(40);
    const GdiplsPath page = Star(4);
    const uint8_t colour[4] = {255, 0, 0, 0};
    for (auto _ : state) {
        canvas.saveState();
        canvas.getState()->lineWidth = 8;
        canvas.clipToStrokedPath(zigzag);
        canvas.fillPath(page, false, colour);
        canvas.restoreState();
    }
}
BENCHMARK(BM_GdiplsClipToStroke)->Unit(benchmark::kMillisecond);

void BM_LockPageStraight(benchmark::State &state) {
    auto page = plat::Bitmap::Create(kPageW, kPageH, plat::PixelFormat32bppARGB);
    auto g = plat::Graphics::FromImage(page.get());
    plat::SolidBrush half(0x80FF0000);
    for (auto _ : state) {
        // Drawing, then reading the straight pixels back.
        g->FillRectangle(half, plat::RectF{0, 0, 10, 10});
        plat::BitmapData data;
        page->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data);
        benchmark::DoNotOptimize(data.Scan0[0]);
        page->UnlockBits(&data);
    }
}
BENCHMARK(BM_LockPageStraight)->Unit(benchmark::kMillisecond);

void BM_DrawImageRotated(benchmark::State &state) {
    auto page = plat::Bitmap::Create(kPageW, kPageH, plat::PixelFormat32bppARGB);
    auto g = plat::Graphics::FromImage(page.get());
    g->SetInterpolationMode(plat::InterpolationModeHighQualityBicubic);
    auto image = plat::Bitmap::Create(600, 400, plat::PixelFormat24bppRGB);
    const plat::PointF corners[3] = {{900, 100}, {900, 1300}, {100, 100}};
    for (auto _ : state) g->DrawImage(image.get(), corners, 3, plat::RectF{0, 0, 600, 400});
}
BENCHMARK(BM_DrawImageRotated)->Unit(benchmark::kMillisecond);

}  // namespace

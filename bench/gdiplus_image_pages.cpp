// Image pages through the GDI+ device at 150 dpi: the first drawing of an
// image (conversion and drawing), a repaint from the device's cache, a
// large stencil mask, the raster device on the same page for comparison,
// a 2 x 2 image under one-bit soft masks of growing size on both devices
// and on the raster device with the program's image cache (the time should
// follow the drawn area and the mask's decoding, not the mask's size
// squared in memory), and a large bitmap printed in bands.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterOutputDev.h"
#include "support/Deflate.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/ImageFixtures.h"
#include "support/engine/PageRender.h"

using namespace tavro::test;

namespace {

constexpr int kDpi = 150;
constexpr int kImageW = 1200, kImageH = 900;
constexpr int kMaskW = 2400, kMaskH = 1800;
const uint8_t kWhite[4] = {255, 255, 255, 0};
const std::string kPlace = "q 160 0 0 120 20 40 cm /Im5 Do Q";

std::unique_ptr<EngineDocument> RgbImagePage() {
    const auto pic = Picture(kImageW, kImageH, 3);
    return OpenPdfBytes(
        XObjectPage(kPlace, {{5, ImageDict(kImageW, kImageH, "/BitsPerComponent 8 /ColorSpace /DeviceRGB") + "\n" +
                                     std::string(pic.begin(), pic.end())}}));
}

std::unique_ptr<EngineDocument> MaskPage() {
    std::string bits;
    for (int i = 0; i < kMaskW / 8 * kMaskH; ++i) bits += char(i / 7 % 3 ? 0x0f : 0xf0);
    return OpenPdfBytes(XObjectPage(kPlace, {{5, ImageDict(kMaskW, kMaskH, "/ImageMask true") + "\n" + bits}}));
}

void Display(EngineDocument *doc, GdiplsOutputDev *dev) {
    doc->getCatalog()->getPage(1)->display(dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, kDpi, kDpi);
    benchmark::DoNotOptimize(dev->takeBitmap());
}

void BM_GdiplsImageFirstDraw(benchmark::State &state) {
    auto doc = RgbImagePage();
    for (auto _ : state) {
        GdiplsOutputDev dev(kWhite);
        dev.startDocument(doc->getXRef(), nullptr);
        Display(doc.get(), &dev);
    }
}
BENCHMARK(BM_GdiplsImageFirstDraw)->Unit(benchmark::kMillisecond);

void BM_GdiplsImageRepaint(benchmark::State &state) {
    auto doc = RgbImagePage();
    GdiplsOutputDev dev(kWhite);
    dev.startDocument(doc->getXRef(), nullptr);
    Display(doc.get(), &dev);
    for (auto _ : state) Display(doc.get(), &dev);
}
BENCHMARK(BM_GdiplsImageRepaint)->Unit(benchmark::kMillisecond);

void BM_RasterImagePage(benchmark::State &state) {
    auto doc = RgbImagePage();
    for (auto _ : state) benchmark::DoNotOptimize(RenderPageRgb(doc.get(), 1, kDpi));
}
BENCHMARK(BM_RasterImagePage)->Unit(benchmark::kMillisecond);

void BM_GdiplsMaskRepaint(benchmark::State &state) {
    auto doc = MaskPage();
    GdiplsOutputDev dev(kWhite);
    dev.startDocument(doc->getXRef(), nullptr);
    for (auto _ : state) Display(doc.get(), &dev);
}
BENCHMARK(BM_GdiplsMaskRepaint)->Unit(benchmark::kMillisecond);

void BM_RasterMaskPage(benchmark::State &state) {
    auto doc = MaskPage();
    for (auto _ : state) benchmark::DoNotOptimize(RenderPageRgb(doc.get(), 1, kDpi));
}
BENCHMARK(BM_RasterMaskPage)->Unit(benchmark::kMillisecond);

// A 2 x 2 RGB image under a one-bit soft mask of side x side / 8 samples
// (Flate, stripes), drawn 160 x 120 points.
std::unique_ptr<EngineDocument> LargeSoftMaskPage(int side) {
    const int w = side, h = side / 8;
    std::string samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 8; ++x) samples += char((x / 50 + y / 200) % 2 ? 0x0f : 0xf0);
    const std::string rgb("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12);
    return OpenPdfBytes(XObjectPage(
        kPlace, {{5, ImageDict(2, 2, "/BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 6 0 R") + "\n" + rgb},
                 {6, ImageDict(w, h, "/BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /FlateDecode /NotNamed") +
                         "\n" + Deflate(samples)}}));
}

void SetMaskLabel(benchmark::State &state) {
    const int side = int(state.range(0));
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side / 8) + " mask");
}

void BM_GdiplsLargeSoftMask(benchmark::State &state) {
    auto doc = LargeSoftMaskPage(int(state.range(0)));
    for (auto _ : state) {
        GdiplsOutputDev dev(kWhite);
        dev.startDocument(doc->getXRef(), nullptr);
        Display(doc.get(), &dev);
    }
    SetMaskLabel(state);
}
BENCHMARK(BM_GdiplsLargeSoftMask)->Arg(4000)->Arg(12000)->Arg(36000)->Unit(benchmark::kMillisecond);

void BM_RasterLargeSoftMask(benchmark::State &state) {
    auto doc = LargeSoftMaskPage(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(RenderPageRgb(doc.get(), 1, kDpi));
    SetMaskLabel(state);
}
BENCHMARK(BM_RasterLargeSoftMask)->Arg(4000)->Arg(12000)->Arg(36000)->Unit(benchmark::kMillisecond);

// The same first drawing with the image cache the program's raster device
// has, which keeps the mask at the size it is drawn.
void BM_RasterLargeSoftMaskCached(benchmark::State &state) {
    auto doc = LargeSoftMaskPage(int(state.range(0)));
    const uint8_t white[3] = {255, 255, 255};
    for (auto _ : state) {
        RasterOutputDev device(tavro::kRasterRGB8, white, true, true);
        device.startDocument(doc->getXRef(), nullptr, nullptr);
        device.imageCache = tavro::MakeRef<RasterImageCache>("bench-soft-mask", 0);
        doc->getCatalog()->getPage(1)->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, kDpi, kDpi);
        benchmark::DoNotOptimize(device.getBitmap());
    }
    SetMaskLabel(state);
}
BENCHMARK(BM_RasterLargeSoftMaskCached)->Arg(4000)->Arg(12000)->Arg(36000)->Unit(benchmark::kMillisecond);

// A 2000 x 2000 24-bit bitmap on a printer with a region list: 12 bands.
void BM_GdiplsPrintBanded(benchmark::State &state) {
    auto paper = plat::Bitmap::Create(1240, 1754, plat::PixelFormat32bppARGB);
    auto printer = plat::Graphics::FromImage(paper.get());
    GdiplsCanvas canvas(1240, 1754, GdiplsBitmap::kindARGB, printer.get(), true, GdiplsTargetMode::OtherPrinter);
    GdiplsRegionList regions;
    canvas.setRegionList(&regions);
    auto bitmap = plat::Bitmap::Create(2000, 2000, plat::PixelFormat24bppRGB);
    const double m[6] = {1000, 0, 0, 1000, 100, 100};
    for (auto _ : state) canvas.drawBitmap(bitmap.get(), 2000, 2000, m, nullptr, false, 1.0);
}
BENCHMARK(BM_GdiplsPrintBanded)->Unit(benchmark::kMillisecond);

}  // namespace

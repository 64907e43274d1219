// The GDI+ device's image routes: inline data read to its end, masks cached
// from their size up, images converted outside the cache kept above a
// thumbnail's size, bilevel and blended images against the reference, and
// images far too large for a bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ImageSampleReader.h"
#include "core/MemStream.h"
#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/DocumentTestUtil.h"
#include "support/GdiplsImagePage.h"
#include "support/GdiplsPageRender.h"
#include "support/ImageFixtures.h"
#include "support/MutoolRender.h"
#include "support/RenderFixtures.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// A stream value over bytes the caller keeps.
PDFValue StreamOver(std::string &bytes) {
    PDFValue noDict, stream;
    noDict.initNull();
    stream.initStream(new MemStream(bytes.data(), 0, static_cast<int>(bytes.size()), noDict, false));
    return stream;
}

std::pair<int, std::string> MaskObject(int num, int w, int h) {
    return {num, "/Type /XObject /Subtype /Image /ImageMask true /Width " + std::to_string(w) + " /Height " +
                     std::to_string(h) + "\n" + std::string(size_t((w + 7) / 8) * h, '\0')};
}

}  // namespace

// Inline data is consumed whether or not anything shows.
TEST(GdiplsOutputDevImageDraw, InlineDataIsReadToItsEnd) {
    const struct { bool mask, visible; } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    for (const auto &c : cases) {
        GdiplsImagePage p({});
        std::string data(c.mask ? 3 : 12, '\x40');
        PDFValue stream = StreamOver(data);
        p.place(c.visible ? 10 : 500, 10, 40, 30);
        if (c.mask)
            p.dev->paintImageMask(p.state.get(), &stream, 8, 3, false, true);
        else
            p.dev->paintImage(p.state.get(), &stream, 4, 3, p.colors(8, csDeviceGray).get(), nullptr, true);
        EXPECT_EQ(stream.getStream()->getPos(), int(data.size())) << c.mask << " " << c.visible;
        stream.clear();
    }
}

// Masks from 320 x 320 samples are converted once and drawn from the
// cache; smaller ones come from their stream each time.
TEST(GdiplsOutputDevImageDraw, LargeMasksAreCachedOnce) {
    const struct {
        int w, h;
        bool cached;
    } cases[] = {{320, 320, true}, {319, 320, false}, {320, 319, false}};
    for (const auto &c : cases) {
        GdiplsImagePage p({MaskObject(5, c.w, c.h)});
        p.place(10, 10, 80, 80);
        PDFValue ref;
        ref.initRef(5, 0);
        for (int i = 0; i < 2; ++i) p.dev->paintImageMask(p.state.get(), &ref, c.w, c.h, false, false);
        EXPECT_EQ(p.cache()->lookup("imgm-5") != nullptr, c.cached) << c.w << "x" << c.h;
        EXPECT_EQ(p.cache()->getConversionCount(), c.cached ? 1 : 0) << c.w << "x" << c.h;
    }
}

// What the canvas converts itself is kept above 50 pixels a side, indexed
// where the samples allow.
TEST(GdiplsOutputDevImageDraw, DirectImagesAreKeptAboveThumbnailSize) {
    const struct {
        int w, h, kind, comps;
        bool kept;
        int bitsPerPixel;
    } cases[] = {
        {51, 10, csDeviceGray, 1, true, 8},
        {10, 51, csDeviceRGB, 3, true, 24},
        {50, 50, csDeviceGray, 1, false, 0},
    };
    for (const auto &c : cases) {
        std::string data(size_t(c.w) * c.h * c.comps, '\x80');
        PDFValue noDict;
        noDict.initNull();
        std::unique_ptr<Stream> stream(new MemStream(data.data(), 0, static_cast<int>(data.size()), noDict, false));
        stream->rewind();
        ImageSampleReader reader(stream.get(), c.w, c.comps, 8);
        GdiplsImagePage p({});
        std::unique_ptr<ImageColorLookup> colors = p.colors(8, c.kind);
        std::unique_ptr<uint8_t[]> table = c.comps == 1 ? BuildIndexColorTable(colors.get(), 2) : nullptr;
        GdiplsImageSource source;
        source.reader = &reader;
        source.colorLookup = colors.get();
        source.indexTable = table.get();
        source.width = c.w;
        source.height = c.h;
        source.rawStream = stream.get();
        GdiplsCanvas canvas(100, 100, GdiplsBitmap::kindARGB, nullptr, false, 0);
        GdiplsImageCache cache;
        const double m[6] = {60, 0, 0, 60, 10, 10};
        canvas.drawImageDirect(&source, c.w, c.h, m, nullptr, &cache, "imgm-7X");
        GdiplsImageCacheEntry *entry = cache.lookup("imgm-7X");
        ASSERT_EQ(entry != nullptr, c.kept) << c.w << "x" << c.h;
        if (entry) {
            EXPECT_EQ(entry->bitsPerPixel, c.bitsPerPixel);
        }
        plat::ARGB pixel = 0;
        canvas.getBitmap()->getImage()->GetPixel(40, 40, &pixel);
        EXPECT_EQ(pixel, 0xFF808080u) << c.w << "x" << c.h;
    }
}

// Bilevel detail drawn one sample a pixel on whole pixels matches the
// reference exactly; placed a third of a pixel off, as the images pages
// have it, the reference blurs every dot while the device draws into whole
// pixels (mean 34), so those pages are compared here on whole pixels.
TEST(GdiplsOutputDevImageDraw, BilevelImagesOnWholePixelsMatchReference) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool not installed";
    TempDir dir;
    // 4.32 and 39.2 points land on pixels 9 and 35 at 150 dpi.
    const std::string aligned = "q 192 0 0 144 4.32 39.2 cm /Im5 Do Q";
    int compared = 0;
    for (const XObjectCase &c : XObjectCases(dir)) {
        if (c.name != "jbig2" && c.name != "ccitt-g4") continue;
        const std::string bytes = XObjectPage(aligned, c.streams, c.resources);
        const std::string path = dir.writeFile(c.name + "-aligned.pdf", bytes);
        auto doc = OpenPdfBytes(bytes);
        ASSERT_TRUE(doc->isOk()) << c.name;
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, 150, &theirs, &error)) << error;
        ImageTolerance t = ImageToleranceForPages();
        t.meanLimit = c.meanLimit;
        const ComparisonResult r =
            CompareWithReference(RenderPageGdiplus(doc.get(), 1, 150), theirs, t, "gdiplus-bilevel-" + c.name);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

// Images under every blend mode over a two-coloured page, blended against
// the page bitmap.
TEST(GdiplsOutputDevImageDraw, BlendedImagesMatchReference) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool not installed";
    const char *modes[] = {"Multiply",   "Screen",    "Overlay",    "Darken",    "Lighten",
                           "ColorDodge", "ColorBurn", "HardLight",  "SoftLight", "Difference",
                           "Exclusion",  "Hue",       "Saturation", "Color",     "Luminosity"};
    TempDir dir;
    const int W = 40, H = 30;
    const auto pic = Picture(W, H, 3);
    const std::string image = "/Type /XObject /Subtype /Image /Width 40 /Height 30 /BitsPerComponent 8 "
                              "/ColorSpace /DeviceRGB\n" +
                              std::string(pic.begin(), pic.end());
    for (const char *mode : modes) {
        const std::string content = "0.2 0.6 0.9 rg 0 0 100 200 re f 0.9 0.5 0.1 rg 100 0 100 200 re f "
                                    "/G1 gs q 160 0 0 120 20 40 cm /Im5 Do Q";
        const std::string bytes =
            XObjectPage(content, {{5, image}}, std::string("/ExtGState << /G1 << /BM /") + mode + " >> >>");
        const std::string path = dir.writeFile(std::string(mode) + ".pdf", bytes);
        auto doc = OpenPdfBytes(bytes);
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, 72, &theirs, &error)) << error;
        const ComparisonResult r = CompareWithReference(RenderPageGdiplus(doc.get(), 1, 72), theirs,
                                                        ImageToleranceForPages(), std::string("gdiplus-bm-") + mode);
        EXPECT_TRUE(r.ok) << mode << ": " << r.message;
    }
}

// Images and masks that declare far more samples than any bitmap holds
// (and bring a few bytes) are drawn reduced or not at all, never sized
// from their declaration.
TEST(GdiplsOutputDevImageDraw, HugeImagesAreDrawnWithinBounds) {
    const std::string dict = "/Type /XObject /Subtype /Image /Width 60000 /Height 60000 ";
    const struct {
        const char *name;
        std::string object;
    } cases[] = {
        {"gray", dict + "/BitsPerComponent 8 /ColorSpace /DeviceGray\n" + std::string(1000, '\x80')},
        {"rgb", dict + "/BitsPerComponent 8 /ColorSpace /DeviceRGB\n" + std::string(1000, '\x80')},
        {"mask", dict + "/ImageMask true\n" + std::string(1000, '\0')},
    };
    for (const auto &c : cases) {
        auto doc = OpenPdfBytes(XObjectPage("q 100 0 0 100 50 50 cm /Im5 Do Q", {{5, c.object}}));
        ASSERT_TRUE(doc->isOk()) << c.name;
        const RgbImage page = RenderPageGdiplus(doc.get(), 1, 72);
        EXPECT_EQ(page.width, 200) << c.name;
        EXPECT_EQ(page.height, 200) << c.name;
    }
}

// A checkerboard of samples enlarged up to twice is smoothed as the
// reference smooths it; beyond that its sample edges stay sharp.
TEST(GdiplsOutputDevImageDraw, EnlargedImagesMatchReference) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool not installed";
    std::string checker;
    constexpr int kSamples = 60;
    for (int i = 0; i < kSamples * kSamples; ++i) checker += char((i % kSamples + i / kSamples) % 2 ? 0xff : 0);
    const std::string image =
        "/Type /XObject /Subtype /Image /Width 60 /Height 60 /BitsPerComponent 8 /ColorSpace /DeviceGray\n" + checker;
    TempDir dir;
    for (const char *scale : {"90", "120", "180"}) {
        const std::string content = std::string("q ") + scale + " 0 0 " + scale + " 5 5 cm /Im5 Do Q";
        const std::string bytes = XObjectPage(content, {{5, image}});
        const std::string path = dir.writeFile(std::string("checker-") + scale + ".pdf", bytes);
        auto doc = OpenPdfBytes(bytes);
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, 72, &theirs, &error)) << error;
        const ComparisonResult r =
            CompareWithReference(RenderPageGdiplus(doc.get(), 1, 72), theirs, ImageToleranceForPages(),
                                 std::string("gdiplus-checker-") + scale);
        EXPECT_TRUE(r.ok) << scale << ": " << r.message;
    }
}

// A mask beyond one bitmap's limit is cached as a tile grid and painted
// from its tiles, by the drawing layer or by the software rasteriser.
TEST(GdiplsOutputDevImageDraw, TiledMasksPaintTheirSetHalf) {
    constexpr int kW = 9000, kH = 8000, kRowBytes = kW / 8;
    // Samples of 0 paint: the left half.
    const std::string row = std::string(kRowBytes / 2, '\0') + std::string(kRowBytes - kRowBytes / 2, '\xff');
    std::string data;
    data.reserve(size_t(kRowBytes) * kH);
    for (int y = 0; y < kH; ++y) data += row;
    const std::string mask = "/Type /XObject /Subtype /Image /ImageMask true /Width 9000 /Height 8000\n" + data;
    for (const bool software : {false, true}) {
        GdiplsImagePage p({{5, mask}});
        p.dev->setSoftwareMasks(software);
        p.place(10, 10, 80, 80);
        PDFValue ref;
        ref.initRef(5, 0);
        p.dev->paintImageMask(p.state.get(), &ref, kW, kH, false, false);
        GdiplsImageCacheEntry *entry = p.cache()->lookup("imgm-5");
        ASSERT_TRUE(entry);
        EXPECT_GT(entry->tiles.size(), 1u);
        plat::Bitmap *page = p.dev->getCanvas()->getBitmap()->getImage();
        plat::ARGB inside = 0, outside = 0;
        page->GetPixel(30, 50, &inside);
        page->GetPixel(70, 50, &outside);
        EXPECT_EQ(inside, 0xFF000000u) << software;
        EXPECT_EQ(outside, 0xFFFFFFFFu) << software;
    }
}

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
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/GdiplsImagePage.h"
#include "support/engine/GdiplsImageSources.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/ImageFixtures.h"
#include "support/engine/RenderFixtures.h"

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
// where the samples allow, and up to one cache entry's size.
TEST(GdiplsOutputDevImageDraw, DirectImagesAreKeptAboveThumbnailSize) {
    const struct {
        int w, h;
        ColorSpaceKind kind;
        int comps;
        bool kept;
        int bitsPerPixel;
    } cases[] = {
        {51, 10, csDeviceGray, 1, true, 8},
        {10, 51, csDeviceRGB, 3, true, 24},
        {50, 50, csDeviceGray, 1, false, 0},
        {1800, 1800, csDeviceRGB, 3, false, 0},  // beyond one cache entry's bytes
    };
    for (const auto &c : cases) {
        TestImageSource image(std::string(size_t(c.w) * c.h * c.comps, '\x80'), c.w, c.h, 8, c.kind);
        GdiplsCanvas canvas(100, 100, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
        GdiplsImageCache cache;
        const double m[6] = {60, 0, 0, 60, 10, 10};
        canvas.drawImageDirect(&image.source, c.w, c.h, m, nullptr, &cache, "imgm-7X");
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

// An image composed here with its cached mask: stencil bits give alpha
// 0 or 255, coverage bytes their own alpha with the matte taken out, and
// a smaller mask is sampled at the nearest point.
TEST(GdiplsOutputDevImageDraw, MaskedImagesComposedWithTheCachedMask) {
    const struct {
        int maskW, maskH;
        plat::PixelFormat format;
        uint8_t maskByte;  // each row's first byte
        bool matte;
        plat::ARGB left, right;  // stored composite pixels (0, 0) and (3, 0)
    } cases[] = {
        {4, 2, plat::PixelFormat1bppIndexed, 0xC0, false, 0xFFC8C8C8, 0x00C8C8C8},
        {2, 1, plat::PixelFormat1bppIndexed, 0x80, false, 0xFFC8C8C8, 0x00C8C8C8},
        {4, 2, plat::PixelFormat8bppIndexed, 0x80, true, 0x80929292, 0x00000000},
    };
    for (const auto &c : cases) {
        TestImageSource image(std::string(8, '\xc8'), 4, 2, 8, csDeviceGray);
        GdiplsImageCache cache;
        std::unique_ptr<plat::Bitmap> mask = plat::Bitmap::Create(c.maskW, c.maskH, c.format);
        plat::BitmapData bits;
        ASSERT_EQ(mask->LockBits(nullptr, plat::ImageLockModeWrite, c.format, &bits), plat::Ok);
        for (int y = 0; y < c.maskH; ++y) bits.Scan0[size_t(y) * bits.Stride] = c.maskByte;
        mask->UnlockBits(&bits);
        cache.addImage("imgm-9", std::move(mask), nullptr);
        GdiplsCanvas canvas(100, 100, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
        const uint8_t white[4] = {255, 255, 255, 0};
        canvas.clear(white, 255);
        const uint8_t matte[3] = {255, 255, 255};
        const double m[6] = {80, 0, 0, 40, 10, 10};
        canvas.drawMaskedImageDirect(&image.source, 4, 2, m, &cache, "imgm-9", c.matte ? matte : nullptr);
        GdiplsImageCacheEntry *composed = cache.lookup("imgm-9X");
        ASSERT_TRUE(composed && composed->bitmap) << c.maskW;
        plat::ARGB left = 0, right = 0;
        composed->bitmap->GetPixel(0, 0, &left);
        composed->bitmap->GetPixel(3, 0, &right);
        EXPECT_EQ(left, c.left) << c.maskW << " " << c.matte;
        EXPECT_EQ(right, c.right) << c.maskW << " " << c.matte;
        // Over white paper the matte comes back out: 200 again.
        plat::ARGB shown = 0;
        canvas.getBitmap()->getImage()->GetPixel(15, 15, &shown);
        EXPECT_NEAR(plat::RedOf(shown), 200, 1) << c.maskW << " " << c.matte;
    }
}

// Bilevel detail drawn one sample a pixel on whole pixels matches the
// reference exactly; placed a third of a pixel off, as the images pages
// have it, the reference blurs every dot while the device draws into whole
// pixels (mean 34), so those pages are compared here on whole pixels.
TEST(GdiplsOutputDevImageDrawReference, BilevelImagesOnWholePixelsMatchReference) {
    REQUIRE_TOOL("mutool", "opj_compress", "tiffcp");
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
TEST(GdiplsOutputDevImageDrawReference, BlendedImagesMatchReference) {
    REQUIRE_TOOL("mutool");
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

// A soft-masked image whose Decode array inverts its samples draws as the
// inverted samples do without one (taken raw, its colours came out as
// stored).
TEST(GdiplsOutputDevImageDraw, DecodedSamplesOfMaskedImagesAreNotTakenRaw) {
    const int W = 40, H = 30;
    const auto pic = Picture(W, H, 3);
    std::string stored(pic.begin(), pic.end()), inverted = stored;
    for (char &c : inverted) c = char(255 - uint8_t(c));
    const std::string mask = "/Type /XObject /Subtype /Image /Width 40 /Height 30 /BitsPerComponent 8 "
                             "/ColorSpace /DeviceGray\n" +
                             std::string(size_t(W) * H / 2, '\xff') + std::string(size_t(W) * H / 2, '\x80');
    auto page = [&](const std::string &samples, const std::string &decode) {
        const std::string image = "/Type /XObject /Subtype /Image /Width 40 /Height 30 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceRGB /SMask 6 0 R" +
                                  decode + "\n" + samples;
        auto doc = OpenPdfBytes(XObjectPage("q 160 0 0 120 20 40 cm /Im5 Do Q", {{5, image}, {6, mask}}));
        return RenderPageGdiplus(doc.get(), 1, 72);
    };
    const RgbImage decoded = page(stored, " /Decode [1 0 1 0 1 0]");
    const RgbImage plain = page(inverted, "");
    ASSERT_EQ(decoded.pixels.size(), plain.pixels.size());
    EXPECT_TRUE(decoded.pixels == plain.pixels);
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
        // Rows of half a gigapixel: too wide for a row buffer of colour.
        {"wide", "/Type /XObject /Subtype /Image /Width 536870912 /Height 536870912 /BitsPerComponent 8 "
                 "/ColorSpace /DeviceGray\n" +
                     std::string(1000, '\x80')},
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
TEST(GdiplsOutputDevImageDrawReference, EnlargedImagesMatchReference) {
    REQUIRE_TOOL("mutool");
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

// Colour keys drop the samples in their ranges whichever way the Decode
// array turns the colours: red, green and blue ranges in their own
// channels, and an inverted gray range.
TEST(GdiplsOutputDevImageDrawReference, ColourKeysMatchReference) {
    REQUIRE_TOOL("mutool");
    const int W = 400, H = 300;
    const auto rgb = Picture(W, H, 3);
    std::string gray;
    for (size_t i = 0; i < rgb.size(); i += 3) gray += char(rgb[i]);
    const struct {
        const char *name;
        std::string image;
    } cases[] = {
        {"rgb-channels", ImageDict(W, H, "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [200 255 0 255 0 60]") +
                             "\n" + std::string(rgb.begin(), rgb.end())},
        {"gray-inverted",
         ImageDict(W, H, "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0] /Mask [0 100]") + "\n" + gray},
    };
    TempDir dir;
    for (const auto &c : cases) {
        const std::string bytes =
            XObjectPage("0 0.5 0 rg 0 0 200 200 re f q 160 0 0 120 20 40 cm /Im5 Do Q", {{5, c.image}});
        const std::string path = dir.writeFile(std::string(c.name) + ".pdf", bytes);
        auto doc = OpenPdfBytes(bytes);
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, 72, &theirs, &error)) << error;
        ImageTolerance t = ImageToleranceForPages();
        t.meanLimit = 3;
        const ComparisonResult r =
            CompareWithReference(RenderPageGdiplus(doc.get(), 1, 72), theirs, t, std::string("gdiplus-key-") + c.name);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
    }
}

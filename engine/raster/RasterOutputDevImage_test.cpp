// Images on the raster device: pages with images against the reference
// renderer, and the routes' particular behaviours.
#include <gtest/gtest.h>

#include <openjpeg.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/ImageColorLookup.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/ImageFixtures.h"
#include "support/engine/ImageTestPage.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/engine/MemoryCacheStream.h"
#include "support/engine/PageRender.h"
#include "support/engine/ReferencePages.h"
#include "support/engine/RenderFixtures.h"

using namespace tavro;
using namespace tavro::test;
using namespace tavro::test::jbig2;

namespace {

TEST(RasterOutputDevImageReference, InlineImagePagesMatchReference) {
    REQUIRE_TOOL("mutool");
    // Mask samples are spread over whole pixels from the floored origin, so
    // hard mask edges land up to a pixel before the reference's (the
    // 16 x 16 stripes at 150 dpi differ by 2.3).
    const auto tolerance = [](const RenderFixture &page, int) {
        ImageTolerance t = ImageToleranceForPages();
        if (page.pdf.find("/IM true") != std::string::npos) t.meanLimit = 2.5;
        return t;
    };
    ExpectPagesMatchReference(
        InlineImagePages(), {72, 150}, [](EngineDocument *doc, int dpi) { return RenderPageRgb(doc, 1, dpi); },
        tolerance, "image-");
}

}  // namespace

namespace {

// Colours the reference converts differently (CMYK) are checked against our
// own fills of the same colours.
TEST(RasterOutputDevImage, CmykImageMatchesFillsOfItsColours) {
    const std::string image = "q 100 0 0 100 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /CMYK /F /AHx ID ff00004080c00010> EI Q";
    auto doc = OpenPdfBytes(PageDocument(image, 100, 100));
    auto fills = OpenPdfBytes(
        PageDocument("1 0 0 0.25098 k 0 0 50 100 re f 0.50196 0.75294 0 0.062745 k 50 0 50 100 re f", 100, 100));
    const RgbImage a = RenderPageRgb(doc.get(), 1, 72), b = RenderPageRgb(fills.get(), 1, 72);
    for (int x : {10, 90}) {
        const uint8_t *p = a.at(x, 50), *q = b.at(x, 50);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1) << x;
    }
}

}  // namespace

namespace {

// The device pixel of an opaque sample (one byte gray, or three RGB).
std::vector<int> SamplePixel(const std::string &sample) {
    const auto b = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(sample[i])); };
    return sample.size() == 1 ? std::vector<int>{b(0), b(0), b(0)} : std::vector<int>{b(0), b(1), b(2)};
}

TEST(RasterOutputDevImage, CacheServesTheSameZoomAndRefillsAtALargerOne) {
    // Two documents share the cache and object number 5: what the second
    // shows tells whether its own samples were decoded.
    struct Route {
        const char *space;
        std::string first, second;
        int comps;
    } routes[] = {
        {"/DeviceRGB", std::string("\xff\x00\x00", 3), std::string("\x00\x00\xff", 3), 3},  // direct colour
        {"/DeviceGray", std::string("\x20", 1), std::string("\xd0", 1), 1},                 // lookup
    };
    for (const Route &r : routes) {
        RasterImageCache *cache = new RasterImageCache("images-test", 0);
        const int kind = r.comps == 3 ? csDeviceRGB : csDeviceGray;
        {
            ImagePage a({SolidImage(5, 200, 200, r.space, 8, r.first)}, cache);
            a.place(0, 0, 50, 50);
            PDFValue v = a.ref(5);
            a.dev->paintImage(a.state.get(), &v, 200, 200, a.colors(8, kind).get(), nullptr, false);
            EXPECT_EQ(a.pixel(10, 90), SamplePixel(r.first)) << r.space;
        }
        ImagePage b({SolidImage(5, 200, 200, r.space, 8, r.second)}, cache);
        b.place(0, 0, 50, 50);
        PDFValue v = b.ref(5);
        b.dev->paintImage(b.state.get(), &v, 200, 200, b.colors(8, kind).get(), nullptr, false);
        EXPECT_EQ(b.pixel(10, 90), SamplePixel(r.first)) << r.space << ": decoded again";
        // The direct route keeps the displayed size and refills at twice the
        // zoom; the lookup route keeps all samples and serves any zoom.
        b.place(0, 0, 100, 100);
        b.dev->paintImage(b.state.get(), &v, 200, 200, b.colors(8, kind).get(), nullptr, false);
        EXPECT_EQ(b.pixel(10, 90), SamplePixel(r.comps == 3 ? r.second : r.first)) << r.space;
        cache->release();
    }
}

// An image drawn again at the same size and place (a logo on every page)
// takes the band resampled the first time; another size reads the copy.
TEST(RasterOutputDevImage, SameSizeDrawsReuseTheResampledBand) {
    RasterImageCache *cache = new RasterImageCache("images-test", 0);
    const std::string red("\xff\x00\x00", 3);
    ImagePage p({SolidImage(5, 200, 200, "/DeviceRGB", 8, red)}, cache);
    PDFValue v = p.ref(5);
    auto draw = [&](double side) {
        p.place(0, 0, side, side);
        p.dev->paintImage(p.state.get(), &v, 200, 200, p.colors(8, csDeviceRGB).get(), nullptr, false);
    };
    draw(50);  // decoded from the stream and stored
    draw(50);  // read from the stored copy, and kept
    RasterImageCacheEntry *e = cache->lookup((5 << 8) | kRasterRGB8, 200, 200, 24);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->filled);
    // The stored copy turns blue behind the kept band's back.
    {
        tavro::ImageCacheStream *copy = e->lockStream();
        const std::vector<uint8_t> blue = [&] {
            std::vector<uint8_t> rows(size_t(e->rowBytes) * e->height, 0);
            for (size_t i = 2; i < rows.size(); i += 3) rows[i] = 255;
            return rows;
        }();
        copy->seekTo(0);
        ASSERT_EQ(copy->write(blue.data(), int64_t(blue.size())), int64_t(blue.size()));
        e->unlockStream();
    }
    draw(50);
    EXPECT_EQ(p.pixel(10, 90), SamplePixel(red)) << "read and resampled again";
    draw(40);
    EXPECT_EQ(p.pixel(10, 90), SamplePixel(std::string("\x00\x00\xff", 3))) << "another size took the kept band";
    // Storing the copy again forgets the band.
    ASSERT_TRUE(e->store(nullptr, 0, 0, 0));
    EXPECT_TRUE(e->keptBand.key.empty());
    e->release();
    cache->release();
}

}  // namespace

namespace {

TEST(RasterOutputDevImage, ColorKeyedImageLeavesKeyedPixelsOut) {
    ImagePage p({RawImage(5, 2, 1, "/DeviceRGB", 8, std::string("\xff\x00\x00\x00\xff\x00", 6))}, nullptr);
    p.place(0, 0, 100, 100);
    PDFValue v = p.ref(5);
    const int32_t key[6] = {250, 255, 0, 5, 0, 5};  // red only
    p.dev->paintImage(p.state.get(), &v, 2, 1, p.colors(8, csDeviceRGB).get(), key, false);
    EXPECT_EQ(p.pixel(20, 50), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(p.pixel(80, 50), (std::vector<int>{0, 255, 0}));
}

TEST(RasterOutputDevImage, StencilMasksSmallerAndLargerThanTheImage) {
    // A black 4 x 4 image; its left half painted through the mask (sample 0
    // paints), whether the mask has half or twice the image's resolution.
    const std::string black(16, '\0');
    const struct {
        int w, h;
        std::string rows;
    } masks[] = {
        {2, 2, std::string("\x40\x40", 2)},  // 0 1 / 0 1
        {8, 8, std::string(8, '\x0f')},      // 0000 1111
    };
    for (const auto &m : masks) {
        ImagePage p({RawImage(5, 4, 4, "/DeviceGray", 8, black),
                     {6, "/Type /XObject /Subtype /Image /ImageMask true /Width " + std::to_string(m.w) + " /Height " +
                             std::to_string(m.h) + "\n" + m.rows}},
                    nullptr);
        p.place(0, 0, 100, 100);
        PDFValue v = p.ref(5), mv = p.ref(6);
        p.dev->paintMaskedImage(p.state.get(), &v, 4, 4, p.colors(8, csDeviceGray).get(), &mv, m.w, m.h, false);
        EXPECT_EQ(p.pixel(20, 50), (std::vector<int>{0, 0, 0})) << m.w;
        EXPECT_EQ(p.pixel(80, 50), (std::vector<int>{255, 255, 255})) << m.w;
        p.dev->paintMaskedImage(p.state.get(), &v, 4, 4, p.colors(8, csDeviceGray).get(), &mv, m.w, m.h, true);
        EXPECT_EQ(p.pixel(80, 50), (std::vector<int>{0, 0, 0})) << m.w << " inverted";
    }
}

TEST(RasterOutputDevImage, SoftMaskWithMatteAndTheStateMaskAfterwards) {
    // Sample 128 pre-blended with a white matte at alpha 128 comes out as 2
    // (255 + (128 - 255) x 255 / 128); without a matte it stays 128. The
    // page bitmap keeps colour and alpha apart.
    for (bool withMatte : {true, false}) {
        ImagePage p({RawImage(5, 2, 1, "/DeviceGray", 8, std::string("\x80\x80", 2)),
                     RawImage(6, 2, 1, "/DeviceGray", 8, std::string("\x80\x00", 2))},
                    nullptr);
        RasterCore *raster = p.dev->getRaster();
        auto ownMask = std::make_unique<RasterPixmap>(100, 100, 1, kRasterMono8, false, true);
        RasterPixmap *stateMask = ownMask.get();
        memset(stateMask->getData(), 255, 100 * 100);
        raster->setSoftMask(std::move(ownMask));
        p.place(0, 0, 100, 100);
        PDFValue v = p.ref(5), mv = p.ref(6);
        const double matte[1] = {1.0};
        auto maskColors = p.colors(8, csDeviceGray);
        p.dev->paintSoftMaskedImage(p.state.get(), &v, 2, 1, p.colors(8, csDeviceGray).get(), &mv, 2, 1,
                                    maskColors.get(), withMatte ? matte : nullptr);
        const RasterPixmap *bitmap = p.dev->getBitmap();
        EXPECT_EQ(p.pixel(20, 50)[0], withMatte ? 2 : 128);
        EXPECT_EQ(bitmap->getAlphaRow(50)[20], 128);
        EXPECT_EQ(bitmap->getAlphaRow(50)[80], 0);
        EXPECT_EQ(raster->getState()->softMask, stateMask);  // the state's own mask is back
    }
}

TEST(RasterOutputDevImage, SoftMaskOfAnotherSizeAndMaskFromImageMask) {
    // A black 4 x 4 image under a 2 x 1 soft mask: left opaque, right
    // transparent.
    ImagePage p({RawImage(5, 4, 4, "/DeviceGray", 8, std::string(16, '\0')),
                 RawImage(6, 2, 1, "/DeviceGray", 8, std::string("\xff\x00", 2)),
                 {7, "/Type /XObject /Subtype /Image /ImageMask true /Width 2 /Height 1\n" + std::string("\x40", 1)}},
                nullptr);
    p.place(0, 0, 100, 100);
    PDFValue v = p.ref(5), mv = p.ref(6), sv = p.ref(7);
    auto maskColors = p.colors(8, csDeviceGray);
    p.dev->paintSoftMaskedImage(p.state.get(), &v, 4, 4, p.colors(8, csDeviceGray).get(), &mv, 2, 1, maskColors.get(),
                                nullptr);
    EXPECT_EQ(p.dev->getBitmap()->getAlphaRow(50)[20], 255);
    EXPECT_EQ(p.dev->getBitmap()->getAlphaRow(50)[80], 0);
    EXPECT_EQ(p.dev->getRaster()->getState()->softMask, nullptr);
    // A stencil turned into the soft mask that a pattern fill then paints
    // through: coverage where sample 0 lies.
    p.dev->maskFromImageMask(p.state.get(), &sv, 2, 1, false, false);
    const RasterPixmap *mask = p.dev->getRaster()->getState()->softMask;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getRow(50)[20], 255);
    EXPECT_EQ(mask->getRow(50)[80], 0);
}

// An image under a one-bit soft mask drawn far smaller than its size is
// averaged onto the drawn grid as it is read (a one-bit image from its packed
// bits): it must draw exactly as its copy with 8-bit samples of 0 or 255
// (the general route) does, at odd widths (padding bits), through a palette,
// under an inverted mask, flipped and with data that ends early; images of
// 4 and 8 bits keep their own samples in both copies.
TEST(RasterOutputDevImage, ShrunkImageUnderOneBitMaskDrawsAsItsEightBitCopy) {
    constexpr int kW = 643, kH = 481;
    auto imageBit = [](int x, int y) { return (x / 3 + y / 5) % 4 == 0 || (y / 40) % 2 == 1; };
    auto maskBit = [](int x, int y) { return (x * 7 + y * 3) % 11 < 6 || x > 500; };
    // Packed bits, or a byte a sample holding `one` where the bit is set.
    auto samples = [&](auto bit, int bits, int rows, uint8_t one) {
        std::string out;
        for (int y = 0; y < rows; ++y) {
            std::string row(bits == 1 ? (kW + 7) / 8 : kW, '\0');
            for (int x = 0; x < kW; ++x) {
                if (!bit(x, y)) continue;
                if (bits == 1)
                    row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
                else
                    row[size_t(x)] = char(one);
            }
            out += row;
        }
        return out;
    };
    // Samples of `bits` (4 or 8) packed, a ramp shifted row by row.
    auto ramp = [&](int bits, int rows) {
        std::string out;
        for (int y = 0; y < rows; ++y) {
            std::string row(size_t((kW * bits + 7) / 8), '\0');
            for (int x = 0; x < kW; ++x) {
                const int v = ((x * 5 + y * 3) / 2) & ((1 << bits) - 1);
                const int bit = x * bits;
                row[size_t(bit / 8)] = char(uint8_t(row[size_t(bit / 8)]) | (v << (8 - bits - bit % 8)));
            }
            out += row;
        }
        return out;
    };
    struct Case {
        const char *name, *space, *maskDecode, *place;
        int rows;  // rows of data given
        bool indexed;
        int imageBits;  // 0: a one-bit image (8-bit in the copy)
    };
    const char *palette = "[/Indexed /DeviceRGB 3 <ff0000 2040c0 00ff00 808080>]";
    const std::string wide =
        "[/Indexed /DeviceRGB 255 <" + HexSamples(768, [](int i) { return i % 3 == 0 ? i / 3 : i * 7; }) + "]";
    const Case cases[] = {
        {"gray", "/DeviceGray", "", "100 0 0 75 20 40 cm", kH, false, 0},
        {"palette", "[/Indexed /DeviceRGB 1 <ff0000 2040c0>]", "", "100 0 0 75 20 40 cm", kH, true, 0},
        {"inverted mask", "/DeviceGray", "/Decode [1 0]", "90 0 0 60 30 50 cm", kH, false, 0},
        {"flipped", "/DeviceGray", "", "100 0 0 -75 20 140 cm", kH, false, 0},
        {"short data", "/DeviceGray", "", "100 0 0 75 20 40 cm", kH / 2 + 3, false, 0},
        {"8-bit gray", "/DeviceGray", "", "100 0 0 75 20 40 cm", kH, false, 8},
        {"8-bit gray, inverted mask, flipped", "/DeviceGray", "/Decode [1 0]", "90 0 0 -60 30 120 cm", kH, false, 8},
        {"8-bit short data", "/DeviceGray", "", "100 0 0 75 20 40 cm", kH / 2 + 3, false, 8},
        {"4-bit gray", "/DeviceGray", "", "100 0 0 75 20 40 cm", kH, false, 4},
        {"2-bit palette", palette, "", "100 0 0 75 20 40 cm", kH, true, 2},
        {"8-bit palette", wide.c_str(), "", "100 0 0 75 20 40 cm", kH, true, 8},
    };
    for (const Case &c : cases) {
        auto page = [&](int bits) {
            const std::string depth = "/BitsPerComponent " + std::to_string(bits);
            const int imageBits = c.imageBits ? c.imageBits : bits;
            // A palette's 8-bit copy holds the indices 0 and 1.
            const std::string image =
                c.imageBits ? ramp(c.imageBits, c.rows) : samples(imageBit, bits, c.rows, c.indexed ? 1 : 255);
            return OpenPdfBytes(
                XObjectPage(std::string("q ") + c.place + " /Im5 Do Q",
                            {{5, ImageDict(kW, kH,
                                           "/BitsPerComponent " + std::to_string(imageBits) + " /ColorSpace " +
                                               c.space + " /SMask 6 0 R") +
                                     "\n" + image},
                             {6, ImageDict(kW, kH, depth + " /ColorSpace /DeviceGray /NotNamed " + c.maskDecode) +
                                     "\n" + samples(maskBit, bits, c.rows, 255)}}));
        };
        auto packed = page(1), bytes = page(8);
        for (double dpi : {72.0, 150.0}) {
            const ImageDifference d =
                CompareImages(RenderPageRgb(packed.get(), 1, dpi), RenderPageRgb(bytes.get(), 1, dpi), 0);
            EXPECT_EQ(d.max, 0) << c.name << " at " << dpi << " dpi, mean " << d.mean;
        }
    }
}

}  // namespace

namespace {

TEST(RasterOutputDevImageReference, JPXIsDecodedAtAReducedResolutionForSmallDisplays) {
    REQUIRE_TOOL("opj_compress");
    TempDir dir;
    const std::string j2k = MakeJ2K(dir, 256, 192);
    ASSERT_FALSE(j2k.empty());
    RasterImageCache *cache = new RasterImageCache("images-test", 0);
    const std::string dict =
        "/Type /XObject /Subtype /Image /Width 256 /Height 192 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
        "/Filter /JPXDecode\n";
    const struct {
        double width;  // displayed, in points (pixels at 72 dpi)
        int stored;    // width of the kept copy
    } cases[] = {{40, 64}, {100, 128}, {200, 256}};
    for (const auto &c : cases) {
        ImagePage p({{5, dict + j2k}}, cache);
        p.place(0, 0, c.width, c.width * 0.75);
        PDFValue v = p.ref(5);
        p.dev->paintImage(p.state.get(), &v, 256, 192, p.colors(8, csDeviceRGB).get(), nullptr, false);
        RasterImageCacheEntry *e = cache->lookup((5 << 8) | kRasterRGB8, 256, 192, 24);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->filled);
        EXPECT_EQ(e->width, c.stored) << c.width;
        e->release();
        if (c.width > 100) continue;  // beyond the page
        // Red grows to the right along the image's top row.
        const int w = static_cast<int>(c.width), top = 100 - static_cast<int>(c.width * 0.75);
        const std::vector<int> left = p.pixel(1, top + 1), right = p.pixel(w - 2, top + 1);
        EXPECT_LT(left[0], 40);
        EXPECT_GT(right[0], 215);
        EXPECT_NEAR(left[2], 128, 8);
    }
    // A damaged codestream is reported and left to the other routes (whose
    // JPX filter reports it again); nothing is kept.
    EngineMessages messages;
    std::string broken = j2k.substr(0, 60);
    ImagePage p({{6, dict + broken}}, cache);
    p.place(0, 0, 40, 30);
    PDFValue v = p.ref(6);
    p.dev->paintImage(p.state.get(), &v, 256, 192, p.colors(8, csDeviceRGB).get(), nullptr, false);
    EXPECT_GE(messages.count("JPXStream: failed to read the header") +
                  messages.count("JPXStream: failed to decode image!"),
              1)
        << messages.joined();
    RasterImageCacheEntry *e = cache->lookup((6 << 8) | kRasterRGB8, 256, 192, 24);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->filled);
    e->release();
    cache->release();
}

TEST(RasterOutputDevImage, JPXComponentsOfOtherSizesAreUpsampled) {
    // Chroma at half resolution: every row of the first component's size is
    // filled from the smaller grids, nothing is read past them.
    opj_image_cmptparm_t parms[3] = {};
    for (int c = 0; c < 3; ++c) {
        parms[c].dx = parms[c].dy = c == 0 ? 1 : 2;
        parms[c].w = parms[c].h = c == 0 ? 4 : 2;
        parms[c].prec = 8;
    }
    opj_image_t *image = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
    ASSERT_TRUE(image);
    for (int i = 0; i < 16; ++i) image->comps[0].data[i] = i * 10;
    for (int i = 0; i < 4; ++i) {
        image->comps[1].data[i] = 100 + i;
        image->comps[2].data[i] = 200 + i;
    }
    MemoryCacheStream out;
    int w = 0, h = 0;
    ASSERT_TRUE(WriteJPXRows(image, 3, &out, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    ASSERT_EQ(out.bytes.size(), 4u * 4 * 3);
    // Pixel (3, 3): first component 150, the chroma of grid cell (1, 1).
    const uint8_t *px = &out.bytes[(3 * 4 + 3) * 3];
    EXPECT_EQ(std::vector<int>({px[0], px[1], px[2]}), (std::vector<int>{150, 103, 203}));
    EXPECT_FALSE(WriteJPXRows(image, 4, &out, &w, &h));  // fewer components than asked
    opj_image_destroy(image);
}

}  // namespace

namespace {

TEST(RasterOutputDevImage, LookupRouteKeepsItsSamplesApartFromTheCachedCopy) {
    // An inverted gray image drawn at half opacity first (the cached drawer
    // keeps device colours) and then opaque (the lookup route keeps the
    // samples): both show the inverted sample.
    RasterImageCache *cache = new RasterImageCache("images-test", 0);
    ImagePage p({SolidImage(5, 64, 64, "/DeviceGray", 8, std::string("\x30", 1))}, cache, kRasterMono8);
    PDFArray *items = new PDFArray(p.doc->getXRef());
    PDFValue one, zero, decode;
    items->append(*one.initInt(1));
    items->append(*zero.initInt(0));
    decode.initArrayTake(items);
    ImageColorLookup colors(8, &decode,
                            tavro::ColorSpacePtr(GfxColorSpace::getDeviceSpace(p.doc->getXRef(), csDeviceGray)));
    decode.clear();
    p.place(0, 0, 100, 100);
    PDFValue v = p.ref(5);
    p.dev->getRaster()->setFillAlpha(0.5);
    p.dev->paintImage(p.state.get(), &v, 64, 64, &colors, nullptr, false);
    p.dev->getRaster()->setFillAlpha(1.0);
    p.dev->paintImage(p.state.get(), &v, 64, 64, &colors, nullptr, false);
    EXPECT_EQ(p.pixel(50, 50)[0], 0xcf);
    cache->release();
}

}  // namespace

namespace {

// The page drawn by our device with a decoded-image cache of its own.
RgbImage RenderWithCache(EngineDocument *doc, int dpi, RasterImageCache *cache) {
    RasterOutputDev device(kRasterRGB8, kPaper, true, true);
    device.startDocument(doc->getXRef(), nullptr, nullptr);
    device.imageCache = tavro::RefPtr<RasterImageCache>::share(cache);
    doc->getCatalog()->getPage(1)->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
    return ToRgbImage(*device.takeBitmap());
}

TEST(RasterOutputDevImageReference, ImageXObjectPagesMatchReference) {
    REQUIRE_TOOL("mutool", "opj_compress", "tiffcp");
    TempDir dir;
    for (const XObjectCase &c : XObjectCases(dir)) {
        const std::string bytes = XObjectPage(c.content, c.streams, c.resources);
        const std::string path = dir.writeFile(c.name + ".pdf", bytes);
        auto doc = OpenPdfBytes(bytes);
        ASSERT_TRUE(doc->isOk()) << c.name;
        RasterImageCache *cache = new RasterImageCache("images-test", 0);
        std::vector<int> dpis = c.dpis;
        dpis.push_back(c.dpis.front());  // drawn again from the cache
        for (int dpi : dpis) {
            RgbImage theirs;
            std::string error;
            ASSERT_TRUE(MutoolRenderRgb(path, 1, dpi, &theirs, &error)) << error;
            const RgbImage ours = RenderWithCache(doc.get(), dpi, cache);
            ImageTolerance t = ImageToleranceForPages();
            t.meanLimit = c.meanLimit;
            t.outlierShare = 0.04;  // edges between samples fall a pixel apart
            const ComparisonResult r =
                CompareWithReference(ours, theirs, t, "xobject-" + c.name + "-" + std::to_string(dpi));
            EXPECT_TRUE(r.ok) << c.name << " at " << dpi << ": " << r.message;
        }
        cache->release();
    }
}

}  // namespace

namespace {

// Image pages of the real files: drawn twice through a cache (the second
// time from it) and compared with mutool.
TEST(RasterOutputDevImageCorpusReference, ImagePagesOfRealFiles) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    for (const CorpusImagePage &f : CorpusImagePages()) {
        const std::string path = corpus + "/" + f.file;
        EngineMessages quiet;
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            ADD_FAILURE() << path << " does not open";
            continue;
        }
        RasterImageCache *cache = new RasterImageCache("corpus", 0);
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, 72, &theirs, &error)) << error;
        for (int pass = 0; pass < 2; ++pass) {
            const RgbImage ours = RenderWithCache(&doc, 72, cache);
            ImageTolerance t = ImageToleranceForPages();
            t.meanLimit = f.meanLimit;
            t.outlierShare = 0.04;
            std::string name = f.file;
            name = "corpus-" + name.substr(name.find('/') + 1);
            const ComparisonResult r = CompareWithReference(ours, theirs, t, name);
            EXPECT_TRUE(r.ok) << f.file << " pass " << pass << ": " << r.message;
        }
        cache->release();
    }
}

}  // namespace

namespace {

TEST(RasterOutputDevImage, AFailedDrawIsReported) {
    // An inline image (no visibility test) under a flat matrix cannot be
    // drawn: that is said rather than passed over.
    std::string data(4 * 3, '\x40');
    ImagePage p({}, nullptr);
    PDFValue noDict, stream;
    noDict.initNull();
    stream.initStream(new MemStream(data.data(), 0, static_cast<int>(data.size()), noDict, false));
    p.state->setCTM(1, 0, 0, -1, 0, 100);
    p.state->concatCTM(50, 0, 0, 0, 10, 10);
    EngineMessages messages;
    p.dev->paintImage(p.state.get(), &stream, 4, 3, p.colors(8, csDeviceGray).get(), nullptr, true);
    EXPECT_TRUE(messages.has("Image could not be drawn (error 8)")) << messages.joined();
    stream.clear();
}

}  // namespace

namespace {

TEST(RasterOutputDevImage, RenderJobsShareTheImageCache) {
    // Render jobs of one document on their own threads: every one shows the
    // image, whichever of them filled the shared entries.
    RasterImageCache *cache = new RasterImageCache("images-test", 0);
    const auto image = SolidImage(5, 120, 90, "/DeviceRGB", 8, std::string("\x10\x80\xf0", 3));
    const auto gray = SolidImage(6, 120, 90, "/DeviceGray", 8, std::string("\x60", 1));
    std::vector<std::thread> jobs;
    std::atomic<int> right{0};
    for (int t = 0; t < 4; ++t)
        jobs.emplace_back([&, t] {
            ImagePage p({image, gray}, cache);
            for (int round = 0; round < 5; ++round) {
                const double size = 40 + 10 * ((t + round) % 3);
                p.place(0, 0, size, size);
                PDFValue v = p.ref(5), g = p.ref(6);
                p.dev->paintImage(p.state.get(), &v, 120, 90, p.colors(8, csDeviceRGB).get(), nullptr, false);
                right += p.pixel(5, 95) == std::vector<int>{0x10, 0x80, 0xf0};
                p.place(50, 0, size, size);
                p.dev->paintImage(p.state.get(), &g, 120, 90, p.colors(8, csDeviceGray).get(), nullptr, false);
                right += p.pixel(55, 95) == std::vector<int>{0x60, 0x60, 0x60};
            }
        });
    for (std::thread &j : jobs) j.join();
    EXPECT_EQ(right.load(), 4 * 5 * 2);
    cache->release();
}

}  // namespace

namespace {

// Ghostscript writes its pages under a 0.1 scale: a 16-sample image on a
// 3.84-point page at 300 dpi ends 4e-15 pixels off the grid, which once
// counted as one more row and moved every row of the image up by one.
TEST(RasterOutputDevImage, ImageEdgesWithRoundingNoiseStayOnTheirPixels) {
    const std::string gray = HexSamples(16 * 16, [](int i) { return (i / 16) * 16; });
    // Sample 0 paints a mask: the odd rows.
    const std::string oddRows = HexSamples(2 * 16, [](int i) { return (i / 2) % 2 ? 0x00 : 0xFF; });
    // 40 x 40 goes through the image cache; 9.6 points are 40.00000000000001
    // pixels under the same scales.
    std::string cachedRows;
    for (int i = 0; i < 40 * 40; ++i) cachedRows += static_cast<char>(i / 40 * 6);
    const struct {
        const char *name;
        int side;
        // The page side in points, the image side in tenths of a point.
        const char *pagePoints, *scale;
        std::string image;
        int (*expected)(int row);
    } cases[] = {
        {"gray image", 16, "3.84", "38.4", "BI /W 16 /H 16 /BPC 8 /CS /G /F /AHx ID " + gray + " EI",
         [](int row) { return row * 16; }},
        {"image mask", 16, "3.84", "38.4", "0 g BI /IM true /W 16 /H 16 /F /AHx ID " + oddRows + " EI",
         [](int row) { return row % 2 ? 0 : 255; }},
        {"cached image", 40, "9.6", "96", "/Im5 Do", [](int row) { return row * 6; }},
    };
    for (const auto &c : cases) {
        const std::string size = c.pagePoints, scale = c.scale;
        PdfBuilder b;
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObjectAt(3, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + " " + size +
                          "] /Contents 4 0 R /Resources << /XObject << /Im5 5 0 R >> >> >>");
        b.addStreamAt(4, 0, "", "q 0.1 0 0 0.1 0 0 cm q " + scale + " 0 0 " + scale + " 0 0 cm " + c.image + " Q Q");
        b.addStreamAt(5, 0, ImageDict(40, 40, "/BitsPerComponent 8 /ColorSpace /DeviceGray"), cachedRows);
        b.setTrailer("Root", "1 0 R");
        auto doc = OpenPdfBytes(b.build());
        ASSERT_TRUE(doc->isOk());
        const RgbImage page = RenderPageRgb(doc.get(), 1, 300);
        ASSERT_EQ(page.width, c.side);
        ASSERT_EQ(page.height, c.side);
        for (int y = 0; y < c.side; ++y) EXPECT_EQ(page.at(5, y)[0], c.expected(y)) << c.name << " row " << y;
    }
}

}  // namespace

namespace {

// Ghostscript rewrites the CCITT page of the ImageMagick files as an inline
// image under its 0.1 scale; at 300 dpi each sample is one pixel, so our
// page and mutool's are the same pixels (they were a row apart).
TEST(RasterOutputDevImageCorpusReference, GhostscriptRewrittenImagePageIsPixelExact) {
    REQUIRE_TOOL("mutool", "gs");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    TempDir dir;
    const std::string out = dir.path() + "/rewritten.pdf";
    std::string log;
    ASSERT_EQ(RunTool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=" + out + " " + corpus +
                          "/py-pdf-sample-files/007-imagemagick-images_imagemagick-CCITTFaxDecode.pdf 2>&1",
                      &log),
              0)
        << log;
    EngineDocument doc(DynString::fromCStr(out.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc.isOk());
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 300, &theirs, &error)) << error;
    const RgbImage ours = RenderPageRgb(&doc, 1, 300);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.pixels, theirs.pixels);
}

}  // namespace

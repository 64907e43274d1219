// The converters of the GDI+ image cache against the sample data they are
// given: formats and palettes, the colour paths, masks and their polarity,
// composition on the larger grid, matte correction, colour-key ranges and
// large images.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/ImageColorLookup.h"
#include "core/ImageSampleReader.h"
#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsImageCache.h"
#include "support/engine/GdiplsImageSources.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

using TestImage = TestImageSource;

uint32_t Pixel(plat::Bitmap *b, int x, int y) {
    plat::ARGB c = 0;
    EXPECT_EQ(b->GetPixel(x, y, &c), plat::Ok);
    return c;
}

// The stored byte of pixel x of row y of an 8bpp bitmap, or the bit of a
// 1bpp one.
int StoredValue(plat::Bitmap *b, int x, int y) {
    plat::BitmapData d;
    EXPECT_EQ(b->LockBits(nullptr, plat::ImageLockModeRead, b->GetPixelFormat(), &d), plat::Ok);
    const uint8_t *row = d.Scan0 + size_t(y) * d.Stride;
    const int v = b->GetPixelFormat() == plat::PixelFormat1bppIndexed ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
    b->UnlockBits(&d);
    return v;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

}  // namespace

// Each kind of image gets its format; indexed ones keep their packed
// samples and take their colours from the palette.
TEST(GdiplsImageConvert, ImagesGetTheirFormats) {
    const struct {
        const char *name;
        std::string bytes;
        int w, h, bits;
        ColorSpaceKind kind;
        int bitsPerPixel;
        std::vector<uint32_t> firstPixels;
    } cases[] = {
        {"1-bit gray", Bytes({0x5F, 0x80, 0, 0}), 10, 2, 1, csDeviceGray, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"4-bit gray", Bytes({0x0F, 0x80, 0, 0}), 3, 2, 4, csDeviceGray, 4, {0xFF000000, 0xFFFFFFFF, 0xFF888888}},
        {"8-bit gray", Bytes({0, 128, 255, 1, 2, 3}), 3, 2, 8, csDeviceGray, 8, {0xFF000000, 0xFF808080, 0xFFFFFFFF}},
        {"2-bit gray", Bytes({0x1B, 0}), 4, 2, 2, csDeviceGray, 24, {0xFF000000, 0xFF555555, 0xFFAAAAAA}},
        {"16-bit gray",
         Bytes({0x80, 0x00, 0xFF, 0xFF, 0, 0, 0, 0}),
         2,
         2,
         16,
         csDeviceGray,
         24,
         {0xFF808080, 0xFFFFFFFF}},
        {"8-bit RGB", Bytes({10, 20, 30, 200, 100, 0}), 2, 1, 8, csDeviceRGB, 24, {0xFF0A141E, 0xFFC86400}},
        {"CMYK", Bytes({0, 0, 0, 0, 0, 0, 0, 255}), 2, 1, 8, csDeviceCMYK, 24, {0xFFFFFFFF, 0xFF000000}},
    };
    for (const auto &c : cases) {
        GdiplsImageCache cache;
        TestImage image(c.bytes, c.w, c.h, c.bits, c.kind);
        EXPECT_EQ(cache.convertImage(&image.source, 7), "img-7") << c.name;
        std::lock_guard<std::recursive_mutex> hold(cache.getLock());
        GdiplsImageCacheEntry *e = cache.lookup("img-7");
        ASSERT_TRUE(e && e->bitmap) << c.name;
        EXPECT_EQ(e->bitsPerPixel, c.bitsPerPixel) << c.name;
        EXPECT_EQ(e->width, c.w);
        EXPECT_EQ(e->height, c.h);
        EXPECT_EQ(e->palette != nullptr, c.bitsPerPixel <= 8) << c.name;
        for (size_t x = 0; x < c.firstPixels.size(); ++x)
            EXPECT_EQ(Pixel(e->bitmap.get(), int(x), 0), c.firstPixels[x]) << c.name << " pixel " << x;
    }
}

// RGB samples are taken raw only with the default Decode.
TEST(GdiplsImageConvert, InvertedDecodeIsNotTakenRaw) {
    GdiplsImageCache cache;
    TestImage image(Bytes({10, 20, 30}), 1, 1, 8, csDeviceRGB, Arr({Int(1), Int(0), Int(1), Int(0), Int(1), Int(0)}));
    ASSERT_EQ(cache.convertImage(&image.source, 1), "img-1");
    EXPECT_EQ(Pixel(cache.lookup("img-1")->bitmap.get(), 0, 0), 0xFFF5EBE1u);
}

TEST(GdiplsImageConvert, RawColorSamples) {
    const struct {
        const char *name;
        int bits;
        ColorSpaceKind kind;
        bool inverted, raw, gray;
    } cases[] = {
        {"8-bit gray", 8, csDeviceGray, false, true, true},     {"8-bit RGB", 8, csDeviceRGB, false, true, false},
        {"inverted gray", 8, csDeviceGray, true, false, false}, {"inverted RGB", 8, csDeviceRGB, true, false, false},
        {"4-bit gray", 4, csDeviceGray, false, false, false},   {"CMYK", 8, csDeviceCMYK, false, false, false},
    };
    for (const auto &c : cases) {
        const int comps = c.kind == csDeviceGray ? 1 : c.kind == csDeviceRGB ? 3 : 4;
        PDFValue decode = Null();
        if (c.inverted) {
            decode = Arr({});
            for (int i = 0; i < comps; ++i) {
                decode.arrayAppend(Int(1));
                decode.arrayAppend(Int(0));
            }
        }
        ColorLookupPtr lookup = MakeColorLookup(c.bits, c.kind, decode);
        bool gray = c.raw ? !c.gray : c.gray;  // set only for raw samples
        EXPECT_EQ(tavro::HasRawColorSamples(lookup.get(), &gray), c.raw) << c.name;
        EXPECT_EQ(gray, c.gray) << c.name;
    }
}

// A converted image is found again without reading or converting.
TEST(GdiplsImageConvert, SecondConversionIsALookup) {
    GdiplsImageCache cache;
    TestImage image(Bytes({1, 2, 3, 4}), 2, 2, 8, csDeviceGray);
    ASSERT_EQ(cache.convertImage(&image.source, 3), "img-3");
    EXPECT_EQ(cache.getConversionCount(), 1);
    TestImage again(Bytes({9, 9, 9, 9}), 2, 2, 8, csDeviceGray);
    EXPECT_EQ(cache.convertImage(&again.source, 3), "img-3");
    EXPECT_EQ(again.source.rowsRead, 0);
    EXPECT_EQ(cache.getConversionCount(), 1);
    EXPECT_EQ(cache.findImage(3), "img-3");
}

// A 3000 x 3000 RGB image becomes 2 x 2 tiles; data that ends in the first
// band costs no bitmaps for the second.
TEST(GdiplsImageConvert, LargeImageBecomesTiles) {
    GdiplsImageCache cache;
    TestImage image(std::string(3000 * 3 * 10, '\x40'), 3000, 3000, 8, csDeviceRGB);
    ASSERT_EQ(cache.convertImage(&image.source, 4), "img-4");
    GdiplsImageCacheEntry *e = cache.lookup("img-4");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->bitmap, nullptr);
    EXPECT_EQ(e->tileRows, 2);
    EXPECT_EQ(e->tileColumns, 2);
    ASSERT_EQ(e->tiles.size(), 4u);
    EXPECT_EQ(e->tiles[1]->width, 1500);
    EXPECT_EQ(e->tiles[1]->height, 1500);
    ASSERT_TRUE(e->tiles[1]->bitmap);
    EXPECT_EQ(Pixel(e->tiles[1]->bitmap.get(), 0, 9), 0xFF404040u);
    EXPECT_EQ(e->tiles[2]->bitmap, nullptr);
    EXPECT_EQ(e->tiles[3]->bitmap, nullptr);

    // Wider than one bitmap may be: columns, however small the estimate.
    const int wide = plat::Bitmap::kMaxSide + 1;
    TestImage row(std::string(size_t(wide) * 3, '\x20'), wide, 1, 8, csDeviceRGB);
    ASSERT_EQ(cache.convertImage(&row.source, 5), "img-5");
    e = cache.lookup("img-5");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->tileColumns, 2);
    ASSERT_TRUE(e->tiles[1]->bitmap);
    EXPECT_EQ(Pixel(e->tiles[1]->bitmap.get(), e->tiles[1]->width - 1, 0), 0xFF202020u);
}

// Masks keep their samples (inverted unless the polarity says visible) and
// get no palette of their own; deeper samples are scaled to bytes.
TEST(GdiplsImageConvert, MasksKeepTheirSamples) {
    const struct {
        const char *name;
        std::string bytes;
        int bits;
        bool polarity;
        int bitsPerPixel;
        std::vector<int> values;
    } cases[] = {
        {"1-bit", Bytes({0xA0, 0}), 1, true, 1, {1, 0, 1, 0}},
        {"1-bit inverted", Bytes({0xA0, 0}), 1, false, 1, {0, 1, 0, 1}},
        {"8-bit", Bytes({0, 7, 128, 255, 0, 0, 0, 0}), 8, true, 8, {0, 7, 128, 255}},
        {"8-bit inverted", Bytes({0, 7, 128, 255, 0, 0, 0, 0}), 8, false, 8, {255, 248, 127, 0}},
        {"2-bit", Bytes({0x1B, 0}), 2, true, 8, {0, 85, 170, 255}},
        {"16-bit", Bytes({0, 0, 0x80, 0, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 16, true, 8, {0, 128, 255, 1}},
    };
    for (const auto &c : cases) {
        GdiplsImageCache cache;
        std::unique_ptr<Stream> stream(MakeMemStream(c.bytes));
        ASSERT_EQ(cache.convertMask(stream.get(), 9, 4, 2, c.polarity, c.bits), "imgm-9") << c.name;
        GdiplsImageCacheEntry *e = cache.lookup("imgm-9");
        ASSERT_TRUE(e && e->bitmap) << c.name;
        EXPECT_EQ(e->bitsPerPixel, c.bitsPerPixel) << c.name;
        EXPECT_EQ(e->palette, nullptr);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(StoredValue(e->bitmap.get(), x, 0), c.values[size_t(x)]) << c.name << x;
    }
}

// A 1-bit mask of 8 x 9,000,000 is split in bands of one column.
TEST(GdiplsImageConvert, LargeMaskIsBanded) {
    GdiplsImageCache cache;
    std::unique_ptr<Stream> stream(MakeMemStream(std::string(64, '\xF0')));
    ASSERT_EQ(cache.convertMask(stream.get(), 2, 8, 9000000, true, 1), "imgm-2");
    GdiplsImageCacheEntry *e = cache.lookup("imgm-2");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->tileColumns, 1);
    EXPECT_GE(e->tileRows, 2);
    EXPECT_EQ(e->bitsPerPixel, 1);
    EXPECT_EQ(StoredValue(e->tiles[0]->bitmap.get(), 3, 63), 1);
    EXPECT_EQ(StoredValue(e->tiles[0]->bitmap.get(), 4, 63), 0);

    // A soft mask of 8 bits beyond one bitmap is tiled as well, 8 bits a
    // pixel.
    std::unique_ptr<Stream> soft(MakeMemStream(std::string(3000, '\x40')));
    ASSERT_EQ(cache.convertMask(soft.get(), 3, 3000, 3000, false, 8), "imgm-3");
    e = cache.lookup("imgm-3");
    ASSERT_TRUE(e);
    // 9,000,000 bytes: two bands.
    EXPECT_EQ(e->tileRows, 2);
    EXPECT_EQ(e->tileColumns, 1);
    EXPECT_EQ(e->bitsPerPixel, 8);
    EXPECT_EQ(StoredValue(e->tiles[0]->bitmap.get(), 2999, 0), 0xBF);
}

// Coverage of f x f blocks; a last block row divides by the rows it got,
// and the bits past the width count for nothing.
TEST(GdiplsImageConvert, DownsampleMaskCoverage) {
    std::unique_ptr<Stream> full(MakeMemStream(std::string(12 * 2, '\xFF')));
    std::unique_ptr<plat::Bitmap> b = DownsampleMask(full.get(), 12, 12, true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetWidth(), 2);
    EXPECT_EQ(b->GetHeight(), 2);
    EXPECT_EQ(StoredValue(b.get(), 0, 0), 255);
    EXPECT_EQ(StoredValue(b.get(), 1, 0), 127);
    EXPECT_EQ(StoredValue(b.get(), 0, 1), 255);
    EXPECT_EQ(StoredValue(b.get(), 1, 1), 127);
    std::unique_ptr<Stream> inverted(MakeMemStream(std::string(12 * 2, '\xFF')));
    b = DownsampleMask(inverted.get(), 12, 12, false);
    ASSERT_TRUE(b);
    EXPECT_EQ(StoredValue(b.get(), 0, 0), 0);
    EXPECT_EQ(StoredValue(b.get(), 1, 1), 0);
}

// A stencil half the image's size on both axes: output pixel (x, y) takes
// mask pixel (x / 2, y / 2); an image half the mask's size likewise.
TEST(GdiplsImageConvert, CompositionOnTheLargerGrid) {
    GdiplsImageCache cache;
    std::string gray;
    for (int i = 0; i < 16; ++i) gray.push_back(char(i * 16));
    TestImage image(gray, 4, 4, 8, csDeviceGray);
    std::unique_ptr<Stream> mask(MakeMemStream(Bytes({0x80, 0x40})));
    ASSERT_EQ(cache.convertMaskedImage(&image.source, 5, mask.get(), 2, 2, true, 1, nullptr), "img-5");
    plat::Bitmap *b = cache.lookup("img-5")->bitmap.get();
    ASSERT_TRUE(b);
    EXPECT_EQ(cache.lookup("img-5")->bitsPerPixel, 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool visible = (x / 2 == 0 && y / 2 == 0) || (x / 2 == 1 && y / 2 == 1);
            const uint32_t v = uint32_t(16 * (4 * y + x));
            EXPECT_EQ(Pixel(b, x, y), (visible ? 0xFF000000u : 0u) | v << 16 | v << 8 | v) << x << "," << y;
        }

    TestImage small(Bytes({0, 255, 255, 0}), 2, 2, 8, csDeviceGray);
    std::unique_ptr<Stream> bigMask(MakeMemStream(std::string(4, '\xC0')));
    ASSERT_EQ(cache.convertMaskedImage(&small.source, 6, bigMask.get(), 4, 4, false, 1, nullptr), "img-6");
    b = cache.lookup("img-6")->bitmap.get();
    ASSERT_EQ(b->GetWidth(), 4);
    EXPECT_EQ(Pixel(b, 1, 1), 0x00000000u);  // inverted: set bits hide
    EXPECT_EQ(Pixel(b, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(b, 3, 3), 0xFF000000u);
}

// A one-bit image under a one-bit mask of its size, both finer than the
// drawn grid, is averaged: alpha the mask's mean, colour the mean of the
// image samples the mask shows (cell 0 shows only white samples, cell 1 two
// white of eight).
TEST(GdiplsImageConvert, OneBitPairAveragedOntoTheDrawnGrid) {
    GdiplsImageCache cache;
    TestImage image(Bytes({0xF0, 0xCC}), 8, 2, 1, csDeviceGray);
    std::unique_ptr<Stream> mask(MakeMemStream(Bytes({0xFF, 0x0F})));
    ASSERT_EQ(cache.convertMaskedImage(&image.source, 7, mask.get(), 8, 2, true, 1, nullptr, 2, 1), "img-7@2x1");
    plat::Bitmap *b = cache.lookup("img-7@2x1")->bitmap.get();
    ASSERT_EQ(b->GetWidth(), 2);
    ASSERT_EQ(b->GetHeight(), 1);
    EXPECT_EQ(Pixel(b, 0, 0), 0x80FFFFFFu);
    EXPECT_EQ(Pixel(b, 1, 0), 0xFF404040u);
}

// An image too large to compose whole under its mask, finer than the drawn
// grid, is averaged onto it: alpha the mean of the mask at its samples,
// colour their mean weighted by it, a matte undone sample by sample. Raw
// gray rows, gray and colour samples, and a mask of another size all take
// the grid.
TEST(GdiplsImageConvert, HugeImageUnderAMaskAveragedOntoTheDrawnGrid) {
    constexpr int kW = 2048, kH = 1040;  // 32-bit ARGB of this size is over a cache bitmap
    std::string gray, rgb, alpha, bits;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool left = x < kW / 2;
            gray.push_back(char(left ? 200 : 40));
            rgb += left ? Bytes({255, 0, 0}) : Bytes({0, 0, 255});
            // Left: half covered; right: every other row covered.
            alpha.push_back(char(left ? 128 : y % 2 ? 0 : 255));
        }
    // A one-bit mask of half the size showing the left half.
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW / 2 / 8; ++x) bits.push_back(char(x < kW / 4 / 8 ? 0xFF : 0x00));
    const uint8_t white[3] = {255, 255, 255};
    GdiplsImageCache cache;
    struct Case {
        const char *key;
        uint32_t left, right;
    };
    std::unique_ptr<Stream> image(MakeMemStream(gray)), mask(MakeMemStream(alpha));
    ASSERT_EQ(cache.convertMaskedImageRaw(image.get(), 1, kW, kH, true, mask.get(), kW, kH, true, 8, nullptr, 2, 1),
              "imgm-1X@2x1");
    image = MakeMemStream(gray);
    mask = MakeMemStream(alpha);
    ASSERT_EQ(cache.convertMaskedImageRaw(image.get(), 2, kW, kH, true, mask.get(), kW, kH, true, 8, white, 2, 1),
              "imgm-2X@2x1");
    TestImage colour(rgb, kW, kH, 8, csDeviceRGB);
    mask = MakeMemStream(bits);
    ASSERT_EQ(cache.convertMaskedImage(&colour.source, 3, mask.get(), kW / 2, kH / 2, true, 1, nullptr, 2, 1),
              "img-3@2x1");
    TestImage grayImage(gray, kW, kH, 8, csDeviceGray);
    mask = MakeMemStream(alpha);
    ASSERT_EQ(cache.convertMaskedImage(&grayImage.source, 4, mask.get(), kW, kH, true, 8, nullptr, 2, 1), "img-4@2x1");
    const Case cases[] = {
        {"imgm-1X@2x1", 0x80C8C8C8u, 0x80282828u},
        {"img-4@2x1", 0x80C8C8C8u, 0x80282828u},
        // Alpha 128 under a white matte takes colour 200 to 146.
        {"imgm-2X@2x1", 0x80929292u, 0x80282828u},
        {"img-3@2x1", 0xFFFF0000u, 0x00000000u},
    };
    for (const Case &c : cases) {
        plat::Bitmap *b = cache.lookup(c.key)->bitmap.get();
        ASSERT_TRUE(b) << c.key;
        ASSERT_EQ(b->GetWidth(), 2) << c.key;
        ASSERT_EQ(b->GetHeight(), 1) << c.key;
        EXPECT_EQ(Pixel(b, 0, 0), c.left) << c.key;
        EXPECT_EQ(Pixel(b, 1, 0), c.right) << c.key;
    }
}

// Matte colours come off pre-blended samples: alpha 128, matte 255 and
// colour 200 give 146; alpha 0 gives transparent black. The raw path for
// 8-bit gray and RGB gives what the colour path gives.
TEST(GdiplsImageConvert, MatteAndRawComposition) {
    const std::string rgb = Bytes({200, 200, 200, 10, 20, 30, 200, 255, 0});
    const std::string alpha = Bytes({128, 0, 255});
    const uint8_t matte[3] = {255, 255, 255};
    GdiplsImageCache cache;
    TestImage image(rgb, 3, 1, 8, csDeviceRGB);
    std::unique_ptr<Stream> softMask(MakeMemStream(alpha));
    ASSERT_EQ(cache.convertMaskedImage(&image.source, 1, softMask.get(), 3, 1, true, 8, matte), "img-1");
    std::unique_ptr<Stream> raw(MakeMemStream(rgb)), rawMask(MakeMemStream(alpha));
    ASSERT_EQ(cache.convertMaskedImageRaw(raw.get(), 1, 3, 1, false, rawMask.get(), 3, 1, true, 8, matte), "imgm-1X");
    for (const char *key : {"img-1", "imgm-1X"}) {
        plat::Bitmap *b = cache.lookup(key)->bitmap.get();
        ASSERT_TRUE(b) << key;
        EXPECT_EQ(Pixel(b, 0, 0), 0x80929292u) << key;
        EXPECT_EQ(Pixel(b, 1, 0), 0x00000000u) << key;
        EXPECT_EQ(Pixel(b, 2, 0), 0xFFC8FF00u) << key;
    }
    std::unique_ptr<Stream> gray(MakeMemStream(Bytes({200, 60}))), grayMask(MakeMemStream(Bytes({0xC0})));
    ASSERT_EQ(cache.convertMaskedImageRaw(gray.get(), 2, 2, 1, true, grayMask.get(), 2, 1, true, 1, nullptr),
              "imgm-2X");
    EXPECT_EQ(Pixel(cache.lookup("imgm-2X")->bitmap.get(), 1, 0), 0xFF3C3C3Cu);

    // A 2-bit soft mask gives its scaled samples as alpha.
    std::unique_ptr<Stream> gray2(MakeMemStream(Bytes({9, 9}))), mask2(MakeMemStream(Bytes({0x60})));
    ASSERT_EQ(cache.convertMaskedImageRaw(gray2.get(), 3, 2, 1, true, mask2.get(), 2, 1, true, 2, nullptr), "imgm-3X");
    EXPECT_EQ(Pixel(cache.lookup("imgm-3X")->bitmap.get(), 0, 0), 0x55090909u);
    EXPECT_EQ(Pixel(cache.lookup("imgm-3X")->bitmap.get(), 1, 0), 0xAA090909u);
}

TEST(GdiplsImageConvert, ColorKeyRangesAndIndexTables) {
    ColorLookupPtr rgb = MakeColorLookup(8, csDeviceRGB);
    const int32_t key[6] = {10, 20, 30, 40, 50, 60};
    uint32_t range[2] = {};
    ASSERT_TRUE(ColorKeyToRGBRange(key, rgb.get(), range));
    EXPECT_EQ(range[0], 10u | 30u << 8 | 50u << 16);
    EXPECT_EQ(range[1], 20u | 40u << 8 | 60u << 16);
    EXPECT_FALSE(ColorKeyToRGBRange(nullptr, rgb.get(), range));
    ColorLookupPtr gray4 = MakeColorLookup(4, csDeviceGray);
    const int32_t grayKey[2] = {3, 99};
    ASSERT_TRUE(ColorKeyToRGBRange(grayKey, gray4.get(), range));
    EXPECT_EQ(range[0], 0x333333u);
    EXPECT_EQ(range[1], 0xFFFFFFu);

    ColorLookupPtr inverted = MakeColorLookup(1, csDeviceGray, Arr({Int(1), Int(0)}));
    std::unique_ptr<uint8_t[]> t = BuildIndexColorTable(inverted.get(), 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[1], 0);
    t = BuildIndexColorTable(inverted.get(), 2);
    EXPECT_EQ(std::vector<uint8_t>(t.get(), t.get() + 6), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0}));
    EXPECT_FALSE(BuildIndexColorTable(inverted.get(), 4));
    EXPECT_FALSE(BuildIndexColorTable(rgb.get(), 2));
}

// Rows of colour in each mode's layout, through the table or the lookup.
TEST(GdiplsImageConvert, RGBRowsInEachMode) {
    const struct {
        int mode;
        std::vector<uint8_t> pixel;
    } cases[] = {{0, {18}}, {2, {10, 20, 30}}, {3, {30, 20, 10}}};
    for (const auto &c : cases) {
        TestImage image(Bytes({10, 20, 30, 10, 20, 30}), 1, 2, 8, csDeviceRGB);
        image.source.colorMode = c.mode;
        uint8_t out[3] = {};
        ASSERT_TRUE(image.source.readRGBRow(out));
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.pixel.size()), c.pixel) << "mode " << c.mode;
        ASSERT_TRUE(image.source.readRGBRow(out));
        EXPECT_FALSE(image.source.readRGBRow(out)) << "past the last row";
    }
    TestImage gray(Bytes({0x40}), 2, 1, 1, csDeviceGray);
    uint8_t out[6] = {};
    ASSERT_TRUE(gray.source.readRGBRow(out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
}

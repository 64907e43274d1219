#include "gdiplus/GpImageCodec.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "support/engine/FilterTestEncoders.h"
#include "support/platform/BitmapPixel.h"

using namespace plat;
using tavro::test::Pixel;

namespace {

std::vector<uint8_t> WritePng(int w, int h, uint32_t format, const void *pixels, const void *colormap = nullptr,
                              int entries = 0) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = format;
    image.colormap_entries = png_uint_32(entries);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap);
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
    out.resize(size);
    return out;
}

void Put32(std::vector<uint8_t> &v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// A BMP with an info header of headerSize bytes, extra bytes (palette or
// masks) and the rows as given (bottom-up unless height is negative).
std::vector<uint8_t> Bmp(int w, int h, int bpp, uint32_t compression, const std::vector<uint8_t> &extra,
                         const std::vector<uint8_t> &rows, uint32_t headerSize = 40) {
    std::vector<uint8_t> v(14 + headerSize, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 10, uint32_t(14 + headerSize + extra.size()));
    Put32(v, 14, headerSize);
    Put32(v, 18, uint32_t(w));
    Put32(v, 22, uint32_t(h));
    v[26] = 1;
    v[28] = uint8_t(bpp);
    Put32(v, 30, compression);
    v.insert(v.end(), extra.begin(), extra.end());
    v.insert(v.end(), rows.begin(), rows.end());
    Put32(v, 2, uint32_t(v.size()));
    return v;
}

}  // namespace

TEST(GpImageCodec, PngKindsAndPalettes) {
    // Palette image with a transparent entry.
    const uint8_t indices[4] = {0, 1, 1, 0};
    const uint8_t map[2][4] = {{255, 0, 0, 0}, {0, 0, 255, 255}};  // RGBA: transparent red, opaque blue
    auto png = WritePng(2, 2, PNG_FORMAT_RGBA_COLORMAP, indices, map, 2);
    Status s;
    auto b = DecodeImage(png.data(), png.size(), &s);
    ASSERT_TRUE(b) << s;
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat8bppIndexed);
    ColorPalette palette;
    b->GetPalette(&palette);
    EXPECT_TRUE(palette.Flags & PaletteFlagsHasAlpha);
    EXPECT_EQ(Pixel(b.get(), 1, 0), 0xFF0000FFu);
    EXPECT_EQ(AlphaOf(Pixel(b.get(), 0, 0)), 0);

    const uint8_t rgba[8] = {10, 20, 30, 40, 50, 60, 70, 255};
    png = WritePng(2, 1, PNG_FORMAT_RGBA, rgba);
    b = DecodeImage(png.data(), png.size(), &s);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat32bppARGB);
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0x280A141Eu);  // straight, as stored

    const uint8_t rgb[3] = {1, 2, 3};
    png = WritePng(1, 1, PNG_FORMAT_RGB, rgb);
    b = DecodeImage(png.data(), png.size(), &s);
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat24bppRGB);
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0xFF010203u);

    png.resize(png.size() / 2);
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), &s));
    EXPECT_EQ(s, GenericError);
}

TEST(GpImageCodec, JpegGreyColourAndCmyk) {
    using tavro::test::EncodeJpeg;
    using tavro::test::JpegSpec;
    Status s;
    struct Case {
        JpegSpec spec;
        std::vector<unsigned char> pixel;  // every pixel of the image
        PixelFormat format;
        ARGB want;
    };
    JpegSpec grey;
    grey.comps = 1;
    grey.input = grey.stored = JCS_GRAYSCALE;
    JpegSpec rgb;
    // Adobe CMYK files store inverted components: (0, 255, 255, 0) stored
    // inverted is red.
    JpegSpec cmyk;
    cmyk.comps = 4;
    cmyk.input = cmyk.stored = JCS_CMYK;
    cmyk.adobe = true;
    const Case cases[] = {
        {grey, {90}, PixelFormat8bppIndexed, 0xFF5A5A5A},
        {rgb, {200, 40, 10}, PixelFormat24bppRGB, 0xFFC8280A},
        {cmyk, {255, 0, 0, 255}, PixelFormat24bppRGB, 0xFFFF0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec.comps);
        std::vector<unsigned char> pixels;
        for (int i = 0; i < c.spec.width * c.spec.height; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        const std::string jpg = EncodeJpeg(c.spec, pixels);
        auto b = DecodeImage(reinterpret_cast<const uint8_t *>(jpg.data()), jpg.size(), &s);
        ASSERT_TRUE(b) << s;
        EXPECT_EQ(b->GetPixelFormat(), c.format);
        const ARGB got = Pixel(b.get(), 8, 8);
        EXPECT_NEAR(RedOf(got), RedOf(c.want), 4);
        EXPECT_NEAR(GreenOf(got), GreenOf(c.want), 4);
        EXPECT_NEAR(BlueOf(got), BlueOf(c.want), 4);
        EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t *>(jpg.data()), 40, &s));
        EXPECT_EQ(s, GenericError);
    }
}

TEST(GpImageCodec, GifFirstFrameWithTransparency) {
    // 2 x 1 screen, global table {black, white}, transparent index 0, the
    // pixels 0 1.
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9',  'a',  2, 0, 1, 0,    0x80, 0, 0,    0, 0,
                           0,   255, 255, 255, 0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
                           0,   0,   2,   0,   1,    0,    0, 2, 2, 0x44, 0x0A, 0, 0x3B};
    Status s;
    auto b = DecodeImage(gif, sizeof gif, &s);
    ASSERT_TRUE(b) << s;
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat8bppIndexed);
    EXPECT_EQ(AlphaOf(Pixel(b.get(), 0, 0)), 0);
    EXPECT_EQ(Pixel(b.get(), 1, 0), 0xFFFFFFFFu);
    // A screen too large is refused before any pixels are taken.
    uint8_t huge[sizeof gif];
    memcpy(huge, gif, sizeof gif);
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
    EXPECT_FALSE(DecodeImage(huge, sizeof huge, &s));
    EXPECT_EQ(s, OutOfMemory);
}

TEST(GpImageCodec, BmpDepthsAndDamage) {
    Status s;
    // 24-bit, bottom-up: the first stored row is the bottom one.
    const std::vector<uint8_t> rows24 = {0, 0, 255, 0, 255, 0, 0, 0, /* bottom */ 255, 0, 0, 0, 0, 0, 0, 0};
    auto bmp = Bmp(2, 2, 24, 0, {}, rows24);
    auto b = DecodeImage(bmp.data(), bmp.size(), &s);
    ASSERT_TRUE(b) << s;
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat24bppRGB);
    EXPECT_EQ(Pixel(b.get(), 0, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(b.get(), 1, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0xFF0000FFu);

    // 8-bit with a two-entry palette, top-down.
    const std::vector<uint8_t> palette = {0, 0, 0, 0, 255, 255, 255, 0};
    bmp = Bmp(2, -1, 8, 0, palette, {1, 0, 0, 0});
    Put32(bmp, 46, 2);  // colours used
    b = DecodeImage(bmp.data(), bmp.size(), &s);
    ASSERT_TRUE(b) << s;
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat8bppIndexed);
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0xFFFFFFFFu);

    // 32-bit with bit fields including alpha (a version 4 header holds the masks).
    std::vector<uint8_t> v4 = Bmp(1, 1, 32, 3, {}, {0x33, 0x22, 0x11, 0x80}, 108);
    Put32(v4, 54, 0x00FF0000);
    Put32(v4, 58, 0x0000FF00);
    Put32(v4, 62, 0x000000FF);
    Put32(v4, 66, 0xFF000000);
    b = DecodeImage(v4.data(), v4.size(), &s);
    ASSERT_TRUE(b) << s;
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat32bppARGB);
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0x80112233u);

    // Rows cut short, run-length data, unknown bytes.
    bmp = Bmp(2, 2, 24, 0, {}, rows24);
    bmp.resize(bmp.size() - 4);
    EXPECT_FALSE(DecodeImage(bmp.data(), bmp.size(), &s));
    EXPECT_EQ(s, GenericError);
    bmp = Bmp(2, 2, 8, 1, palette, rows24);
    EXPECT_FALSE(DecodeImage(bmp.data(), bmp.size(), &s));
    EXPECT_EQ(s, UnknownImageFormat);
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(DecodeImage(junk, sizeof junk, &s));
    EXPECT_EQ(s, UnknownImageFormat);
    EXPECT_FALSE(LoadImageFile("/nonexistent/file.png", &s));
    EXPECT_EQ(s, FileNotFound);
}

#include "gdiplus/GpBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdiplus/GpGraphics.h"
#include "support/platform/BitmapPixel.h"

using namespace plat;
using tavro::test::Pixel;

namespace {

std::unique_ptr<Bitmap> WhiteCanvas(int w, int h, std::unique_ptr<Graphics> *g) {
    auto b = Bitmap::Create(w, h, PixelFormat32bppARGB);
    *g = Graphics::FromImage(b.get());
    (*g)->SetPixelOffsetMode(PixelOffsetModeHalf);
    (*g)->SetInterpolationMode(InterpolationModeNearestNeighbor);
    (*g)->Clear(0xFFFFFFFF);
    return b;
}

}  // namespace

TEST(GpBitmap, StraightAlphaRoundTripsAndConverts) {
    auto b = Bitmap::Create(3, 1, PixelFormat32bppARGB);
    ASSERT_TRUE(b);
    BitmapData d;
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
    const ARGB in[3] = {0x01C8643Cu, 0x80FF0000u, 0xFF123456u};
    memcpy(d.Scan0, in, sizeof in);
    ASSERT_EQ(b->UnlockBits(&d), Ok);
    // Drawing on it in between goes through the premultiplied surface.
    auto g = Graphics::FromImage(b.get());
    g->SetPixelOffsetMode(PixelOffsetModeHalf);
    SolidBrush none(0x00000000);
    g->FillRectangle(none, RectF{0, 0, 3, 1});
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
    EXPECT_EQ(memcmp(d.Scan0, in, sizeof in), 0) << std::hex << *reinterpret_cast<uint32_t *>(d.Scan0);
    b->UnlockBits(&d);
    // Other views: premultiplied words, B G R bytes.
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &d), Ok);
    uint32_t p;
    memcpy(&p, d.Scan0 + 4, 4);
    EXPECT_EQ(p, 0x80800000u);
    b->UnlockBits(&d);
    const Rect third{2, 0, 1, 1};
    ASSERT_EQ(b->LockBits(&third, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);
    EXPECT_EQ(d.Stride, 4);
    EXPECT_EQ(d.Scan0[0], 0x56);
    EXPECT_EQ(d.Scan0[2], 0x12);
    b->UnlockBits(&d);
    // Drawn pixels come back straight.
    SolidBrush half(0x80FF0000);
    g->FillRectangle(half, RectF{0, 0, 1, 1});
    const ARGB drawn = Pixel(b.get(), 0, 0);
    EXPECT_NEAR(AlphaOf(drawn), 0x80, 1);
    EXPECT_GE(RedOf(drawn), 0xFD);
}

// Rows written through locks of the whole bitmap and of one row, between
// drawings on other rows: each row reads back as it was last written or
// drawn, exactly where the drawing left it alone.
TEST(GpBitmap, RowsWrittenAndDrawnInTurnReadBack) {
    constexpr int kW = 4, kH = 3;
    auto b = Bitmap::Create(kW, kH, PixelFormat32bppARGB);
    ASSERT_TRUE(b);
    auto readAll = [&] {
        std::vector<ARGB> out(size_t(kW) * kH);
        BitmapData d;
        EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
        for (int y = 0; y < kH; ++y) memcpy(out.data() + size_t(y) * kW, d.Scan0 + size_t(y) * d.Stride, 4 * kW);
        b->UnlockBits(&d);
        return out;
    };
    std::vector<ARGB> first(size_t(kW) * kH);
    for (size_t i = 0; i < first.size(); ++i) first[i] = 0x01C8643Cu + ARGB(i);  // not exact when premultiplied
    BitmapData d;
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
    memcpy(d.Scan0, first.data(), first.size() * 4);
    ASSERT_EQ(b->UnlockBits(&d), Ok);
    EXPECT_EQ(readAll(), first);

    auto g = Graphics::FromImage(b.get());
    g->SetPixelOffsetMode(PixelOffsetModeHalf);
    SolidBrush none(0x00000000), red(0xFFFF0000);
    g->FillRectangle(red, RectF{0, 2, kW, 1});
    const Rect row1{0, 1, kW, 1};
    const ARGB second[kW] = {0x80102030u, 0x02FFFFFFu, 0xFF000000u, 0u};
    ASSERT_EQ(b->LockBits(&row1, ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
    memcpy(d.Scan0, second, sizeof second);
    ASSERT_EQ(b->UnlockBits(&d), Ok);
    g->FillRectangle(none, RectF{0, 0, kW, kH});  // draws, changes nothing

    std::vector<ARGB> expect = first;
    for (int x = 0; x < kW; ++x) {
        expect[size_t(kW) + x] = second[x];
        expect[size_t(2 * kW) + x] = 0xFFFF0000u;
    }
    EXPECT_EQ(readAll(), expect);
}

TEST(GpBitmap, LockErrors) {
    auto b = Bitmap::Create(4, 4, PixelFormat8bppIndexed);
    BitmapData d;
    const Rect outside{2, 2, 3, 1};
    EXPECT_EQ(b->LockBits(&outside, ImageLockModeRead, PixelFormat8bppIndexed, &d), InvalidParameter);
    EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat4bppIndexed, &d), InvalidParameter);
    EXPECT_EQ(b->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &d), InvalidParameter);
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
    BitmapData again;
    EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &again), WrongState);
    EXPECT_EQ(b->UnlockBits(&d), Ok);
    EXPECT_EQ(b->UnlockBits(&d), WrongState);
    EXPECT_FALSE(Bitmap::Create(0, 4, PixelFormat24bppRGB));
    EXPECT_FALSE(Bitmap::Create(Bitmap::kMaxSide + 1, 1, PixelFormat24bppRGB));
    EXPECT_FALSE(Bitmap::Create(Bitmap::kMaxSide, Bitmap::kMaxSide, PixelFormat24bppRGB));
    EXPECT_FALSE(Bitmap::Create(4, 4, PixelFormatUndefined));
    ColorPalette tooBig;
    tooBig.Entries.assign(3, 0);
    auto mono = Bitmap::Create(4, 1, PixelFormat1bppIndexed);
    EXPECT_EQ(mono->SetPalette(tooBig), InvalidParameter);
}

TEST(GpBitmap, IndexedPixelsWithAlphaPalettesDraw) {
    struct Case {
        PixelFormat format;
        int index;  // the index written at (1, 0)
    };
    for (Case c :
         {Case{PixelFormat1bppIndexed, 1}, Case{PixelFormat4bppIndexed, 9}, Case{PixelFormat8bppIndexed, 200}}) {
        SCOPED_TRACE(GetPixelFormatSize(c.format));
        auto b = Bitmap::Create(3, 1, c.format);
        ColorPalette palette;
        palette.Flags = PaletteFlagsHasAlpha;
        palette.Entries.assign(size_t(1) << GetPixelFormatSize(c.format), 0x00000000);  // transparent
        palette.Entries[size_t(c.index)] = 0x800000FF;                                  // half blue
        ASSERT_EQ(b->SetPalette(palette), Ok);
        BitmapData d;
        ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, c.format, &d), Ok);
        const int bits = GetPixelFormatSize(c.format);
        if (bits == 8) d.Scan0[1] = uint8_t(c.index);
        if (bits == 4) d.Scan0[0] = uint8_t(c.index);  // the low nibble is pixel 1
        if (bits == 1) d.Scan0[0] = 0x40;
        b->UnlockBits(&d);
        EXPECT_EQ(Pixel(b.get(), 1, 0), 0x800000FFu);
        EXPECT_EQ(Pixel(b.get(), 0, 0), 0u);

        std::unique_ptr<Graphics> g;
        auto page = WhiteCanvas(3, 1, &g);
        g->DrawImage(b.get(), 0, 0);
        EXPECT_EQ(Pixel(page.get(), 0, 0), 0xFFFFFFFFu);
        const ARGB mixed = Pixel(page.get(), 1, 0);
        EXPECT_NEAR(RedOf(mixed), 127, 1);
        EXPECT_EQ(BlueOf(mixed), 255);
    }
}

TEST(GpBitmap, ImageAttributesAndParallelograms) {
    // A 2 x 2 image: red, green / blue, black.
    auto image = Bitmap::Create(2, 2, PixelFormat24bppRGB);
    const ARGB colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
    for (int i = 0; i < 4; ++i) image->SetPixel(i % 2, i / 2, colours[i]);

    std::unique_ptr<Graphics> g;
    auto page = WhiteCanvas(4, 4, &g);
    // Rotated a quarter turn: the top-left corner lands at (4, 0), the
    // top-right at (4, 4), the bottom-left at (0, 0).
    const PointF turn[3] = {{4, 0}, {4, 4}, {0, 0}};
    g->DrawImage(image.get(), turn, 3, RectF{0, 0, 2, 2});
    EXPECT_EQ(Pixel(page.get(), 3, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(page.get(), 3, 3), 0xFF00FF00u);
    EXPECT_EQ(Pixel(page.get(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(page.get(), 0, 3), 0xFF000000u);

    // A colour key drops the black pixel; an alpha matrix halves the rest.
    ImageAttributes attributes;
    attributes.SetColorKey(0xFF000000, 0xFF0A0A0A);
    ColorMatrix half;
    half.m[3][3] = 0.5f;
    attributes.SetColorMatrix(half);
    g->Clear(0xFFFFFFFF);
    g->DrawImage(image.get(), RectF{0, 0, 4, 4}, RectF{0, 0, 2, 2}, &attributes);
    EXPECT_EQ(Pixel(page.get(), 3, 3), 0xFFFFFFFFu);
    const ARGB red = Pixel(page.get(), 0, 0);
    EXPECT_EQ(RedOf(red), 255);
    EXPECT_NEAR(GreenOf(red), 127, 1);
    // A source rectangle picks part of the image.
    g->Clear(0xFFFFFFFF);
    g->DrawImage(image.get(), RectF{0, 0, 4, 4}, RectF{1, 0, 1, 1});
    EXPECT_EQ(Pixel(page.get(), 2, 2), 0xFF00FF00u);
    EXPECT_EQ(g->DrawImage(image.get(), RectF{0, 0, 4, 4}, RectF{0, 0, 0, 1}), InvalidParameter);
}

TEST(GpBitmap, SurfacePixelsForWindows) {
    auto b = Bitmap::Create(3, 2, PixelFormat32bppARGB);
    b->SetPixel(1, 1, 0x80FF0000);
    int stride = 0;
    const uint8_t *p = b->GetSurfacePixels(&stride);
    ASSERT_TRUE(p);
    EXPECT_GE(stride, 12);
    uint32_t word;
    memcpy(&word, p + stride + 4, 4);
    EXPECT_EQ(word, 0x80800000u);  // premultiplied
    // A source rectangle drawn unscaled at a point.
    std::unique_ptr<Graphics> g;
    auto page = WhiteCanvas(4, 4, &g);
    g->DrawImage(b.get(), 2, 2, RectF{1, 1, 1, 1});
    EXPECT_NEAR(GreenOf(Pixel(page.get(), 2, 2)), 127, 1);
    EXPECT_EQ(Pixel(page.get(), 3, 3), 0xFFFFFFFFu);
    auto indexed = Bitmap::Create(2, 2, PixelFormat8bppIndexed);
    EXPECT_FALSE(indexed->GetSurfacePixels(&stride));
}

// A transparent clear fills nothing in, yet every later read, write and
// drawing comes out as after filling every pixel with the colour through a
// lock: on a new bitmap and on one drawn on before.
TEST(GpBitmap, TransparentClearReadsAsFilled) {
    const ARGB blank = 0x00FFFFFF;
    for (bool drawnBefore : {false, true}) {
        const int w = 9, h = 6;
        auto filled = Bitmap::Create(w, h, PixelFormat32bppARGB);
        auto cleared = Bitmap::Create(w, h, PixelFormat32bppARGB);
        auto gFilled = Graphics::FromImage(filled.get());
        auto gCleared = Graphics::FromImage(cleared.get());
        const SolidBrush red(0xC0FF0000), blue(0x400000FF);
        if (drawnBefore) {
            gFilled->FillRectangle(red, RectF{0, 0, 9, 6});
            gCleared->FillRectangle(red, RectF{0, 0, 9, 6});
        }
        BitmapData d;
        ASSERT_EQ(filled->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
        for (int i = 0; i < w * h; ++i) memcpy(d.Scan0 + 4 * i, &blank, 4);
        filled->UnlockBits(&d);
        ASSERT_EQ(cleared->ClearTransparent(blank), Ok);
        auto readAll = [&](Bitmap *b) {
            BitmapData r;
            EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &r), Ok);
            std::vector<uint8_t> bytes(r.Scan0, r.Scan0 + size_t(r.Stride) * r.Height);
            b->UnlockBits(&r);
            return bytes;
        };
        auto surface = [&](Bitmap *b) {
            int stride = 0;
            const uint8_t *p = b->GetSurfacePixels(&stride);
            return std::vector<uint8_t>(p, p + size_t(stride) * h);
        };
        EXPECT_EQ(readAll(cleared.get()), readAll(filled.get())) << drawnBefore;
        EXPECT_EQ(surface(cleared.get()), surface(filled.get())) << drawnBefore;
        // Drawn on, then one pixel written: the untouched pixels keep the colour.
        gFilled->FillRectangle(blue, RectF{1, 1, 3, 2});
        gCleared->FillRectangle(blue, RectF{1, 1, 3, 2});
        EXPECT_EQ(readAll(cleared.get()), readAll(filled.get())) << drawnBefore;
        ASSERT_EQ(filled->SetPixel(7, 4, 0x80102030), Ok);
        ASSERT_EQ(cleared->SetPixel(7, 4, 0x80102030), Ok);
        EXPECT_EQ(readAll(cleared.get()), readAll(filled.get())) << drawnBefore;
        EXPECT_EQ(surface(cleared.get()), surface(filled.get())) << drawnBefore;
        EXPECT_EQ(Pixel(cleared.get(), 0, 5), blank);
    }
    auto rgb = Bitmap::Create(2, 2, PixelFormat24bppRGB);
    EXPECT_EQ(rgb->ClearTransparent(blank), InvalidParameter);
    auto argb = Bitmap::Create(2, 2, PixelFormat32bppARGB);
    EXPECT_EQ(argb->ClearTransparent(0xFFFFFFFF), InvalidParameter);
}

#include "gdiplus/GdiplsBitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "gdiplus/GpGraphics.h"

TEST(GdiplsBitmap, KindsAndCoverage) {
    GdiplsBitmap grey(4, 2, GdiplsBitmap::kindGrey);
    ASSERT_TRUE(grey.getImage());
    EXPECT_EQ(grey.getImage()->GetPixelFormat(), plat::PixelFormat8bppIndexed);
    plat::ColorPalette palette;
    grey.getImage()->GetPalette(&palette);
    EXPECT_EQ(palette.Entries[200], plat::MakeARGB(200, 200, 200, 200));
    EXPECT_FALSE(GdiplsBitmap(4, 2, 3).getImage());

    GdiplsBitmap argb(4, 1, GdiplsBitmap::kindARGB);
    auto g = plat::Graphics::FromImage(argb.getImage());
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->Clear(0xFFFFFFFF);
    plat::SolidBrush black(0xFF000000), grey50(0xFF808080);
    g->FillRectangle(black, plat::RectF{0, 0, 1, 1});
    g->FillRectangle(grey50, plat::RectF{2, 0, 1, 1});
    std::vector<uint8_t> coverage(4, 7);
    argb.extractCoverage(coverage.data());
    EXPECT_EQ(coverage, (std::vector<uint8_t>{255, 0, 127, 0}));
    std::vector<uint8_t> untouched(8, 7);
    grey.extractCoverage(untouched.data());
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
}

TEST(GdiplsBitmap, MaskDownsampler) {
    // Width 10 by 4: rows of 3 bytes, stride 4, a row every 4 rows.
    MaskDownsampler d(4, 10, 16);
    EXPECT_EQ(d.getOutputWidth(), 3);
    EXPECT_EQ(d.getOutputStride(), 4);
    EXPECT_EQ(d.getOutputHeight(), 4);
    // Two set bits in each of the first four columns of every row: the
    // first block holds 8 of 16.
    const uint8_t row[2] = {0x90, 0x00};
    for (int y = 1; y <= 16; ++y) {
        const uint8_t *r = y <= 4 ? row : reinterpret_cast<const uint8_t *>("\0\0");
        EXPECT_EQ(d.addRow(r, 2), y % 4 == 0) << y;
        if (y == 4) {
            EXPECT_EQ(d.getRow()[0], 127);
            EXPECT_EQ(d.getRow()[1], 0);
        }
    }
    // A factor of 8 counts whole bytes.
    MaskDownsampler bytes(8, 16, 8);
    const uint8_t full[2] = {0xFF, 0x0F};
    for (int y = 0; y < 7; ++y) EXPECT_FALSE(bytes.addRow(full, 2));
    EXPECT_TRUE(bytes.addRow(full, 2));
    EXPECT_EQ(bytes.getRow()[0], 255);
    EXPECT_EQ(bytes.getRow()[1], 127);
}

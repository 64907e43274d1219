// The pen's plain side: its saved strokes, its white bitmap of the client
// size, the default widths and the buttons' places.
#include <gtest/gtest.h>

#include "forms/pen/CInkData.h"
#include "forms/pen/InkRender.h"
#include "gdiplus/GpBitmap.h"

namespace tavro {
namespace {

plat::ARGB Pixel(plat::Bitmap &b, int x, int y) {
    plat::ARGB c = 0;
    b.GetPixel(x, y, &c);
    return c;
}

TEST(PenInk, StrokesSurviveTheirSavedFormAndOtherBytesAreRefused) {
    const InkStrokes strokes{{{10, 20, 0.5f}, {-30, 40, kNoPressure}}, {{7, 8, 1}}};
    CInkData data;
    ASSERT_TRUE(SaveInkStrokes(strokes, &data));
    InkStrokes back;
    ASSERT_TRUE(LoadInkStrokes(data, &back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0][1].x, -30);
    EXPECT_EQ(back[0][0].pressure, 0.5f);
    EXPECT_EQ(back[1][0].y, 8);
    // Cut short, a count larger than the bytes, trailing bytes: refused.
    for (uint32_t size : {data.GetSize() - 1, 8u, 3u}) {
        CInkData cut;
        cut.SetData(data.GetData(), size);
        EXPECT_FALSE(LoadInkStrokes(cut, &back)) << size;
    }
    std::vector<uint8_t> bytes(data.GetData(), data.GetData() + data.GetSize());
    bytes[4] = 0xFF;
    bytes[7] = 0x7F;
    CInkData huge;
    huge.SetData(bytes.data(), uint32_t(bytes.size()));
    EXPECT_FALSE(LoadInkStrokes(huge, &back));
    bytes = std::vector<uint8_t>(data.GetData(), data.GetData() + data.GetSize());
    bytes.push_back(0);
    huge.SetData(bytes.data(), uint32_t(bytes.size()));
    EXPECT_FALSE(LoadInkStrokes(huge, &back));
    // Nothing drawn saves nothing.
    EXPECT_FALSE(SaveInkStrokes({}, &data));
    EXPECT_EQ(data.GetSize(), 0u);
}

TEST(PenInk, TheDrawingIsAWhiteBitmapOfTheClientSizeWithDarkStrokesCutAtItsEdge) {
    EXPECT_EQ(DrawInkStrokes({}, 200, 100, {}), nullptr);
    EXPECT_EQ(DrawInkStrokes({{{0, 0}}}, 0, 100, {}), nullptr);
    // A stroke across, at 96 dpi: 2540 ink units are 96 pixels; it runs
    // out of the bitmap on the right.
    const InkStrokes strokes{{{PixelsToInk(20, 96), PixelsToInk(50, 96)}, {PixelsToInk(400, 96), PixelsToInk(50, 96)}},
                             {{PixelsToInk(30, 96), PixelsToInk(80, 96), 1}}};
    std::unique_ptr<plat::Bitmap> bitmap = DrawInkStrokes(strokes, 200, 100, {});
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 200);
    EXPECT_EQ(bitmap->GetHeight(), 100);
    EXPECT_EQ(Pixel(*bitmap, 5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Pixel(*bitmap, 100, 50) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(*bitmap, 199, 50) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(*bitmap, 100, 60) & 0xFFFFFF, 0xFFFFFFu);
    // A lone point with pressure is a dot.
    EXPECT_EQ(Pixel(*bitmap, 30, 80) & 0xFFFFFF, 0u);
    EXPECT_EQ(InkToPixels(75, 96), 75.0 * 96 / 2540);
}

TEST(PenInk, DefaultWidthsAndTheButtonsPlaces) {
    EXPECT_EQ(DefaultPenWidth(1025), 75.0f);
    EXPECT_EQ(DefaultPenWidth(1024), 25.0f);
    plat::ui::Rect r;
    // From (0, 0): both placed from 331 x 21 on; below it neither, the
    // "Delete" button failing first.
    EXPECT_TRUE(PenButtonRect(0, {0, 0, 331, 21}, &r));
    EXPECT_EQ(r, (plat::ui::Rect{0, 0, 120, 40}));
    EXPECT_TRUE(PenButtonRect(1, {0, 0, 331, 21}, &r));
    EXPECT_EQ(r.left, 125);
    EXPECT_FALSE(PenButtonRect(0, {0, 0, 330, 21}, &r));
    EXPECT_FALSE(PenButtonRect(0, {0, 0, 331, 20}, &r));
    EXPECT_TRUE(PenButtonRect(0, {0, 0, 800, 400}, &r));
    EXPECT_EQ(r, (plat::ui::Rect{351, 284, 471, 324}));
}

}  // namespace
}  // namespace tavro

// The clear-band splitting that sends printers only the non-transparent
// parts of a bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsClearBands.h"
#include "support/GdiplsTestBitmaps.h"

using namespace tavro::test;

namespace {

// The bitmap locked whole for the band functions.
struct Locked {
    explicit Locked(GdiplsBitmap &b) : image(b.getImage()) {
        EXPECT_EQ(image->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data), plat::Ok);
    }
    ~Locked() { image->UnlockBits(&data); }
    plat::Bitmap *image;
    plat::BitmapData data;
};

}  // namespace

TEST(GdiplsClearBands, ContentBounds) {
    auto b = BitmapWith(50, 40, {{10, 5, 3, 2}, {30, 20, 1, 10}});
    Locked l(*b);
    EXPECT_EQ(RectText(ContentBounds(l.data, {0, 0, 50, 40})), "10,5 21x25");
    // Only what lies inside rect counts; a rect without content is answered
    // as it is, and scans never leave the locked window.
    EXPECT_EQ(RectText(ContentBounds(l.data, {0, 0, 20, 40})), "10,5 3x2");
    EXPECT_EQ(RectText(ContentBounds(l.data, {40, 0, 10, 40})), "40,0 10x40");
    EXPECT_EQ(RectText(ContentBounds(l.data, {-5, -5, 100, 100})), "10,5 21x25");
}

TEST(GdiplsClearBands, FindClearBands) {
    // Rows 300..399 and 500..699 clear: the longer run wins. Columns are
    // never clear (content in columns 0 and 999 of every other band).
    auto b = BitmapWith(1000, 1000, {{0, 0, 1000, 300}, {0, 400, 1000, 100}, {0, 700, 1000, 300}});
    Locked l(*b);
    EXPECT_EQ(FindClearRowBand(l.data, {0, 0, 1000, 1000}), 500);
    EXPECT_EQ(FindClearColumnBand(l.data, {0, 0, 1000, 1000}), -1);
    // 600 pixels or less on a side: no band.
    EXPECT_EQ(FindClearRowBand(l.data, {0, 0, 600, 1000}), -1);
    EXPECT_EQ(FindClearRowBand(l.data, {0, 0, 1000, 600}), -1);
    // Rows within 200 of an edge are not looked at: rows 850..999 are clear,
    // and none of them before row 800.
    auto edge = BitmapWith(1000, 1000, {{0, 0, 1000, 850}});
    Locked le(*edge);
    EXPECT_EQ(FindClearRowBand(le.data, {0, 0, 1000, 1000}), -1);
    // Equally long runs: the earliest.
    auto two = BitmapWith(1000, 1000, {{0, 0, 1000, 300}, {0, 350, 1000, 300}, {0, 700, 1000, 300}});
    Locked lt(*two);
    EXPECT_EQ(FindClearRowBand(lt.data, {0, 0, 1000, 1000}), 300);
}

TEST(GdiplsClearBands, SplitByClearBands) {
    // Content in the left and right quarters only: two pieces.
    auto b = BitmapWith(2000, 2000, {{0, 0, 500, 2000}, {1500, 0, 500, 2000}});
    Locked l(*b);
    GdiplsRectList list;
    EXPECT_TRUE(SplitByClearBands(l.data, 1, &list, {0, 0, 2000, 2000}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(RectText(list[0]), "0,0 500x2000");
    EXPECT_EQ(RectText(list[1]), "1500,0 500x2000");
    // Four corner blocks: cut across, then each half along, four pieces;
    // halves of 600 rows or less would stay whole.
    auto corners =
        BitmapWith(2000, 2000, {{0, 0, 700, 700}, {1300, 0, 700, 700}, {0, 1300, 700, 700}, {1300, 1300, 700, 700}});
    Locked lc(*corners);
    list.clear();
    EXPECT_TRUE(SplitByClearBands(lc.data, 1, &list, {0, 0, 2000, 2000}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(RectText(list[3]), "1300,1300 700x700");
    // Nothing to cut, or too deep: the rect itself.
    auto full = BitmapWith(1000, 1000, {{0, 0, 1000, 1000}});
    Locked lf(*full);
    list.clear();
    EXPECT_FALSE(SplitByClearBands(lf.data, 1, &list, {0, 0, 1000, 1000}));
    EXPECT_FALSE(SplitByClearBands(l.data, 5, &list, {0, 0, 2000, 2000}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(RectText(list[1]), "0,0 2000x2000");
}

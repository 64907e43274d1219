#include "book/BookLayout.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

// Mixed sizes: portrait, landscape (a rotated page) and a small page.
const BookSize kSizes[] = {{600, 800}, {800, 600}, {300, 400}, {600, 800}, {610, 790}};

LayoutInput Input(int mode, int pages, int margin = 4) {
    LayoutInput in;
    in.viewMode = mode;
    in.pageCount = pages;
    in.margin = margin;
    in.firstShownPage = 1;
    in.pageSize = [](int page) { return kSizes[(page - 1) % 5]; };
    return in;
}

LayoutInput Uniform(int mode, int pages, BookSize size, int margin = 4) {
    LayoutInput in = Input(mode, pages, margin);
    in.pageSize = [size](int) { return size; };
    return in;
}

TEST(BookLayout, OnePageSpreadKeepsTheEmptyHalf) {
    for (bool rtl : {false, true}) {
        LayoutInput in = Uniform(kViewModeTwoPages, 1, {600, 800});
        in.rightToLeft = rtl;
        in.firstShownPage = SpreadStart(1, false);
        ASSERT_EQ(in.firstShownPage, 0);
        const LayoutOutput out = ComputeLayout(in);
        EXPECT_EQ(out.layoutRect, (plat::ui::Rect{4, 4, 1204, 804}));
        EXPECT_EQ(out.width, 1208);
        const plat::ui::Rect page1 = out.pageRects[1], empty = out.pageRects[0];
        EXPECT_EQ(page1.width(), 600);
        EXPECT_EQ(empty.width(), 600);
        EXPECT_EQ(page1.left, rtl ? 4 : 604) << rtl;
        EXPECT_EQ(empty.left, rtl ? 604 : 4) << rtl;
        EXPECT_FALSE(out.stacked);
    }
}

TEST(BookLayout, SpreadStarts) {
    EXPECT_EQ(SpreadStart(4, true), 3);
    EXPECT_EQ(SpreadStart(3, true), 3);
    EXPECT_EQ(SpreadStart(4, false), 4);
    EXPECT_EQ(SpreadStart(3, false), 2);
    EXPECT_EQ(SpreadStart(1, false), 0);
}

TEST(BookLayout, SpreadOfMixedPagesIsCentredInItsSlots) {
    LayoutInput in = Input(kViewModeTwoPages, 5);
    in.startAtLeft = true;
    in.firstShownPage = 3;  // 300 x 400 beside 600 x 800
    const LayoutOutput out = ComputeLayout(in);
    EXPECT_EQ(out.layoutRect, (plat::ui::Rect{4, 4, 904, 804}));
    EXPECT_EQ(out.pageRects[0], (plat::ui::Rect{4, 204, 304, 604}));
    EXPECT_EQ(out.pageRects[1], (plat::ui::Rect{304, 4, 904, 804}));
    // Two landscape pages stack in the automatic arrangement.
    LayoutInput wide = Uniform(kViewModeTwoPages, 2, {800, 600});
    wide.startAtLeft = true;
    const LayoutOutput stacked = ComputeLayout(wide);
    EXPECT_TRUE(stacked.stacked);
    EXPECT_EQ(stacked.pageRects[0], (plat::ui::Rect{4, 4, 804, 604}));
    EXPECT_EQ(stacked.pageRects[1], (plat::ui::Rect{4, 604, 804, 1204}));
}

TEST(BookLayout, MarginsOfOneColumn) {
    const LayoutOutput none = ComputeLayout(Uniform(kViewModeOneColumn, 3, {100, 200}, 0));
    EXPECT_EQ(none.pageRects[0].bottom, none.pageRects[1].top);
    EXPECT_EQ(none.height, 600);
    const LayoutOutput wide = ComputeLayout(Uniform(kViewModeOneColumn, 3, {100, 200}, 100));
    EXPECT_EQ(wide.pageRects[0], (plat::ui::Rect{100, 100, 200, 300}));
    EXPECT_EQ(wide.pageRects[1].top - wide.pageRects[0].bottom, 200);
    EXPECT_EQ(wide.width, 300);
    EXPECT_EQ(wide.height, 3 * 200 + 6 * 100);
}

TEST(BookLayout, MixedColumnCentresOnTheWidestPage) {
    const LayoutOutput out = ComputeLayout(Input(kViewModeOneColumn, 3));
    EXPECT_EQ(out.width, 808);
    EXPECT_EQ(out.pageRects[0], (plat::ui::Rect{104, 4, 704, 804}));
    EXPECT_EQ(out.pageRects[1], (plat::ui::Rect{4, 812, 804, 1412}));
    EXPECT_EQ(out.pageRects[2], (plat::ui::Rect{254, 1420, 554, 1820}));
}

TEST(BookLayout, TwoColumnsWithALonePageInTheLastRow) {
    struct Case {
        int pages;
        bool startAtLeft, rtl;
        int lonePage;
        bool loneLeft;
    };
    for (const Case c : {Case{3, true, false, 3, true}, Case{4, false, false, 4, true}, Case{3, false, false, 1, false},
                         Case{3, true, true, 3, false}}) {
        LayoutInput in = Uniform(kViewModeTwoColumns, c.pages, {100, 200}, 10);
        in.startAtLeft = c.startAtLeft;
        in.rightToLeft = c.rtl;
        const LayoutOutput out = ComputeLayout(in);
        const plat::ui::Rect lone = out.pageRects[size_t(c.lonePage - 1)];
        // Left column: right-aligned at 100 + M; right column from 100 + M/2 + M.
        EXPECT_EQ(lone.left, c.loneLeft ? 10 : 115) << c.pages << c.startAtLeft << c.rtl;
        EXPECT_EQ(out.width, 2 * 10 + 100 + 5 + 100);
    }
}

TEST(BookLayout, LargerWindowCentresWithTheOddPixelRightAndDown) {
    LayoutInput in = Uniform(kViewModeOneColumn, 1, {100, 200}, 0);
    in.client = {301, 501};
    const LayoutOutput column = ComputeLayout(in);
    EXPECT_EQ(column.pageRects[0], (plat::ui::Rect{100, 150, 200, 350}));
    EXPECT_EQ(column.width, 100);
    in.viewMode = kViewModeSinglePage;
    const LayoutOutput single = ComputeLayout(in);
    EXPECT_EQ(single.pageRects[0], (plat::ui::Rect{100, 150, 200, 350}));
    EXPECT_EQ(301 - single.pageRects[0].right, 101);
}

TEST(BookLayout, PageFromPointInTheGapBetweenPages) {
    const LayoutInput in = Uniform(kViewModeOneColumn, 3, {100, 200}, 10);
    const LayoutOutput out = ComputeLayout(in);
    const int upperBottom = out.pageRects[0].bottom;  // 210; the next top is 230
    EXPECT_EQ(PageFromLayoutPoint(in, out, 1, -1, 50, upperBottom + 10), 1);
    EXPECT_EQ(PageFromLayoutPoint(in, out, 1, -1, 50, upperBottom + 11), 2);
    EXPECT_EQ(PageFromLayoutPoint(in, out, 1, -1, 50, 100000), 3);
    EXPECT_EQ(PageFromLayoutPoint(in, out, 1, 7, 50, 0), 3);  // a given page is clamped
    // Two columns: the middle of the column gap divides a row.
    LayoutInput two = Uniform(kViewModeTwoColumns, 4, {100, 200}, 20);
    two.startAtLeft = true;
    const LayoutOutput cols = ComputeLayout(two);
    const int gapLeft = cols.pageRects[0].right, gapRight = cols.pageRects[1].left;
    EXPECT_EQ(gapRight - gapLeft, 10);
    EXPECT_EQ(PageFromLayoutPoint(two, cols, 1, -1, gapLeft + 4, 50), 1);
    EXPECT_EQ(PageFromLayoutPoint(two, cols, 1, -1, gapLeft + 5, 50), 2);
}

TEST(BookLayout, PageFromPointInPageModes) {
    LayoutInput in = Uniform(kViewModeTwoPages, 6, {100, 200}, 4);
    in.firstShownPage = 2;
    const LayoutOutput out = ComputeLayout(in);
    EXPECT_EQ(PageFromLayoutPoint(in, out, 2, -1, out.pageRects[1].left + 1, 50), 3);
    EXPECT_EQ(PageFromLayoutPoint(in, out, 2, -1, 0, 0), 2);  // outside: the current page
    EXPECT_EQ(PageFromLayoutPoint(in, out, 3, 3, 0, 0), 3);
}

TEST(BookLayout, ClickedPageStaysCurrentWhileTwentyPixelsShow) {
    const LayoutInput in = Uniform(kViewModeOneColumn, 5, {100, 200}, 4);
    const LayoutOutput out = ComputeLayout(in);
    const plat::ui::Rect p2 = out.pageRects[1];
    const CurrentPagePick click = PickCurrentPage(in, out, 1, false, {50, p2.top + 5, 51, p2.top + 6});
    EXPECT_EQ(click.page, 2);
    EXPECT_TRUE(click.byPoint);
    // Scrolled so that 21 pixels of page 2 remain at the top.
    plat::ui::Rect visible{0, p2.bottom - 21, 108, p2.bottom - 21 + 300};
    CurrentPagePick kept = PickCurrentPage(in, out, 2, true, visible);
    EXPECT_EQ(kept.page, 2);
    EXPECT_TRUE(kept.byPoint);
    // 20 pixels: the page wholly visible below takes over.
    visible = {0, p2.bottom - 20, 108, p2.bottom - 20 + 300};
    const CurrentPagePick moved = PickCurrentPage(in, out, 2, true, visible);
    EXPECT_EQ(moved.page, 3);
    EXPECT_FALSE(moved.byPoint);
    // Without the click the page moves on at once.
    visible = {0, p2.bottom - 21, 108, p2.bottom - 21 + 300};
    EXPECT_EQ(PickCurrentPage(in, out, 2, false, visible).page, 3);
}

TEST(BookLayout, LargestVisiblePageBecomesCurrent) {
    const LayoutInput in = Uniform(kViewModeOneColumn, 5, {100, 200}, 4);
    const LayoutOutput out = ComputeLayout(in);
    // Covers the bottom 50 pixels of page 1 and the top 150 of page 2.
    const plat::ui::Rect visible{0, out.pageRects[0].bottom - 50, 108, out.pageRects[0].bottom - 50 + 208};
    EXPECT_EQ(PickCurrentPage(in, out, 1, false, visible).page, 2);
}

TEST(BookLayout, NoPagesLayOutNothing) {
    const LayoutOutput out = ComputeLayout(Uniform(kViewModeOneColumn, 0, {100, 200}));
    EXPECT_TRUE(out.pageRects.empty());
    const LayoutOutput none = ComputeLayout(Uniform(kViewModeNone, 3, {100, 200}));
    EXPECT_TRUE(none.pageRects[0].isEmpty());
}

}  // namespace
}  // namespace tavro

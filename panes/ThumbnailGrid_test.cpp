// The thumbnail grid's geometry, the print runs of a selection and what
// clicks and rubber bands do to the selection.
#include "panes/ThumbnailGrid.h"

#include <gtest/gtest.h>

namespace {

using plat::ui::Rect;
using tavro::ThumbnailGrid;
using tavro::ThumbnailSelection;

// Size 80 at 96 dpi: margin 5, cells 90 wide and 110 high with a 20 label.
ThumbnailGrid Grid(int clientWidth, int pages, bool rightToLeft = false) {
    ThumbnailGrid g;
    g.SetMetrics(80, 96, 20);
    g.Layout(clientWidth, pages, rightToLeft);
    return g;
}

// A frame filling the image box: every point of the box is on the page.
std::function<Rect(int)> BoxFrames(const ThumbnailGrid &g) {
    return [&g](int page) { return g.ImageBox(page); };
}

TEST(ThumbnailGrid, CellsColumnsAndRows) {
    struct Case {
        int width, pages;
        bool rightToLeft;
        int columns, rows;
        int page;
        Rect cell;
    };
    const Case cases[] = {
        {30, 5, false, 1, 5, 3, {0, 220, 90, 330}},    // narrower than a cell: one column
        {400, 3, false, 4, 1, 3, {180, 0, 270, 110}},  // fewer pages than columns: one row
        {400, 9, false, 4, 3, 6, {90, 110, 180, 220}},
        {400, 9, true, 4, 3, 1, {270, 0, 360, 110}},  // right to left: page 1 rightmost
        {400, 9, true, 4, 3, 5, {270, 110, 360, 220}},
        {400, 0, false, 0, 0, 1, {}},
    };
    for (const Case &c : cases) {
        const ThumbnailGrid g = Grid(c.width, c.pages, c.rightToLeft);
        SCOPED_TRACE(c.width * 100 + c.pages);
        EXPECT_EQ(g.columns(), c.columns);
        EXPECT_EQ(g.rows(), c.rows);
        EXPECT_EQ(g.CellRect(c.page), c.cell);
    }
    const ThumbnailGrid g = Grid(400, 9);
    EXPECT_EQ(g.ImageBox(1), (Rect{5, 5, 85, 85}));
    EXPECT_EQ(g.LabelStrip(1), (Rect{5, 85, 85, 105}));
    EXPECT_EQ(g.thumbnailWidth(), 80);
    // At 144 dpi the margin and the image grow by half.
    ThumbnailGrid hi;
    hi.SetMetrics(80, 144, 30);
    EXPECT_EQ(hi.margin(), 7);
    EXPECT_EQ(hi.cellWidth(), 134);
    EXPECT_EQ(hi.cellHeight(), 164);
}

TEST(ThumbnailGrid, SizesFramesAndCache) {
    EXPECT_EQ(tavro::ClampThumbnailSize(240 + 20), 240);
    EXPECT_EQ(tavro::ClampThumbnailSize(40 - 20), 40);
    EXPECT_EQ(tavro::ClampThumbnailSize(100), 100);
    // Landscape grows 2 at the sides, portrait 5 left and 7 right.
    EXPECT_EQ(ThumbnailGrid::FrameOfImage({10, 40, 90, 80}), (Rect{8, 35, 92, 82}));
    EXPECT_EQ(ThumbnailGrid::FrameOfImage({20, 10, 70, 80}), (Rect{15, 6, 77, 85}));
    // max(40, columns x visible rows x 3 / 2)
    EXPECT_EQ(Grid(400, 2000).CacheCapacity(330), 40);  // 4 x 3 x 1.5 = 18
    EXPECT_EQ(Grid(1000, 2000).CacheCapacity(900), 11 * 8 * 3 / 2);
}

TEST(ThumbnailGrid, PageUnderAPoint) {
    const ThumbnailGrid g = Grid(400, 9);
    const auto frames = BoxFrames(g);
    struct Case {
        int x, y;
        bool exact;
        int page;
    };
    const Case cases[] = {
        {50, 50, true, 1},   {140, 150, true, 6},  {2, 2, true, 0},   // the margin is off the frame
        {50, 95, true, 0},                                            // the label strip
        {200, 300, true, 0}, {380, 50, true, 0},   {-5, 5, true, 0},  // no page; outside the grid
        {380, 50, false, 4}, {50, 5000, false, 9}, {-5, -5, false, 1}, {2, 2, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(g.PageAt({c.x, c.y}, c.exact, frames), c.page);
    }
    const ThumbnailGrid rtl = Grid(400, 9, true);
    EXPECT_EQ(rtl.PageAt({300, 50}, true, BoxFrames(rtl)), 1);
    EXPECT_EQ(rtl.PageOfCell(0, 0), 4);
    EXPECT_EQ(rtl.PageOfCell(9, 9), 9);
}

TEST(ThumbnailGrid, BandsVisibleRangesAndScrolling) {
    const ThumbnailGrid g = Grid(400, 20);
    int last = 0;
    // Column by column, each top to bottom; the bottom-right cell last.
    EXPECT_EQ(g.PagesInBand({60, 60, 150, 150}, BoxFrames(g), &last), (std::vector<int>{1, 5, 2, 6}));
    EXPECT_EQ(last, 6);
    EXPECT_EQ(g.PagesInBand({86, 86, 94, 94}, BoxFrames(g), &last), std::vector<int>{});
    int first = 0;
    g.VisibleRange({0, 100, 360, 400}, &first, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 16);
    const ThumbnailGrid rtl = Grid(400, 20, true);
    rtl.VisibleRange({0, 120, 360, 200}, &first, &last);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 8);
    // Page 13 (row 3) below a view of rows 0..1 ends in the last whole row;
    // page 1 above scrolls to its top; a visible page stays.
    EXPECT_EQ(g.ScrollTargetY({0, 0, 400, 250}, 13), 440 - 220);
    EXPECT_EQ(g.ScrollTargetY({0, 300, 400, 550}, 1), 0);
    EXPECT_EQ(g.ScrollTargetY({0, 0, 400, 250}, 2), -1);
    // A view lower than a cell: to the top unless the cell covers it.
    EXPECT_EQ(g.ScrollTargetY({0, 120, 400, 180}, 5), -1);
    EXPECT_EQ(g.ScrollTargetY({0, 100, 400, 160}, 5), 110);
}

TEST(PrintRuns, ConsecutivePagesMakeOneRun) {
    EXPECT_EQ(tavro::PrintRuns({3, 4, 5, 9, 7}), (std::vector<std::pair<int, int>>{{3, 5}, {7, 7}, {9, 9}}));
    EXPECT_EQ(tavro::PrintRuns({2, 1, 2}), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_TRUE(tavro::PrintRuns({}).empty());
}

TEST(ThumbnailSelection, ClicksAndBands) {
    struct Case {
        const char *what;
        std::vector<int> before;
        int marked;
        int page;  // 0: a band
        bool shift, ctrl;
        std::vector<int> hits;
        std::vector<int> after;
        int current;
    };
    const Case cases[] = {
        {"plain click on another page", {2}, 2, 5, false, false, {}, {5}, 5},
        {"plain click inside the selection keeps it", {2, 3}, 2, 3, false, false, {}, {2, 3}, 3},
        {"shift runs from the first selected page", {2}, 2, 5, true, false, {}, {2, 3, 4, 5}, 5},
        {"shift backwards makes the higher end current", {6}, 6, 3, true, false, {}, {6, 5, 4, 3}, 6},
        {"ctrl adds", {2}, 2, 4, false, true, {}, {2, 4}, 4},
        {"ctrl removes", {2, 4}, 4, 4, false, true, {}, {2}, 2},
        {"ctrl on the only selected current page keeps it", {3}, 3, 3, false, true, {}, {3}, 0},
        {"band selects what it meets", {1}, 1, 0, false, false, {5, 6}, {5, 6}, 6},
        {"shift band adds", {1}, 1, 0, true, false, {5, 6}, {1, 5, 6}, 6},
        {"ctrl band toggles", {1, 5}, 1, 0, false, true, {5, 6}, {1, 6}, 6},
        {"band meeting nothing selects the current page", {1, 5}, 3, 0, false, false, {}, {3}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ThumbnailSelection s;
        for (int p : c.before) s.Click(p, false, true);
        s.SetMarked(c.marked);
        const int current = c.page ? s.Click(c.page, c.shift, c.ctrl) : s.Band(c.hits, 6, c.shift, c.ctrl);
        EXPECT_EQ(s.pages(), c.after);
        EXPECT_EQ(current, c.current);
    }
}

}  // namespace

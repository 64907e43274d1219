#include "book/PrintPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gdiplus/GpBitmap.h"

namespace {

using plat::ui::Rect;
using tavro::PrintDevice;

// A page of w x h points, rotated by the given quarter turns.
tavro::PageSizeAt PageOf(double wPt, double hPt) {
    return [=](double res, int rot, int *w, int *h) {
        const double a = wPt * res / 72, b = hPt * res / 72;
        const bool turned = rot == 90 || rot == 270;
        *w = int(std::lround(turned ? b : a));
        *h = int(std::lround(turned ? a : b));
    };
}

// Letter paper at 600 dpi with margins of 100 (left) and 150 (top) pixels.
PrintDevice Letter600() {
    PrintDevice d;
    d.dpi = 600;
    d.paperWidth = 5100, d.paperHeight = 6600;
    d.printableWidth = 4800, d.printableHeight = 6200;
    d.offsetX = 100, d.offsetY = 150;
    return d;
}

TEST(PrintPlacement, ReductionOfFallbackBitmaps) {
    for (const auto &[dpi, k] : {std::pair{300, 1}, {400, 1}, {401, 2}, {600, 2}, {1200, 3}, {2400, 6}})
        EXPECT_EQ(tavro::FallbackReduction(dpi), k) << dpi;
}

TEST(PrintPlacement, PlacementTable) {
    const PrintDevice d = Letter600();
    // As it is: at the paper corner.
    tavro::PrintPlacement p = tavro::PlacePrintedPage(d, PageOf(612, 792), false, false, false);
    EXPECT_EQ(p.rect, (plat::ui::Rect{-100, -150, 5000, 6450}));
    EXPECT_EQ(p.rotation, 0);
    // A landscape page on portrait paper turns by 270.
    p = tavro::PlacePrintedPage(d, PageOf(792, 612), false, false, true);
    EXPECT_EQ(p.rotation, 270);
    // Fit and centre: the page fills the printable height, centred across.
    p = tavro::PlacePrintedPage(d, PageOf(612, 792), true, true, false);
    EXPECT_EQ(p.rect.top, 0);
    EXPECT_NEAR(p.rect.height(), 6200, 1);
    EXPECT_NEAR(p.rect.left, (4800 - p.rect.width()) / 2, 1);
    EXPECT_LT(p.resolution, 600);
    // Centre alone centres on the paper: unequal margins shift it.
    p = tavro::PlacePrintedPage(d, PageOf(300, 300), false, true, false);
    EXPECT_EQ(p.rect.left, (2 * -100 + 5100) / 2 - 2500 / 2);
    EXPECT_EQ(p.rect.top, (2 * -150 + 6600) / 2 - 2500 / 2);
    // A driver without a paper width uses the printable one.
    PrintDevice noPaper = d;
    noPaper.paperWidth = 0;
    p = tavro::PlacePrintedPage(noPaper, PageOf(300, 300), false, true, false);
    EXPECT_EQ(p.rect.left, (2 * -100 + 4800) / 2 - 2500 / 2);
}

TEST(PrintPlacement, MergingNestedAndManyRegions) {
    const plat::ui::Rect outer{0, 0, 100, 100}, inner{10, 10, 20, 20}, other{200, 200, 220, 220};
    EXPECT_EQ(tavro::MergeFallbackRegions({inner, other, outer}),
              (std::vector<plat::ui::Rect>{outer, inner, outer, other}));
    std::vector<plat::ui::Rect> many;
    for (int i = 0; i < 9; ++i) many.push_back({i * 50, 0, i * 50 + 10, 10});
    const std::vector<plat::ui::Rect> merged = tavro::MergeFallbackRegions(many);
    ASSERT_EQ(merged.size(), 10u);
    EXPECT_EQ(merged[0], (plat::ui::Rect{0, 0, 410, 10}));  // one bitmap for all
    EXPECT_TRUE(tavro::MergeFallbackRegions({}).empty());
}

}  // namespace

TEST(PrintPlacement, FallbackBitmapTriesFurtherReductionsThenGivesUp) {
    const plat::ui::Rect region{100, 200, 900, 1000};
    std::vector<int> tried;
    int k = 0;
    plat::ui::Rect area;
    // A maker that always fails: every reduction from the base is tried
    // once, up to the bound, and the area is left out.
    const auto failing = [&](const plat::ui::Rect &, int reduction) {
        tried.push_back(reduction);
        return std::unique_ptr<plat::Bitmap>();
    };
    EXPECT_EQ(tavro::MakeFallbackBitmap(failing, region, 2, &k, &area), nullptr);
    ASSERT_EQ(tried.size(), size_t(tavro::kMaxReductionTries));
    for (size_t i = 0; i < tried.size(); ++i) EXPECT_EQ(tried[i], int(2 + i));

    // One that fails twice: the third reduction's area is the one drawn.
    tried.clear();
    const auto thirdTime = [&](const plat::ui::Rect &, int reduction) {
        tried.push_back(reduction);
        return tried.size() < 3 ? nullptr : plat::Bitmap::Create(4, 4, plat::PixelFormat32bppARGB);
    };
    EXPECT_NE(tavro::MakeFallbackBitmap(thirdTime, region, 1, &k, &area), nullptr);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(area, (plat::ui::Rect{100 / 3 - 1, 200 / 3 - 1, 900 / 3 + 1, 1000 / 3 + 1}));
}

// A frame of a running turn drawn from the book's cached page bitmaps: the
// flap shows the back page, the uncovered area the page underneath, and
// the fold casts a shadow. The frame is also written as a picture beside
// the test output for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PngFile.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"
#include "support/ImageCompare.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "view/pageturn/CPageTurnTool.h"

namespace {

using tavro::test::PdfBuilder;
using PointD = tavro::CPageTurnTool::PointD;

constexpr uint32_t kFront = 0xFF808080;  // what the window showed before

// Four pages of one colour each: red, yellow, green, blue.
std::string ColouredPages() {
    PdfBuilder b;
    const char *colours[] = {"1 0 0", "1 1 0", "0 1 0", "0 0 1"};
    std::vector<std::string> pages;
    for (int i = 0; i < 4; ++i) {
        b.addStreamAt(20 + i, 0, "", std::string(colours[i]) + " rg 0 0 100 150 re f");
        pages.push_back("/MediaBox [0 0 100 150] /Contents " + std::to_string(20 + i) + " 0 R");
    }
    return tavro::test::PagesDocument(b, pages);
}

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

PointD Centroid(const std::vector<PointD> &points) {
    PointD c;
    for (const PointD &p : points) c.x += p.x / double(points.size()), c.y += p.y / double(points.size());
    return c;
}

class PageTurnDrawTest : public tavro::test::BookEngineTest {
protected:
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
};

TEST_F(PageTurnDrawTest, AFrameAtStepTwoShowsFlapUncoveredPageAndShadow) {
    book = std::make_unique<CPDFBook>(kEditorBookName);
    ASSERT_EQ(book->OpenFile(dir.writeFile("pages.pdf", ColouredPages())), 1);
    book->RequestPageBitmaps(1, 4, false, false, 100);
    int width = 0, height = 0;
    {
        tavro::CachedImage page = book->m_bitmaps->FindNearestPageBitmap(3);
        ASSERT_TRUE(page);
        width = int(page->GetWidth()), height = int(page->GetHeight());
    }
    tavro::CPageTurnTool tool({0, 0, 2 * width, height}, 0x11, 2 * width - 4, height - 4, 2,
                              tavro::CPageTurnTool::kCurl, false);
    tool.DragTo(2 * width - 4, height - 4);
    tool.Release(tavro::CPageTurnTool::kMotionAutomatic);
    ASSERT_TRUE(tool.Animate());
    ASSERT_TRUE(tool.Animate());
    ASSERT_FALSE(tool.IsFinished());

    std::vector<uint32_t> pixels(size_t(2 * width) * size_t(height), kFront);
    {
        auto g =
            plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 2 * width, height, 2 * width * 4);
        tool.Draw(*book, g.get(), 3, 4, 1, plat::SolidBrush(0xFF000000));
    }
    tavro::PngImage png;
    png.width = 2 * width, png.height = height;
    for (uint32_t p : pixels) {
        const Rgb c = Channels(p);
        png.pixels.insert(png.pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    }
    tavro::WritePng(tavro::test::TestOutputFolder() + "/page-turn-step2.png", png);

    const auto at = [&](PointD p) { return Channels(pixels[size_t(int(p.y)) * size_t(2 * width) + size_t(int(p.x))]); };
    // The flap: the back page (green) through the shadow.
    const Rgb flap = at(Centroid(tool.Flap()));
    EXPECT_GT(flap.g, 100);
    EXPECT_LT(flap.r + flap.b, flap.g / 2);
    // The uncovered area: the page underneath (blue).
    const Rgb under = at(Centroid(tool.Uncovered()));
    EXPECT_GT(under.b, 200);
    EXPECT_LT(under.r + under.g, 40);
    EXPECT_EQ(Channels(pixels[size_t(height - 2) * size_t(2 * width) + size_t(2 * width - 2)]).b, 255);
    // Along a row of the uncovered area the blue darkens towards the fold.
    const int row = height - 3;
    int darkest = 255, brightest = 0;
    for (int x = 0; x < 2 * width; ++x) {
        const Rgb c = Channels(pixels[size_t(row) * size_t(2 * width) + size_t(x)]);
        if (c.b > c.r + 60 && c.b > c.g + 60) darkest = std::min(darkest, c.b), brightest = std::max(brightest, c.b);
    }
    EXPECT_LT(darkest, brightest - 40);
    // The left page is the window's own.
    const Rgb left = at({5, 5});
    EXPECT_EQ(left.r, 0x80);
}

}  // namespace

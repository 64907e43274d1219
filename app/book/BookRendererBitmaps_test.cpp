#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/BookRenderer.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/BookRenderTestHost.h"
#include "support/engine/TestEngineConfig.h"

namespace {

using plat::ui::Rect;
using tavro::BookRenderer;
using tavro::test::BookRenderTestHost;
using tavro::test::PagesOfSize;

// A render book with an engine configuration of its own, made first and
// ended last.
struct Configured {
    Configured() { config.load(""); }
    tavro::test::TestEngineConfig config;
};
struct Book : Configured, tavro::test::RenderBook {};

// A graphics over a bitmap, logging its calls.
struct Canvas {
    Canvas() : bitmap(plat::Bitmap::Create(1400, 1400, plat::PixelFormat32bppARGB)) {
        g = plat::Graphics::FromImage(bitmap.get());
        g->SetCallLog(&log);
    }
    int count(const std::string &start) const {
        int n = 0;
        for (const std::string &line : log) n += line.rfind(start, 0) == 0;
        return n;
    }
    std::unique_ptr<plat::Bitmap> bitmap;
    std::unique_ptr<plat::Graphics> g;
    std::vector<std::string> log;
};

TEST(PageBitmaps, TilesDivideThePageEvenlyAndTurnWithTheView) {
    Book b;
    const std::vector<plat::ui::Rect> tiles = b.jobs.TileGrid(1300, 900);
    ASSERT_EQ(tiles.size(), 9u);
    const int xs[] = {0, 433, 866, 1300}, ys[] = {0, 300, 600, 900};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(tiles[size_t(i * 3 + j)], (plat::ui::Rect{xs[j], ys[i], xs[j + 1], ys[i + 1]})) << i << "," << j;
    // Where the unrotated page's first tile lands on the turned page.
    struct Case {
        int q;
        plat::ui::Rect rect, firstTile;
    } cases[] = {
        {0, {100, 50, 1400, 950}, {100, 50, 533, 350}},
        {1, {100, 50, 1000, 1350}, {700, 50, 1000, 483}},
        {2, {100, 50, 1400, 950}, {967, 650, 1400, 950}},
        {3, {100, 50, 1000, 1350}, {100, 917, 400, 1350}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BookRenderer::PlaceTile(tiles[0], c.rect, c.q), c.firstTile) << c.q;
        int64_t area = 0;
        for (const plat::ui::Rect &t : tiles) {
            const plat::ui::Rect d = BookRenderer::PlaceTile(t, c.rect, c.q);
            EXPECT_TRUE(d.left >= c.rect.left && d.right <= c.rect.right && d.top >= c.rect.top &&
                        d.bottom <= c.rect.bottom)
                << c.q;
            area += int64_t(d.right - d.left) * (d.bottom - d.top);
        }
        EXPECT_EQ(area, 1300 * 900) << c.q;
    }
}

TEST(PageBitmaps, InvalidatePageAreaDropsWhatAnEditMeets) {
    // The page's lower-left corner lies in this quadrant of the turned image.
    struct Case {
        int rotate;
        int quadrant;  // 0 upper left, 1 upper right, 2 lower left, 3 lower right
    } cases[] = {{0, 2}, {90, 0}, {180, 1}, {270, 3}};
    for (const Case &c : cases) {
        Book b;
        ASSERT_TRUE(b.host.open(PagesOfSize(1, 200, 100, c.rotate)));
        b.host.pdf.m_resolution = 72;
        int w, h;
        b.host.pdf.GetPageSizePixels(72, 1, 0, &w, &h);
        const plat::ui::Rect tiles[] = {
            {0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
        auto fill = [&] {
            ASSERT_TRUE(b.jobs.RenderPageBitmap(1, 0, nullptr, nullptr, true));
            for (const plat::ui::Rect &t : tiles) ASSERT_TRUE(b.jobs.RenderTileBitmap(1, 0, nullptr, nullptr, true, t));
        };
        fill();
        ASSERT_EQ(b.pages.GetCount(), 5);
        EXPECT_EQ(b.jobs.InvalidatePageArea(1, false, 8, 8, 12, 12), 1) << c.rotate;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bool(b.jobs.FindTileBitmap(1, 0, tiles[i])), i != c.quadrant) << c.rotate << " tile " << i;
        EXPECT_FALSE(b.jobs.FindPageBitmap(1));
        // An empty area drops every bitmap and tile of the page.
        fill();
        EXPECT_EQ(b.jobs.InvalidatePageArea(1, false, 5, 0, 5, 50), 5) << c.rotate;
        EXPECT_EQ(b.pages.GetCount(), 0);
    }
}

TEST(PageBitmaps, AMissingBitmapIsStretchedFromTheNearestZoom) {
    Book b;
    ASSERT_TRUE(b.host.open(PagesOfSize(8, 300, 400)));
    b.host.pdf.m_resolution = 96;
    b.pages.Insert("000007-0-4800-A", plat::Bitmap::Create(48, 64, plat::PixelFormat24bppRGB), false);
    b.pages.Insert("000007-0-19200-A", plat::Bitmap::Create(192, 256, plat::PixelFormat24bppRGB), false);
    b.host.holdWorkers(true);
    Canvas canvas;
    EXPECT_EQ(b.jobs.DrawPageBitmaps(canvas.g.get(), {10, 20, 410, 553}, 7), 0);
    ASSERT_EQ(canvas.count("DrawImage 48x64 (10, 20, 400, 533)"), 1) << canvas.log.back();
    const auto jobs = b.jobs.GetJobStates();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].kind, kJobPageBitmaps);
    EXPECT_EQ(jobs[0].firstPage, 7);
    EXPECT_EQ(b.jobs.m_paintRequests.load(), 1);
    b.host.holdWorkers(false);
    b.jobs.WaitRenderJobs();
    // The job rendered the page at the current zoom: now drawn as it is.
    Canvas again;
    EXPECT_EQ(b.jobs.DrawPageBitmaps(again.g.get(), {10, 20, 410, 553}, 7), 1);
    EXPECT_EQ(again.count("DrawImage 400x533"), 1) << again.log.back();
}

TEST(PageBitmaps, MissingTilesArePaperAndAskForJobsOnlyWhenPainting) {
    Book b;
    ASSERT_TRUE(b.host.open(PagesOfSize(2, 900, 600)));
    b.host.pdf.m_resolution = 96;
    b.jobs.m_wholePageBitmaps = 0;
    b.host.holdWorkers(true);
    Canvas canvas;
    EXPECT_EQ(b.jobs.DrawPageBitmaps(canvas.g.get(), {0, 0, 1200, 800}, 1), 1);
    EXPECT_EQ(canvas.count("FillRectangle solid(ffffffff)"), 4);
    EXPECT_EQ(b.jobs.GetRenderJobCount(), 0);
    b.jobs.m_paintRequests = 1;
    EXPECT_EQ(b.jobs.DrawPageBitmaps(canvas.g.get(), {0, 0, 1200, 800}, 1), 1);
    EXPECT_EQ(b.jobs.GetRenderJobCount(), 4);
    b.host.holdWorkers(false);
    b.jobs.WaitRenderJobs();
    EXPECT_EQ(b.pages.GetCount(), 4);
    // The first paint renders on this thread.
    b.pages.Clear();
    b.jobs.m_firstPaintDone = 0;
    Canvas first;
    b.jobs.DrawPageBitmaps(first.g.get(), {0, 0, 1200, 800}, 2);
    EXPECT_EQ(first.count("DrawImage 600x400"), 4);
    EXPECT_EQ(b.jobs.GetRenderJobCount(), 0);
}

TEST(PageBitmapsReference, ThumbnailsFitTheirBox) {
    REQUIRE_TOOL("qpdf");
    Book b;
    ASSERT_TRUE(b.host.open(PagesOfSize(1, 612, 792)));
    std::unique_ptr<plat::Bitmap> image;
    ASSERT_TRUE(b.jobs.RenderThumbnail(1, 100, 0, false, false, false, nullptr, nullptr, &image));
    EXPECT_EQ(image->GetWidth(), 80);  // 13 %: a square box of 100
    EXPECT_EQ(image->GetHeight(), 103);
    ASSERT_TRUE(b.jobs.RenderThumbnail(1, 100, 50, false, false, false, nullptr, nullptr, &image));
    EXPECT_EQ(image->GetHeight(), 48);
    ASSERT_TRUE(b.jobs.RenderThumbnail(1, 100, 0, true, false, false, nullptr, nullptr));
    Canvas canvas;
    EXPECT_EQ(b.jobs.DrawThumbnail(canvas.g.get(), {0, 0, 100, 120}, 1), 1);
    EXPECT_EQ(canvas.count("DrawImage 80x103 (10, 17, 80, 103)"), 1) << canvas.log.back();
    EXPECT_EQ(b.jobs.DrawThumbnail(canvas.g.get(), {0, 0, 100, 120}, 2), 1);  // beyond the last page

    Book locked;
    const std::string in = locked.host.dir.writeFile("plain.pdf", PagesOfSize(1, 612, 792));
    const std::string out = locked.host.dir.file("locked.pdf");
    std::string log, bytes;
    ASSERT_EQ(
        tavro::test::RunTool(
            tavro::test::CommandLine({"qpdf", in, out, "--encrypt", "", "owner", "256", "--extract=n", "--"}) + " 2>&1",
            &log),
        0)
        << log;
    ASSERT_TRUE(tavro::test::ReadFileBytes(out, &bytes));
    ASSERT_TRUE(locked.host.open(bytes));
    ASSERT_FALSE(locked.host.pdf.OkToCopy());
    ASSERT_TRUE(locked.jobs.RenderThumbnail(1, 1000, 1000, false, false, false, nullptr, nullptr, &image));
    EXPECT_EQ(image->GetWidth(), 184);  // 30 %
    EXPECT_EQ(image->GetHeight(), 238);
}

TEST(PageBitmaps, EightWorkersRenderWhileTheUserInterfaceDraws) {
    Book b;
    constexpr int kPages = 100, kShown = 8;
    ASSERT_TRUE(b.host.open(PagesOfSize(kPages, 200, 250)));
    b.host.pdf.m_resolution = 96;
    // Room for a few pages only: constant eviction.
    b.pages.SetLimits(0, 4 * int64_t(267) * 334 * 4);
    Canvas canvas;
    for (int first = 1; first + kShown <= kPages; first += 3) {
        std::set<int> shown;
        for (int p = first; p < first + kShown; ++p) shown.insert(p);
        b.host.setVisible(shown);
        for (int p = first; p < first + kShown; ++p) b.jobs.RequestPageBitmaps(p, p, true, true, -1);
        for (int p = first; p < first + kShown; ++p) b.jobs.DrawPageBitmaps(canvas.g.get(), {0, 0, 267, 334}, p);
        b.jobs.RequestThumbnails(first, first + kShown, 60);
    }
    // Closing with jobs running: cancel, wait, close.
    b.jobs.CancelRenderJobs(2);
    b.jobs.WaitRenderJobs();
    b.host.pdf.Close();
    EXPECT_EQ(b.jobs.GetRenderJobCount(), 0);
    EXPECT_EQ(b.pages.GetByteTotal() <= 4 * int64_t(267) * 334 * 4, true);
    b.pages.Clear();
    b.thumbnails.Clear();
    EXPECT_EQ(b.pages.GetCount() + b.thumbnails.GetCount(), 0);
}

}  // namespace

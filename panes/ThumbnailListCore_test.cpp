// The thumbnail list's logic on a book with a test window: painting asks
// once for the visible thumbnails and shows them after the timer when the
// jobs are done, selection frames are exact XOR (twice restores), the view's
// current page moves the marked page and scrolls, the size is clamped and
// kept in the profile, and a hidden list asks for nothing.
#include "panes/ThumbnailListCore.h"

#include <gtest/gtest.h>

#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPageImageCache.h"
#include "support/NumberedPages.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookOnWindow.h"
#include "support/ui/TestUi.h"
#include "ui/core/Profile.h"

namespace {

using namespace tavro;
using plat::ui::Rect;

constexpr uint32_t kBack = 0xFFFFFF;

class TestListHost : public ThumbnailListHost {
public:
    TestListHost(int w, int h) : width(w), height(h), data(size_t(w) * size_t(h), 0) {}
    plat::ui::Size clientSize() const override { return {width, height}; }
    plat::ui::Point scrollPosition() const override { return {0, scrollY}; }
    void setScrollSizes(plat::ui::Size t, plat::ui::Size, plat::ui::Size) override { total = t; }
    void scrollToY(int y) override { scrollY = y; }
    bool isShown() const override { return shown; }
    PixelBuffer pixels() override { return {reinterpret_cast<uint8_t *>(data.data()), width, height, width * 4}; }
    void invalidate(const Rect &) override { ++invalidations; }
    void showPixels(const Rect &) override { ++shows; }
    void drawLabel(const PixelBuffer &, const Rect &, const std::u16string &text, uint32_t,
                   const uint32_t *back) override {
        if (back) markedLabels.push_back(text);
    }
    uint32_t backgroundColor() const override { return kBack; }
    uint32_t At(int x, int y) const { return data[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }

    int width, height;
    std::vector<uint32_t> data;
    int scrollY = 0;
    plat::ui::Size total;
    bool shown = true;
    int invalidations = 0, shows = 0;
    std::vector<std::u16string> markedLabels;
};

class ThumbnailListTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        ASSERT_TRUE(doc.Open(dir, test::NumberedPages(20), 0, 100));
        core = std::make_unique<ThumbnailListCore>(&host);
        core->SetMetrics(96, 20);
        core->SetBook(doc.book.get());
    }
    void ReleaseBooks() override {
        core.reset();
        if (doc.book) doc.book->WaitRenderJobs();
        doc.book.reset();
    }
    // Lets the thumbnail jobs end, then fires the waiting timer.
    void FinishJobs() {
        doc.book->WaitRenderJobs();
        ui.timers.advance(std::chrono::milliseconds(kThumbnailWaitMs));
    }
    // A pixel on the left edge band of a page's thumbnail frame.
    uint32_t FramePixel(int page) {
        const Rect f = core->FrameRect(page);
        return host.At(f.left, (f.top + f.bottom) / 2 - host.scrollY);
    }

    plat::test::TestUi ui;
    test::TempDir dir;
    test::BookOnWindow doc;
    TestListHost host{400, 300};
    std::unique_ptr<ThumbnailListCore> core;
};

TEST_F(ThumbnailListTest, PaintRequestsTheVisibleThumbnailsAndShowsThemWhenReady) {
    EXPECT_EQ(host.total.height, 110 * 5);  // 4 columns of 20 pages
    core->Paint({0, 0, 400, 300});
    // Rows 0..2 of 4 columns show.
    EXPECT_EQ(core->missing(), 12);
    EXPECT_TRUE(core->timerRunning());
    EXPECT_EQ(doc.book->m_thumbnailCache->GetCount(), 0);  // never rendered in the paint
    FinishJobs();
    EXPECT_EQ(core->missing(), 0);
    EXPECT_FALSE(core->timerRunning());
    // Page 8's black bar (80 of 100 points) spans its image from the left.
    const Rect image = doc.book->m_bitmaps->FitPageInRect(core->grid().ImageBox(8), 8);
    EXPECT_EQ(host.At(image.left + image.width() / 2, image.bottom - image.height() * 15 / 100), 0u);
    EXPECT_EQ(host.At(image.left + image.width() / 2, image.top + 5), kBack);
    EXPECT_EQ(core->selection().pages(), std::vector<int>{1});
    EXPECT_EQ(host.markedLabels.back(), u" 1 ");
}

TEST_F(ThumbnailListTest, SelectionFramesAreExactXor) {
    core->Paint({0, 0, 400, 300});
    const uint32_t plain = FramePixel(3);
    const uint32_t selected = FramePixel(1);
    EXPECT_EQ(plain, kThumbnailFrameColor);
    EXPECT_EQ(selected, (0xDDDDDDu ^ 0x37E6C0u));
    const std::vector<uint32_t> before = host.data;
    const Rect f3 = core->FrameRect(3);
    core->Press({(f3.left + f3.right) / 2, (f3.top + f3.bottom) / 2}, false, true, nullptr);
    EXPECT_EQ(core->selection().pages(), (std::vector<int>{1, 3}));
    EXPECT_EQ(FramePixel(3), selected);
    core->Press({(f3.left + f3.right) / 2, (f3.top + f3.bottom) / 2}, false, true, nullptr);
    EXPECT_EQ(host.data, before);
}

TEST_F(ThumbnailListTest, BandSelectsAndTheCurrentPageFollows) {
    core->Paint({0, 0, 400, 300});
    // Beside the grid: a band over the second row from its first to its third cell.
    core->Press({380, 150}, false, false, [](Rect *band) {
        *band = {10, 120, 250, 200};
        return true;
    });
    EXPECT_EQ(core->selection().pages(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(doc.book->m_currentPage, 7);
    EXPECT_EQ(core->selection().marked(), 7);
    // A tiny band is a click on empty space: the current page only.
    core->Press({380, 150}, false, false, [](Rect *band) {
        *band = {10, 120, 12, 122};
        return true;
    });
    EXPECT_EQ(core->selection().pages(), std::vector<int>{7});
    // The view going to page 18 moves the mark and scrolls it into view.
    doc.book->SetCurrentPage(18, false);
    core->RefreshLayout(-1);
    EXPECT_EQ(core->selection().marked(), 18);
    EXPECT_EQ(core->selection().pages(), std::vector<int>{18});
    EXPECT_EQ(host.scrollY, 550 - 220);
}

TEST_F(ThumbnailListTest, SizeIsClampedAndKeptInTheProfile) {
    EXPECT_EQ(core->SetThumbnailSize(240 + 20), 240);
    EXPECT_EQ(core->SetThumbnailSize(40 - 20), 40);
    EXPECT_EQ(core->SetThumbnailSize(100), 100);
    core.reset();
    uint32_t kept = 0;
    EXPECT_TRUE(
        plat::ReadDword(ui.profile, plat::ProfileKeyPath(plat::kReaderProfileName, "PageThumbnail"), "Size", &kept));
    EXPECT_EQ(kept, 100u);
    ThumbnailListCore again(&host);
    EXPECT_EQ(again.thumbnailSize(), 100);
}

TEST_F(ThumbnailListTest, AHiddenListAsksForNothingAndShowsTheCacheWhenShown) {
    host.shown = false;
    core->Paint({0, 0, 400, 300});
    EXPECT_EQ(core->missing(), 0);
    EXPECT_EQ(doc.book->GetRenderJobCount(), 0);
    // Rendered meanwhile by someone else: shown by the next paint at once.
    doc.book->m_bitmaps->RequestThumbnails(1, 12, core->grid().thumbnailWidth());
    doc.book->WaitRenderJobs();
    host.shown = true;
    core->Paint({0, 0, 400, 300});
    EXPECT_EQ(core->missing(), 0);
    EXPECT_FALSE(core->timerRunning());
}

}  // namespace

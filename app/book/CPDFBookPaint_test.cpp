// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "book/BookPaint.h"
#include "book/BookRenderer.h"
#include "book/BookZoom.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/CPageImageCache.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/ManyPagesDoc.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/text/TextPageDoc.h"
#include "support/ui/TestUi.h"

namespace {

using plat::ui::Rect;
using tavro::test::PdfBuilder;
using tavro::test::TempDir;

constexpr uint32_t kBackdrop = 0x282828;
constexpr uint32_t kWhite = 0xFFFFFF;

// n pages of the given media box (PDF source).
std::string Pages(int n, const std::string &mediaBox) {
    PdfBuilder b;
    b.addPageTree(n, "");
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox " + mediaBox);
    return b.build();
}

// A window that shows scroll bars, with the system's bar sizes.
struct ScrollingWindow : plat::test::TestWindow, CPDFBookScrollWnd {
    using TestWindow::TestWindow;
    bool HasVerticalScrollBar() const override { return vertical; }
    bool HasHorizontalScrollBar() const override { return horizontal; }
    int VerticalScrollBarWidth() const override { return 17; }
    int HorizontalScrollBarHeight() const override { return 17; }
    bool vertical = false, horizontal = false;
};

class PaintTest : public tavro::test::BookEngineTest {
protected:
    // Opens the bytes in a book bound to a window of the given size.
    void Open(const std::string &bytes, int mode, int zoom, int width = 1000, int height = 800, int page = 1) {
        book.reset();  // the previous book leaves its window first
        window = std::make_unique<ScrollingWindow>(plat::ui::Rect{0, 0, width, height});
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("doc.pdf", bytes)), 1);
        book->m_bookView->Attach(window.get());
        book->m_viewMode = mode;
        book->InitPageRange(book->m_bookView.get(), page);
        book->SetZoom(zoom);
        Resize(width, height);
    }
    void Resize(int width, int height) {
        window->setClientRect({0, 0, width, height});
        pixels.assign(size_t(width) * size_t(height), 0);
        buffer = {reinterpret_cast<uint8_t *>(pixels.data()), width, height, width * 4};
        book->m_bookView->LendPixels(buffer);
        book->LayoutPages(book->m_bookView.get());
    }
    void Paint() { tavro::PaintBookWindow(*book, buffer); }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(buffer.width) + size_t(x)] & 0xFFFFFF; }
    // The page's rectangle in the window.
    plat::ui::Rect PageRect(int page) const {
        const tavro::BookPoint s = book->m_bookView->GetScrollPos();
        return book->GetPageLayoutRect(page).offset(-s.x, -s.y);
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    TempDir dir;
    std::unique_ptr<ScrollingWindow> window;
    std::vector<uint32_t> pixels;
    tavro::PixelBuffer buffer;
};

TEST_F(PaintTest, BackdropAroundAPaperPage) {
    Open(Pages(1, "[0 0 300 400]"), 1, 100);
    Paint();
    const plat::ui::Rect r = PageRect(1);
    EXPECT_EQ(r.width(), 400);
    EXPECT_EQ(r.height(), 533);
    EXPECT_EQ(At(2, 2), kBackdrop);
    EXPECT_EQ(At(r.left - 1, r.top + 10), kBackdrop);
    EXPECT_EQ(At(r.right, r.top + 10), kBackdrop);
    EXPECT_EQ(At((r.left + r.right) / 2, (r.top + r.bottom) / 2), kWhite);
}

TEST_F(PaintTest, BookThickness) {
    EXPECT_DOUBLE_EQ(1000 * tavro::BookPageThickness(1000), 50);
    EXPECT_DOUBLE_EQ(10 * tavro::BookPageThickness(10), 1.152);
    tavro::ViewSettings().DrawVolumeEffect = 1;
    for (int zoom : {100, 200}) {
        Open(Pages(1000, "[0 0 150 150]"), 1, zoom);
        Paint();
        const plat::ui::Rect r = PageRect(1);
        const int thick = 50 * zoom / 100, mid = (r.top + r.bottom) / 2;
        EXPECT_EQ(At(r.right + thick / 2, mid), 0xC8C8C8u) << zoom;
        EXPECT_EQ(At(r.right + thick + 3, mid), kBackdrop) << zoom;
        EXPECT_EQ(At((r.left + r.right) / 2, r.bottom + thick / 6), 0x969696u) << zoom;
    }
}

TEST_F(PaintTest, CentreShadowNeedsFivePixels) {
    EXPECT_EQ(tavro::CenterShadowWidth(10, 40), 4);
    EXPECT_EQ(tavro::CenterShadowWidth(13, 40), 5);
    tavro::ViewSettings().DrawCenterShadow = 1;
    tavro::ViewSettings().StartAtLeft = 1;
    for (int zoom : {10, 13}) {
        Open(Pages(4, "[0 0 600 600]"), 2, zoom);
        ASSERT_EQ(book->m_firstShownPage, 1);
        Paint();
        const plat::ui::Rect left = PageRect(1);
        const uint32_t seam = At(left.right - 1, (left.top + left.bottom) / 2);
        if (zoom == 10)
            EXPECT_EQ(seam, kWhite);
        else
            EXPECT_NE(seam, kWhite);
    }
}

TEST_F(PaintTest, LoneFirstPageLeavesItsHalfToTheBackdrop) {
    tavro::ViewSettings().DrawCenterShadow = 1;
    Open(Pages(1, "[0 0 300 400]"), 2, 100);
    book->m_wholePageBitmaps = 0;  // tiles: empty slots are painted
    ASSERT_EQ(book->m_firstShownPage, 0);
    Paint();
    const plat::ui::Rect empty = PageRect(0), page = PageRect(1);
    EXPECT_EQ(empty.width(), page.width());
    EXPECT_EQ(At(empty.left + 5, empty.top + 5), kBackdrop);
    EXPECT_EQ(At(page.left + 5, page.top + 5), kWhite);
    EXPECT_EQ(At(page.left, (page.top + page.bottom) / 2), kWhite);  // no shadow
}

TEST_F(PaintTest, BackBufferLivesBetweenPaintsOfOneSize) {
    Open(Pages(2, "[0 0 300 400]"), 3, 100);
    Paint();
    const void *first = book->m_backBuffer.get();
    const plat::ui::Rect rect = book->m_backBufferRect;
    Paint();
    EXPECT_EQ(book->m_backBuffer.get(), first);
    EXPECT_EQ(book->m_backBufferRect, rect);
    Resize(700, 500);
    Paint();
    EXPECT_EQ(book->m_backBufferRect, (plat::ui::Rect{-1, -1, 701, 501}));
    EXPECT_EQ(At(1, 1), kBackdrop);
}

TEST_F(PaintTest, FramesOnlyBelowAMarginOfTwo) {
    for (int margin : {1, 2}) {
        tavro::ViewSettings().PageMargin = margin;
        Open(Pages(3, "[0 0 300 400]"), 3, 100);
        Paint();
        const plat::ui::Rect r = PageRect(1);
        const uint32_t edge = At(r.left, (r.top + r.bottom) / 2);
        if (margin == 1)
            EXPECT_NE(edge, kWhite);
        else
            EXPECT_EQ(edge, kWhite);
    }
}

TEST_F(PaintTest, BookmarkTagsAndAPageTooShortForThem) {
    // Tags are 30 % of the zoom: 30 px, rows 45 px apart from 15 px down.
    standIns.log.tags = {{1, 0x0000FF}, {3, 0xFF0000}};
    Open(Pages(3, "[0 0 300 400]"), 1, 100);
    Paint();
    const plat::ui::Rect r = PageRect(1);
    const uint32_t lit = At(r.right - 20, r.top + 30), other = At(r.right + 15, r.top + 75);
    EXPECT_GT(lit >> 16, 150u);  // the current page's tag reaches into it, red
    EXPECT_LT(lit & 0xFF, 100u);
    EXPECT_GT(other & 0xFF, 150u);  // page 3's tag beside the page, blue
    EXPECT_LT(other >> 16, 100u);
    EXPECT_EQ(At(r.right - 20, r.top + 75), kWhite);  // not lit: outside only
    EXPECT_EQ(book->BookmarkTagAt(r.right - 20, r.top + 30), 0);
    EXPECT_EQ(book->BookmarkTagAt(r.right + 15, r.top + 75), 1);
    EXPECT_EQ(book->BookmarkTagAt(r.right + 15, r.top + 100), -1);
    EXPECT_EQ(book->BookmarkTagAt((r.left + r.right) / 2, r.top + 30), -1);

    Open(Pages(3, "[0 0 300 40]"), 1, 100);  // 53 px: less than one row
    Paint();
    const plat::ui::Rect s = PageRect(1);
    EXPECT_EQ(At(s.right + 15, s.top + 30), kBackdrop);
    EXPECT_EQ(book->BookmarkTagAt(s.right + 15, s.top + 30), -1);
}

TEST_F(PaintTest, BookmarkTagsFollowTheBookThickness) {
    // 1000 pages of 0.05 px each at 100 %: the tag of page 501, 500 pages
    // into the book, sits 25 px further out and 8 px lower.
    tavro::ViewSettings().DrawVolumeEffect = 1;
    standIns.log.tags = {{501, 0x0000FF}};
    Open(Pages(1000, "[0 0 300 400]"), 1, 100);
    Paint();
    const plat::ui::Rect r = PageRect(1);
    EXPECT_EQ(book->BookmarkTagAt(r.right + 40, r.top + 30), 0);
    EXPECT_EQ(book->BookmarkTagAt(r.right + 10, r.top + 20), -1);  // where it sits without the volume
    EXPECT_GT(At(r.right + 40, r.top + 30) >> 16, 150u);
}

TEST_F(PaintTest, BookmarkTagsHitOnAScrolledSpread) {
    // Pages 3 and 4 side by side, larger than the window, scrolled: the
    // client point is moved into layout space before the slots are tried.
    tavro::ViewSettings().StartAtLeft = 1;
    standIns.log.tags = {{1, 0x00FF00}, {4, 0x0000FF}};
    Open(Pages(4, "[0 0 600 800]"), 2, 100, 600, 500, 3);
    ASSERT_EQ(book->m_firstShownPage, 3);
    const plat::ui::Rect right = book->GetPageLayoutRect(4);
    const plat::ui::Point scroll{right.right - 300, right.top + 40};
    window->setScrollPosition(scroll);
    Paint();
    // Page 4's tag is lit (second row): 2 tag sizes inside the page.
    const int x = right.right - 45 - scroll.x, y = right.top + 75 - scroll.y;
    EXPECT_EQ(book->BookmarkTagAt(x, y), 1);
    EXPECT_GT(At(x, y) >> 16, 150u);
    EXPECT_EQ(book->BookmarkTagAt(x + scroll.x, y + scroll.y), -1);
}

TEST_F(PaintTest, SelectionsFillAndXorTwiceRestores) {
    Open(Pages(1, "[0 0 300 400]"), 1, 100);
    book->SetPageSelection(1, {{50, 50, 100, 0, 0, 100}});
    Paint();
    EXPECT_EQ(At(book->PagePointToDeviceD(1, 100, 100).x, book->PagePointToDeviceD(1, 100, 100).y), kWhite);
    book->m_selectionMode = 1;  // drawn only while selecting
    Paint();
    const tavro::BookPoint inside = book->PagePointToDeviceD(1, 100, 100);
    const tavro::BookPoint outside = book->PagePointToDeviceD(1, 200, 250);
    const uint32_t filled = At(inside.x, inside.y);
    EXPECT_NE(filled, kWhite);
    EXPECT_GT(filled & 0xFF, filled >> 16);  // bluish
    EXPECT_EQ(At(outside.x, outside.y), kWhite);

    const std::vector<uint32_t> painted = pixels;
    book->XorSelections();
    EXPECT_NE(At(inside.x, inside.y), filled);
    EXPECT_EQ(At(outside.x, outside.y), kWhite);
    book->XorSelections();
    EXPECT_EQ(pixels, painted);

    const double segment[4] = {60, 300, 240, 300};
    book->DrawXorLine(1, segment);
    const tavro::BookPoint on = book->PagePointToDeviceD(1, 150, 300);
    EXPECT_NE(At(on.x, on.y), kWhite);
    book->DrawXorLine(1, segment);
    EXPECT_EQ(pixels, painted);
}

TEST_F(PaintTest, XorFeedbackBuildsThePendingRangesSelections) {
    std::vector<tavro::test::TextPageSpec> specs(25, {"BT /F1 24 Tf 40 200 Td (Hello world) Tj ET", 0, 300, 400});
    Open(tavro::test::TextDocBytes(specs), 3, 50);
    Paint();
    book->WaitRenderJobs();
    Paint();  // from the cache: this paint asked for no renders
    ASSERT_EQ(book->m_paintRequests, 0);
    // From the second word of page 1 to the end of the first word of page 2.
    const int range[6] = {1, 1, 0, 2, 0, 5};
    std::copy(range, range + 6, book->m_pendingSelection);
    const std::vector<uint32_t> painted = pixels;
    book->XorPageSelection(1);
    book->XorPageSelection(2);
    book->XorPageSelection(3);  // outside the range
    ASSERT_EQ(book->m_textSelections.size(), 2u);
    EXPECT_EQ(book->m_textSelections[0].first, 1);
    EXPECT_EQ(book->m_textSelections[1].first, 2);
    EXPECT_NE(pixels, painted);
    book->XorPageSelection(1);  // kept: drawn again without a new selection
    book->XorPageSelection(2);
    EXPECT_EQ(pixels, painted);
    // At most 20 pages keep their selections: the oldest goes.
    const std::vector<std::array<double, 6>> pieces = {{50, 50, 100, 0, 0, 100}};
    for (int page = 3; page <= 22; ++page) book->SetPageSelection(page, pieces);
    EXPECT_EQ(book->m_textSelections.size(), CPDFBook::kMaxCachedSelections);
    EXPECT_EQ(book->m_textSelections.front().first, 3);
}

TEST_F(PaintTest, FitZoomTakesTheScrollBarsOffOnce) {
    Open(Pages(3, "[0 0 300 400]"), 3, 100);
    const int width = book->ComputeFitZoom(1, tavro::kFitWidth);
    const int page = book->ComputeFitZoom(1, tavro::kFitPage);
    // The same window showing both bars: the bars' room counts.
    window->vertical = window->horizontal = true;
    Resize(1000 - 17, 800 - 17);
    EXPECT_EQ(book->ComputeFitZoom(1, tavro::kFitWidth), width);
    EXPECT_EQ(book->ComputeFitZoom(1, tavro::kFitPage), page);
    window->vertical = window->horizontal = false;
    EXPECT_LT(book->ComputeFitZoom(1, tavro::kFitWidth), width);
}

TEST_F(PaintTest, FitOnePageIsAZoomStepOnlyForSpreads) {
    Open(Pages(2, "[0 0 300 400]"), 2, 100);
    const int one = book->ComputeFitZoom(1, tavro::kFitOnePage);
    ASSERT_GT(one, 110);
    ASSERT_LT(one, 6000);
    EXPECT_EQ(book->GetNextZoom(true, one - 1, 6100, 6200), one);
    book->SetViewMode(1);
    EXPECT_NE(book->GetNextZoom(true, one - 1, 6100, 6200), one);

    book->SetZoom(5);
    EXPECT_EQ(book->GetZoom(), 10);
    book->SetZoom(10000);
    EXPECT_EQ(book->GetZoom(), 6400);
}

TEST_F(PaintTest, TransformsRoundTripThroughTheBook) {
    PdfBuilder b;
    b.addPageTree(1, "");
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 600 800] /CropBox [40 30 540 700] /Rotate 90");
    for (int whole : {1, 0}) {
        for (int view : {0, 90, 180, 270}) {
            Open(b.build(), 1, 100);
            book->SetViewRotation(view);
            book->LayoutPages(book->m_bookView.get());
            book->m_wholePageBitmaps = uint8_t(whole);
            const plat::ui::Rect r = PageRect(1);
            const bool upright = (90 + view) % 180 == 0;
            EXPECT_EQ(r.width(), upright ? 667 : 893) << view;
            for (const auto &[x, y] : {std::pair{40.0, 30.0}, {540.0, 700.0}, {123.0, 456.0}}) {
                const tavro::BookPoint d = book->PagePointToDeviceD(1, x, y);
                PagePoint back;
                ASSERT_TRUE(book->DevicePointToPage(d.x, d.y, &back)) << view;
                EXPECT_EQ(back.page, 1);
                EXPECT_NEAR(back.x, x, 1.0) << view << " " << whole;
                EXPECT_NEAR(back.y, y, 1.0) << view << " " << whole;
            }
            if (view == 270) {  // 90 + 270: upright again
                const tavro::BookPoint origin = book->PagePointToDeviceD(1, 40, 30);
                EXPECT_NEAR(origin.x, r.left, 1);
                EXPECT_NEAR(origin.y, r.bottom, 1);
            }
        }
    }
}

// A page with a UserUnit is laid out and mapped at its true size: at 100 %
// a unit of 2 shows it twice as large, and a selection lands on its points.
TEST_F(PaintTest, AUserUnitPageShowsAtItsTrueSize) {
    struct Case {
        const char *unit;
        int width, height;  // pixels at 100 % (96 dpi)
    } cases[] = {{"", 400, 267}, {"/UserUnit 2", 800, 533}, {"/UserUnit 0.5", 200, 133}};
    for (const Case &c : cases) {
        PdfBuilder b;
        b.addPageTree(1, "");
        b.replaceAll("/MediaBox [0 0 612 792]", std::string("/MediaBox [0 0 300 200] ") + c.unit);
        Open(b.build(), 1, 100, 1000, 800);
        book->SetPageSelection(1, {{100, 50, 100, 0, 0, 100}});
        book->m_selectionMode = 1;
        Paint();
        const plat::ui::Rect r = PageRect(1);
        EXPECT_EQ(r.width(), c.width) << c.unit;
        EXPECT_EQ(r.height(), c.height) << c.unit;
        const tavro::BookPoint corner = book->PagePointToDeviceD(1, 300, 200);
        EXPECT_NEAR(corner.x, r.right, 1) << c.unit;
        EXPECT_NEAR(corner.y, r.top, 1) << c.unit;
        // The selection covers x 100..200, y 50..150 of the page.
        for (const auto &[x, y, inside] : {std::tuple{150.0, 100.0, true},
                                           {105.0, 55.0, true},
                                           {195.0, 145.0, true},
                                           {95.0, 100.0, false},
                                           {205.0, 100.0, false},
                                           {150.0, 155.0, false}}) {
            const tavro::BookPoint p = book->PagePointToDevice(1, float(x), float(y));
            EXPECT_EQ(At(p.x, p.y) != kWhite, inside) << c.unit << " " << x << "," << y;
        }
        PagePoint back;
        const tavro::BookPoint p = book->PagePointToDeviceD(1, 140, 100);
        ASSERT_TRUE(book->DevicePointToPage(p.x, p.y, &back));
        EXPECT_NEAR(back.x, 140, 1) << c.unit;
        const double crop[4] = {0, 0, 300, 200};
        EXPECT_EQ(book->PageRectToImage(1, crop, 72).width(), c.width * 72 / 96) << c.unit;
    }
}

// A rectangle from a hostile file (an annotation's, a link's) far off the
// page, or not a number, becomes whole pixels that still add up.
TEST_F(PaintTest, RectanglesFarOffThePageStayWithinWholePixels) {
    PdfBuilder b;
    b.addPageTree(1, "");
    Open(b.build(), 1, 100);
    const double far[4] = {-1e12, -1e12, 1e13, 1e13}, broken[4] = {std::nan(""), 0, 10, std::nan("")};
    for (const double *rect : {far, broken}) {
        for (const plat::ui::Rect &r : {book->PageRectToDevice(1, rect), book->PageRectToImage(1, rect, 7200),
                                        book->PageAreaToDevice(1, rect[0], rect[1], rect[2], rect[3])}) {
            EXPECT_LE(std::abs(int64_t(r.left)), 2 * int64_t(tavro::kMaxPixelCoordinate));
            EXPECT_LE(std::abs(int64_t(r.right)), 2 * int64_t(tavro::kMaxPixelCoordinate));
            EXPECT_GE(int64_t(r.width()), 0);
            EXPECT_GE(int64_t(r.height()), 0);
        }
        const tavro::BookPoint p = book->PagePointToImage(1, float(rect[2]), float(rect[3]), 7200);
        EXPECT_LE(std::abs(int64_t(p.x)), int64_t(tavro::kMaxPixelCoordinate));
    }
}

TEST_F(PaintTest, ScrollingAThousandPagesKeepsTheCachesAndJobsBounded) {
    Open(Pages(1000, "[0 0 200 200]"), 3, 100);
    const int64_t limit = CPDFBook::kPageBitmapBytes + int64_t(267) * 267 * 4;
    // Four or five pages show at a time; their jobs and a few more may live.
    constexpr int kMostJobs = 5 + 3;
    int64_t peak = 0;
    int mostJobs = 0, mostThumbnails = 0;
    const int height = book->m_layoutHeight;
    for (int y = 0; y < height; y += 800) {
        window->setScrollPosition({0, y});
        book->UpdateCurrentPage(book->m_bookView->GetClientRect());  // as the view does
        Paint();                                                     // paper, and jobs for the missing bitmaps
        mostJobs = std::max(mostJobs, book->GetRenderJobCount());
        book->WaitRenderJobs();
        Paint();  // from the cache
        peak = std::max(peak, book->m_pageBitmapCache->GetByteTotal());
        mostThumbnails = std::max(mostThumbnails, book->m_thumbnailCache->GetCount());
    }
    EXPECT_LE(peak, limit);
    EXPECT_GT(peak, limit / 2);  // the cache was used, not bypassed
    EXPECT_LE(mostJobs, kMostJobs);
    EXPECT_LE(mostThumbnails, CPDFBook::kThumbnailCapacity);
    EXPECT_TRUE(book->m_bitmaps->FindPageBitmap(1000));  // the last page was rendered
    EXPECT_FALSE(book->m_bitmaps->FindPageBitmap(1));    // the first made room
}

TEST_F(PaintTest, WorkersRenderPagesOfText) {
    // Pages of text, shapes, an image and a shading, rendered by a worker
    // each while the window scrolls through them.
    Open(tavro::test::ManyPagesDocument(40), 3, 35);
    for (int y = 0; y < book->m_layoutHeight; y += 400) {
        window->setScrollPosition({0, y});
        book->UpdateCurrentPage(book->m_bookView->GetClientRect());
        Paint();
        book->WaitRenderJobs();
    }
    EXPECT_EQ(book->m_pageBitmapCache->GetCount(), 40);
}

TEST(PageTurnPages, WhatTheLeafReveals) {
    constexpr int kLeft = tavro::PageTurnToolService::kFromLeft, kRight = tavro::PageTurnToolService::kFromRight;
    struct Row {
        int mode;
        bool rtl;
        int direction, f, n;
        tavro::PageTurnPages pages;
    };
    const Row rows[] = {
        {1, false, kLeft, 5, 10, {4, 0, 1, 0}},     {1, false, kRight, 5, 10, {0, 6, 1, 6}},
        {1, false, kRight, 10, 10, {0, 11, 0, 11}}, {1, true, kRight, 5, 10, {4, 0, 0, 0}},
        {1, true, kLeft, 5, 10, {0, 6, 1, 7}},      {2, false, kLeft, 5, 10, {4, 3, 1, 4}},
        {2, false, kLeft, 2, 10, {1, 0, 0, 1}},     {2, false, kRight, 5, 10, {7, 8, 1, 7}},
        {2, false, kRight, 8, 10, {10, 11, 0, 10}}, {2, true, kRight, 5, 10, {4, 3, 1, 2}},
        {2, true, kLeft, 5, 10, {7, 8, 1, 9}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(tavro::PageTurnPagesFor(r.mode, r.rtl, r.direction, r.f, r.n), r.pages)
            << r.mode << " " << r.rtl << " " << r.direction << " " << r.f;
}

TEST(PageTurnPages, TheLeafCorner) {
    const plat::ui::Rect layout{300, 20, 700, 553};
    EXPECT_EQ(tavro::PageTurnOrigin(layout, 1, false, false), (tavro::BookPoint{-100, 20}));
    EXPECT_EQ(tavro::PageTurnOrigin(layout, 1, false, true), (tavro::BookPoint{300, 20}));
    EXPECT_EQ(tavro::PageTurnOrigin(layout, 1, true, false), (tavro::BookPoint{300, -513}));
    EXPECT_EQ(tavro::PageTurnOrigin(layout, 2, false, false), (tavro::BookPoint{300, 20}));
}

TEST_F(PaintTest, ARunningPageTurnIsDrawnInPlaceOfHandlesAndSelections) {
    standIns.log.tags = {{2, 0x0000FF}};
    Open(Pages(3, "[0 0 300 400]"), 1, 100);
    auto *turn = new tavro::test::RecordingPageTurn(tavro::PageTurnToolService::kFromRight);
    book->m_pageTurnTool.reset(turn);
    book->m_selectionMode = 1;
    book->SetPageSelection(1, {{50, 50, 100, 0, 0, 100}});
    Paint();
    EXPECT_EQ(turn->draws, 1);
    EXPECT_EQ((tavro::PageTurnPages{turn->page, turn->nextPage, turn->flag, turn->tagPage}),
              (tavro::PageTurnPages{0, 2, 1, 2}));
    EXPECT_TRUE(book->m_pageTurnCorners[1].isEmpty());
    const tavro::BookPoint inside = book->PagePointToDeviceD(1, 100, 100);
    EXPECT_EQ(At(inside.x, inside.y), kWhite);

    standIns.log.showTags = false;  // the leaf carries no tags then
    Paint();
    EXPECT_EQ(turn->tagPage, 0);
    book->m_pageTurnTool.reset();  // the turn ends: handles again
    Paint();
    EXPECT_FALSE(book->m_pageTurnCorners[1].isEmpty());
}
}  // namespace

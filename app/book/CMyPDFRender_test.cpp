#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPageImageFileCache.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpBitmap.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookRenderTestHost.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/PageRender.h"
#include "support/engine/TestEngineConfig.h"
#include "support/platform/LayerBitmapImage.h"

namespace {

using plat::ui::Rect;
using tavro::test::LayerBitmapToRgb;
using tavro::test::LayerPixel;
using tavro::test::PdfBuilder;
using tavro::test::RgbImage;
using tavro::test::TempDir;

int OpenBytes(CMyPDF &pdf, const TempDir &dir, const std::string &bytes) {
    const std::u16string path = plat::Utf8ToUtf16(dir.writeFile("doc.pdf", bytes));
    const std::u16string cache = plat::Utf8ToUtf16(dir.path());
    return pdf.OpenFile(path, &cache, 0);
}

int Never(void *) { return 0; }
int Always(void *) { return 1; }

// The number of file-cache keys of page 1 that start with the kind letter.
int FileEntries(CMyPDF &pdf, const char *kind) {
    return pdf.GetFileCache()->ListByPrefix(std::string(kind) + "-24-1-", nullptr);
}

// A 200 x 200 page with a blue square in its contents and one annotation
// (object 5) whose appearance fills its rectangle with red at opacity ca.
std::string AnnotatedPage(const char *ca = "1") {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>");
    b.addStreamAt(4, 0, "", "0 0 1 rg 0 0 100 100 re f");
    b.addObjectAt(5, 0, "<< /Type /Annot /Subtype /Square /Rect [120 120 180 180] /AP << /N 6 0 R >> >>");
    b.addStreamAt(
        6, 0,
        std::string("/Type /XObject /Subtype /Form /BBox [0 0 60 60] /Resources << /ExtGState << /G << /ca ") + ca +
            " >> >> >>",
        "/G gs 1 0 0 rg 0 0 60 60 re f");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

TEST(CMyPDFRender, PagesMatchTheRenderToolOnBothDevices) {
    TempDir dir;
    const std::string sample = tavro::test::SourcePath("resources/samples/sample.pdf");
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(sample, &bytes));
    CMyPDF pdf;
    ASSERT_EQ(OpenBytes(pdf, dir, bytes), 1);
    for (double dpi : {72.0, 110.0}) {
        // What the render tool draws: the same devices on the same document.
        const RgbImage raster = tavro::test::RenderPageRgb(pdf.m_doc.get(), 1, dpi);
        const RgbImage gdiplus = tavro::test::RenderPageGdiplus(pdf.m_doc.get(), 1, dpi);
        for (int pass = 0; pass < 2; ++pass) {  // the second from the file cache
            std::unique_ptr<plat::Bitmap> ours = pdf.RenderPage(false, 1, 0, 0, nullptr, 1, Never, nullptr, dpi);
            ASSERT_TRUE(ours);
            const RgbImage image = LayerBitmapToRgb(ours.get());
            EXPECT_EQ(image.width, raster.width);
            EXPECT_TRUE(image.pixels == raster.pixels) << dpi << " pass " << pass;
        }
        std::unique_ptr<plat::Bitmap> viaGdiplus = pdf.RenderPage(true, 1, 0, 0, nullptr, 1, nullptr, nullptr, dpi);
        ASSERT_TRUE(viaGdiplus);
        EXPECT_TRUE(LayerBitmapToRgb(viaGdiplus.get()).pixels == gdiplus.pixels) << dpi;
    }
    EXPECT_EQ(pdf.GetContentRenderCount(), 2);
    EXPECT_EQ(pdf.RenderPage(false, pdf.m_pageCount + 1, 0, 0, nullptr, 1, nullptr, nullptr, 72), nullptr);
}

TEST(CMyPDFRender, AnnotationsAreDrawnFreshOverCachedContents) {
    TempDir dir;
    CMyPDF pdf;
    ASSERT_EQ(OpenBytes(pdf, dir, AnnotatedPage()), 1);
    std::unique_ptr<plat::Bitmap> first = pdf.RenderPage(false, 1, 0, 0, nullptr, 1, nullptr, nullptr, 72);
    ASSERT_TRUE(first);
    EXPECT_EQ(LayerPixel(first.get(), 150, 50), 0xFFFF0000u);  // the annotation
    EXPECT_EQ(LayerPixel(first.get(), 50, 150), 0xFF0000FFu);  // the contents
    // The annotation moves to the upper left between the renders.
    PageAnnotation *annot = pdf.m_doc->getCatalog()->getPage(1)->getAnnotList(true)->getAnnot(0);
    annot->rect[0] = 20, annot->rect[2] = 80;
    std::unique_ptr<plat::Bitmap> second = pdf.RenderPage(false, 1, 0, 0, nullptr, 1, nullptr, nullptr, 72);
    ASSERT_TRUE(second);
    EXPECT_EQ(pdf.GetContentRenderCount(), 1);
    EXPECT_EQ(LayerPixel(second.get(), 150, 50), 0xFFFFFFFFu);
    EXPECT_EQ(LayerPixel(second.get(), 50, 50), 0xFFFF0000u);
    EXPECT_EQ(LayerPixel(second.get(), 50, 150), 0xFF0000FFu);
    // Mode 0 leaves the annotation out (it is not part of the contents).
    std::unique_ptr<plat::Bitmap> bare = pdf.RenderPage(false, 1, 0, 0, nullptr, 0, nullptr, nullptr, 72);
    EXPECT_EQ(LayerPixel(bare.get(), 50, 50), 0xFFFFFFFFu);
}

TEST(CMyPDFRender, StripsAndCancelledRendersAreNotStored) {
    TempDir dir;
    CMyPDF pdf;
    ASSERT_EQ(OpenBytes(pdf, dir, AnnotatedPage()), 1);
    const plat::ui::Rect column{10, 0, 11, 50}, row{0, 10, 50, 11}, tile{0, 0, 50, 50};
    for (const plat::ui::Rect &strip : {column, row}) {
        std::unique_ptr<plat::Bitmap> image = pdf.RenderPage(false, 1, 0, 0, &strip, 0, nullptr, nullptr, 72);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetWidth(), strip.right - strip.left);
        EXPECT_EQ(image->GetHeight(), strip.bottom - strip.top);
    }
    EXPECT_EQ(FileEntries(pdf, "B"), 0);
    EXPECT_EQ(pdf.RenderPage(false, 1, 0, 0, &tile, 1, Always, nullptr, 72), nullptr);
    EXPECT_EQ(pdf.RenderPage(false, 1, 0, 0, nullptr, 1, Always, nullptr, 72), nullptr);
    EXPECT_EQ(pdf.GetFileCache()->GetEntryCount(), 0);
    EXPECT_TRUE(pdf.RenderPage(false, 1, 0, 0, &tile, 1, Never, nullptr, 72));
    EXPECT_EQ(FileEntries(pdf, "B"), 1);
}

// A page with a UserUnit is laid out and drawn at its true size.
TEST(CMyPDFRender, AUserUnitPageFillsItsPlace) {
    TempDir dir;
    CMyPDF pdf;
    std::string bytes = tavro::test::PagesOfSize(1, 200, 100, 0);
    const size_t box = bytes.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    bytes.insert(box, "/UserUnit 2 ");
    ASSERT_EQ(OpenBytes(pdf, dir, bytes), 1);
    int w, h;
    pdf.GetPageSizePixels(72, 1, 0, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(pdf.GetPageUserUnit(1), 2);
    EXPECT_EQ(pdf.GetPageUserUnit(2), 1);
    std::unique_ptr<plat::Bitmap> image = pdf.RenderPage(false, 1, 0, 0, nullptr, 0, nullptr, nullptr, 72);
    ASSERT_TRUE(image);
    EXPECT_EQ(int(image->GetWidth()), w);
    EXPECT_EQ(int(image->GetHeight()), h);
}

TEST(CMyPDFRender, DropCachedAreaRemovesTheTilesAnEditMeets) {
    // The page's lower-left corner lies in this quadrant of the turned image.
    struct Case {
        int rotate;
        const char *quadrant;
    } cases[] = {{0, "lower left"}, {90, "upper left"}, {180, "upper right"}, {270, "lower right"}};
    for (const Case &c : cases) {
        TempDir dir;
        CMyPDF pdf;
        ASSERT_EQ(OpenBytes(pdf, dir, tavro::test::PagesOfSize(1, 200, 100, c.rotate)), 1);
        int w, h;
        pdf.GetPageSizePixels(72, 1, 0, &w, &h);
        const std::pair<std::string, plat::ui::Rect> tiles[] = {
            {"upper left", {0, 0, w / 2, h / 2}},
            {"upper right", {w / 2, 0, w, h / 2}},
            {"lower left", {0, h / 2, w / 2, h}},
            {"lower right", {w / 2, h / 2, w, h}},
        };
        auto renderAll = [&] {
            ASSERT_TRUE(pdf.RenderPage(false, 1, 0, 0, nullptr, 0, nullptr, nullptr, 72));
            for (const auto &t : tiles) ASSERT_TRUE(pdf.RenderPage(false, 1, 0, 0, &t.second, 0, nullptr, nullptr, 72));
        };
        renderAll();
        ASSERT_EQ(FileEntries(pdf, "B"), 4);
        // A small edit near the page's lower-left corner.
        pdf.DropCachedArea(8, 8, 1, 12, 12);
        EXPECT_EQ(FileEntries(pdf, "P"), 0) << c.rotate;
        std::vector<std::string> left;
        pdf.GetFileCache()->ListByPrefix("B-24-1-", &left);
        EXPECT_EQ(left.size(), 3u) << c.rotate;
        for (const auto &t : tiles) {
            const std::string tail = "-" + std::to_string(t.second.left) + "-" + std::to_string(t.second.top) + "-" +
                                     std::to_string(t.second.right) + "-" + std::to_string(t.second.bottom) + "-0";
            bool kept = false;
            for (const std::string &k : left) kept |= k.size() > tail.size() && k.ends_with(tail);
            EXPECT_EQ(kept, t.first != c.quadrant) << c.rotate << " " << t.first;
        }
        // An empty area drops every tile of the page.
        pdf.DropCachedArea(5, 0, 1, 5, 50);
        EXPECT_EQ(FileEntries(pdf, "B"), 0) << c.rotate;
        renderAll();
        pdf.DropCachedArea(0, 0, 0, 0, 0);
        EXPECT_EQ(pdf.GetFileCache()->GetEntryCount(), 0);
    }
}

TEST(CMyPDFRender, AnnotationAppearancesKeepPartialAlpha) {
    TempDir dir;
    CMyPDF pdf;
    ASSERT_EQ(OpenBytes(pdf, dir, AnnotatedPage("0.5")), 1);
    std::unique_ptr<plat::Bitmap> image =
        pdf.RenderAnnotAppearance(72, 1, 5, false, false, nullptr, nullptr, nullptr, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 60);
    EXPECT_EQ(image->GetHeight(), 60);
    const plat::ARGB c = LayerPixel(image.get(), 30, 30);
    EXPECT_NEAR(int(c >> 24), 128, 2);
    EXPECT_EQ(c & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pdf.RenderAnnotAppearance(72, 1, 5, false, false, Always, nullptr, nullptr, false), nullptr);
}

// Pages with contents of their own and one annotation each (objects
// 100 + page).
std::string AnnotatedPages(int pages) {
    PdfBuilder b;
    std::string kids;
    for (int p = 1; p <= pages; ++p) {
        const std::string n = std::to_string(p), page = std::to_string(10 + p), annot = std::to_string(100 + p);
        b.addObjectAt(10 + p, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " + std::to_string(200 + p) +
                          " 0 R /Annots [" + annot + " 0 R] >>");
        b.addStreamAt(200 + p, 0, "", "0 0 1 rg " + n + "0 10 40 40 re f 0.5 g 20 120 m 280 " + n + "0 l 4 w S");
        b.addObjectAt(100 + p, 0,
                      "<< /Type /Annot /Subtype /Square /Rect [200 100 260 160] /AP << /N " + std::to_string(300 + p) +
                          " 0 R >> >>");
        b.addStreamAt(300 + p, 0, "/Type /XObject /Subtype /Form /BBox [0 0 60 60]",
                      "1 0 0 RG 3 w 2 2 56 56 re S 0 1 0 rg " + n + " 5 20 20 re f");
        kids += page + " 0 R ";
    }
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// What one round draws of a page: the page, a tile and the annotation.
std::vector<RgbImage> DrawRound(CMyPDF &pdf, int page, double dpi) {
    const plat::ui::Rect tile{40, 20, 200, 150};
    std::vector<RgbImage> out;
    out.push_back(LayerBitmapToRgb(pdf.RenderPage(false, page, 0, 0, nullptr, 1, Never, nullptr, dpi).get()));
    out.push_back(LayerBitmapToRgb(pdf.RenderPage(false, page, 0, 0, &tile, 1, Never, nullptr, dpi).get()));
    out.push_back(LayerBitmapToRgb(
        pdf.RenderAnnotAppearance(dpi, page, 100 + page, false, false, Never, nullptr, nullptr, false).get()));
    return out;
}

TEST(CMyPDFRender, ThreadsRenderTheSameDocumentAtOnce) {
    // As in the program: the engine configuration's lock guards the
    // reference counts that the threads share.
    tavro::test::TestEngineConfig config;
    config.load("");
    TempDir dir;
    CMyPDF pdf;
    // A small file cache, so that threads also evict each other's entries.
    pdf.m_fileCacheEntries = 6;
    constexpr int kPages = 6;
    ASSERT_EQ(OpenBytes(pdf, dir, AnnotatedPages(kPages)), 1);
    std::vector<std::vector<RgbImage>> want;
    for (int p = 1; p <= kPages; ++p) want.push_back(DrawRound(pdf, p, 72));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3 * kPages; ++i) {
                const int p = (i + t) % kPages + 1;
                const std::vector<RgbImage> got = DrawRound(pdf, p, 72);
                for (size_t k = 0; k < got.size(); ++k)
                    if (got[k].width == 0 || got[k].pixels != want[size_t(p - 1)][k].pixels) ++mismatches;
            }
        });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_LE(pdf.GetFileCache()->GetEntryCount(), 6);
}

}  // namespace

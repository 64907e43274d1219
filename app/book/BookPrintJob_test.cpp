#include "book/BookPrintJob.h"

#include <gtest/gtest.h>

#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/MarkerPages.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestOutside.h"
#include "ui/print/PdfPrintJob.h"

namespace {

using tavro::BookPrintRequest;
using tavro::test::CommandLine;
using tavro::test::MarkerPages;
using tavro::test::RunTool;

std::string Tool(std::initializer_list<std::string_view> args) {
    std::string out;
    EXPECT_EQ(RunTool(CommandLine(args) + " 2>&1", &out), 0) << out;
    return out;
}

class BookPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
    }
    void TearDown() override {
        book.reset();
        ShutdownEngineGlobals();
    }
    void open(const std::string &pdf) { ASSERT_EQ(book->OpenFile(dir.writeFile("in.pdf", pdf)), 1); }
    BookPrintRequest request(int first, int last) {
        BookPrintRequest r;
        r.first = first, r.last = last;
        r.paper = {595.28, 841.89, 18, 18, 18, 18, 300};
        r.job.outputFile = dir.file("out.pdf");
        return r;
    }

    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::unique_ptr<CPDFBook> book;
    plat::PdfPrinterBackend pdfPrinter;
};

using BookPrintReferenceTest = BookPrintTest;

TEST_F(BookPrintReferenceTest, PagesPrintedBackwardsKeepTheirTextAndSheet) {
    REQUIRE_TOOL("mutool", "qpdf");
    open(MarkerPages(6));
    BookPrintRequest r = request(5, 3);
    r.landscape = true;
    const tavro::BookPrintResult result = tavro::PrintBook(*book, pdfPrinter, r);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.printed, 3);
    const std::string out = r.job.outputFile;
    Tool({"qpdf", "--check", out});
    const std::string info = Tool({"mutool", "info", out});
    EXPECT_NE(info.find("Pages: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("[ 0 0 841.89 595.28 ]"), std::string::npos) << info;  // landscape A4
    const std::string text = Tool({"mutool", "draw", "-F", "txt", out});
    const size_t p5 = text.find("Marker page5"), p4 = text.find("Marker page4"), p3 = text.find("Marker page3");
    ASSERT_NE(p3, std::string::npos) << text;
    EXPECT_LT(p5, p4);
    EXPECT_LT(p4, p3);
    EXPECT_EQ(text.find("Marker page6"), std::string::npos);
}

TEST_F(BookPrintReferenceTest, AsImageAPageHoldsNoTextButLooksTheSame) {
    REQUIRE_TOOL("mutool");
    open(MarkerPages(1));
    BookPrintRequest r = request(1, 1);
    r.fit = r.rotate = false;
    r.paper = {612, 792, 0, 0, 0, 0, 150};
    r.asImage = true;
    r.imageDpi = 150;
    ASSERT_TRUE(tavro::PrintBook(*book, pdfPrinter, r).ok);
    const std::string text = Tool({"mutool", "draw", "-F", "txt", r.job.outputFile});
    EXPECT_EQ(text.find("Marker"), std::string::npos) << text;
    // The printed sheet against the source page, both drawn by mutool:
    // the same but for the edges of the 150 dpi image.
    tavro::test::RgbImage printed, source;
    std::string error;
    ASSERT_TRUE(tavro::test::MutoolRenderRgb(r.job.outputFile, 1, 72, &printed, &error)) << error;
    ASSERT_TRUE(tavro::test::MutoolRenderRgb(dir.file("in.pdf"), 1, 72, &source, &error)) << error;
    const tavro::test::ImageDifference d = tavro::test::CompareImages(printed, source, 96);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LT(d.mean, 3.0);
    EXPECT_LT(d.outliers, 0.01);
}

// A page with a UserUnit prints at its true size: on a sheet of that size
// without fitting, it fills the sheet as mutool draws the page itself.
TEST_F(BookPrintReferenceTest, AUserUnitPagePrintsAtItsTrueSize) {
    REQUIRE_TOOL("mutool", "qpdf");
    tavro::test::PdfBuilder b;
    b.addPageTree(1, "0 0 0.5 rg 0 0 100 100 re f 1 0 0 rg 100 0 100 100 re f");
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 200 100] /UserUnit 2");
    open(b.build());
    BookPrintRequest r = request(1, 1);
    r.fit = r.rotate = false;
    r.paper = {400, 200, 0, 0, 0, 0, 150};
    ASSERT_TRUE(tavro::PrintBook(*book, pdfPrinter, r).ok);
    Tool({"qpdf", "--check", r.job.outputFile});
    const std::string info = Tool({"mutool", "info", r.job.outputFile});
    EXPECT_NE(info.find("[ 0 0 400 200 ]"), std::string::npos) << info;
    tavro::test::RgbImage printed;
    std::string error;
    ASSERT_TRUE(tavro::test::MutoolRenderRgb(r.job.outputFile, 1, 72, &printed, &error)) << error;
    ASSERT_EQ(printed.width, 400);
    // Blue on the left half of the sheet, red on the right, to its edges.
    const struct {
        int x, y, r, g, b;
    } probes[] = {{5, 5, 0, 0, 128}, {195, 195, 0, 0, 128}, {205, 5, 255, 0, 0}, {395, 195, 255, 0, 0}};
    for (const auto &p : probes) {
        const uint8_t *got = printed.at(p.x, p.y);
        EXPECT_NEAR(got[0], p.r, 2) << p.x << "," << p.y;
        EXPECT_NEAR(got[1], p.g, 2) << p.x << "," << p.y;
        EXPECT_NEAR(got[2], p.b, 2) << p.x << "," << p.y;
    }
}

TEST_F(BookPrintTest, RangesCancelAndRefusedJobs) {
    open(MarkerPages(8));
    plat::test::TestPrinterBackend images;
    BookPrintRequest r = request(1, 4);
    r.ranges = {{1, 2}, {7, 8}};
    std::vector<std::pair<int, int>> seen;
    tavro::BookPrintResult result = tavro::PrintBook(*book, images, r, [&](int position, int page) {
        seen.push_back({position, page});
        return true;
    });
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 7}, {4, 8}}));
    ASSERT_EQ(images.jobs().size(), 1u);
    EXPECT_EQ(images.jobs()[0].pages.size(), 4u);  // image pages for a printer without vectors
    EXPECT_TRUE(images.jobs()[0].ended);

    // Cancelled before the third page: the job is aborted, nothing kept.
    result = tavro::PrintBook(*book, images, r, [](int position, int) { return position < 3; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.printed, 2);
    EXPECT_TRUE(images.jobs()[1].aborted);

    // A failing lp is reported and the file goes.
    result = tavro::PrintBook(*book, pdfPrinter, [&] {
        BookPrintRequest q = request(1, 1);
        q.job.outputFile.clear();
        q.job.printer = "-bad";
        return q;
    }());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(BookPrintTest, PrintRendersDoNotAntialiasAndRendersWaitForTheJob) {
    // A thin diagonal: anti-aliased edges have grey pixels.
    tavro::test::PdfBuilder b;
    b.addPageTree(1, "0 0 0 rg 10 10 m 130 60 l 130 70 l 10 20 l f");
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 144 144]");
    open(b.build());
    auto greys = [](plat::Bitmap *image) {
        int count = 0;
        plat::BitmapData bits;
        image->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &bits);
        for (int y = 0; y < int(bits.Height); ++y)
            for (int x = 0; x < int(bits.Width); ++x) {
                const uint32_t px = reinterpret_cast<const uint32_t *>(bits.Scan0 + ptrdiff_t(y) * bits.Stride)[x];
                const uint32_t g = px & 0xFF;
                count += g > 20 && g < 235;
            }
        image->UnlockBits(&bits);
        return count;
    };
    ASSERT_EQ(book->BeginPrint(u"", 1, 1, nullptr, 1, 1), 1);
    std::unique_ptr<plat::Bitmap> printed =
        book->m_renderer->RenderPage(false, 1, 0, 1, nullptr, 1, nullptr, nullptr, 150);
    std::unique_ptr<plat::Bitmap> screen =
        book->m_renderer->RenderPage(false, 1, 0, 0, nullptr, 0, nullptr, nullptr, 150);
    ASSERT_TRUE(printed && screen);
    EXPECT_EQ(greys(printed.get()), 0);
    EXPECT_GT(greys(screen.get()), 10);

    // A page bitmap asked for during the job is rendered after it.
    book->RequestPageBitmaps(1, 1, false, true, -1);
    book->WaitRenderJobs();
    EXPECT_EQ(book->GetRenderJobCount(), 1);  // listed, not started
    EXPECT_EQ(book->m_pageBitmapCache->GetCount(), 0);
    book->EndPrint(u"", 1, 1, nullptr, 1, 1);
    book->WaitRenderJobs();
    EXPECT_EQ(book->m_pageBitmapCache->GetCount(), 1);
}

}  // namespace

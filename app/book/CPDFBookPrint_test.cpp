#include <gtest/gtest.h>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/PrintPlacement.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/platform/BitmapPixel.h"

namespace {

// A 2-inch square page with a black square in its lower left quarter.
std::string SquarePage() {
    tavro::test::PdfBuilder b;
    b.addPageTree(1, "0 0 0 rg 0 0 72 72 re f");
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 144 144]");
    return b.build();
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("p.pdf", SquarePage())), 1);
        // A 300 dpi printer page of 3 x 3 inches without margins.
        paper = plat::Bitmap::Create(900, 900, plat::PixelFormat32bppARGB);
        graphics = plat::Graphics::FromImage(paper.get());
        graphics->Clear(0xFFFFFFFF);
        device.dpi = 300;
        device.printableWidth = device.printableHeight = 900;
        device.graphics = graphics.get();
    }
    void TearDown() override {
        graphics.reset();
        book.reset();
        ShutdownEngineGlobals();
    }
    uint32_t At(int x, int y) { return tavro::test::Pixel(paper.get(), x, y) & 0xFFFFFF; }

    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<plat::Bitmap> paper;
    std::unique_ptr<plat::Graphics> graphics;
    tavro::PrintDevice device;
};

TEST_F(PrintTest, PagesPrintAsVectorsOrAsOneImage) {
    EXPECT_EQ(book->PrintPage(&device, 1, false, false, false, 0, 0), 0);  // no job yet
    ASSERT_EQ(book->BeginPrint(u"", 1, 1, nullptr, 0, 1), 1);
    for (int flags : {0, CPDFBook::kPrintAsImage}) {
        SCOPED_TRACE(flags);
        graphics->Clear(0xFFFFFFFF);
        EXPECT_EQ(book->PrintPage(&device, 1, false, false, false, flags, 150), 1);
        // The page is 600 x 600 printer pixels; the square its lower left.
        EXPECT_EQ(At(150, 450), 0x000000u);
        EXPECT_EQ(At(450, 150), 0xFFFFFFu);
        EXPECT_EQ(At(750, 750), 0xFFFFFFu);  // beyond the page
    }
    graphics->Clear(0xFFFFFFFF);
    EXPECT_EQ(book->PrintPage(&device, 1, true, true, false, 0, 0), 1);  // fitted: 900 pixels
    EXPECT_EQ(At(200, 700), 0x000000u);
    EXPECT_EQ(At(700, 200), 0xFFFFFFu);
    book->EndPrint(u"", 1, 1, nullptr, 0, 1);
}

TEST_F(PrintTest, AsImageTheImageResolutionLimitsTheBitmap) {
    // A black band 301 pixels wide at 300 dpi, 150.5 at 150 dpi.
    tavro::test::PdfBuilder b;
    b.addPageTree(1, "0 0 0 rg 0 0 72.24 144 re f");
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 144 144]");
    ASSERT_EQ(book->OpenFile(dir.writeFile("band.pdf", b.build())), 1);
    ASSERT_EQ(book->BeginPrint(u"", 1, 1, nullptr, 0, 1), 1);
    graphics->Clear(0xFFFFFFFF);
    ASSERT_EQ(book->PrintPage(&device, 1, false, false, false, CPDFBook::kPrintAsImage, 600), 1);
    EXPECT_EQ(At(300, 300), 0x000000u);  // the printer's own resolution
    EXPECT_EQ(At(301, 300), 0xFFFFFFu);
    graphics->Clear(0xFFFFFFFF);
    ASSERT_EQ(book->PrintPage(&device, 1, false, false, false, CPDFBook::kPrintAsImage, 150), 1);
    // The band's last 150 dpi pixel is stretched over columns 300 and 301.
    EXPECT_EQ(At(298, 300), 0x000000u);
    EXPECT_NE(At(301, 300), 0xFFFFFFu);
    book->EndPrint(u"", 1, 1, nullptr, 0, 1);
}

}  // namespace

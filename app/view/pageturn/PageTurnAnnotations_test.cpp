// The player's books draw their annotations themselves (their page bitmaps
// have none): a turning leaf shows them on the page it uncovers, and the
// shown spread gets them while the page turns.
#include "view/pageturn/PageTurnAnnotations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/book/AnnotModelBook.h"
#include "view/pageturn/CPageTurnTool.h"

namespace {

// Four blue pages; page 4 carries a yellow note (drawn by the view, not in
// the page bitmaps) and a red square (in the bitmaps).
std::string BluePagesWithANote() {
    tavro::test::PdfBuilder b;
    std::vector<std::string> pages;
    b.addObjectAt(40, 0, "<< /Type /Annot /Subtype /Text /Rect [60 10 90 40] /C [1 1 0] /Name /Comment /F 4 >>");
    b.addObjectAt(41, 0, "<< /Type /Annot /Subtype /Square /Rect [0 100 40 140] /C [1 0 0] /IC [1 0 0] /F 4 >>");
    for (int i = 0; i < 4; ++i) {
        b.addStreamAt(20 + i, 0, "", "0 0 1 rg 0 0 100 150 re f");
        pages.push_back("/MediaBox [0 0 100 150] /Contents " + std::to_string(20 + i) + " 0 R" +
                        (i == 3 ? " /Annots [40 0 R 41 0 R]" : ""));
    }
    return tavro::test::PagesDocument(b, pages);
}

struct Count {
    int yellow = 0, red = 0;
};

Count Colours(const uint32_t *pixels, size_t n) {
    Count c;
    for (size_t i = 0; i < n; ++i) {
        const int r = int(pixels[i] >> 16 & 0xFF), g = int(pixels[i] >> 8 & 0xFF), b = int(pixels[i] & 0xFF);
        if (r > 200 && g > 200 && b < 100) ++c.yellow;
        if (r > 200 && g < 60 && b < 60) ++c.red;
    }
    return c;
}

class PageTurnAnnotations : public tavro::test::AnnotModelBookTest {};

TEST_F(PageTurnAnnotations, ThePlayersLeafShowsTheNotesOfTheUncoveredPage) {
    ASSERT_TRUE(OpenBytes(BluePagesWithANote(), kPlayerBook));
    ASSERT_EQ(manager()->GetCount(), 2);
    book->RequestPageBitmaps(1, 4, false, false, 100);
    int width = 0, height = 0;
    {
        tavro::CachedImage page = book->m_bitmaps->FindNearestPageBitmap(4);
        ASSERT_TRUE(page);
        width = int(page->GetWidth()), height = int(page->GetHeight());
        std::vector<uint32_t> row(static_cast<size_t>(width));
        Count inBitmap;
        for (int y = 0; y < height; ++y) {
            page->readRow(y, 0, width, row.data());
            const Count c = Colours(row.data(), row.size());
            inBitmap.yellow += c.yellow, inBitmap.red += c.red;
        }
        EXPECT_EQ(inBitmap.yellow, 0) << "the note is the view's to draw";
        EXPECT_GT(inBitmap.red, 0) << "the square is in the page";
    }
    // A full turn's last frames uncover most of page 4.
    tavro::CPageTurnTool tool({0, 0, 2 * width, height}, 0x11, 2 * width - 4, height - 4, 2,
                              tavro::CPageTurnTool::kCurl, false);
    tool.DragTo(width + 4, height / 2);
    std::vector<uint32_t> pixels(size_t(2 * width) * size_t(height), 0xFF808080);
    {
        auto g =
            plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 2 * width, height, 2 * width * 4);
        tool.Draw(*book, g.get(), 3, 4, 1, plat::SolidBrush(0xFF000000));
    }
    EXPECT_GT(Colours(pixels.data(), pixels.size()).yellow, 10);

    // The same frame in a book of the editor: its leaf shows no note.
    ASSERT_TRUE(OpenBytes(BluePagesWithANote(), kEditorBookName));
    book->RequestPageBitmaps(1, 4, false, false, 100);
    std::fill(pixels.begin(), pixels.end(), 0xFF808080);
    {
        auto g =
            plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 2 * width, height, 2 * width * 4);
        tool.Draw(*book, g.get(), 3, 4, 1, plat::SolidBrush(0xFF000000));
    }
    EXPECT_EQ(Colours(pixels.data(), pixels.size()).yellow, 0);
}

TEST_F(PageTurnAnnotations, APageImageGetsTheModelsItLeavesOutAtTheirPlace) {
    ASSERT_TRUE(OpenBytes(BluePagesWithANote(), kPlayerBook));
    const plat::ui::Rect rect{0, 0, 100, 150};
    const auto draw = [&](int page, int rotation) {
        std::vector<uint32_t> pixels(size_t(100 * 150), 0xFF0000FF);
        auto g = plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 100, 150, 100 * 4);
        tavro::DrawPageAnnotations(*book, g.get(), page, rotation, rect);
        g.reset();
        return pixels;
    };
    const std::vector<uint32_t> four = draw(4, 0);
    const Count c = Colours(four.data(), four.size());
    EXPECT_GT(c.yellow, 10);
    EXPECT_EQ(c.red, 0) << "the square is not drawn twice";
    // The note lies in the lower right (page y 10..40 from the bottom).
    Count lowerRight;
    for (int y = 75; y < 150; ++y) {
        const Count row = Colours(four.data() + size_t(y * 100 + 50), 50);
        lowerRight.yellow += row.yellow;
    }
    EXPECT_EQ(lowerRight.yellow, c.yellow);
    EXPECT_EQ(Colours(draw(3, 0).data(), size_t(100 * 150)).yellow, 0) << "page 3 has none";
}

}  // namespace

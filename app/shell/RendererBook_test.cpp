#include "shell/RendererBook.h"

#include <gtest/gtest.h>

#include "gdiplus/GpBitmap.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

namespace {

using tavro::test::PdfBuilder;
using tavro::test::TempDir;

TEST(RendererBook, OpensRendersAndCopiesTheUnchangedFile) {
    TempDir dir;
    const std::string bytes = PdfBuilder::minimalDocument(2, "0 0 1 rg 0 0 300 300 re f");
    const std::string path = dir.writeFile("two.pdf", bytes);
    tavro::RendererBook book;
    ASSERT_TRUE(book.OpenFile(path));
    EXPECT_EQ(book.pageCount(), 2);
    EXPECT_EQ(book.title(), "two.pdf");
    EXPECT_EQ(book.GetFilePath(), path);
    int w = 0, h = 0;
    book.pageSize(1, 144, &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    std::unique_ptr<plat::Bitmap> page = book.renderPage(1, 144, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWidth(), w);
    EXPECT_EQ(book.renderPage(3, 144, nullptr), nullptr);
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(book.renderPage(1, 144, &cancelled), nullptr);

    const std::string copy = dir.file("copy.pdf");
    EXPECT_TRUE(book.SaveCopyAs(copy));
    std::string back;
    ASSERT_TRUE(tavro::test::ReadFileBytes(copy, &back));
    EXPECT_EQ(back, bytes);
    // Nothing edits documents yet: a changed one is not written as it was.
    book.setModified(true);
    EXPECT_FALSE(book.SaveCopyAs(dir.file("changed.pdf")));
    book.CloseDocument();
    EXPECT_FALSE(book.IsOpen());
    EXPECT_EQ(book.pageCount(), 0);
}

TEST(RendererBook, AFailedOpenKeepsTheErrorText) {
    TempDir dir;
    tavro::RendererBook book;
    EXPECT_FALSE(book.OpenFile(dir.writeFile("bad.pdf", "not a pdf at all")));
    EXPECT_FALSE(book.IsOpen());
    EXPECT_FALSE(book.GetErrorText().empty());
    EXPECT_FALSE(book.OpenFile(dir.file("missing.pdf")));
    EXPECT_FALSE(book.HasWindow());
    EXPECT_EQ(book.SendEvent(1024, 0), 0);
}

}  // namespace

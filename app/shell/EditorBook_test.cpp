#include "shell/EditorBook.h"

#include <gtest/gtest.h>

#include "book/CPDFBook.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

namespace {

using tavro::test::PdfBuilder;
using tavro::test::TempDir;

TEST(EditorBook, OpensAndCopiesTheUnchangedFile) {
    TempDir dir;
    const std::string bytes = PdfBuilder::minimalDocument(2, "0 0 1 rg 0 0 300 300 re f");
    const std::string path = dir.writeFile("two.pdf", bytes);
    tavro::EditorBook book;
    ASSERT_TRUE(book.OpenFile(path));
    EXPECT_EQ(book.book().m_pageCount, 2);
    EXPECT_EQ(book.title(), "two.pdf");
    EXPECT_EQ(book.GetFilePath(), path);
    EXPECT_FALSE(book.IsTemporary());
    EXPECT_TRUE(book.OkToSave());

    const std::string copy = dir.file("copy.pdf");
    EXPECT_TRUE(book.SaveCopyAs(copy));
    std::string back;
    ASSERT_TRUE(tavro::test::ReadFileBytes(copy, &back));
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(book.SaveDocument(path));  // its own file, unchanged
    // Nothing edits documents yet: a changed one is not written as it was.
    book.setModified(true);
    EXPECT_FALSE(book.SaveCopyAs(dir.file("changed.pdf")));
    book.CloseDocument();
    EXPECT_FALSE(book.IsOpen());
    EXPECT_EQ(book.GetFilePath(), "");
}

TEST(EditorBook, FailedOpensAndMemoryDocuments) {
    TempDir dir;
    tavro::EditorBook book;
    EXPECT_FALSE(book.OpenFile(dir.writeFile("bad.pdf", "not a pdf at all")));
    EXPECT_FALSE(book.IsOpen());
    EXPECT_FALSE(book.GetErrorText().empty());
    EXPECT_FALSE(book.HasWindow());
    EXPECT_EQ(book.SendEvent(1024, 0), 0);

    ASSERT_TRUE(book.OpenMemoryDocument(dir.writeFile("m.pdf", PdfBuilder::minimalDocument(1, "")), "Shown"));
    EXPECT_EQ(book.title(), "Shown");
    EXPECT_TRUE(book.IsTemporary());
}

}  // namespace

#include <gtest/gtest.h>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/text/TextPageDoc.h"
#include "support/ui/TestUi.h"
#include "text/TextFindTool.h"
#include "text/TextSelection.h"

namespace {

constexpr int kEnd = 2147483647;
const int kStart[2] = {0, 0};
const int kPageEnd[2] = {kEnd, kEnd};

std::string Words(int pages) {
    std::vector<tavro::test::TextPageSpec> specs;
    for (int i = 1; i <= pages; ++i)
        specs.push_back({"BT /F1 24 Tf 40 200 Td (Page " + std::to_string(i) + " words) Tj ET", 0, 300, 400});
    return tavro::test::TextDocBytes(specs);
}

class TextTest : public tavro::test::BookEngineTest {
protected:
    CPDFBook &Open(const std::string &bytes) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        EXPECT_EQ(book->OpenFile(dir.writeFile("t.pdf", bytes)), 1);
        return *book;
    }
    std::u16string Selected() {
        std::u16string all;
        CTextSelection *first = book->LockFirstTextSelection();
        if (first)
            for (const auto &s : book->m_selections) all += s->text + u"|";
        book->m_selectionLock.unlock();
        return all;
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
};

TEST_F(TextTest, RangesInEitherDirectionAndPendingRanges) {
    CPDFBook &b = Open(Words(30));
    EXPECT_GT(b.SelectTextRange(9, kPageEnd, 3, kStart, 0), 1);
    const std::u16string backward = Selected();
    EXPECT_GT(b.SelectTextRange(3, kStart, 9, kPageEnd, 0), 1);
    EXPECT_EQ(Selected(), backward);
    EXPECT_EQ(b.m_selections.size(), 7u);
    EXPECT_EQ(b.m_selections.front()->page, 3);

    EXPECT_GT(b.SelectTextRange(1, kStart, 21, kPageEnd, 0), 1);  // 21 pages: at once
    EXPECT_EQ(b.m_selections.size(), 21u);
    EXPECT_EQ(b.SelectTextRange(1, kStart, 22, kPageEnd, 0), 1);  // pending
    EXPECT_TRUE(b.m_selections.empty());
    EXPECT_EQ(b.m_pendingSelection[0], 1);
    EXPECT_EQ(b.m_pendingSelection[3], 22);
    // Copying the pending range reads it page by page.
    EXPECT_GT(b.CopySelectedText(), 0);
    const std::string text = *ui.clipboard.text();
    EXPECT_NE(text.find("Page 1 words"), std::string::npos);
    EXPECT_NE(text.find("Page 22 words"), std::string::npos);
    EXPECT_EQ(text.find("Page 23"), std::string::npos);
}

TEST_F(TextTest, CopyJoinsPagesAndLeavesTheClipboardWhenCancelled) {
    CPDFBook &b = Open(Words(30));
    b.SelectTextRange(2, kStart, 3, kPageEnd, 0);
    EXPECT_GT(b.CopySelectedText(), 0);
    EXPECT_EQ(*ui.clipboard.text(), "Page 2 words\r\n\r\nPage 3 words");
    b.SelectTextRange(1, kStart, 25, kPageEnd, 0);
    ui.prompt.setProgressCancelled(true);
    EXPECT_EQ(b.CopySelectedText(), 0);
    EXPECT_EQ(*ui.clipboard.text(), "Page 2 words\r\n\r\nPage 3 words");
}

TEST_F(TextTest, ARepeatedSearchKeepsItsHits) {
    CPDFBook &b = Open(Words(5));
    EXPECT_EQ(b.FindTextForward(u"words"), -1);
    WaitFindNextThreads();
    const int hits = b.m_findTool->GetResultCount();
    EXPECT_GT(hits, 0);
    b.FindTextForward(u"words");
    WaitFindNextThreads();
    EXPECT_GE(b.m_findTool->GetResultCount(), hits);
    b.FindTextBackward(u"Page 3");
    WaitFindNextThreads();
    EXPECT_EQ(b.m_findTool->GetSearchText(), u"Page 3");
    b.FindTextForward(u"");
    EXPECT_EQ(b.m_findTool->GetResultCount(), 0);
}

using TextReferenceTest = TextTest;

TEST_F(TextReferenceTest, CopyrightNoticeAndCopyPermission) {
    REQUIRE_TOOL("qpdf");
    tavro::test::PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> >> "
                  "/Contents 4 0 R >>");
    b.addStreamAt(4, 0, "", "BT /F1 24 Tf 40 200 Td (Hello) Tj ET");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(6, 0, "<< /_text_copyright_ (Mine\\\\nAll rights) >>");
    b.setTrailer("Root", "1 0 R");
    b.setTrailer("Info", "6 0 R");
    const std::string plain = b.build();
    CPDFBook &plainBook = Open(plain);
    plainBook.SelectTextRange(1, kStart, 1, kPageEnd, 0);
    EXPECT_GT(plainBook.CopySelectedText(), 0);
    EXPECT_EQ(*ui.clipboard.text(), "Hello\r\nMine\r\nAll rights");

    // Copying not allowed: the clipboard stays.
    const std::string lockedBytes =
        tavro::test::QpdfEncrypted(dir.path(), plain, {"128", "--use-aes=n", "--extract=n"});
    ASSERT_FALSE(lockedBytes.empty());
    CPDFBook &locked = Open(lockedBytes);
    locked.SelectTextRange(1, kStart, 1, kPageEnd, 0);
    EXPECT_EQ(locked.CopySelectedText(), 0);
    EXPECT_EQ(*ui.clipboard.text(), "Hello\r\nMine\r\nAll rights");
}

}  // namespace

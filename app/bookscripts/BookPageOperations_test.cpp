// The page operations of the page change commands on an open book: pages
// inserted, removed, duplicated with content of their own and extracted,
// each saved file checked by qpdf and read back by mutool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookPageEdits.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"

namespace {

using namespace tavro;
using namespace tavro::test;

// Pages drawing "Page n" from one shared font; the second half hangs under
// a Pages node of its own whose MediaBox (300 x 400) and Rotate (90) they
// inherit, the first half under one of 600 x 800. The first page has a
// text note with a pop-up.
std::string TwoNodePages(int pages) {
    PdfBuilder b;
    const int half = pages / 2;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");                                            // 1
    b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count " + std::to_string(pages) + " >>");  // 2
    std::string left, right;
    for (int i = 0; i < pages; ++i) (i < half ? left : right) += std::to_string(8 + 2 * i) + " 0 R ";
    b.addObject("<< /Type /Pages /Parent 2 0 R /MediaBox [0 0 600 800] /Kids [" + left + "] /Count " +
                std::to_string(half) + " >>");  // 3
    b.addObject("<< /Type /Pages /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate 90 /Resources << /Font << /F1 5 0 R "
                ">> >> /Kids [" +
                right + "] /Count " + std::to_string(pages - half) + " >>");                             // 4
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");                               // 5
    b.addObject("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) /Popup 7 0 R >>");  // 6
    b.addObject("<< /Type /Annot /Subtype /Popup /Rect [40 10 140 60] /Parent 6 0 R >>");                // 7
    for (int i = 0; i < pages; ++i) {
        const bool first = i < half;
        b.addObject(std::string("<< /Type /Page /Parent ") + (first ? "3" : "4") + " 0 R" +
                    (first ? " /Resources << /Font << /F1 5 0 R >> >>" : "") + " /Contents " +
                    std::to_string(9 + 2 * i) + " 0 R" + (i == 0 ? " /Annots [6 0 R 7 0 R]" : "") + " >>");
        b.addStream("", "BT /F1 24 Tf 30 30 Td (Page " + std::to_string(i + 1) + ") Tj ET\n");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class BookPageOperations : public AnnotModelBookTest {
protected:
    // A copy of the document as it stands, checked by qpdf; empty when the
    // save failed.
    std::string SaveChecked() {
        const std::string path = dir.file("out" + std::to_string(++files) + ".pdf");
        if (book->SaveCopyAs(path) <= 0) return {};
        EXPECT_EQ(QpdfProblems(path), "") << path;
        return path;
    }
    // The text mutool draws on each page, one line a page.
    static std::vector<std::string> PageTexts(const std::string &path) {
        std::vector<std::string> texts;
        for (int p = 1; p <= MutoolPageCount(path); ++p) {
            std::string text;
            RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path, std::to_string(p)}) +
                        " 2>/dev/null",
                    &text);
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\f')) text.pop_back();
            texts.push_back(text);
        }
        return texts;
    }
    static std::vector<std::string> Pages(std::initializer_list<int> numbers) {
        std::vector<std::string> out;
        for (int n : numbers) out.push_back("Page " + std::to_string(n));
        return out;
    }
};

TEST_F(BookPageOperations, RefusesPagesOutsideTheDocumentAndTheOnlyPage) {
    ASSERT_TRUE(OpenBytes(TwoNodePages(4)));
    struct Case {
        const char *what;
        int result;
    };
    const Case cases[] = {
        {"delete 0", DeletePage(*book, 0)},
        {"delete -1", DeletePage(*book, -1)},
        {"delete 5", DeletePage(*book, 5)},
        {"duplicate 0", DuplicatePage(*book, 0, 1)},
        {"duplicate 5", DuplicatePage(*book, 5, 5)},
        {"duplicate after 5", DuplicatePage(*book, 1, 5)},
        {"insert after -1", InsertEmptyPage(*book, -1)},
        {"insert after 5", InsertEmptyPage(*book, 5)},
        {"import after 5", ImportPages(*book, 5, dir.file("doc1.pdf"))},
        {"extract without ranges", ExtractPages(*book, {}, dir.file("x.pdf"))},
        {"extract without path", ExtractPages(*book, {1, 1}, "")},
    };
    for (const Case &c : cases) EXPECT_EQ(c.result, 0) << c.what;
    EXPECT_EQ(book->m_pageCount, 4);

    PdfBuilder one;
    one.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    one.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    one.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    one.setTrailer("Root", "1 0 R");
    ASSERT_TRUE(OpenBytes(one.build()));
    EXPECT_EQ(DeletePage(*book, 1), 0) << "a document keeps one page";
    EXPECT_EQ(book->m_pageCount, 1);
}

// The operations whose saved files mutool and qpdf read back.
class BookPageOperationsReference : public BookPageOperations {};

TEST_F(BookPageOperationsReference, InsertsDeletesAndDuplicatesPages) {
    REQUIRE_TOOL("mutool", "qpdf");
    struct Case {
        const char *what;
        std::function<int(CPDFBook &)> run;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"delete page 2", [](CPDFBook &b) { return DeletePage(b, 2); }, Pages({1, 3, 4})},
        {"delete the last page", [](CPDFBook &b) { return DeletePage(b, 4); }, Pages({1, 2, 3})},
        {"empty page first",
         [](CPDFBook &b) { return InsertEmptyPage(b, 0); },
         {"", "Page 1", "Page 2", "Page 3", "Page 4"}},
        {"duplicate page 3 after itself", [](CPDFBook &b) { return DuplicatePage(b, 3, 3); }, Pages({1, 2, 3, 3, 4})},
        {"duplicate page 1 before all", [](CPDFBook &b) { return DuplicatePage(b, 1, 0); }, Pages({1, 1, 2, 3, 4})},
        {"duplicate page 4 after 1", [](CPDFBook &b) { return DuplicatePage(b, 4, 1); }, Pages({1, 4, 2, 3, 4})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenBytes(TwoNodePages(4)));
        book->SetCurrentPage(4, false);
        ASSERT_EQ(c.run(*book), 1);
        EXPECT_EQ(book->m_pageCount, int(c.texts.size()));
        EXPECT_LE(book->m_currentPage, book->m_pageCount);
        const std::string saved = SaveChecked();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(PageTexts(saved), c.texts);
    }
}

TEST_F(BookPageOperationsReference, DuplicateKeepsInheritedBoxesAndOwnsItsContent) {
    REQUIRE_TOOL("mutool", "qpdf");
    ASSERT_TRUE(OpenBytes(TwoNodePages(4)));
    // Page 3 inherits 300 x 400 and a quarter turn from its node; its copy
    // joins the other node (after page 1), which gives neither.
    ASSERT_EQ(DuplicatePage(*book, 3, 1), 1);
    // Page 1's copy (with its note and pop-up) at the end, under the node
    // of 300 x 400.
    ASSERT_EQ(DuplicatePage(*book, 1, 5), 1);
    const std::string saved = SaveChecked();
    ASSERT_FALSE(saved.empty());
    // Saves after the redaction below are written whole.
    BookServiceFactory compacting = GetBookServiceFactory();
    compacting.saveCompacted = SaveCompactedDocument;
    SetBookServiceFactory(compacting);
    ASSERT_TRUE(Open(saved));
    EngineDocument *doc = book->m_renderer->m_doc.get();
    struct Box {
        int page;
        double width, height;
        int rotate;
    };
    for (const Box &b : {Box{2, 300, 400, 90}, Box{4, 300, 400, 90}, Box{6, 600, 800, 0}}) {
        DocPage *page = doc->getCatalog()->getPage(b.page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getMediaBox()[2] - page->getMediaBox()[0], b.width) << b.page;
        EXPECT_EQ(page->getMediaBox()[3] - page->getMediaBox()[1], b.height) << b.page;
        EXPECT_EQ(page->getRotate(), b.rotate) << b.page;
    }
    EXPECT_EQ(PageTexts(saved), Pages({1, 3, 2, 3, 4, 1})) << "the copy keeps the font its node gave it";
    // Its own content stream and annotations: the copy of page 1 refers to
    // none of page 1's objects.
    std::string page1, page6;
    RunTool(CommandLine({"mutool", "show", saved, "pages/1"}), &page1);
    RunTool(CommandLine({"mutool", "show", saved, "pages/6"}), &page6);
    auto contents = [](const std::string &dict) {
        const size_t at = dict.find("/Contents ");
        return at == std::string::npos ? std::string() : dict.substr(at, dict.find(" R", at) - at);
    };
    EXPECT_NE(contents(page1), "");
    EXPECT_NE(contents(page6), contents(page1));
    std::string annots;
    RunTool(CommandLine({"mutool", "show", saved, "pages/6/Annots"}), &annots);
    EXPECT_EQ(annots.find("6 0 R"), std::string::npos) << annots;
    EXPECT_NE(annots.find(" R"), std::string::npos) << annots;

    // An edit of the copy's content leaves the source page as it was.
    ASSERT_EQ(RedactRegions(*book, 6, {TBox(0, 0, 600, 800)}), 1);
    const std::string edited = SaveChecked();
    const std::vector<std::string> texts = PageTexts(edited);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Page 1");
    EXPECT_EQ(texts[5], "");
}

TEST_F(BookPageOperationsReference, ExtractsRangesInTheirOrder) {
    REQUIRE_TOOL("mutool", "qpdf");
    ASSERT_TRUE(OpenBytes(TwoNodePages(6)));
    const std::string out = dir.file("ranges.pdf");
    ASSERT_EQ(ExtractPages(*book, {2, 2, 5, 6}, out), 1);
    EXPECT_EQ(QpdfProblems(out), "");
    EXPECT_EQ(PageTexts(out), Pages({2, 5, 6}));
    EXPECT_EQ(book->m_pageCount, 6) << "the open document does not change";
}

}  // namespace

// Fonts the pages draw from direct font dictionaries become objects of the
// update when the book flushes its font changes.
#include <gtest/gtest.h>

#include <string>

#include "book/BookServices.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "core/PDFValue.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "gdiplus/GpBitmap.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::test::CommandLine;
using tavro::test::RunTool;

constexpr const char *kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Two pages drawing text with F1, given as PDF source (a direct dictionary
// or a reference to object 10).
std::string TextPages(const std::string &f1) {
    tavro::test::PdfBuilder b;
    b.addObjectAt(10, 0, kHelvetica);
    const int content = b.addStream("", "BT /F1 24 Tf 20 40 Td (Fonts) Tj ET");
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int page : {3, 4})
        b.addObjectAt(page, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 " + f1 +
                          " >> >> /Contents " + std::to_string(content) + " 0 R >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class FontFlushTest : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        tavro::SetBookServiceFactory(std::move(f));
    }
    void TearDown() override {
        BookEngineTest::TearDown();
        tavro::SetBookServiceFactory(previous);
    }
    void Open(const std::string &bytes) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("in.pdf", bytes)), 1);
    }
    void Render(int page) {
        ASSERT_TRUE(book->m_renderer->RenderPage(false, page, 0, 0, nullptr, 0, nullptr, nullptr, 72));
    }
    // Whether page's F1 is held by an object of the update.
    bool FontIsObject(int page) {
        DocPage *p = book->m_renderer->m_doc->getCatalog()->getPage(page);
        const PDFValue *resources = p ? p->getResourceDict() : nullptr;
        if (!resources) return false;
        tavro::ScopedValue fonts, f1;
        resources->dictGetResolved("Font", &fonts);
        if (!fonts->isDict()) return false;
        fonts->dictGetRaw("F1", &f1);
        return f1->isXPDObj();
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    tavro::BookServiceFactory previous = tavro::GetBookServiceFactory();
};

TEST_F(FontFlushTest, DirectFontsBecomeObjectsOnceTheyWereLoaded) {
    Open(TextPages(kHelvetica));
    EXPECT_EQ(book->FlushFontChanges(), 0);  // nothing loaded yet
    Render(1);
    EXPECT_EQ(book->FlushFontChanges(), 2);  // both pages' fonts
    EXPECT_TRUE(FontIsObject(1));
    EXPECT_TRUE(FontIsObject(2));
    EXPECT_EQ(book->FlushFontChanges(), 0);
    Render(2);  // now by reference: nothing new to convert
    EXPECT_EQ(book->FlushFontChanges(), 0);
}

TEST_F(FontFlushTest, FontsByReferenceStayAsTheyAre) {
    Open(TextPages("10 0 R"));
    Render(1);
    EXPECT_EQ(book->FlushFontChanges(), 0);
    EXPECT_FALSE(FontIsObject(1));
}

using FontFlushReferenceTest = FontFlushTest;

TEST_F(FontFlushReferenceTest, ASavedCopyHoldsTheFontsAsObjects) {
    REQUIRE_TOOL("qpdf", "mutool");
    Open(TextPages(kHelvetica));
    Render(1);
    ASSERT_EQ(book->FlushFontChanges(), 2);
    book->m_modified = true;  // as the text edit that follows the flush leaves it
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(book->SaveCopyAs(out), 1);
    std::string log;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &log), 0) << log;
    std::string shown;
    EXPECT_EQ(RunTool(CommandLine({"mutool", "show", out, "3"}) + " 2>&1", &shown), 0) << shown;
    EXPECT_EQ(shown.find("/BaseFont"), std::string::npos) << shown;  // F1 names an object now
    std::string text;
    EXPECT_EQ(RunTool(CommandLine({"mutool", "draw", "-F", "txt", out, "1"}) + " 2>&1", &text), 0);
    EXPECT_NE(text.find("Fonts"), std::string::npos) << text;
}

}  // namespace

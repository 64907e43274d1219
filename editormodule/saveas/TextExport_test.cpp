// Text export of a page range: UTF-8 as the text tool reads it, and empty
// for a document that does not permit copying.
#include "editormodule/saveas/TextExport.h"

#include <gtest/gtest.h>

#include <string>

#include "book/CPDFBook.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

using namespace tavro::test;

namespace {

class TextExportTest : public BookEngineTest {
protected:
    bool Open(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        return book->OpenFile(path) == 1;
    }
    std::string Exported(int first, int last) {
        const std::string out = dir.file("out.txt");
        if (!tavro::SaveTextFile(*book, out, first, last)) return "<failed>";
        std::string s;
        ReadFileBytes(out, &s);
        return s;
    }
    plat::test::TestUi ui;
    ScopedBookStandIns standIns;
    TempDir dir;
};

using TextExportReference = TextExportTest;
using TextExportCorpus = TextExportTest;

std::string PageWords(const char *word) { return std::string("BT /F1 12 Tf 72 700 Td (") + word + ") Tj ET"; }

}  // namespace

TEST_F(TextExportTest, PagesAppendedInTheRange) {
    PdfBuilder b;
    b.addPageTree(3, PageWords("Alpha"));
    const std::string plain = dir.writeFile("plain.pdf", b.build());
    ASSERT_TRUE(Open(plain));
    EXPECT_EQ(book->GetPageText(1), u"Alpha");
    EXPECT_EQ(Exported(2, 3), "AlphaAlpha");
    EXPECT_EQ(Exported(0, 99), "AlphaAlphaAlpha") << "the range is clamped";
}

TEST_F(TextExportReference, NothingWithoutCopyPermission) {
    REQUIRE_TOOL("qpdf");
    PdfBuilder b;
    b.addPageTree(3, PageWords("Alpha"));
    const std::string locked =
        dir.writeFile("locked.pdf", QpdfEncrypted(dir.path(), b.build(), {"128", "--extract=n"}));
    ASSERT_TRUE(Open(locked));
    EXPECT_EQ(book->GetPageText(1), u"");
    EXPECT_EQ(Exported(1, 3), "") << "an empty file, the export itself succeeds";
}

TEST_F(TextExportCorpus, TextEqualsTheTextTool) {
    REQUIRE_CORPUS();
    const std::string file = CorpusFolder() + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf";
    ASSERT_TRUE(Open(file));
    std::string expected;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_RENDER_PATH, "--text", "-p", "2", file}), &expected), 0);
    // The tool ends each page with a newline; the export appends pages bare.
    ASSERT_FALSE(expected.empty());
    expected.pop_back();
    EXPECT_EQ(Exported(2, 2), expected);
}

// A book's annotations exported to FDF and XFDF and imported into a page
// without any: the models come back and the document is modified; the
// files name a temporary document by its display name.
#include "bookscripts/BookAnnotExchange.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"

namespace {

using namespace tavro::test;

const std::vector<std::vector<std::string>> kAnnotated = {
    {"<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /NM (sq) /C [1 0 0] >>",
     "<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /NM (note) /Contents (Hello) >>"}};
const std::vector<std::vector<std::string>> kPlain = {{}};

class AnnotExchangeReference : public AnnotModelBookTest {};

TEST_F(AnnotExchangeReference, AnnotationsGoOutAndComeBackThroughBothFormats) {
    REQUIRE_TOOL("qpdf");
    struct Case {
        const char *file;
        bool (*exporter)(CPDFBook &, const std::string &);
        int (*importer)(CPDFBook &, const std::string &);
    } cases[] = {
        {"annots.fdf", tavro::ExportFdfAnnots, tavro::ImportFdfAnnots},
        {"annots.xfdf", tavro::ExportXfdfAnnots, tavro::ImportXfdfAnnots},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(OpenBytes(AnnotPages(kAnnotated)));
        const std::string out = dir.file(c.file);
        ASSERT_TRUE(c.exporter(*book, out));
        ASSERT_TRUE(OpenBytes(AnnotPages(kPlain)));
        ASSERT_EQ(manager()->GetCount(), 0);
        EXPECT_EQ(c.importer(*book, out), 2);
        EXPECT_EQ(manager()->GetCount(), 2);
        EXPECT_EQ(book->m_modified.load(), 1);
        const std::string saved = Save();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(QpdfProblems(saved), "");
    }
}

class AnnotExchange : public AnnotModelBookTest {};

// Pages load on one thread (as the render worker loads models) while FDF
// imports run on another: both take the editor's lock before the
// document's, so neither waits on the other for ever.
TEST_F(AnnotExchange, FdfImportWhilePagesLoadTakesTheLocksInOneOrder) {
    constexpr int kRounds = 200;
    ASSERT_TRUE(OpenBytes(AnnotPages(kAnnotated)));
    const std::string fdf = dir.file("annots.fdf");
    ASSERT_TRUE(tavro::ExportFdfAnnots(*book, fdf));
    ASSERT_TRUE(OpenBytes(AnnotPages(kPlain)));
    std::thread loader([this] {
        for (int i = 0; i < kRounds; ++i) manager()->LoadPageModels(1);
    });
    int imports = 0;
    for (int i = 0; i < kRounds; ++i) imports += tavro::ImportFdfAnnots(*book, fdf) == 2;
    loader.join();
    EXPECT_EQ(imports, kRounds);
    // Later imports update the annotations of the first by their names.
    EXPECT_EQ(Reload(), 2);
}

TEST_F(AnnotExchangeReference, NothingToImportChangesNothingAndTemporariesGoByTheirName) {
    REQUIRE_TOOL("mutool");
    ASSERT_TRUE(OpenBytes(AnnotPages(kPlain)));
    const std::string empty = dir.file("empty.fdf");
    ASSERT_TRUE(tavro::ExportFdfAnnots(*book, empty));
    EXPECT_EQ(tavro::ImportFdfAnnots(*book, empty), 0);
    EXPECT_EQ(tavro::ImportFdfAnnots(*book, dir.writeFile("junk.fdf", "junk")), 0);
    EXPECT_EQ(tavro::ImportXfdfAnnots(*book, dir.writeFile("junk.xfdf", "<junk/>")), 0);
    EXPECT_EQ(book->m_modified.load(), 0);

    ASSERT_TRUE(OpenBytes(AnnotPages(kAnnotated)));
    book->m_displayName = u"Downloaded notes";
    const std::string fdf = dir.file("named.fdf"), xfdf = dir.file("named.xfdf");
    ASSERT_TRUE(tavro::ExportFdfAnnots(*book, fdf));
    ASSERT_TRUE(tavro::ExportXfdfAnnots(*book, xfdf));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(xfdf, &bytes));
    EXPECT_NE(bytes.find("href=\"Downloaded notes\""), std::string::npos) << bytes;
    std::string file;
    RunTool(CommandLine({"mutool", "show", fdf, "trailer/Root/FDF/F"}) + " 2>/dev/null", &file);
    EXPECT_NE(file.find("Downloaded notes"), std::string::npos) << file;
}

}  // namespace

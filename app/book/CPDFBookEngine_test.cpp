#include <gtest/gtest.h>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocumentKey.h"
#include "book/ViewerSettings.h"
#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "ui/core/MemoryProfile.h"
#include "ui/core/Services.h"

// Book tests that reach into the renderer's document.
namespace {

using tavro::test::PdfBuilder;
using tavro::test::TempDir;

class BookEngineTest : public ::testing::Test {
protected:
    void SetUp() override { tavro::ResetViewSettings(); }

    std::string Write(const std::string &name, const std::string &bytes) { return dir.writeFile(name, bytes); }

    plat::MemoryProfile profile;
    plat::ScopedServices services{
        plat::Services{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &profile}};
    tavro::test::ScopedBookStandIns standIns;
    TempDir dir;
};

TEST_F(BookEngineTest, BlankDocumentNeedsNoRepair) {
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.CreateBlankDocument(100000, nullptr), 1);
    EXPECT_FALSE(book.m_renderer->m_doc->getXRef()->isRebuilt());
    EXPECT_EQ(book.m_title, u"Untitled");
}

TEST_F(BookEngineTest, LayerStateKeyReachesTheRenderer) {
    PdfBuilder b;
    b.addPageTree(1, "");
    const int g1 = b.addObject("<< /Type /OCG /Name (one) >>");
    b.replaceAll("/Type /Catalog",
                 "/Type /Catalog /OCProperties << /OCGs [" + std::to_string(g1) + " 0 R] /D << >> >>");
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("layers.pdf", b.build())), 1);
    book.SetLayerState(0, false);
    EXPECT_EQ(book.m_layerStateKey, 2);
    EXPECT_EQ(book.m_renderer->m_cacheGeneration, 2);
    book.CloseDocument();
    EXPECT_EQ(book.m_layerStateKey, 0);
}

TEST_F(BookEngineTest, DictStringsAndTempFiles) {
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("doc.pdf", PdfBuilder::minimalDocument(1, ""))), 1);
    XRefTable *xref = book.m_renderer->m_doc->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    PDFValue text;
    dict.getDict()->set("K", *text.initString(DynString::fromCStr("twelve chars")));
    char16_t buffer[5];
    EXPECT_EQ(book.GetDictString(&dict, "K", buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"twel");
    EXPECT_EQ(book.GetDictString(&dict, "K", nullptr, 0), 12);
    EXPECT_EQ(book.GetDictString(&dict, "Missing", buffer, 5), 0);
    dict.clear();
    char16_t path[512];
    EXPECT_GT(book.GetDictString(nullptr, "_FILE_PATH_", path, 512), 0);
    const std::string temp = book.MakeTempFilePath("source.pdf", ".xml");
    EXPECT_EQ(book.m_tempFiles["source.pdf"], temp);
    EXPECT_NE(temp.find(MakeDocumentKey("source.pdf") + ".xml"), std::string::npos);
}

TEST_F(BookEngineTest, PrivatePlayerSettings) {
    struct Case {
        const char *entries;
        int alpha, check, colorCount, colorCopied;
        int color[3];
    };
    for (const Case &c : {
             Case{"/Subtitle.Highlight.Color [255 0 128 7] /Subtitle.Highlight.Alpha 60 /QA.CheckOnClick true",
                  60,
                  1,
                  4,
                  3,
                  {255, 0, 128}},
             Case{"/Subtitle.Highlight.Color [255 /x 128] /QA.CheckOnClick 1 /Subtitle.Highlight.Alpha 0.5",
                  0,
                  -1,
                  3,
                  2,
                  {255, -9, 128}},
             Case{"/Subtitle.Highlight.Color 7", 0, -1, 0, 0, {-9, -9, -9}},
         }) {
        PdfBuilder b;
        b.addPageTree(1, "");
        b.replaceAll("/Type /Catalog", std::string("/Type /Catalog /PieceInfo << /TavroPlayer << /Private << ") +
                                           c.entries + " >> >> >>");
        CPDFBook book(kEditorBookName);
        ASSERT_EQ(book.OpenFile(Write("p.pdf", b.build())), 1);
        EXPECT_EQ(book.GetSubtitleHighlightAlpha(), c.alpha) << c.entries;
        EXPECT_EQ(book.GetQACheckOnClick(), c.check) << c.entries;
        EXPECT_EQ(book.GetSubtitleHighlightColor(nullptr), c.colorCount) << c.entries;
        int color[3] = {-9, -9, -9};
        EXPECT_EQ(book.GetSubtitleHighlightColor(color), c.colorCopied) << c.entries;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(color[i], c.color[i]) << c.entries << " " << i;
    }
    CPDFBook closed(nullptr);
    EXPECT_EQ(closed.GetQACheckOnClick(), -1);
    EXPECT_EQ(closed.GetSubtitleHighlightAlpha(), 0);
}

}  // namespace

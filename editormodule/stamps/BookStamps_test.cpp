// The stamping operations on an open book: the book is marked modified,
// a new watermark layer counts at once in its layer state, and the saved
// file keeps what was stamped.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "book/BookServices.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/UpdateEditingService.h"
#include "book/ViewerSettings.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "editormodule/stamps/BookStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"
#include "support/writer/A4Pages.h"

using namespace tavro::stamps;

namespace {

class BookStampsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Edits go through the incremental writer, as in the program.
        previous = tavro::GetBookServiceFactory();
        tavro::BookServiceFactory withEditing = previous;
        withEditing.editing = tavro::MakeUpdateEditingService;
        tavro::SetBookServiceFactory(withEditing);
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        path = dir.writeFile("in.pdf", tavro::test::A4Pages(3));
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
    }
    void TearDown() override {
        book.reset();
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
        tavro::SetBookServiceFactory(previous);
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::string path;
    std::unique_ptr<CPDFBook> book;
    tavro::BookServiceFactory previous;
};

}  // namespace

TEST_F(BookStampsTest, StampsMarkTheBookAndTheLayerCountsAtOnce) {
    CHeaderFooterData footer;
    footer.name = u"H4", footer.position = 4, footer.format = u"%d/%d", footer.bottom = 20;
    EXPECT_EQ(InsertHeaderFooter(*book, footer, 1, 3), 3);
    EXPECT_EQ(book->m_modified.load(), 1);

    const int32_t text = CreateTextXObject(*book, u"DRAFT", 255, 0, 0, nullptr, 1, 100, 100, 48);
    ASSERT_GT(text, 0);
    WatermarkPlacement placement;
    placement.lastPage = 3, placement.rotation = 45, placement.settings = "<Watermark Type=\"0\"/>";
    const int32_t form = InsertWatermark(*book, text, placement);
    ASSERT_GT(form, 0);
    OptContentConfig *oc = book->m_renderer->m_doc->getOptContentConfig();
    ASSERT_TRUE(oc);
    EXPECT_EQ(oc->getGroupCount(), 1);
    EXPECT_GT(book->m_layerStateKey, 0) << "the view's caches know the layer";

    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(book->SaveDocument(out), 1);
    CPDFBook again(kEditorBookName);
    ASSERT_EQ(again.OpenFile(out), 1);
    std::map<int32_t, std::string> table;
    EXPECT_EQ(ReadWatermarks(again, &table), 1);
    EXPECT_EQ(table.begin()->second, placement.settings);
    EXPECT_EQ(RemoveHeaderFooter(again, kFooterTag), 3);
    EXPECT_EQ(RemoveWatermark(again, 0), 3);
}

TEST_F(BookStampsTest, NothingWithoutAnOpenDocument) {
    CPDFBook closed(kEditorBookName);
    CHeaderFooterData footer;
    footer.format = u"x";
    EXPECT_EQ(InsertHeaderFooter(closed, footer, 1, 3), 0);
    EXPECT_EQ(InsertWatermark(closed, 4, WatermarkPlacement()), 0);
    std::map<int32_t, std::string> table;
    EXPECT_EQ(ReadWatermarks(closed, &table), 0);
}

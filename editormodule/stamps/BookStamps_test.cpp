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
#include "editormodule/stamps/StampHost.h"
#include "gdiplus/GpBitmap.h"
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

// The dialogs' host side: the items read back from the records, applying
// one mode keeps the other's stamps, and a watermark record listed again
// with its settings after a save.
TEST_F(BookStampsTest, HostAppliesItemsByModeAndListsWatermarkRecords) {
    HeaderFooterList items;
    CHeaderFooterData &footer = ItemOfPosition(items, 4);
    footer.format = u"%d/%d", footer.bottom = 20;
    CHeaderFooterData &header = ItemOfPosition(items, 0);
    header.format = u"Title", header.top = 20;
    EXPECT_EQ(ApplyHeaderFooterItems(*book, items, true), 3);
    EXPECT_EQ(ApplyHeaderFooterItems(*book, items, false), 3);
    // Header mode again: the footers stay, the headers are not doubled.
    EXPECT_EQ(ApplyHeaderFooterItems(*book, items, false), 3);
    HeaderFooterList read = ReadHeaderFooterItems(*book);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(ColumnFormats(read)[0], u"Title");
    EXPECT_EQ(ColumnFormats(read)[1], u"%d/%d");

    CWatermarkData draft;
    draft.text = u"DRAFT", draft.rotate = 45, draft.alpha = 30, draft.fontSize = 48;
    const int32_t first = ApplyWatermarkRecord(*book, draft, 0);
    ASSERT_GT(first, 0);
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(book->SaveDocument(out), 1);
    CPDFBook again(kEditorBookName);
    ASSERT_EQ(again.OpenFile(out), 1);
    std::vector<ListedWatermark> listed = ListWatermarks(again);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].label, u"TEXT(1)");
    EXPECT_EQ(listed[0].record.text, u"DRAFT");
    EXPECT_EQ(listed[0].record.rotate, 45);
    EXPECT_EQ(listed[0].record.alpha, 30);
    // An edited watermark takes the chosen one's place.
    listed[0].record.text = u"FINAL";
    ASSERT_GT(ApplyWatermarkRecord(again, listed[0].record, listed[0].form), 0);
    listed = ListWatermarks(again);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].record.text, u"FINAL");
    EXPECT_EQ(RemoveWatermark(again, 0), 3);
    EXPECT_TRUE(ListWatermarks(again).empty());
}

TEST_F(BookStampsTest, PreviewsRenderTheStampedPage) {
    HeaderFooterList items;
    ItemOfPosition(items, 4).format = u"- %d -";
    const std::unique_ptr<plat::Bitmap> page = RenderHeaderFooterPreview(*book, items, 2, 200, 200, true);
    ASSERT_TRUE(page);
    EXPECT_LE(page->GetWidth(), 200);
    CWatermarkData draft;
    draft.text = u"DRAFT";
    int32_t watermark = 0;
    ASSERT_TRUE(RenderWatermarkPreview(draft, *book, 1, 200, 200, &watermark));
    const int32_t first = watermark;
    ASSERT_GT(first, 0);
    ASSERT_TRUE(RenderWatermarkPreview(draft, *book, 1, 200, 200, &watermark));
    // The previous preview went first: one watermark at a time.
    std::map<int32_t, std::string> table;
    EXPECT_EQ(ReadWatermarks(*book, &table), 1);
    // A file that is not there gives no image and no watermark.
    CWatermarkData missing;
    missing.type = kFileWatermark, missing.file = u"/nonexistent.png";
    EXPECT_FALSE(RenderWatermarkPreview(missing, *book, 1, 200, 200, &watermark));
    EXPECT_EQ(watermark, 0);
}

// The layers pane on real widgets: the display order with nested and label
// rows, a parent switched off greying its children while they keep their
// states, a click on a label that switches nothing, Reset bringing back
// the document's ON and OFF lists, and the page's picture changing where a
// layer draws.
#include "panes/ui/CPaneLayer.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "book/CPDFBook.h"
#include "gdiplus/GpBitmap.h"
#include "support/Corpus.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::CPaneLayer;

// Parent > (Child A, Child B), and a label row holding Other; Child B is
// off by default and Child A draws a blue square.
std::string NestedLayersDocument() {
    tavro::test::PdfBuilder b;
    b.addObjectAt(10, 0, "<< /Type /OCG /Name (Parent) >>");
    b.addObjectAt(11, 0, "<< /Type /OCG /Name (Child A) >>");
    b.addObjectAt(12, 0, "<< /Type /OCG /Name (Child B) >>");
    b.addObjectAt(13, 0, "<< /Type /OCG /Name (Other) >>");
    b.addStreamAt(14, 0, "", "/OC /a BDC 0 0 1 rg 0 0 100 100 re f EMC");
    return tavro::test::PagesDocument(
        b, {"/MediaBox [0 0 200 200] /Contents 14 0 R /Resources << /Properties << /a 11 0 R >> >>"}, "",
        "/OCProperties << /OCGs [10 0 R 11 0 R 12 0 R 13 0 R] /D << /Order [10 0 R [11 0 R 12 0 R] [(Labels) 13 0 R]] "
        "/OFF [12 0 R] >> >>");
}

class LayerPane : public tavro::test::BookEngineTest {
protected:
    void Open(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
        pane = std::make_unique<CPaneLayer>(nullptr);
        pane->resize(300, 400);
        pane->show();
        pane->SetBook(book.get());
        pane->tree()->expandAll();
    }
    void ReleaseBooks() override {
        pane.reset();
        book.reset();
    }
    // The row's index by its label.
    int Row(const char16_t *label) {
        for (size_t i = 0; i < pane->layers().rows().size(); ++i)
            if (pane->layers().rows()[i].label == label) return int(i);
        return -1;
    }
    // The blue of the page's picture at its lower left.
    bool DrawsTheSquare() {
        std::unique_ptr<plat::Bitmap> image;
        EXPECT_TRUE(book->RenderThumbnail(1, 100, 100, false, false, false, &image));
        plat::ARGB color = 0;
        image->GetPixel(10, image->GetHeight() - 10, &color);
        return (color & 0xFF) > 0xC0 && (color >> 16 & 0xFF) < 0x40;
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    std::unique_ptr<CPaneLayer> pane;
};

TEST_F(LayerPane, ParentsGreyTheirChildrenWhoKeepTheirStates) {
    Open(dir.writeFile("layers.pdf", NestedLayersDocument()));
    const std::string start = "Parent {checked}\n\tChild A {checked}\n\tChild B\nLabels\n\tOther {checked}\n";
    EXPECT_EQ(pane->dumpRows(), start);
    ASSERT_TRUE(pane->ToggleRow(Row(u"Parent")));
    EXPECT_EQ(pane->dumpRows(),
              "Parent\n\tChild A {checked} {greyed}\n\tChild B {greyed}\nLabels\n\tOther {checked}\n");
    // Greyed rows and label rows do not switch.
    EXPECT_FALSE(pane->ToggleRow(Row(u"Child A")));
    EXPECT_FALSE(pane->ToggleRow(Row(u"Labels")));
    ASSERT_TRUE(pane->ToggleRow(Row(u"Parent")));
    EXPECT_EQ(pane->dumpRows(), start);

    // A click on a label selects; one on the state icon switches.
    QTreeView *tree = pane->tree();
    auto *model = static_cast<QStandardItemModel *>(tree->model());
    const QModelIndex other = model->item(1)->child(0)->index();
    const QRect rect = tree->visualRect(other);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
    EXPECT_EQ(pane->dumpRows(),
              "Parent {checked}\n\tChild A {checked}\n\tChild B\nLabels\n\tOther {selected} {checked}\n");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    EXPECT_EQ(pane->dumpRows(), "Parent {checked}\n\tChild A {checked}\n\tChild B\nLabels\n\tOther {selected}\n");
    // Space switches the row with the caret.
    tree->setFocus();
    tree->setCurrentIndex(model->item(0)->child(1)->index());
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(pane->dumpRows(),
              "Parent {checked}\n\tChild A {checked}\n\tChild B {selected} {checked}\nLabels\n\tOther\n");

    // Reset: the document's ON and OFF lists again.
    ASSERT_TRUE(pane->RunCommand(33221));
    std::string reset = pane->dumpRows();
    for (size_t at; (at = reset.find(" {selected}")) != std::string::npos;) reset.erase(at, 11);
    EXPECT_EQ(reset, start);

    // The picture changes where the layer draws.
    EXPECT_TRUE(DrawsTheSquare());
    ASSERT_TRUE(pane->ToggleRow(Row(u"Child A")));
    EXPECT_FALSE(DrawsTheSquare());
}

TEST_F(LayerPane, WithoutOptionalContentTheTreeIsEmptyAndItsCommandsOff) {
    Open(dir.writeFile("plain.pdf", tavro::test::PdfBuilder::minimalDocument(1, "")));
    EXPECT_EQ(pane->dumpRows(), "");
    bool enabled = true, checked = false;
    for (int id : {33221, 33222, 33223}) {
        ASSERT_TRUE(pane->commandState(id, &enabled, &checked));
        EXPECT_FALSE(enabled) << id;
    }
    pane->SetBook(nullptr);
    EXPECT_EQ(pane->sendEvent(51, 0), 0);
}

class LayerPaneCorpus : public LayerPane {};

TEST_F(LayerPaneCorpus, TheTwoLayersOfTheUtf8Example) {
    REQUIRE_CORPUS();
    Open(tavro::test::CorpusFolder() + "/pdf20examples/pdf20-utf8-test.pdf");
    const std::string rows = pane->dumpRows();
    // Both groups start off; their names are UTF-8 text strings.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2) << rows;
    EXPECT_EQ(rows.rfind("Layer 1\n", 0), 0u) << rows;
    EXPECT_EQ(rows.find("{checked}"), std::string::npos) << rows;
    ASSERT_TRUE(pane->ToggleRow(0));
    EXPECT_NE(pane->dumpRows().find("{checked}"), std::string::npos);
    ASSERT_TRUE(pane->RunCommand(33221));
    EXPECT_EQ(pane->dumpRows(), rows);
}

}  // namespace

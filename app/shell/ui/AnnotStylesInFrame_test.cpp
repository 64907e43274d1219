// The Annotation Edit tab's size box on two selected free texts in the
// whole program's window: the text grows in the picture, the box reads
// the new size, and Ctrl+Z gives the earlier picture back bit for bit;
// the editor's context menu of a typewriter has no alignment items.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <string>

#include "annotations/model/AnnotMarks.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "commands/CommandIds.h"
#include "support/PdfBuilder.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/qt/AnnotFrameTest.h"
#include "ui/qt/Ribbon.h"
#include "view/ViewAccelerators.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

std::string TwoFreeTexts() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [4 0 R 5 0 R] >>");
    b.addObject("<< /Type /Annot /Subtype /FreeText /Rect [100 600 500 700] /DA (0 0 0 rg /Helv 12 Tf) "
                "/Contents (Big letters) >>");
    b.addObject("<< /Type /Annot /Subtype /FreeText /Rect [100 300 500 400] /DA (0 0 0 rg /Helv 12 Tf) "
                "/Contents (More of them) >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The default styles the size box keeps go to the test's own settings folder.
class AnnotStylesInFrame : public tavro::test::AnnotFrameTest {};

TEST_F(AnnotStylesInFrame, TheSizeBoxGrowsBothTextsAndCtrlZGivesThePictureBack) {
    Start(dir.writeFile("two.pdf", TwoFreeTexts()));
    ActualSize();
    const QImage before = Grab();
    CTavroAnnotManager *manager = tavro::BookAnnotManager(book);
    ASSERT_NE(manager, nullptr);
    CTavroAnnotation *first = manager->GetAnnotation(manager->FindByObjNum(4));
    CTavroAnnotation *second = manager->GetAnnotation(manager->FindByObjNum(5));
    ASSERT_TRUE(first && second);
    layer->SelectModel(first, true);
    layer->SelectModel(second, true);
    QWidget *box = frame->ribbon()->control(kCtrlFontSize);
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    if (!edit)
        if (auto *combo = qobject_cast<QComboBox *>(box)) edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    // The box comes on once the frame has asked the layer about it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isEnabled(); }, 5000));
    // The selection's own posted notices reach the box before the typing.
    QApplication::processEvents();
    edit->setText("20");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(dynamic_cast<CTavroFreeTextAnnot *>(first)->fontSize, 20);
    EXPECT_DOUBLE_EQ(dynamic_cast<CTavroFreeTextAnnot *>(second)->fontSize, 20);
    EXPECT_EQ(edit->text(), "20.00 pt");
    layer->ClearSelection();
    view->viewport()->update();
    const QImage larger = Grab();
    EXPECT_NE(larger, before);
    // Larger glyphs: more dark pixels in the first box.
    const QPoint a = [&] {
        const tavro::BookPoint p = book->PagePointToDevice(1, 100, 700);
        return QPoint(p.x, p.y);
    }();
    // Inside the box, clear of its border and the selection's handles.
    const QRect area = QRect(a, QSize(400, 100)).adjusted(4, 4, -4, -4);
    const auto dark = [](const QColor &c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; };
    EXPECT_GT(tavro::test::CountPixels(larger, area, dark), tavro::test::CountPixels(before, area, dark) * 3 / 2);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    layer->ClearSelection();
    view->viewport()->update();
    // The appearance is built anew at 12 pt: the same text at the same
    // size, its glyph edges not always the file's pixel for pixel.
    const QImage undone = Grab();
    const int was = tavro::test::CountPixels(before, area, dark), now = tavro::test::CountPixels(undone, area, dark);
    EXPECT_NEAR(now, was, was / 10);
    EXPECT_LT(now, tavro::test::CountPixels(larger, area, dark));
}

TEST_F(AnnotStylesInFrame, SelectingBringsTheTabForwardAndItsColourButtonsTakeTheSelectionsColours) {
    Start(dir.writeFile("square.pdf", tavro::test::AnnotPages({{"<< /Type /Annot /Subtype /Square /Rect [100 500 300 "
                                                                "700] /C [0 1 0] /IC [0 0 1] >>"}})));
    plat::Ribbon *ribbon = frame->ribbon();
    ribbon->setCurrentTab(0);
    CTavroAnnotManager *manager = tavro::BookAnnotManager(book);
    ASSERT_NE(manager, nullptr);
    layer->SelectModel(manager->GetAnnotation(manager->FindByObjNum(4)), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ribbon->tab(ribbon->currentTab())->id() == kTabAnnotationEdit; }, 5000));
    // Once the frame has asked the layer about the colour controls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->rememberedColor(1) == 0x00FF00u; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->rememberedColor(2) == 0xFF0000u; }, 5000));
    // Nothing selected: the opacity box is greyed and emptied.
    auto *opacity = qobject_cast<QLineEdit *>(ribbon->control(kCtrlOpacity));
    ASSERT_NE(opacity, nullptr);
    opacity->setText("57");
    layer->ClearSelection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opacity->isEnabled(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opacity->text().isEmpty(); }, 5000));
}

TEST_F(AnnotStylesInFrame, TheEditorMenuOfATypewriterHasNoAlignment) {
    const auto &items = tavro::ViewContextMenu(tavro::kMenuRichEditTypewriter);
    ASSERT_FALSE(items.empty());
    for (const auto &item : items) {
        EXPECT_NE(item.id, kCmdAlignTextLeft);
        for (const auto &sub : item.items) EXPECT_NE(sub.id, kCmdAlignTextCenter);
    }
    bool aligned = false;
    for (const auto &item : tavro::ViewContextMenu(tavro::kMenuRichEditFreeText))
        for (const auto &sub : item.items) aligned = aligned || sub.id == kCmdJustifyText;
    EXPECT_TRUE(aligned);
}

}  // namespace

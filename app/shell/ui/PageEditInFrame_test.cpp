// Page text edited in place in the whole program's main window: the Edit
// Word tool opens the rich-text editor over the line clicked, the typed
// text replaces the line when another tool is chosen, the saved file holds
// the new text at the old baseline and not the old glyphs, and one Ctrl+Z
// gives the page back as it was drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <regex>
#include <string>

#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/UndoStack.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "support/Fixtures.h"
#include "support/HiddenLayerPage.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/ui/qt/AnnotFrameTest.h"
#include "ui/qt/Ribbon.h"
#include "ui/qt/RibbonGallery.h"

namespace {

using tavro::BookPoint;

// One page of 600 x 800: a line drawn in a hidden layer's marked content,
// then the line to edit at baseline 600.
// The line is drawn in the colour operator given.
std::string EditPage(const std::string &color = "") {
    return tavro::test::HiddenLayerPage("[0 0 600 800]",
                                        "/OC /Off BDC BT /F1 24 Tf 100 300 Td (Hidden words) Tj ET EMC\n" + color +
                                            " BT /F1 24 Tf 100 600 Td (Alpha Beta) Tj ET\n");
}

// The baseline (mutool's y, from the top) of the first character of a line
// of the page's structured text that holds the word; NAN when none.
double Baseline(const std::string &pdf, const std::string &word) {
    std::string xml;
    if (tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "stext", "-o", "-", pdf, "1"}), &xml) !=
        0)
        return NAN;
    const std::regex line("<line[^>]*>([\\s\\S]*?)</line>"), ch("<char [^>]*y=\"([-0-9.]+)\"[^>]*c=\"(.)\"");
    for (std::sregex_iterator l(xml.begin(), xml.end(), line), end; l != end; ++l) {
        std::string text;
        double y = NAN;
        const std::string body = (*l)[1];
        for (std::sregex_iterator c(body.begin(), body.end(), ch); c != end; ++c) {
            if (std::isnan(y)) y = std::stod((*c)[1]);
            text += (*c)[2];
        }
        if (text.find(word) != std::string::npos) return y;
    }
    return NAN;
}

class PageEditInFrameReference : public tavro::test::AnnotFrameTest {
protected:
    QPoint At(double x, double y) {
        const BookPoint p = book->PagePointToDevice(1, float(x), float(y));
        return {p.x, p.y};
    }
    void Click(QPoint at) {
        QWidget *surface = view->viewport();
        QTimer::singleShot(0, surface, [=] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    CLayerScrap *Scrap() { return dynamic_cast<CLayerScrap *>(view->core().FindLayer(kScrapLayerName)); }
};

TEST_F(PageEditInFrameReference, AnEditedLineIsSavedAtItsBaselineAndUndoneInOneStep) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string path = dir.writeFile("edit.pdf", EditPage());
    Start(path);
    ActualSize();
    ASSERT_NE(Scrap(), nullptr);
    const QImage before = Grab();
    const double baseline = Baseline(path, "Alpha");
    ASSERT_FALSE(std::isnan(baseline));

    frame->dispatchCommand(tavro::kToolEditWord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->core().toolId() == unsigned(tavro::kToolEditWord); }, 5000));
    Click(At(170, 608));  // inside "Beta"
    ASSERT_TRUE(Scrap()->IsEditing());
    EXPECT_EQ(Scrap()->ActiveEditor()->GetPlainText(), u"Alpha Beta");
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, "Tavro");
    EXPECT_EQ(Scrap()->ActiveEditor()->GetPlainText(), u"Tavro");
    frame->dispatchCommand(tavro::kToolHand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Scrap()->IsEditing(); }, 5000));
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);

    const std::string saved = dir.file("edit-saved.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    std::string text;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", saved, "1"}), &text), 0);
    EXPECT_NE(text.find("Tavro"), std::string::npos) << text;
    EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;
    EXPECT_EQ(text.find("Beta"), std::string::npos) << text;
    EXPECT_NEAR(Baseline(saved, "Tavro"), baseline, 1.0);
    // Exactly the captured glyphs went: the hidden line is still there.
    std::string shown;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}),
                                   &shown),
              0);
    EXPECT_NE(shown.find("Hidden words"), std::string::npos);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Grab(), before);
}

using PageEditInFrame = PageEditInFrameReference;

TEST_F(PageEditInFrame, TheEditTabShowsTheEditedTextsColourAndSize) {
    Start(dir.writeFile("red.pdf", EditPage("1 0 0 rg")));
    ActualSize();
    plat::RibbonGallery *gallery = frame->ribbon()->gallery(tavro::kCtrlEditFontColor);
    ASSERT_NE(gallery, nullptr);
    frame->dispatchCommand(tavro::kToolEditWord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->core().toolId() == unsigned(tavro::kToolEditWord); }, 5000));
    Click(At(170, 608));
    ASSERT_TRUE(Scrap()->IsEditing());
    ASSERT_GE(gallery->selected(), 0);
    EXPECT_EQ(uint32_t(gallery->items()[size_t(gallery->selected())].value), 0x0000FFu) << "pure red";
    auto *size = qobject_cast<QComboBox *>(frame->ribbon()->control(tavro::kCtrlEditFontSize));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->currentText(), QStringLiteral("24.00"));
}

}  // namespace

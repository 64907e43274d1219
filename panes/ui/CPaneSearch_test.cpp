// The search pane on real widgets and timers: Enter in the query box
// searches, Stop shows while the threads run, the rows come as the
// threads find them and a click selects the hit in the book, the options
// menu toggles the tool's flags, and a Hebrew hit is drawn right to left.
#include "panes/ui/CPaneSearch.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "book/CPDFBook.h"
#include "panes/ui/OwnerDrawnLists.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/text/TextDocBytes.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/ui/qt/ShownView.h"
#include "text/TextFindTool.h"

namespace {

using tavro::CPaneSearch;

std::string Line(const std::string &text) { return "BT /F1 12 Tf 20 250 Td (" + text + ") Tj ET"; }

class SearchPaneWidget : public tavro::test::BookEngineTest {
protected:
    void Open(const std::vector<tavro::test::TextPageSpec> &pages) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("search.pdf", tavro::test::TextDocBytes(pages))), 1);
        pane = std::make_unique<CPaneSearch>(nullptr);
        pane->resize(360, 500);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        pane->SetBook(book.get());
    }
    void ReleaseBooks() override {
        pane.reset();
        book.reset();
    }
    void Type(const QString &text) {
        pane->query()->setFocus();
        // Typed as pasted: QTest types ASCII only.
        pane->query()->setText(text);
        QTest::keyClick(pane->query(), Qt::Key_Return);
    }
    bool Done() {
        return QTest::qWaitFor([&] { return pane->progressLabel()->text().startsWith("Completed"); }, 20000);
    }

    tavro::test::RealClockUi seam;
    tavro::test::TempDir dir;
    std::unique_ptr<CPaneSearch> pane;
};

TEST_F(SearchPaneWidget, EnterSearchesAndAClickSelectsTheHit) {
    Open({{Line("one Foo here")}, {Line("nothing")}, {Line("Foo and Foo")}});
    Type("Foo");
    EXPECT_TRUE(pane->stopButton()->isVisible());
    EXPECT_FALSE(pane->startButton()->isVisible());
    ASSERT_TRUE(Done()) << pane->progressLabel()->text().toStdString();
    EXPECT_EQ(pane->progressLabel()->text(), "Completed - found on 2 pages");
    EXPECT_TRUE(pane->startButton()->isVisible());
    EXPECT_EQ(pane->dumpRows(), "progress: Completed - found on 2 pages\n"
                                "   1\t1 words\n"
                                "\tone [Foo] here\n"
                                "   3\t2 words\n"
                                "\t[Foo] and Foo\n"
                                "\tFoo and [Foo]\n");
    // The last hit row: page 3's second hit.
    const QModelIndex last = pane->list()->model()->index(4, 0);
    QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, {}, pane->list()->visualRect(last).center());
    ASSERT_EQ(book->m_selections.size(), 1u);
    EXPECT_EQ(book->m_selections[0]->page, 3);
    // An empty query clears the rows and the progress.
    Type("   ");
    EXPECT_EQ(pane->list()->model()->rowCount(), 0);
    EXPECT_EQ(pane->progressLabel()->text(), " ");
}

TEST_F(SearchPaneWidget, OptionsToggleTheToolsFlags) {
    Open({{Line("foo Foo")}});
    bool enabled = false, checked = true;
    ASSERT_TRUE(pane->commandState(33164, &enabled, &checked));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(pane->RunCommand(33164));
    pane->commandState(33164, &enabled, &checked);
    EXPECT_TRUE(checked);
    EXPECT_EQ(pane->core().tool()->matchCase, 1);
    Type("Foo");
    ASSERT_TRUE(Done());
    EXPECT_EQ(pane->list()->model()->rowCount(), 2);  // the lower-case one is passed over
    EXPECT_TRUE(pane->RunCommand(33165));
    EXPECT_EQ(pane->core().tool()->wholeWord, 1);
    pane->SetBook(nullptr);
    pane->commandState(33165, &enabled, &checked);
    EXPECT_FALSE(enabled);
}

TEST_F(SearchPaneWidget, AHebrewHitIsDrawnRightToLeft) {
    Open({{"BT /F4 12 Tf 20 250 Td " + tavro::test::Utf16Hex(tavro::test::DrawnOrder(u"שלום עולם")) + " Tj ET"}});
    // Typed as it is read.
    Type(QString::fromUtf16(u"עולם"));
    ASSERT_TRUE(Done());
    ASSERT_EQ(pane->list()->model()->rowCount(), 2);
    const QModelIndex hit = pane->list()->model()->index(1, 0);
    const QRect row = pane->list()->visualRect(hit);
    const QImage grab = pane->list()->viewport()->grab().toImage();
    // Column 1's text hugs its right edge.
    const int left = row.left() + pane->list()->columnWidth(0);
    const int middle = left + pane->list()->columnWidth(1) / 2;
    auto ink = [](const QColor &c) { return c.value() < 128; };
    const QRect leftHalf(left, row.top(), middle - left, row.height());
    const QRect rightHalf(middle, row.top(), row.right() - middle, row.height());
    EXPECT_EQ(tavro::test::CountPixels(grab, leftHalf, ink), 0);
    EXPECT_GT(
        tavro::test::CountPixels(grab, rightHalf, ink) +
            tavro::test::CountPixels(grab, rightHalf, [](const QColor &c) { return c.blue() > 180 && c.red() < 80; }),
        0);
}

}  // namespace

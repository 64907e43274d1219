// The owner-drawn lists and tree in real widgets and their grabbed pixels:
// the coloured bookmark rows, the search results with their matches and
// headings, and the tree labels of several lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTest>

#include "panes/ui/OwnerDrawnLists.h"
#include "shell/OwnerDrawnRows.h"
#include "support/ui/qt/GrabCheck.h"

namespace {

using tavro::test::CountPixels;

bool Ink(const QColor &c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
bool Blue(const QColor &c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; }
bool Red(const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

class OwnerDrawn : public ::testing::Test {
protected:
    template <class View>
    QImage shown(View &view) {
        view.resize(320, 200);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        return tavro::test::GrabWidget(view.viewport());
    }
};

TEST_F(OwnerDrawn, BookmarkRowsShowColourTitleAndPage) {
    tavro::CColoredBookmarkListCtrl list;
    list.setColumnWidth(0, 150);
    list.setColumnWidth(1, 60);
    list.addTag("Chapter", 7, 0x0000FF);
    const QImage grab = shown(list);
    const QRect row = list.visualRect(list.rows()->index(0, 0));
    const tavro::BookmarkRowParts parts =
        tavro::BookmarkRowLayout({row.left(), row.top(), row.right() + 1, row.bottom() + 1}, 0, 150, 60);
    const QRect box(parts.colorBox.left, parts.colorBox.top, parts.colorBox.width(), parts.colorBox.height());
    EXPECT_GT(CountPixels(grab, box, Red), box.width() * box.height() / 2)
        << tavro::test::SaveGrab(grab, "bookmark-list").toStdString();
    // " %4d ": the digit 7 sits after four blanks' width in the page column.
    const int blanks = list.fontMetrics().horizontalAdvance("    ");
    // Inside the focus rectangle's edges.
    const QRect page(parts.page.left, row.top() + 2, parts.page.width(), row.height() - 4);
    EXPECT_EQ(CountPixels(grab, QRect(page.left(), page.top(), blanks - 1, page.height()), Ink), 0)
        << tavro::test::SaveGrab(grab, "bookmark-list").toStdString();
    EXPECT_GT(CountPixels(grab, page, Ink), 3);
    EXPECT_GT(CountPixels(grab, QRect(parts.title.left, row.top(), 60, row.height()), Ink), 10);
}

TEST_F(OwnerDrawn, ResultRowsDrawHeadingsMatchesAndRightToLeft) {
    tavro::CSearchResultListCtrl list;
    list.setColumnWidth(0, 60);
    list.setColumnWidth(1, 240);
    QPixmap icon(12, 12);
    icon.fill(Qt::red);
    list.m_smallImages.push_back(icon);
    const QFontMetrics fm = list.fontMetrics();
    list.addRow("Heading", "Heading 2");              // span 0: a heading
    list.addRow("", "page one");                      // the match at the left edge
    list.addRow("", QString::fromUtf8("abc match"));  // right to left, "abc" before the match
    list.m_matchSpans = {0, tavro::MatchSpan(0, 4), tavro::MatchSpan(3, 6)};
    list.m_matchWidths = {0, uint32_t(fm.horizontalAdvance("page")) << 16,
                          uint32_t(fm.horizontalAdvance("abc")) | uint32_t(fm.horizontalAdvance(" match")) << 16};
    list.m_rightToLeft = {0, 0, 1};
    const QImage grab = shown(list);
    auto rowRect = [&](int r) { return list.visualRect(list.rows()->index(r, 0)); };
    const QString saved = tavro::test::SaveGrab(grab, "result-list");
    // Heading: icon 0 at the top left, bold text in both columns.
    const QRect heading = rowRect(0);
    EXPECT_GT(CountPixels(grab, QRect(heading.left(), heading.top(), 12, 12), Red), 100) << saved.toStdString();
    EXPECT_GT(CountPixels(grab, QRect(62, heading.top(), 240, heading.height()), Ink), 10) << saved.toStdString();
    QFont bold = list.font();
    bold.setBold(true);
    int right = 0;
    for (int x = 62; x < 300; ++x)
        if (CountPixels(grab, QRect(x, heading.top(), 1, heading.height()), Ink)) right = x;
    EXPECT_GT(right - 62, fm.horizontalAdvance("Heading 2")) << "not bold; " << saved.toStdString();
    // The match at the left edge of column 1, in blue; column 0 stays empty.
    const QRect match = rowRect(1);
    EXPECT_GT(CountPixels(grab, QRect(62, match.top(), fm.horizontalAdvance("page"), match.height()), Blue), 5)
        << saved.toStdString();
    EXPECT_EQ(CountPixels(grab, QRect(0, match.top(), 60, match.height()), Ink), 0);
    // Right to left: "abc" at the right edge, the blue match left of it.
    const QRect rtl = rowRect(2);
    const int columnRight = 60 + 240 - 2;
    const int abc = fm.horizontalAdvance("abc");
    EXPECT_GT(CountPixels(grab, QRect(columnRight - abc, rtl.top(), abc, rtl.height()), Ink), 5) << saved.toStdString();
    EXPECT_EQ(CountPixels(grab, QRect(columnRight - abc, rtl.top(), abc, rtl.height()), Blue), 0);
    EXPECT_GT(CountPixels(grab,
                          QRect(columnRight - abc - fm.horizontalAdvance(" match"), rtl.top(),
                                fm.horizontalAdvance(" match"), rtl.height()),
                          Blue),
              5)
        << saved.toStdString();
}

TEST_F(OwnerDrawn, TreeLabelsDrawTheirLinesInHalves) {
    tavro::CTreeCtrlEx tree;
    tree.items()->appendRow(new QStandardItem(QString::fromUtf8("Note\r\n  second line  \r\n")));
    tree.items()->appendRow(new QStandardItem(QString::fromUtf8("  \r\n")));
    const QImage grab = shown(tree);
    const QString saved = tavro::test::SaveGrab(grab, "tree-labels");
    const QRect two = tree.visualRect(tree.items()->index(0, 0));
    ASSERT_GE(two.height(), 2 * tree.fontMetrics().height()) << saved.toStdString();
    const QRect upper(two.left(), two.top(), two.width(), two.height() / 2);
    const QRect lower(two.left(), two.top() + two.height() / 2, two.width(), two.height() / 2);
    const int note = tree.fontMetrics().horizontalAdvance("Note");
    // "Note" above, the longer "second line" below, each trimmed to the left edge.
    int upperRight = 0, lowerRight = 0;
    for (int x = two.left(); x < two.right(); ++x) {
        if (CountPixels(grab, QRect(x, upper.top(), 1, upper.height()), Ink)) upperRight = x;
        if (CountPixels(grab, QRect(x, lower.top(), 1, lower.height()), Ink)) lowerRight = x;
    }
    EXPECT_GT(upperRight, 0) << saved.toStdString();
    EXPECT_LT(upperRight - two.left(), note + 12) << saved.toStdString();
    EXPECT_GT(lowerRight - two.left(), note + 12) << saved.toStdString();
    // An item without a non-empty line draws its background only.
    EXPECT_EQ(CountPixels(grab, tree.visualRect(tree.items()->index(1, 0)), Ink), 0) << saved.toStdString();
}

}  // namespace

// The about box, the shortcut list, the form download dialog and the
// owner-drawn lists and tree, in real widgets and their grabbed pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>

#include "book/ViewerSettings.h"
#include "shell/OwnerDrawnRows.h"
#include "shell/ui/CAboutDlgEx.h"
#include "shell/ui/CAcceleratorDlg.h"
#include "shell/ui/CAccessFacebook.h"
#include "shell/ui/OwnerDrawnLists.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"

namespace {

// Pixels of a kind inside a rectangle of the grab.
template <class Test>
int Count(const QImage &grab, const QRect &area, Test test) {
    int n = 0;
    const QRect r = area.intersected(grab.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += test(QColor(grab.pixel(x, y)));
    return n;
}
bool Ink(const QColor &c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
bool Blue(const QColor &c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; }
bool Red(const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

TEST(AboutBox, VersionLinePictureAndNotices) {
    plat::test::TestUi ui;
    tavro::CAboutDlgEx about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.versionLine()->text(), "Tavro Reader Version 3.0.0.0");
    EXPECT_FALSE(about.mailLink()->isVisible());
    EXPECT_TRUE(about.homeLink()->isVisible());
    EXPECT_TRUE(about.acknowledgements()->toPlainText().contains("Qt 6"));
    EXPECT_TRUE(about.acknowledgements()->isReadOnly());
    // A picture wider than the dialog fits between the side margins; a tall
    // one ends above the version line.
    const int d = about.width() - about.okButton()->geometry().right() - 1;
    about.setPicture(QImage(4000, 100, QImage::Format_RGB32));
    EXPECT_EQ(about.pictureRect().left(), d);
    EXPECT_EQ(about.pictureRect().width(), about.width() - 2 * d);
    about.setPicture(QImage(100, 4000, QImage::Format_RGB32));
    EXPECT_LT(about.pictureRect().bottom(), about.versionLine()->y());
    EXPECT_NEAR(about.pictureRect().center().x(), about.width() / 2, 1);
    // The splash picture is drawn where it belongs.
    QImage picture(480, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    about.setPicture(picture);
    const QImage grab = tavro::test::GrabWidget(&about);
    const QRect r = about.pictureRect();
    EXPECT_GT(Count(grab, r.adjusted(2, 2, -2, -2), Red), r.width() * r.height() * 9 / 10)
        << tavro::test::SaveGrab(grab, "about-box").toStdString();
    EXPECT_EQ(Count(grab, QRect(0, r.bottom() + 2, about.width(), 20), Red), 0);
}

class ShortcutList : public ::testing::Test {
protected:
    static std::vector<std::string> Selected(tavro::CAcceleratorDlg &d) {
        std::vector<std::string> names;
        for (int row = 0; row < d.list()->rowCount(); ++row)
            if (d.list()->item(row, 0)->isSelected()) names.push_back(d.list()->item(row, 0)->text().toStdString());
        return names;
    }
    static void find(tavro::CAcceleratorDlg &d, const char *text) {
        d.findBox()->setText(text);
        d.OnFind();
    }
    plat::test::TestUi ui;
};

TEST_F(ShortcutList, FindSelectsEveryRowNamingTheText) {
    tavro::CAcceleratorDlg d(nullptr, "eng");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.list()->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(d.list()->horizontalHeaderItem(1)->text(), "Shortcut");
    find(d, "page");
    EXPECT_EQ(Selected(d), (std::vector<std::string>{"Single Page", "Two Page", "First Page", "Last Page",
                                                     "Previous Page", "Next Page", "Fit Page"}));
    // Scrolled to the topmost match; the box is emptied.
    const QTableWidgetItem *single = d.list()->findItems("Single Page", Qt::MatchExactly).front();
    EXPECT_TRUE(d.list()->viewport()->rect().intersects(d.list()->visualItemRect(single)));
    EXPECT_EQ(d.findBox()->text(), "");
    find(d, "ZOOM");
    EXPECT_EQ(Selected(d), (std::vector<std::string>{"Zoom In", "Zoom Out"}));
    find(d, "");
    EXPECT_EQ(int(Selected(d).size()), d.list()->rowCount());
    // Enter in the box finds and does not close.
    d.findBox()->setFocus();
    QTest::keyClicks(d.findBox(), "tab");
    QTest::keyClick(d.findBox(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Selected(d).size(), 5u);
    // Enter on the list neither closes nor finds; Escape closes.
    d.list()->setFocus();
    QTest::keyClick(d.list(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(d.list(), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ShortcutList, TheLanguageSettingPicksTheList) {
    ui.profile.write(GetSettingsKeyPath(), "Lang", plat::ProfileValue::String("kor"));
    tavro::CAcceleratorDlg korean;
    ASSERT_GT(korean.list()->rowCount(), 0);
    EXPECT_EQ(korean.list()->item(0, 0)->text(), QString::fromUtf8("\xec\x97\xb4\xea\xb8\xb0"));
    EXPECT_EQ(korean.list()->item(0, 1)->text(), "Ctrl + O");
    // A language without a list shows the fixed rows.
    tavro::CAcceleratorDlg other(nullptr, "jpn");
    ASSERT_EQ(other.list()->rowCount(), 27);
    EXPECT_EQ(other.list()->item(17, 0)->text(), "Couterclockwise Rotation");
}

TEST(DownloadFormDialog, IsItsTemplatesPlainDialog) {
    tavro::CAccessFacebook d;
    EXPECT_EQ(d.windowTitle(), "Dialog");
    EXPECT_EQ(d.button(1)->text(), "??");
    EXPECT_EQ(d.button(6016)->text(), "Button1");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(d.button(6016), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());  // Button1 does nothing
    QTest::mouseClick(d.button(2), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    tavro::CWebBrowser browser;
    EXPECT_EQ(browser.Create("", "", 0, QRect(), nullptr, 1, nullptr), 0);
}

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
    EXPECT_GT(Count(grab, box, Red), box.width() * box.height() / 2)
        << tavro::test::SaveGrab(grab, "bookmark-list").toStdString();
    // " %4d ": the digit 7 sits after four blanks' width in the page column.
    const int blanks = list.fontMetrics().horizontalAdvance("    ");
    // Inside the focus rectangle's edges.
    const QRect page(parts.page.left, row.top() + 2, parts.page.width(), row.height() - 4);
    EXPECT_EQ(Count(grab, QRect(page.left(), page.top(), blanks - 1, page.height()), Ink), 0)
        << tavro::test::SaveGrab(grab, "bookmark-list").toStdString();
    EXPECT_GT(Count(grab, page, Ink), 3);
    EXPECT_GT(Count(grab, QRect(parts.title.left, row.top(), 60, row.height()), Ink), 10);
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
    EXPECT_GT(Count(grab, QRect(heading.left(), heading.top(), 12, 12), Red), 100) << saved.toStdString();
    EXPECT_GT(Count(grab, QRect(62, heading.top(), 240, heading.height()), Ink), 10) << saved.toStdString();
    QFont bold = list.font();
    bold.setBold(true);
    int right = 0;
    for (int x = 62; x < 300; ++x)
        if (Count(grab, QRect(x, heading.top(), 1, heading.height()), Ink)) right = x;
    EXPECT_GT(right - 62, fm.horizontalAdvance("Heading 2")) << "not bold; " << saved.toStdString();
    // The match at the left edge of column 1, in blue; column 0 stays empty.
    const QRect match = rowRect(1);
    EXPECT_GT(Count(grab, QRect(62, match.top(), fm.horizontalAdvance("page"), match.height()), Blue), 5)
        << saved.toStdString();
    EXPECT_EQ(Count(grab, QRect(0, match.top(), 60, match.height()), Ink), 0);
    // Right to left: "abc" at the right edge, the blue match left of it.
    const QRect rtl = rowRect(2);
    const int columnRight = 60 + 240 - 2;
    const int abc = fm.horizontalAdvance("abc");
    EXPECT_GT(Count(grab, QRect(columnRight - abc, rtl.top(), abc, rtl.height()), Ink), 5) << saved.toStdString();
    EXPECT_EQ(Count(grab, QRect(columnRight - abc, rtl.top(), abc, rtl.height()), Blue), 0);
    EXPECT_GT(Count(grab,
                    QRect(columnRight - abc - fm.horizontalAdvance(" match"), rtl.top(), fm.horizontalAdvance(" match"),
                          rtl.height()),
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
        if (Count(grab, QRect(x, upper.top(), 1, upper.height()), Ink)) upperRight = x;
        if (Count(grab, QRect(x, lower.top(), 1, lower.height()), Ink)) lowerRight = x;
    }
    EXPECT_GT(upperRight, 0) << saved.toStdString();
    EXPECT_LT(upperRight - two.left(), note + 12) << saved.toStdString();
    EXPECT_GT(lowerRight - two.left(), note + 12) << saved.toStdString();
    // An item without a non-empty line draws its background only.
    EXPECT_EQ(Count(grab, tree.visualRect(tree.items()->index(1, 0)), Ink), 0) << saved.toStdString();
}

}  // namespace

// The about box, the shortcut list and the form download dialog, in real
// widgets and their grabbed pixels.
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
#include "shell/ui/CAboutDlgEx.h"
#include "shell/ui/CAcceleratorDlg.h"
#include "shell/ui/CAccessFacebook.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"

namespace {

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
    EXPECT_GT(tavro::test::CountPixels(grab, r.adjusted(2, 2, -2, -2), Red), r.width() * r.height() * 9 / 10)
        << tavro::test::SaveGrab(grab, "about-box").toStdString();
    EXPECT_EQ(tavro::test::CountPixels(grab, QRect(0, r.bottom() + 2, about.width(), 20), Red), 0);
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

}  // namespace

// The link properties dialog on an offscreen screen: its first look, the
// border controls by link type, the refusals of OK, and files stored
// relative to the document.
#include "view/linkedit/ui/CLinkDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"

namespace {

QComboBox *Combo(CLinkDlg &d, int id) { return qobject_cast<QComboBox *>(d.control(id)); }

class LinkDialog : public ::testing::Test {
protected:
    // Shows the dialog on the record (not modal, so the test drives it).
    void Show() {
        dlg.m_data = &data;
        dlg.m_pageCount = 3;
        dlg.m_documentPath = "/home/u/docs/a.pdf";
        dlg.InitControls();
        dlg.show();
    }
    void PressOk() { QTest::mouseClick(qobject_cast<QPushButton *>(dlg.control(1)), Qt::LeftButton); }

    plat::test::TestUi ui;
    CLinkData data;
    CLinkDlg dlg;
};

// A new record: rectangle visible, reversal, thin, solid, black, "Goto a
// Page" on page 1; the other two action edits disabled.
TEST_F(LinkDialog, NewRecordShowsTheDefaults) {
    Show();
    EXPECT_EQ(Combo(dlg, CLinkDlg::kLinkType)->currentText(), "Rectangle visible");
    EXPECT_EQ(Combo(dlg, CLinkDlg::kHighlightStyle)->currentText(), "Reversal");
    EXPECT_EQ(Combo(dlg, CLinkDlg::kBorderWidth)->currentText(), "Thinness");
    EXPECT_EQ(Combo(dlg, CLinkDlg::kBorderType)->currentText(), "Solid line");
    EXPECT_EQ(dlg.color(), QColor(0, 0, 0));
    EXPECT_TRUE(qobject_cast<QRadioButton *>(dlg.control(CLinkDlg::kGoToPage))->isChecked());
    EXPECT_EQ(Combo(dlg, CLinkDlg::kPageList)->currentText(), "1");
    EXPECT_EQ(Combo(dlg, CLinkDlg::kPageList)->count(), 3);
    EXPECT_TRUE(dlg.control(CLinkDlg::kPageList)->isEnabled());
    EXPECT_FALSE(dlg.control(CLinkDlg::kUrlEdit)->isEnabled());
    EXPECT_FALSE(dlg.control(CLinkDlg::kFileEdit)->isEnabled());
    EXPECT_EQ(dlg.windowTitle(), "Link");
    EXPECT_DRAWN(&dlg, "link-dialog-new", 8);
}

// "Rectangle invisible" disables exactly width, type and colour.
TEST_F(LinkDialog, InvisibleDisablesTheBorderControls) {
    Show();
    const int ids[] = {CLinkDlg::kLinkType, CLinkDlg::kHighlightStyle, CLinkDlg::kBorderWidth, CLinkDlg::kBorderType,
                       CLinkDlg::kBorderColor};
    Combo(dlg, CLinkDlg::kLinkType)->setCurrentIndex(CLinkData::kInvisible);
    const bool enabled[] = {true, true, false, false, false};
    for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(dlg.control(ids[i])->isEnabled(), enabled[i]) << ids[i];
    Combo(dlg, CLinkDlg::kLinkType)->setCurrentIndex(CLinkData::kVisible);
    for (int id : ids) EXPECT_TRUE(dlg.control(id)->isEnabled()) << id;
}

// OK with an empty address or file stays open with strings 11 and 12; a
// file beside the document comes back relative, one elsewhere with "..".
TEST_F(LinkDialog, OkRefusesEmptyTargetsAndStoresRelativeFiles) {
    Show();
    QTest::mouseClick(qobject_cast<QRadioButton *>(dlg.control(CLinkDlg::kWebLink)), Qt::LeftButton);
    EXPECT_TRUE(dlg.control(CLinkDlg::kUrlEdit)->isEnabled());
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    PressOk();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, plat::Utf16ToUtf8(LoadResourceString(11)));
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Link");
    EXPECT_EQ(ui.prompt.messageBoxes()[0].icon, plat::Icon::Information);

    QTest::mouseClick(qobject_cast<QRadioButton *>(dlg.control(CLinkDlg::kOpenFile)), Qt::LeftButton);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    PressOk();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 2u);
    EXPECT_EQ(ui.prompt.messageBoxes()[1].text, plat::Utf16ToUtf8(LoadResourceString(12)));
    EXPECT_NE(ui.prompt.messageBoxes()[1].text.find("No source file"), std::string::npos);

    auto *file = qobject_cast<QLineEdit *>(dlg.control(CLinkDlg::kFileEdit));
    file->setText("/home/u/docs/sub/b.pdf");
    PressOk();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(data.actionKind, CLinkData::kOpenFile);
    EXPECT_EQ(data.filePath, u"sub/b.pdf");

    Show();
    file->setText("/home/u/other/b.pdf");
    PressOk();
    EXPECT_EQ(data.filePath, u"../other/b.pdf");
}

// Cancel leaves the record as it was.
TEST_F(LinkDialog, CancelKeepsTheRecord) {
    data.url = u"https://example.org/";
    Show();
    Combo(dlg, CLinkDlg::kHighlightStyle)->setCurrentIndex(3);
    QTest::mouseClick(qobject_cast<QPushButton *>(dlg.control(2)), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(data.IsEqual([] {
        CLinkData d;
        d.url = u"https://example.org/";
        return d;
    }()));
}

}  // namespace

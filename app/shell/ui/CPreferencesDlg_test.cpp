// The preferences dialog, the themed dialog base and the small controls on
// an offscreen screen with a real property grid.
#include "shell/ui/CPreferencesDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "book/ViewerSettings.h"
#include "shell/ShellFolders.h"
#include "shell/ui/CCustomItemSpin.h"
#include "shell/ui/CEditButton.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTabCtrlEx.h"
#include "shell/ui/SmallDialogs.h"
#include "support/ui/TestUi.h"
#include "ui/core/Profile.h"
#include "ui/qt/PropertyGrid.h"

namespace {

using tavro::CPreferencesDlg;

QString Caption(int id) { return CPreferencesDlg::Caption(id); }

class Preferences : public ::testing::Test {
protected:
    Preferences() { tavro::ResetViewSettings(); }
    ~Preferences() override { tavro::ResetViewSettings(); }

    void store(const char *name, uint32_t value) {
        ui.profile.write(GetSettingsKeyPath(), name, plat::ProfileValue::Dword(value));
    }
    void store(const char *name, const char *text) {
        ui.profile.write(GetSettingsKeyPath(), name, plat::ProfileValue::String(text));
    }
    std::optional<plat::ProfileValue> stored(const char *name) { return ui.profile.read(GetSettingsKeyPath(), name); }
    // Every stored value of the settings key.
    std::map<std::string, plat::ProfileValue> all() {
        std::map<std::string, plat::ProfileValue> values;
        for (const std::string &n : ui.profile.valueNames(GetSettingsKeyPath()))
            values[n] = *ui.profile.read(GetSettingsKeyPath(), n);
        return values;
    }
    // Opens the dialog, lets the test change it, and presses OK or Cancel.
    void run(const std::function<void(CPreferencesDlg &)> &change, bool ok = true) {
        CPreferencesDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        change(dialog);
        QTest::mouseClick(dialog.buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    }
    QString shown(CPreferencesDlg &d, int caption) { return d.grid()->value(Caption(caption)).value_or("?"); }

    plat::test::TestUi ui;
};

TEST_F(Preferences, AFreshProfileShowsTheValuesInForce) {
    CPreferencesDlg d;
    const std::pair<int, const char *> expected[] = {
        {3105, "#282828"}, {3107, "4"},  {3111, "0"}, {3113, "0"}, {3117, "1"}, {3155, "0"},
        {3157, "1"},       {3127, "96"}, {3129, "0"}, {3139, "5"}, {3141, "1"}, {3166, "Same with operating system"},
    };
    for (const auto &[caption, value] : expected) EXPECT_EQ(shown(d, caption), value) << caption;
    // Categories in their order, the View category's three inside it.
    QTreeWidget *tree = d.grid()->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "View");
    EXPECT_EQ(tree->topLevelItem(0)->child(2)->text(0), "Screen Resolution");
    EXPECT_EQ(tree->topLevelItem(3)->text(0), "Page Layout");
    EXPECT_EQ(d.grid()->item(Caption(3163))->options().size(), 2);
    EXPECT_EQ(d.grid()->item(Caption(3177))->options().size(), 4);
    EXPECT_EQ(d.grid()->item(Caption(3166))->options(),
              (QStringList{"Same with operating system", "Korean", "English"}));
}

TEST_F(Preferences, OkWithoutAChangeKeepsEveryStoredValue) {
    store("PageMargin", 7);
    store("SlideShowInterval", 2500);
    store("Lang", "eng");
    store("BKColorG", 200);
    const auto before = all();
    run([&](CPreferencesDlg &d) { EXPECT_EQ(shown(d, 3139), "2"); });
    EXPECT_EQ(all(), before);
    run([](CPreferencesDlg &) {}, false);
    EXPECT_EQ(all(), before);
}

TEST_F(Preferences, ChoicesAreStoredAsTheLoadersReadThem) {
    run([&](CPreferencesDlg &d) {
        d.grid()->setValue(Caption(3166), "English");
        d.grid()->setValue(Caption(3139), "3");
        d.grid()->setValue(Caption(3177), " Two ");
        d.grid()->setValue(Caption(3174), " Do not Show Cover");
        d.grid()->setValue(Caption(3105), "#102030");
        d.grid()->setValue(Caption(3129), "1");
    });
    EXPECT_EQ(stored("Lang")->text, "eng");
    EXPECT_EQ(stored("SlideShowInterval")->dword, 3000u);
    EXPECT_EQ(stored("DefaultViewMode")->dword, 2u);
    EXPECT_EQ(stored("StartAtLeft")->dword, 1u);
    EXPECT_EQ(stored("BKColorR")->dword, 0x10u);
    EXPECT_EQ(stored("BKColorB")->dword, 0x30u);
    EXPECT_EQ(stored("DeviceResolutionType")->dword, 0u);
    const int dpi = int(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
    EXPECT_EQ(stored("DeviceResolution")->dword, uint32_t(dpi < 37 ? 72 : dpi));
    EXPECT_EQ(tavro::ViewSettings().SlideShowInterval, 3000);  // applied at once

    run([&](CPreferencesDlg &d) { d.grid()->setValue(Caption(3166), "Same with operating system"); });
    EXPECT_EQ(stored("Lang")->text, "");
}

TEST_F(Preferences, ALanguageTooLongForItsBufferShowsTheFirstOption) {
    store("Lang", "eng-------");
    CPreferencesDlg d;
    EXPECT_EQ(shown(d, 3166), "Same with operating system");
}

TEST_F(Preferences, ThePlacementReopensWhereItWas) {
    QRect where;
    {
        CPreferencesDlg d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.setGeometry(120, 90, 420, 480);
        where = d.geometry();
        d.reject();
    }
    CPreferencesDlg again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.geometry(), where);
}

TEST_F(Preferences, SpinStepsHoldTheirRanges) {
    plat::PropertyGrid grid;
    tavro::CCustomItemSpin percent(grid, "percent", 100);
    tavro::CCustomItemSpin resolution(grid, "resolution", 144, tavro::CCustomItemSpin::kResolutionMinimum,
                                      tavro::CCustomItemSpin::kResolutionMaximum);
    std::vector<QString> reported;
    grid.onChanged = [&](const plat::PropertyItem &item) { reported.push_back(item.value()); };
    EXPECT_EQ(percent.Step(1), 100);
    grid.setValue("percent", "0");
    EXPECT_EQ(percent.Step(-1), 0);
    grid.setValue("percent", "57");
    EXPECT_EQ(percent.Step(1), 58);
    EXPECT_EQ(resolution.Step(1), 145);
    EXPECT_EQ(reported, (std::vector<QString>{"0", "57", "58", "145"}));

    // The grid's own editor steps the same way with the Up key.
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(grid.startEditing("percent"));
    auto *editor = grid.tree()->findChild<QSpinBox *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maximum(), 100);
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(editor->value(), 59);
}

TEST_F(Preferences, TheThemedBaseFollowsTheFrame) {
    {
        CPreferencesDlg alone;
        alone.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
        EXPECT_EQ(alone.appliedLook(), -1);  // no main frame: the default look
    }
    tavro::CMainFrame frame;
    frame.RegisterAsMainWindow();
    CPreferencesDlg d(&frame);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.theme(), 12);
    const int look = d.appliedLook();
    EXPECT_GE(look, 0);
    d.SetTheme(10, 0);
    EXPECT_EQ(d.appliedLook(), look);  // no look of its own
    frame.dispatchCommand(32900);      // Office 2007 Blue: the open dialog follows
    EXPECT_EQ(d.theme(), 8);
    EXPECT_NE(d.appliedLook(), look);
    EXPECT_EQ(d.grid()->palette().color(QPalette::Window), d.palette().color(QPalette::Window));
    tavro::CFernbowSplashWnd::DestroySplash();
}

TEST_F(Preferences, UserInfoCancelKeepsTheFields) {
    tavro::CTalkerSetupDlg d;
    d.name = "Kim", d.email = "kim@example.org", d.phone = "010", d.affiliation = "Tavro";
    QTimer::singleShot(0, [&] {
        d.edit(1200)->setText("Lee");
        d.reject();
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_EQ(d.name, "Kim");
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(d.edit(1201)->text(), "kim@example.org");
        d.edit(1200)->setText("Lee");
        d.accept();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.name, "Lee");
    EXPECT_EQ(d.affiliation, "Tavro");
}

TEST_F(Preferences, EditButtonEnterAndFocusSelection) {
    std::vector<std::pair<int, tavro::CEditButton *>> posted, parent;
    QWidget window;
    tavro::CEditButton withTarget([&](int id, tavro::CEditButton *e) { posted.push_back({id, e}); }, &window);
    tavro::CEditButton without(nullptr, &window);
    without.controlId = 1218;
    without.parentFrame = [&](int id, tavro::CEditButton *e) { parent.push_back({id, e}); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&withTarget, Qt::Key_Return);
    QTest::keyClick(&without, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(posted, (std::vector<std::pair<int, tavro::CEditButton *>>{{33085, &withTarget}}));
    EXPECT_EQ(parent, (std::vector<std::pair<int, tavro::CEditButton *>>{{1218, &without}}));

    withTarget.m_selectStopChars = "/";
    for (const auto &[text, selected] : {std::pair<const char *, const char *>{"12 / 40", "12 "}, {"/40", "/40"}}) {
        without.setFocus();
        withTarget.setText(text);
        QApplication::processEvents();
        withTarget.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(withTarget.selectedText(), selected) << text;
    }
}

TEST_F(Preferences, CropRangeOpensOnTheCurrentPage) {
    tavro::CCropRectDlg d;
    EXPECT_EQ(d.m_pageRange, tavro::CCropRectDlg::kCurrentPage);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(d.rangeButtons()->button(1)->isChecked());
        EXPECT_EQ(d.pageEdit()->text(), "");
        d.rangeButtons()->button(2)->click();
        d.pageEdit()->setText("1, 3-5");
        d.accept();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.m_pageRange, tavro::CCropRectDlg::kSelectedPages);
    EXPECT_EQ(d.m_pageText, "1, 3-5");
}

TEST_F(Preferences, TheTabControlShowsTheChosenOptionsPicture) {
    tavro::CTabCtrlEx tabs;
    auto *grid = new plat::PropertyGrid;
    grid->addItem("Icon", plat::PropertyKind::Combo, "Note").setOptions({"Note", "Key", "Help"});
    tabs.addGridPage(grid, "General");
    QPixmap red(8, 8), blue(8, 8), green(8, 8);
    red.fill(Qt::red), blue.fill(Qt::blue), green.fill(Qt::green);
    tabs.setOptionPictures(grid, "Icon", {QIcon(red), QIcon(blue), QIcon(green)});
    EXPECT_EQ(tabs.pictureIndex(*grid->item("Icon")), 0);
    grid->setValue("Icon", "Help");
    EXPECT_EQ(tabs.pictureIndex(*grid->item("Icon")), 2);
}

}  // namespace

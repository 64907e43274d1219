// The main frame on an offscreen screen: its ribbon, status bar, panes,
// stored layout and placement, and the splash.
#include "shell/ui/CMainFrame.h"

// GCC 12 sees the scripted answers' variant as maybe uninitialised once
// several answers are scripted in one test (a false positive).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "shell/ShellFolders.h"
#include "shell/ui/CCustomQuickAccessPage.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/ShellGalleryItems.h"
#include "support/ui/TestUi.h"
#include "ui/core/Profile.h"
#include "ui/qt/Ribbon.h"
#include "ui/qt/RibbonGalleryCombo.h"

#include <QPainter>
#include <set>
#include <thread>

namespace {

using tavro::CMainFrame;

const char kIdProperty[] = "tavroCommandId";

std::string Key(const char *subkey) { return plat::ProfileKeyPath(tavro::kProfileName, subkey); }

QStringList TabTexts(QTabBar *bar) {
    QStringList texts;
    for (int i = 0; i < bar->count(); ++i) texts << bar->tabText(i).remove('&');
    return texts;
}

// The tab bar of the docked panes (not the ribbon's).
QTabBar *PaneTabs(CMainFrame &frame) {
    for (QTabBar *bar : frame.findChildren<QTabBar *>())
        if (bar != frame.ribbon()->tabBar() && bar->isVisible()) return bar;
    return nullptr;
}

QStringList ShownPanes(CMainFrame &frame) {
    QStringList names;
    for (int i = 0; i < tavro::kPaneCount; ++i)
        if (!frame.paneDock(i)->isHidden()) names << frame.paneDock(i)->windowTitle();
    return names;
}

// The ids of the controls of one ribbon tab, menu items after their button,
// in the order they are shown.
std::vector<int> TabControlIds(plat::RibbonTab *tab) {
    std::vector<int> ids;
    for (plat::RibbonGroup *group : tab->groups())
        for (QWidget *w : group->findChildren<QWidget *>()) {
            const QVariant id = w->property(kIdProperty);
            if (!id.isValid()) continue;
            ids.push_back(id.toInt());
            if (auto *b = qobject_cast<QToolButton *>(w); b && b->menu())
                for (QAction *a : b->menu()->actions())
                    if (a->property(kIdProperty).isValid()) ids.push_back(a->property(kIdProperty).toInt());
        }
    return ids;
}

// Works a control as the user would, without opening a menu.
void Work(QWidget *w) {
    if (auto *b = qobject_cast<QToolButton *>(w)) {
        if (b->menu() && b->popupMode() == QToolButton::InstantPopup) return;  // its items are worked instead
        b->click();
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        c->click();
    } else if (auto *gallery = dynamic_cast<plat::RibbonGalleryCombo *>(w)) {
        gallery->onPicked(1);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->count() == 0) combo->addItem(QStringLiteral("1"));
        emit combo->activated(0);
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(QStringLiteral("7"));
        QTest::keyClick(edit, Qt::Key_Return);
    }
}

class MainFrame : public ::testing::Test {
protected:
    void TearDown() override { tavro::CFernbowSplashWnd::DestroySplash(); }
    plat::test::TestUi ui;
};

TEST_F(MainFrame, FirstStartShowsTheDefaultRibbonStatusBarAndPanes) {
    CMainFrame frame;
    frame.ActivateFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(frame.isMaximized());

    plat::Ribbon *ribbon = frame.ribbon();
    EXPECT_EQ(TabTexts(ribbon->tabBar()),
              (QStringList{"Home", "Edit", "View", "Annotations", "Annotation Edit", "Help"}));
    EXPECT_EQ(ribbon->quickAccessShown(), (std::vector<int>{57601, 57603, 57607}));
    EXPECT_FALSE(ribbon->isMinimised());
    std::map<int, QToolButton *> row;
    for (QToolButton *b : ribbon->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (b->property(kIdProperty).isValid()) row[b->property(kIdProperty).toInt()] = b;
    ASSERT_TRUE(row.count(667) && row.count(620) && row.count(57664));
    EXPECT_TRUE(row[667]->isHidden());  // the secured badge, for encrypted documents only
    EXPECT_EQ(row[620]->text(), "Login");
    EXPECT_FALSE(row[620]->isHidden());
    EXPECT_FALSE(row[57664]->isHidden());

    for (int id = 567; id <= 570; ++id) {
        ASSERT_NE(frame.layoutSwitch(id), nullptr);
        EXPECT_EQ(frame.layoutSwitch(id)->isChecked(), id == 567);
    }
    EXPECT_EQ(frame.zoomText()->text(), "100%");
    EXPECT_EQ(frame.zoomSlider()->minimum(), 0);
    EXPECT_EQ(frame.zoomSlider()->maximum(), 1000);
    EXPECT_EQ(frame.zoomSlider()->value(), 500);

    QTabBar *panes = PaneTabs(frame);
    ASSERT_NE(panes, nullptr);
    EXPECT_EQ(TabTexts(panes), (QStringList{"Page", "Annotation", "Bookmark", "Search", "Contents"}));
    EXPECT_EQ(panes->tabText(panes->currentIndex()), "Page");
    for (int i = 0; i < tavro::kPaneCount; ++i) {
        const QDockWidget::DockWidgetFeatures features = frame.paneDock(i)->features();
        EXPECT_FALSE(features & (QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable)) << i;
    }
    EXPECT_FALSE(frame.showsShowPane());

    // The 23 strips of the full set are in (the program's annotation and redaction strips too), and the
    // buttons show them.
    EXPECT_EQ(frame.iconStrips(), 23);
    EXPECT_TRUE(ribbon->icons().has(232, 32));
    EXPECT_TRUE(ribbon->icons().has(57601, 16));
    EXPECT_FALSE(ribbon->icons().has(0, 32));
    EXPECT_FALSE(ribbon->fileButton()->icon().isNull());

    // The start look is index 13; index 3 applies nothing.
    EXPECT_EQ(frame.themeIndex(), 13);
    EXPECT_EQ(frame.themeAccent(), QColor("#b7472a"));
    EXPECT_TRUE(ribbon->fileButton()->styleSheet().contains("#b7472a"));
    frame.ApplyThemeIndex(3);
    EXPECT_EQ(frame.themeIndex(), 13);
    frame.ApplyThemeIndex(16);
    EXPECT_EQ(frame.themeIndex(), 16);
    EXPECT_EQ(frame.palette().color(QPalette::Window), QColor("#1e1e1e"));

    // Looks outside 32908..32912 show the basic set, whose buttons follow.
    frame.dispatchCommand(32900);
    EXPECT_EQ(frame.iconStrips(), 4);
    EXPECT_TRUE(ribbon->icons().has(57601, 32));
    EXPECT_FALSE(ribbon->icons().has(232, 32));
    frame.dispatchCommand(32911);
    EXPECT_EQ(frame.iconStrips(), 23);
    EXPECT_TRUE(ribbon->icons().has(232, 32));
}

TEST_F(MainFrame, ATabFirstShownLaterShowsWhatTheFrameShowedBefore) {
    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    plat::Ribbon *ribbon = frame.ribbon();
    ASSERT_TRUE(ribbon->tab(0)->isBuilt());
    for (int i = 1; i < ribbon->tabCount(); ++i) EXPECT_FALSE(ribbon->tab(i)->isBuilt()) << i;
    frame.ShowZoom(150);
    frame.showFindResult(false);
    frame.showTextEditGroup(true);
    frame.showControlText(tavro::kCtrlEditFontSize, u"14");
    frame.RunPaneCommand(603);  // Hide Pane: the toggles show "Show Pane"

    auto box = [&](int tab, int id) {
        for (QLineEdit *e : ribbon->tab(tab)->findChildren<QLineEdit *>())
            if (e->property(kIdProperty).toInt() == id) return e;
        return static_cast<QLineEdit *>(nullptr);
    };
    ribbon->setCurrentTab(2);  // View
    ASSERT_TRUE(ribbon->tab(2)->isBuilt());
    ASSERT_NE(box(2, 178), nullptr);
    EXPECT_EQ(box(2, 178)->text(), "150%");
    ASSERT_NE(box(2, 163), nullptr);
    EXPECT_TRUE(box(2, 163)->property(CMainFrame::kFindBoxNotFound).toBool());
    for (QToolButton *b : ribbon->tab(2)->findChildren<QToolButton *>()) {
        const int id = b->property(kIdProperty).toInt();
        if (id == 602 || id == 603) {
            EXPECT_EQ(b->isHidden(), id == 603) << id;  // its group may be collapsed
        }
    }
    ribbon->setCurrentTab(1);  // Edit
    bool groupShown = false;
    for (plat::RibbonGroup *g : ribbon->tab(1)->groups())
        if (g->id() == tavro::kGroupTextEditing) groupShown = g->isVisible();
    EXPECT_TRUE(groupShown);
    auto *size = qobject_cast<QComboBox *>(ribbon->control(tavro::kCtrlEditFontSize));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->currentText(), "14");
    // Typing in the box again clears the find box's mark on both tabs.
    ribbon->setCurrentTab(2);
    QTest::keyClicks(box(2, 163), "x");
    EXPECT_FALSE(box(0, 163)->property(CMainFrame::kFindBoxNotFound).toBool());
    EXPECT_FALSE(box(2, 163)->property(CMainFrame::kFindBoxNotFound).toBool());
}

TEST_F(MainFrame, EveryControlReportsItsIdToTheCommandHandler) {
    // The ribbon's tabs: controls in order, a popup's items after it.
    const std::vector<int> zoom = {149, 150, 151, 152, 153, 154, 156, 157, 158, 159, 160, 161};
    auto tools = [&](int hand, int select, int popup) {
        std::vector<int> ids = {hand, select, popup};
        ids.insert(ids.end(), zoom.begin(), zoom.end());
        return ids;
    };
    auto join = [](std::vector<int> a, const std::vector<int> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::vector<int>> tabs = {
        join(tools(232, 233, 466),
             {170, 171, 172, 33104, 173, 174, 150, 178, 149, 275, 180, 181, 182, 183, 467, 215, 491,
              493, 278, 292, 767,   279, 290, 291, 224, 225, 226, 229, 293, 163, 164, 165, 602, 603}),
        join(tools(146, 147, 148), {57634, 57642, 57632, 235, 236, 237, 496, 497, 498, 499, 33065, 258, 259, 260, 261,
                                    31189, 31190, 31191, 31192}),
        join(tools(146, 147, 148), {170, 171, 172, 33104, 173, 174, 175, 176, 150, 178, 149, 362, 33074, 33075,
                                    179, 180, 181, 182,   183, 184, 185, 186, 187, 188, 142, 600, 191,   192,
                                    193, 602, 603, 589,   590, 591, 592, 593, 594, 595, 596, 163, 164,   165}),
        join(tools(146, 147, 148), {215,   216,   766,   218,   219,   220,   263,   222,   224,   225,   226,   227,
                                    228,   229,   768,   33024, 33025, 33031, 33034, 33035, 33029, 33030, 36103, 33036,
                                    33037, 33041, 33042, 33048, 33049, 33050, 33051, 33052, 33053, 33054, 33055, 33056,
                                    33057, 33058, 33059, 33060, 33061, 40001, 40003, 40002, 241,   33154}),
        join(tools(146, 147, 148),
             {375,   376, 377, 32939, 31180, 31181, 31182, 31183, 31185, 31186, 31187, 31188, 380,   693,  379,
              32940, 384, 382, 32941, 386,   387,   388,   33171, 33167, 33169, 33172, 33168, 33170, 33173}),
        {266, 477, 57664, 267, 268, 167},
    };
    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    plat::Ribbon *ribbon = frame.ribbon();
    ASSERT_EQ(ribbon->tabCount(), int(tabs.size()));
    std::vector<int> seen;
    std::set<int> disabled;
    // The four "More Colors..." dialogs (cancelled), then "Check for Updates" without an updater.
    for (int i = 0; i < 4; ++i) ui.prompt.answerColor(std::nullopt);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    frame.setCommandObserver([&](const plat::CommandEvent &e) { seen.push_back(e.id); });
    // Dialogs the commands open (Preferences) are closed as they come up.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer.start();
    for (int t = 0; t < ribbon->tabCount(); ++t) {
        SCOPED_TRACE(TabTexts(ribbon->tabBar())[t].toStdString());
        ribbon->setCurrentTab(t);
        EXPECT_EQ(TabControlIds(ribbon->tab(t)), tabs[size_t(t)]);
        for (plat::RibbonGroup *group : ribbon->tab(t)->groups())
            for (QWidget *w : group->findChildren<QWidget *>()) {
                const QVariant id = w->property(kIdProperty);
                if (!id.isValid() || qobject_cast<QLabel *>(w)) continue;
                seen.clear();
                if (auto *b = qobject_cast<QToolButton *>(w);
                    b && b->menu() && b->popupMode() == QToolButton::InstantPopup) {
                    for (QAction *a : b->menu()->actions()) {
                        if (!a->property(kIdProperty).isValid()) continue;  // a gallery's holder
                        if (!a->isEnabled()) {
                            disabled.insert(a->property(kIdProperty).toInt());
                            continue;
                        }
                        seen.clear();
                        a->trigger();
                        EXPECT_EQ(seen, std::vector<int>{a->property(kIdProperty).toInt()});
                    }
                    continue;
                }
                if (!w->isEnabled()) {
                    disabled.insert(id.toInt());
                    continue;
                }
                Work(w);
                EXPECT_EQ(seen, std::vector<int>{id.toInt()}) << "control " << id.toInt();
            }
    }
    // Disabled: the home pages without a deployed address, and what no
    // handler takes (the annotation tools and their styles, here without a view).
    for (int id : disabled)
        EXPECT_TRUE(!frame.commands().Handled(id) || id == tavro::kCmdMakerHome || id == tavro::kCmdProductHome) << id;
    for (int id : {tavro::kCmdMakerHome, tavro::kCmdProductHome, tavro::kToolHighlight, tavro::kCmdBold})
        EXPECT_EQ(disabled.count(id), 1u) << id;
    // The colour galleries report a pick with their id and the colour.
    for (int id : {377, 379, 384}) {
        plat::CommandEvent picked;
        frame.setCommandObserver([&](const plat::CommandEvent &e) { picked = e; });
        ASSERT_NE(ribbon->gallery(id), nullptr) << id;
        ribbon->gallery(id)->onPicked(12);  // row 1, column 1 after the heading
        EXPECT_EQ(picked.id, id);
        EXPECT_EQ(picked.value, 127 | 127 << 8 | 127 << 16);
    }
    frame.setCommandObserver([&](const plat::CommandEvent &e) { seen.push_back(e.id); });
    // The status bar's controls and the tab row report too.
    for (QWidget *w : {static_cast<QWidget *>(frame.layoutSwitch(569)), static_cast<QWidget *>(frame.zoomText())}) {
        seen.clear();
        Work(w);
        EXPECT_EQ(seen, std::vector<int>{w->property(kIdProperty).toInt()});
    }
    EXPECT_TRUE(frame.layoutSwitch(569)->isChecked());
    seen.clear();
    frame.zoomSlider()->setValue(620);
    EXPECT_EQ(seen, std::vector<int>{274});
}

TEST_F(MainFrame, PaneLayoutIsStoredAndAllHiddenComesBackAsShowPane) {
    {
        CMainFrame frame;
        frame.ActivateFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // Hide and show keep the ribbon's tab order.
        frame.RunPaneCommand(590);
        frame.RunPaneCommand(595);
        frame.RunPaneCommand(590);
        EXPECT_EQ(TabTexts(PaneTabs(frame)),
                  (QStringList{"Page", "Annotation", "Bookmark", "Search", "Contents", "Attachment"}));
        frame.RunPaneCommand(603);
        EXPECT_TRUE(ShownPanes(frame).isEmpty());
        EXPECT_TRUE(frame.showsShowPane());
        frame.RunPaneCommand(602);
        EXPECT_EQ(ShownPanes(frame).size(), 6);
        for (int id : {589, 590, 591, 593, 594, 595}) frame.RunPaneCommand(id);
        EXPECT_TRUE(frame.showsShowPane());
        frame.close();
    }
    uint32_t max = 7;
    std::string visible;
    ASSERT_TRUE(plat::ReadDword(ui.profile, Key("PaneInfo"), "Max", &max));
    ASSERT_TRUE(plat::ReadString(ui.profile, Key("PaneInfo"), "Visible", &visible));
    EXPECT_EQ(max, 0u);
    EXPECT_EQ(visible, "0 0 0 0 0 0 0 0 ");

    CMainFrame frame;
    frame.ActivateFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(ShownPanes(frame).isEmpty());
    // "Show Pane" in both groups (the View tab's made later takes it), and
    // with no pane chosen it only tells so.
    frame.ribbon()->buildTabs();
    int shownToggles = 0;
    for (QToolButton *b : frame.ribbon()->findChildren<QToolButton *>()) {
        const int id = b->property(kIdProperty).toInt();
        if (id == 602) shownToggles += !b->isHidden();
        if (id == 603) {
            EXPECT_TRUE(b->isHidden());
        }
    }
    EXPECT_EQ(shownToggles, 2);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    frame.RunPaneCommand(602);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "Select at least one Pane Setting from the [View] menu.");
    EXPECT_TRUE(frame.showsShowPane());
    frame.RunPaneCommand(596);
    EXPECT_EQ(ShownPanes(frame), QStringList{"Layer"});
    EXPECT_FALSE(frame.showsShowPane());
}

TEST_F(MainFrame, PlacementRoundTripsAndAnOffScreenPositionComesBack) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect normal(screen.x() + 40, screen.y() + 30, 700, 500);
    {
        CMainFrame frame;
        frame.setGeometry(normal);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.close();
    }
    std::string position;
    uint32_t maximised = 7;
    ASSERT_TRUE(plat::ReadString(ui.profile, Key("WindowPos"), "POSITION", &position));
    ASSERT_TRUE(plat::ReadDword(ui.profile, Key("WindowPos"), "MAXIMIZE", &maximised));
    EXPECT_EQ(position, QStringLiteral("%1, %2, %3, %4")
                            .arg(normal.left())
                            .arg(normal.top())
                            .arg(normal.right() + 1)
                            .arg(normal.bottom() + 1)
                            .toStdString());
    EXPECT_EQ(maximised, 0u);
    {
        CMainFrame frame;
        frame.ActivateFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_FALSE(frame.isMaximized());
        EXPECT_EQ(frame.geometry(), normal);
        // A second activation leaves the window where it is.
        frame.setGeometry(normal.translated(5, 5));
        frame.ActivateFrame();
        EXPECT_EQ(frame.geometry(), normal.translated(5, 5));
    }
    ui.profile.write(Key("WindowPos"), "MAXIMIZE", plat::ProfileValue::Dword(1));
    {
        CMainFrame frame;
        frame.ActivateFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_TRUE(frame.isMaximized());
        frame.close();
    }
    ASSERT_TRUE(plat::ReadDword(ui.profile, Key("WindowPos"), "MAXIMIZE", &maximised));
    EXPECT_EQ(maximised, 1u);

    ui.profile.write(Key("WindowPos"), "POSITION", plat::ProfileValue::String("-30000, -30000, -29400, -29600"));
    ui.profile.write(Key("WindowPos"), "MAXIMIZE", plat::ProfileValue::Dword(0));
    CMainFrame frame;
    frame.ActivateFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(screen.contains(frame.geometry())) << frame.geometry().x() << "," << frame.geometry().y();
    EXPECT_EQ(frame.geometry().size(), QSize(600, 400));
}

TEST(MainFramePlacement, BringOntoScreenKeepsVisibleRectangles) {
    const QRect primary(0, 0, 1920, 1080), second(1920, 0, 1280, 1024);
    const std::vector<QRect> screens = {primary, second};
    EXPECT_EQ(tavro::BringOntoScreen(QRect(100, 100, 800, 600), screens, primary), QRect(100, 100, 800, 600));
    EXPECT_EQ(tavro::BringOntoScreen(QRect(2500, 200, 800, 600), screens, primary), QRect(2500, 200, 800, 600));
    EXPECT_EQ(tavro::BringOntoScreen(QRect(5000, 200, 800, 600), screens, primary), QRect(560, 240, 800, 600));
    // Larger than the primary screen: its size is cut to the screen.
    EXPECT_EQ(tavro::BringOntoScreen(QRect(-9000, -9000, 4000, 3000), screens, primary), primary);
}

TEST_F(MainFrame, QuickMenusGiveTheirCommandsInOrder) {
    struct Case {
        const char *value;
        std::vector<int> shown;
    } cases[] = {
        {"e101 e103", {57601, 57603}}, {"e101  e103", {57601, 57603}}, {" e107 e101 ", {57607, 57601}},
        {"", {57601, 57603, 57607}},   {"   ", {57601, 57603, 57607}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tavro::QuickAccessIds(c.value), c.shown) << '"' << c.value << '"';
        ui.profile.write(plat::SettingsKeyPath(tavro::kProfileName), "QuickMenus", plat::ProfileValue::String(c.value));
        CMainFrame frame;
        EXPECT_EQ(frame.ribbon()->quickAccessShown(), c.shown) << '"' << c.value << '"';
    }
}

TEST_F(MainFrame, FontGalleryIsFilledOnTheUserInterfaceThread) {
    CMainFrame frame;
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.fontListReady(); }, 10000));
    const std::vector<plat::GalleryItem> &items = frame.fontCombo()->gallery()->items();
    ASSERT_GE(items.size(), 13u);
    EXPECT_EQ(items[0].kind, plat::GalleryItem::Kind::Heading);
    EXPECT_EQ(items[0].text, "All Fonts");
    EXPECT_EQ(items[1].text, "Courier");
    EXPECT_EQ(items[1].font.family(), "Courier New");
    EXPECT_EQ(items[6].text, "Helvetica-Bold");
    EXPECT_TRUE(items[6].font.bold());
    // Handed over from another thread, the faces are refused.
    bool added = true;
    std::thread([&] { added = frame.AddFontFaces({{"Other", "Other"}}); }).join();
    EXPECT_FALSE(added);
    EXPECT_FALSE(frame.fontList().hasFont("Other"));
    // A pick becomes the first recent face.
    frame.AddRecentFont(6);
    EXPECT_EQ(frame.fontCombo()->gallery()->items()[0].text, "Recently Used Fonts");
    EXPECT_EQ(frame.fontCombo()->gallery()->items()[1].text, "Helvetica-Bold");
}

TEST(ColorItems, FramesOfHotCheckedAndPlainItems) {
    const std::vector<plat::GalleryItem> items = tavro::ColorGalleryItems();
    ASSERT_EQ(items.size(), 72u);
    EXPECT_EQ(items[0].text, "Theme Colors");
    EXPECT_EQ(items[61].text, "Standard Colors");
    EXPECT_EQ(items[12].text, "Black, Text 1, Lighter 50%");
    // A full cell (row 0, index 1: white) in its three states, at 96 dpi.
    auto draw = [](int index, bool checked, bool hot) {
        QImage image(17, 17, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter p(&image);
        tavro::DrawColorItem(p, QRect(0, 0, 17, 17), index, checked, hot, 1.0);
        return image;
    };
    const QImage hot = draw(1, false, true), checked = draw(1, true, false), plain = draw(1, false, false);
    // The swatch spans x 2..14, y 2..14; the outer frame on its border.
    EXPECT_EQ(hot.pixel(2, 8), qRgb(242, 148, 54));
    EXPECT_EQ(hot.pixel(3, 8), qRgb(255, 226, 148));
    EXPECT_EQ(hot.pixel(8, 8), qRgb(255, 255, 255));
    EXPECT_EQ(checked.pixel(8, 2), qRgb(239, 72, 16));
    EXPECT_EQ(checked.pixel(8, 3), qRgb(255, 226, 148));
    EXPECT_EQ(plain.pixel(2, 8), qRgb(197, 197, 197));
    EXPECT_EQ(plain.pixel(14, 8), qRgb(197, 197, 197));
    EXPECT_EQ(plain.pixel(8, 2), qRgb(197, 197, 197));
    EXPECT_EQ(plain.pixel(8, 14), qRgb(197, 197, 197));
    EXPECT_EQ(plain.pixel(1, 8), qRgb(255, 0, 255));  // outside the swatch
    // A middle cell of a column block (row 3) has no top or bottom line.
    const QImage middle = draw(1 + 30, false, false);
    EXPECT_EQ(middle.pixel(8, 0), middle.pixel(8, 8));
    EXPECT_EQ(middle.pixel(8, 16), middle.pixel(8, 8));
    EXPECT_EQ(middle.pixel(2, 0), qRgb(197, 197, 197));
}

TEST_F(MainFrame, CustomisePageKeepsTheLimitTheEndsAndTheStoredValue) {
    CMainFrame frame;
    std::vector<int> offered;
    for (int id = 0; id < 20; ++id) offered.push_back(146 + id);
    tavro::CCustomQuickAccessPage page(frame.ribbon(), offered);
    const std::string settings = plat::SettingsKeyPath(tavro::kProfileName);
    auto stored = [&] {
        std::string value = "(none)";
        plat::ReadString(ui.profile, settings, "QuickMenus", &value);
        return value;
    };
    EXPECT_EQ(page.quickList()->count(), 3);
    // Moving the first up or the last down changes nothing.
    page.quickList()->setCurrentRow(0);
    page.OnMoveUp();
    page.quickList()->setCurrentRow(2);
    page.OnMoveDown();
    EXPECT_EQ(page.quickIds(), (std::vector<int>{57601, 57603, 57607}));
    page.quickList()->setCurrentRow(2);
    page.OnMoveUp();
    EXPECT_EQ(page.quickIds(), (std::vector<int>{57601, 57607, 57603}));
    EXPECT_EQ(page.quickList()->currentRow(), 1);
    EXPECT_EQ(stored(), "e101 e107 e103");
    // The bar shows the new order at once, left to right.
    EXPECT_EQ(frame.ribbon()->quickAccessShown(), (std::vector<int>{57601, 57607, 57603}));

    // Up to 18; the 19th is refused with the limit message.
    for (int i = 0; i < 15; ++i) {
        page.commandList()->setCurrentRow(i);
        page.OnAdd();
    }
    EXPECT_EQ(page.quickIds().size(), 18u);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    page.commandList()->setCurrentRow(16);
    page.OnAdd();
    EXPECT_EQ(page.quickIds().size(), 18u);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "You can register quick access toolbar up to 18");
    EXPECT_EQ(frame.ribbon()->quickAccessShown().size(), 18u);

    // Each removal is stored; the one that empties the list is not.
    page.quickList()->setCurrentRow(17);
    page.OnRemove();
    EXPECT_EQ(stored(), "e101 e107 e103 92 93 94 95 96 97 98 99 9a 9b 9c 9d 9e 9f");
    while (page.quickList()->count() > 1) {
        page.quickList()->setCurrentRow(0);
        page.OnRemove();
    }
    EXPECT_EQ(stored(), "9f");
    page.quickList()->setCurrentRow(0);
    page.OnRemove();
    EXPECT_TRUE(frame.ribbon()->quickAccessShown().empty());
    EXPECT_EQ(stored(), "9f");

    // Reset asks first; Yes gives the defaults.
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    page.OnReset();
    EXPECT_EQ(page.quickIds(), (std::vector<int>{57601, 57603, 57607}));
    EXPECT_EQ(stored(), "e101 e103 e107");
}

TEST_F(MainFrame, SplashRepaintsOnANewTextAndIgnoresCloseRequests) {
    CMainFrame batch(CMainFrame::Options{true, false});
    EXPECT_EQ(batch.splash(), nullptr);

    CMainFrame frame;
    tavro::CFernbowSplashWnd *splash = frame.splash();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(tavro::CFernbowSplashWnd::current(), splash);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash->geometry().center(), screen.center()) << "centred on the primary screen";
    QCoreApplication::processEvents();
    const int before = splash->paintCount();
    splash->SetSplashText("Loading icons...");
    splash->SetSplashText("Loading icons...");
    EXPECT_EQ(splash->paintCount(), before + 1);

    EXPECT_FALSE(splash->close());
    EXPECT_TRUE(splash->isVisible());

    QTest::mouseClick(splash, Qt::LeftButton);
    EXPECT_EQ(tavro::CFernbowSplashWnd::current(), nullptr);
    tavro::CFernbowSplashWnd::ShowSplashProgress(41024);  // ignored without a splash
    QCoreApplication::processEvents();
}

}  // namespace

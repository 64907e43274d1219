#include "support/ui/qt/GrabCheck.h"
#include "ui/qt/Ribbon.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace plat {
namespace {

// Command ids as the frame numbers them.
enum : int {
    kHand = 146,
    kSelect = 147,
    kZoom = 148,
    kZoomIn = 149,
    kFitPage = 151,
    kFullScreen = 142,
    kFontFace = 375,
    kFontSize = 376,
    kFontColor = 377,
    kRotate = 184,
    kLines = 380,
    kOpen = 57601,
    kSave = 57603,
    kRecentTab = 389,
    kSampleTab = 666,
    kLauncher = 9000,
    kHomeTab = 408,
    kViewTab = 132,
};

class RibbonTest : public testing::Test {
protected:
    void SetUp() override {
        ribbon_ = new Ribbon;
        window_.setMenuWidget(ribbon_);
        window_.setCentralWidget(new QWidget);
        window_.resize(900, 400);
        RibbonTab *home = ribbon_->addTab(kHomeTab, "Home");
        RibbonGroup *tools = home->addGroup(145, "&Tools");
        tools->addButton(kHand, "Hand", ButtonSize::Large, ButtonKind::Toggle);
        tools->addButton(kSelect, "Text Selection", ButtonSize::Large, ButtonKind::Toggle);
        zoom_ = tools->addButton(kZoom, "Zoom", ButtonSize::Large, ButtonKind::Popup);
        tools->addMenuItem(zoom_, kZoomIn, "Zoom In");
        tools->addMenuItem(zoom_, kFitPage, "Fit Page");
        tools->setLauncher(kLauncher);
        RibbonGroup *font = home->addGroup(374, "&Font");
        faces_ = font->addGalleryCombo(kFontFace, 150, 30, QSize(290, 508));
        std::vector<GalleryItem> faces{{GalleryItem::Kind::Heading, 0, "Recent Fonts", {}, {}, false}};
        for (const char *face : {"DejaVu Sans", "DejaVu Serif", "Nanum Gothic"})
            faces.push_back({GalleryItem::Kind::Item, 0, face, {}, QFont(face), true});
        faces_->gallery()->setItems(faces);
        QComboBox *size = font->addComboBox(kFontSize, true, 60);
        size->addItems({"8", "10", "12", "14"});
        color_ = font->addButton(kFontColor, "Font Color", ButtonSize::Small, ButtonKind::Popup, true);
        GalleryItem heading{GalleryItem::Kind::Heading, 0, "Theme Colors", {}, {}, false};
        menuGallery_ = font->addMenuGallery(color_, kFontColor, QSize(17, 17), 5);
        std::vector<GalleryItem> colors{heading};
        for (int i = 0; i < 10; ++i)
            colors.push_back({GalleryItem::Kind::Item, 0x10 * i, "c", QColor::fromHsv(i * 36, 200, 220), {}, false});
        menuGallery_->setItems(colors);
        font->beginGroup();
        font->addSpinBox(kLines, 0, 12, 50);
        RibbonTab *view = ribbon_->addTab(kViewTab, "View");
        RibbonGroup *v = view->addGroup(177, "&View");
        v->addButton(kFullScreen, "Full Screen", ButtonSize::Large, ButtonKind::Split);
        v->addButton(kRotate, "Rotate", ButtonSize::Small);
        ribbon_->addQuickAccess(kOpen, "Open");
        ribbon_->addQuickAccess(kSave, "Save", false);
        ribbon_->setCommandHandler([this](const CommandEvent &e) { events_.push_back(e); });
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QToolButton *button(int id) { return qobject_cast<QToolButton *>(ribbon_->control(id)); }

    QMainWindow window_;
    Ribbon *ribbon_ = nullptr;
    QToolButton *zoom_ = nullptr;
    QToolButton *color_ = nullptr;
    RibbonGallery *menuGallery_ = nullptr;
    RibbonGalleryCombo *faces_ = nullptr;
    std::vector<CommandEvent> events_;
};

TEST_F(RibbonTest, ControlsFireTheirCommandIds) {
    QTest::mouseClick(button(kHand), Qt::LeftButton);
    QTest::mouseClick(button(kLauncher), Qt::LeftButton);
    ribbon_->menuItem(kFitPage)->trigger();
    auto *size = qobject_cast<QComboBox *>(ribbon_->control(kFontSize));
    size->lineEdit()->setText("11");  // not in the list
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    size->lineEdit()->setText("12");  // in the list
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    qobject_cast<QSpinBox *>(ribbon_->control(kLines))->setValue(3);
    QTest::mouseClick(ribbon_->quickAccessButton(kOpen), Qt::LeftButton);
    ASSERT_EQ(events_.size(), 7u);
    EXPECT_EQ(events_[0].id, kHand);
    EXPECT_EQ(events_[0].value, 1);  // toggled down
    EXPECT_EQ(events_[1].id, kLauncher);
    EXPECT_EQ(events_[2].id, kFitPage);
    EXPECT_EQ(events_[3].id, kFontSize);
    EXPECT_EQ(events_[3].text, "11");
    EXPECT_EQ(events_[4].id, kFontSize);
    EXPECT_EQ(events_[4].text, "12");
    EXPECT_EQ(events_[4].index, 2);
    EXPECT_EQ(events_[5].id, kLines);
    EXPECT_EQ(events_[5].value, 3);
    EXPECT_EQ(events_[6].id, kOpen);
}

TEST_F(RibbonTest, TheUpdateHookEnablesAndChecksWithoutFiring) {
    ribbon_->setUpdateHook([](int id, CommandState &s) {
        if (id == kHand) s.checked = true;
        if (id == kSelect || id == kZoomIn || id == kOpen) s.enabled = false;
        if (id == kZoom) s.enabled = false;  // popups keep themselves enabled
    });
    ribbon_->updateCommands();
    EXPECT_TRUE(button(kHand)->isChecked());
    EXPECT_FALSE(button(kSelect)->isEnabled());
    EXPECT_FALSE(ribbon_->menuItem(kZoomIn)->isEnabled());
    EXPECT_TRUE(ribbon_->menuItem(kFitPage)->isEnabled());
    EXPECT_FALSE(ribbon_->quickAccessButton(kOpen)->isEnabled());
    EXPECT_TRUE(zoom_->isEnabled());
    EXPECT_TRUE(events_.empty());
    QTest::mouseClick(button(kSelect), Qt::LeftButton);  // disabled: nothing
    EXPECT_TRUE(events_.empty());

    // States come from the hook alone: an update while a modal box has the
    // window disabled leaves nothing disabled after it.
    ribbon_->setUpdateHook([](int, CommandState &) {});
    ribbon_->setEnabled(false);
    ribbon_->updateCommands();
    ribbon_->setEnabled(true);
    ribbon_->updateCommands();
    EXPECT_TRUE(button(kSelect)->isEnabled());
    EXPECT_TRUE(ribbon_->menuItem(kZoomIn)->isEnabled());
    EXPECT_TRUE(ribbon_->quickAccessButton(kOpen)->isEnabled());
}

TEST_F(RibbonTest, NarrowWindowsCollapseGroupsFromTheRightAndCaptionsWrap) {
    // A caption much wider than its icon takes two lines, not an ellipsis.
    EXPECT_EQ(button(kSelect)->text(), "Text\nSelection");
    EXPECT_EQ(button(kSelect)->toolTip(), "Text Selection");
    EXPECT_EQ(button(kHand)->text(), "Hand");
    RibbonTab *home = ribbon_->tab(0);
    auto unsqueezed = [&] {
        for (QToolButton *b : home->findChildren<QToolButton *>())
            if (b->isVisible() && b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->toolTip().toStdString();
            }
    };
    QApplication::processEvents();
    for (RibbonGroup *g : home->groups()) EXPECT_FALSE(g->isCollapsed()) << g->caption().toStdString();
    unsqueezed();

    // Too narrow for both: the right group becomes one button; the left
    // keeps its full width.
    window_.resize(home->groups()[0]->expandedWidth() + home->groups()[1]->collapsedWidth() + 40, 400);
    QApplication::processEvents();
    ASSERT_FALSE(home->groups()[0]->isCollapsed());
    RibbonGroup *font = home->groups()[1];
    ASSERT_TRUE(font->isCollapsed());
    EXPECT_TRUE(font->collapsedButton()->isVisible());
    EXPECT_FALSE(ribbon_->control(kLines)->isVisible());
    unsqueezed();

    // Its button opens the controls in a pop-up; a use there fires and
    // closes it, and the controls go back into the group.
    QTest::mouseClick(font->collapsedButton(), Qt::LeftButton);
    QWidget *popup = font->openPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ribbon_->control(kLines)->window(), popup);
    EXPECT_TRUE(ribbon_->control(kLines)->isVisible());
    qobject_cast<QSpinBox *>(ribbon_->control(kLines))->setValue(4);
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back().id, kLines);
    QApplication::processEvents();
    EXPECT_EQ(font->openPopup(), nullptr);
    EXPECT_EQ(ribbon_->control(kLines)->window(), &window_);
    EXPECT_FALSE(ribbon_->control(kLines)->isVisible());

    // Wide again: every group shows its controls.
    window_.resize(1400, 400);
    QApplication::processEvents();
    for (RibbonGroup *g : home->groups()) EXPECT_FALSE(g->isCollapsed());
    EXPECT_TRUE(ribbon_->control(kLines)->isVisible());
    unsqueezed();
}

TEST_F(RibbonTest, TheGalleryReportsThePickedItem) {
    menuGallery_->resize(menuGallery_->sizeHint());
    const QRect third = menuGallery_->itemRect(3);
    ASSERT_FALSE(third.isEmpty());
    EXPECT_TRUE(menuGallery_->itemRect(0).isEmpty());  // the heading
    QTest::mouseClick(menuGallery_, Qt::LeftButton, {}, third.center());
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].id, kFontColor);
    EXPECT_EQ(events_[0].index, 3);
    EXPECT_EQ(events_[0].value, 0x20);
    EXPECT_EQ(menuGallery_->selected(), 3);

    faces_->showPopup();
    RibbonGallery *list = faces_->gallery();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(faces_->popup()));
    EXPECT_GT(list->itemRect(2).width(), 200);  // as wide as the popup
    QTest::mouseClick(list, Qt::LeftButton, {}, list->itemRect(2).center());
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].id, kFontFace);
    EXPECT_EQ(events_[1].text, "DejaVu Serif");
    EXPECT_EQ(faces_->currentText(), "DejaVu Serif");
    EXPECT_FALSE(faces_->popup()->isVisible());
}

TEST_F(RibbonTest, ATabWithABuilderIsMadeWhenFirstShownOrWhenAControlIsLookedUp) {
    constexpr int kLaterTab = 265, kAbout = 57664, kPrefs = 33040;
    int made = 0;
    auto build = [&](int id) {
        return [&, id](RibbonTab &tab) {
            ++made;
            tab.addGroup(597, "Help")->addButton(id, "Button");
        };
    };
    RibbonTab *later = ribbon_->addTab(kLaterTab, "Help", build(kAbout));
    RibbonTab *last = ribbon_->addTab(kLaterTab + 1, "More", build(kPrefs));
    ribbon_->setUpdateHook([](int id, CommandState &state) { state.enabled = id != kAbout; });
    EXPECT_EQ(ribbon_->tabBar()->tabText(2), "Help") << "the caption shows at once";
    EXPECT_FALSE(later->isBuilt());
    EXPECT_EQ(made, 0);

    ribbon_->setCurrentTab(2);
    EXPECT_TRUE(later->isBuilt());
    EXPECT_FALSE(last->isBuilt());
    EXPECT_EQ(made, 1);
    QToolButton *about = nullptr;
    for (QToolButton *b : later->findChildren<QToolButton *>())
        if (ControlCommandId(b) == kAbout) about = b;
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible()) << "shown with the tab";
    EXPECT_FALSE(about->isEnabled()) << "its state is asked for when it is made";
    QTest::mouseClick(about, Qt::LeftButton);
    EXPECT_TRUE(events_.empty());

    // A look-up makes every tab, and no builder runs twice.
    ribbon_->setCurrentTab(0);
    EXPECT_NE(ribbon_->control(kPrefs), nullptr);
    EXPECT_TRUE(last->isBuilt());
    ribbon_->setCurrentTab(3);
    ribbon_->buildTabs();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(later->groups().size(), 1u);
}

TEST_F(RibbonTest, TabsQuickAccessBackstageAndMinimise) {
    ribbon_->setCurrentTab(1);
    EXPECT_TRUE(button(kRotate)->isVisible());
    EXPECT_FALSE(button(kHand)->isVisible());
    EXPECT_EQ(ribbon_->quickAccessShown(), std::vector<int>{kOpen});
    EXPECT_FALSE(ribbon_->quickAccessButton(kSave)->isVisible());
    ribbon_->setQuickAccessShown(kSave, true);
    EXPECT_EQ(ribbon_->quickAccessShown(), (std::vector<int>{kOpen, kSave}));
    EXPECT_TRUE(ribbon_->quickAccessButton(kSave)->isVisible());
    ribbon_->setQuickAccessOrder({kSave, 12345, kSave});  // unknown and repeated ids are passed over
    EXPECT_EQ(ribbon_->quickAccessShown(), (std::vector<int>{kSave, kOpen}));
    QApplication::processEvents();
    EXPECT_LT(ribbon_->quickAccessButton(kSave)->x(), ribbon_->quickAccessButton(kOpen)->x());

    // The backstage is filled when first made, once.
    int filled = 0;
    ribbon_->setBackstageBuilder([&](RibbonBackstage &made) {
        ++filled;
        made.addPage("Recent", new QWidget);
    });
    RibbonBackstage *stage = ribbon_->backstage();
    EXPECT_EQ(ribbon_->backstage(), stage);
    EXPECT_EQ(filled, 1);
    // The Sample page is made when first shown, once.
    int made = 0;
    auto *sample = new QLabel("sample");
    stage->addPage("Sample", [&] {
        ++made;
        return sample;
    });
    stage->addCommand(kOpen, "Open");
    QTest::mouseClick(ribbon_->fileButton(), Qt::LeftButton);
    EXPECT_TRUE(ribbon_->isBackstageVisible());
    EXPECT_EQ(stage->geometry(), window_.rect());
    EXPECT_EQ(made, 0);
    QTest::mouseClick(stage->buttons()[2], Qt::LeftButton);  // back, Recent, Sample
    EXPECT_EQ(stage->currentPage(), 1);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(sample->isVisible());
    stage->showPage(0);
    stage->showPage(1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(stage->pageCount(), 2);
    // The chosen page's button is dark on white: both show in its picture.
    const QImage chosen = stage->buttons()[2]->grab().toImage();
    int light = 0, dark = 0;
    for (int y = 0; y < chosen.height(); ++y)
        for (int x = 0; x < chosen.width(); ++x) (qGray(chosen.pixel(x, y)) > 230 ? light : dark) += 1;
    EXPECT_GT(light, dark);
    EXPECT_GT(dark, 10);
    // Escape closes it from wherever the focus is inside.
    stage->buttons()[1]->setFocus();
    QTest::keyClick(stage->buttons()[1], Qt::Key_Escape);
    EXPECT_FALSE(ribbon_->isBackstageVisible());
    QTest::mouseClick(ribbon_->fileButton(), Qt::LeftButton);
    ASSERT_TRUE(ribbon_->isBackstageVisible());
    QTest::mouseClick(stage->buttons()[3], Qt::LeftButton);  // Open
    EXPECT_FALSE(ribbon_->isBackstageVisible());
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].id, kOpen);

    stage->clear();
    EXPECT_EQ(stage->pageCount(), 0);
    EXPECT_EQ(stage->buttons().size(), 1u);  // the back button
    QMenu fileMenu;
    fileMenu.addAction("Open");
    ribbon_->setFileMenu(&fileMenu);
    QTest::mouseClick(ribbon_->fileButton(), Qt::LeftButton);
    EXPECT_TRUE(fileMenu.isVisible());
    EXPECT_FALSE(ribbon_->isBackstageVisible());
    fileMenu.close();

    const int full = ribbon_->sizeHint().height();
    ribbon_->setMinimised(true);
    EXPECT_LT(ribbon_->sizeHint().height(), full);
    ribbon_->setMinimised(false);
    EXPECT_EQ(ribbon_->sizeHint().height(), full);
}

TEST_F(RibbonTest, TheRibbonIsDrawn) {
    QImage strip(32 * 2, 32, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::red);
    EXPECT_TRUE(ribbon_->icons().addStrip(strip, 32, {0, kSelect}));
    EXPECT_FALSE(ribbon_->icons().addStrip(strip, 32, {1, 2, 3}));  // too short
    ribbon_->refreshIcons();
    const QImage icon = button(kSelect)->icon().pixmap(32, 32).toImage();
    EXPECT_EQ(icon.pixelColor(16, 16), QColor(Qt::red));
    EXPECT_DRAWN(ribbon_, "ribbon", 16);
}

}  // namespace
}  // namespace plat

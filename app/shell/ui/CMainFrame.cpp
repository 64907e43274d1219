#include "shell/ui/CMainFrame.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "book/CPDFBook.h"
#include "panes/CPaneColorSet.h"
#include "shell/SampleCatalog.h"
#include "shell/ShellFolders.h"
#include "shell/ShellHelpers.h"
#include "shell/ShellStrings.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CBackstagePageSample.h"
#include "shell/ui/CCustomQuickAccessPage.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/FrameLooks.h"
#include "shell/ui/ShellGalleryItems.h"
#include "shell/ui/ShellText.h"
#include "shell/ui/fullscreen/FullScreenSession.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/qt/Ribbon.h"
#include "ui/qt/RibbonStrips.h"

namespace tavro {

using plat::ButtonKind;
using plat::ButtonSize;

namespace {

constexpr int kPaneIds[kPaneCount] = {365, 366, 367, 368, 369, 370, 371, 372};
constexpr int kSplashCloseMs = 1000;
constexpr int kStartLook = 13;
// The installed fonts are listed this long after the frame is made.
constexpr int kFontListDelayMs = 500;
// The ribbon's own texts.
constexpr int kRibbonCustomiseString = 4591, kRibbonMinimiseString = 4592, kBackstageBackString = 4593;
constexpr int kMoreCommandsString = 4594;

plat::Profile *TheProfile() { return plat::services().profile; }

std::string Key(const char *subkey) { return plat::ProfileKeyPath(kProfileName, subkey); }

}  // namespace

QString RibbonCaption(int id) {
    const QString text = ShellText(id);
    const qsizetype at = text.indexOf('\n');
    if (at < 0) return text;
    const qsizetype end = text.indexOf('\n', at + 1);
    return text.mid(at + 1, end < 0 ? -1 : end - at - 1);
}

QString RibbonDescription(int id) {
    const QString text = ShellText(id);
    const qsizetype at = text.indexOf('\n');
    return at < 0 ? QString() : text.left(at);
}

std::vector<int> QuickAccessIds(const std::string &value) {
    std::vector<int> ids;
    std::vector<std::string> tokens;
    SplitString(value, " ", tokens);
    for (const std::string &token : tokens) {
        if (token.empty()) continue;
        char *end = nullptr;
        const long id = std::strtol(token.c_str(), &end, 16);
        if (end != token.c_str() && id > 0) ids.push_back(int(id));
    }
    if (ids.empty()) ids = {kCmdFileOpen, kCmdFileSave, kCmdFilePrint};
    return ids;
}

QRect BringOntoScreen(const QRect &rect, const std::vector<QRect> &screens, const QRect &primary) {
    for (const QRect &s : screens)
        if (s.intersects(rect)) return rect;
    QRect r(QPoint(0, 0), rect.size().boundedTo(primary.size()));
    r.moveCenter(primary.center());
    return r;
}

// Adds the controls of one group with the captions of their strings and the
// group's widths scaled to the screen.
class RibbonTabBuilder {
public:
    RibbonTabBuilder(plat::RibbonTab *tab, double scale) : tab_(tab), scale_(scale) {}

    RibbonTabBuilder &group(int id, int captionId = 0) {
        group_ = tab_->addGroup(id, RibbonCaption(captionId ? captionId : id));
        return *this;
    }
    plat::RibbonGroup *current() const { return group_; }
    QToolButton *button(int id, ButtonSize size = ButtonSize::Large, bool iconOnly = false,
                        ButtonKind kind = ButtonKind::Push) {
        QToolButton *b = group_->addButton(id, RibbonCaption(id), size, kind, iconOnly);
        const QString tip = RibbonDescription(id);
        if (!tip.isEmpty()) b->setToolTip(RibbonCaption(id).remove('&') + "\n" + tip);
        return b;
    }
    QToolButton *small(int id, bool iconOnly = false) { return button(id, ButtonSize::Small, iconOnly); }
    QToolButton *popup(int id, std::initializer_list<int> items, ButtonSize size = ButtonSize::Large,
                       bool checkable = false) {
        QToolButton *b = button(id, size, false, ButtonKind::Popup);
        for (int item : items) group_->addMenuItem(b, item, RibbonCaption(item), checkable);
        return b;
    }
    void start() { group_->beginGroup(); }
    // First, previous, the page combo and its count label, next, last.
    void pageNavigation() {
        start();
        small(kCmdFirstPage, true);
        small(kCmdPrevPage, true);
        group_->addComboBox(kCmdPageBox, true, px(50));
        group_->addLabel(kCtrlPageCountLabel, QString(), px(60));
        small(kCmdNextPage, true);
        small(kCmdLastPage, true);
    }
    // Zoom out, the zoom-percent box, zoom in.
    void zoomBox() {
        small(kCmdZoomOut, true);
        group_->addEdit(kCmdZoomBox, px(50))->setText(QStringLiteral("100%"));
        small(kCmdZoomIn, true);
    }
    void searchGroup() {
        group(162);
        group_->addEdit(kCmdFindBox, px(100));
        small(kCmdFindNext);
        small(kCmdFindPrevious);
    }
    int px(int width) const { return int(width * scale_ + 0.5); }

private:
    plat::RibbonTab *tab_;
    plat::RibbonGroup *group_ = nullptr;
    double scale_;
};

CMainFrame::CMainFrame(Options options)
    : options_(options), commandHost_(MakeCommandHost(*this)),
      commands_(std::make_unique<FrameCommands>(*commandHost_)) {
    setWindowTitle(ShellText(57344, "Tavro Reader 3.0"));
    if (!options_.batch) {
        splash_ = CFernbowSplashWnd::CreateSplash(this);
        progress(41020);
    }
    progress(41021);
    CreateStatusBar();
    progress(41022);
    progress(41023);
    CreateRibbon();
    progress(41024);
    LoadPaneLayout();
    // The look went on before the panes were made.
    ApplyPaneColors();
    BindAccelerators();
    InstallFullScreenCommands(*this);
    // The saved log-in of the content service, when one is configured.
    if (ContentServiceWindows *windows = GetContentServiceWindows()) windows->AutoLogin(&login_);
    UpdateLoginControl();
    // What the view does not use comes to the frame.
    view()->setFrameHandler([this](uint32_t code, intptr_t lParam) { return OnDocEvent(code, lParam); });
    view()->setZoomListener([this](int percent) { ShowZoom(percent); });
    if (splash_) {
        splash_->SetSplashText(QString());
        splash_->startCloseTimer(kSplashCloseMs);
    }
}

namespace {
CMainFrame *gMainFrame = nullptr;
}  // namespace

CMainFrame *CMainFrame::MainFrame() { return gMainFrame; }
void CMainFrame::RegisterAsMainWindow() { gMainFrame = this; }

CMainFrame::~CMainFrame() {
    // The view outlives this body (it is a child widget): its last events
    // find no frame.
    view()->setFrameHandler(nullptr);
    view()->setZoomListener(nullptr);
    UnbindPanes();
    if (gMainFrame == this) gMainFrame = nullptr;
    WaitForUpdateChecks();
    WaitForFontList();
    if (splash_ && CFernbowSplashWnd::current() == splash_.data()) CFernbowSplashWnd::DestroySplash();
}

void CMainFrame::progress(int stringId) {
    if (!options_.batch) CFernbowSplashWnd::ShowSplashProgress(stringId);
}

// --- ribbon

void CMainFrame::CreateRibbon() {
    ribbon_ = new plat::Ribbon;
    ribbon_->setAccessibleName(ShellText(481));
    setMenuWidget(ribbon_);
    ribbon_->setFileButton(RibbonCaption(501), RibbonDescription(501));
    ribbon_->setOwnTexts(ShellText(kRibbonCustomiseString, "Customize Quick Access Toolbar"),
                         ShellText(kRibbonMinimiseString, "Minimize the Ribbon"),
                         ShellText(kBackstageBackString, "Back"));
    KeepApplicationPalette(ribbon_);
    ApplyThemeIndex(kStartLook);
    LoadCommandIcons();
    for (int id = kCmdStatusSinglePage; id <= kCmdStatusTwoPageScroll; ++id)
        if (ribbon_->icons().has(id, 16)) layoutSwitch(id)->setIcon(ribbon_->icons().icon(id, 16));
    backstagePages_ = {389, 666};
    ribbon_->setBackstageBuilder([this](plat::RibbonBackstage &backstage) { CreateBackstage(backstage); });
    // The first tab is current and made now; the others when first shown.
    ribbon_->addTab(408, RibbonCaption(408), [this](plat::RibbonTab &t) { BuildHomeTab(t); });
    using Build = void (CMainFrame::*)(plat::RibbonTab &);
    const std::pair<int, Build> later[] = {{409, &CMainFrame::BuildEditTab},
                                           {132, &CMainFrame::BuildViewTab},
                                           {213, &CMainFrame::BuildAnnotationsTab},
                                           {kTabAnnotationEdit, &CMainFrame::BuildAnnotationEditTab},
                                           {265, &CMainFrame::BuildHelpTab}};
    for (const auto &[id, build] : later)
        // Clang (the sanitizer builds) captures no structured binding by name.
        ribbon_->addTab(id, RibbonCaption(id), [this, tabBuild = build](plat::RibbonTab &t) {
            (this->*tabBuild)(t);
            ShowStateOnLateTab();
        });
    startFontList();

    ribbon_->addTabRowButton(kCmdSecuredDocument, RibbonCaption(kCmdSecuredDocument), true)->setVisible(false);
    ribbon_->addTabRowButton(kCmdLogin, RibbonCaption(kCmdLogin), false);
    ribbon_->addTabRowButton(kCmdAppAbout, RibbonCaption(kCmdAppAbout), true);

    std::string quick;
    if (plat::Profile *profile = TheProfile())
        plat::ReadString(*profile, plat::SettingsKeyPath(kProfileName), "QuickMenus", &quick);
    const std::vector<int> shown = QuickAccessIds(quick);
    for (int id : shown) ribbon_->addQuickAccess(id, RibbonCaption(id), true);
    // The commands the customise menu offers besides.
    for (int id : std::initializer_list<int>{kCmdFileOpen, kCmdFileSave, kCmdFileSaveAs, kCmdFilePrint, kCmdFileClose})
        if (std::find(shown.begin(), shown.end(), id) == shown.end())
            ribbon_->addQuickAccess(id, RibbonCaption(id), false);

    uint32_t minimised = 0;
    if (plat::Profile *profile = TheProfile())
        plat::ReadDword(*profile, plat::SettingsKeyPath(kProfileName), "RibbonMin", &minimised);
    ribbon_->setMinimised(minimised != 0);

    ribbon_->setCommandHandler([this](const plat::CommandEvent &event) { onCommand(event); });
    QAction *more = ribbon_->customiseMenu()->addAction(ShellText(kMoreCommandsString, "More Commands..."));
    connect(more, &QAction::triggered, this, [this] { onCommand({kCmdCustomizeQuickAccess, -1, 0, {}}); });
    ribbon_->setUpdateHook(
        [this](int id, plat::CommandState &state) { CommandState(id, &state.enabled, &state.checked); });
}

void CMainFrame::LoadCommandIcons() { LoadIconSet(false); }

void CMainFrame::LoadBasicIcons() { LoadIconSet(true); }

void CMainFrame::LoadIconSet(bool basic) {
    // The seam's strips (tools/ui-gallery's make-ribbon-icons) in the
    // Resource folder beside the program.
    ribbon_->icons().clear();
    iconStrips_ = plat::LoadProgramStrips(ribbon_->icons(), basic);
    const QImage file(QStringLiteral(":/shell/art/icon-300.png"));
    if (!file.isNull()) ribbon_->fileButton()->setIcon(QIcon(QPixmap::fromImage(file)));
}

void CMainFrame::CreateBackstage(plat::RibbonBackstage &backstage) {
    recentPage_ = new QListWidget;
    recentPage_->setObjectName(QStringLiteral("recentPage"));
    connect(recentPage_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const std::string path = item->data(Qt::UserRole).toString().toStdString();
        ribbon_->backstage()->close();
        if (recentHandler_) recentHandler_(path);
    });
    FillRecentPage();
    backstage.addPage(RibbonCaption(389), recentPage_);
    // The Sample page reads the samples folder and draws its buttons: made
    // when first shown.
    backstage.addPage(RibbonCaption(666), [this] { return MakeSamplePage(); });
    for (int id : std::initializer_list<int>{kCmdFileOpen, kCmdFileSave, kCmdFileSaveAs, kCmdFilePrint, kCmdSaveAsType,
                                             kCmdReduceFileSize, kCmdSetPassword, kCmdRemovePassword,
                                             kCmdDocumentProperties, kCmdHeader, kCmdFooter, kCmdWatermark,
                                             kCmdRemoveWatermarks, kCmdPreferences, kCmdFileClose})
        backstage.addCommand(id, RibbonCaption(id));
}

QListWidget *CMainFrame::recentPage() const {
    ribbon_->backstage();
    return recentPage_;
}

QWidget *CMainFrame::MakeSamplePage() {
    // The user's samples folder starts as a copy of the program's.
    const std::string samples = SamplesFolder();
    SeedSamplesFolder(GetProgramFolder() + "/Resource/Samples", samples);
    samplePage_ = new CBackstagePageSample_View(samples, [this](const std::string &path) {
        ribbon_->backstage()->close();
        const std::string copy = CopySampleToWorkFolder(path, GetTempWorkFolder());
        if (!copy.empty() && recentHandler_) recentHandler_(copy);
    });
    if (const Look *look = LookOf(themeIndex_))
        samplePage_->ApplyLook(accent_, QColor(look->text), QColor(look->window));
    return samplePage_;
}

bool CMainFrame::OpenBackstagePage(int captionId) {
    const auto at = std::find(backstagePages_.begin(), backstagePages_.end(), captionId);
    if (at == backstagePages_.end()) return false;
    ribbon_->backstage()->open();
    ribbon_->backstage()->showPage(int(at - backstagePages_.begin()));
    return true;
}

void CMainFrame::BuildToolsGroup(RibbonTabBuilder &tab, bool home) {
    tab.group(145);
    tab.button(home ? kCmdHandAlias : kToolHand, ButtonSize::Large, false, ButtonKind::Toggle);
    tab.button(home ? kCmdTextSelectAlias : kToolTextSelect, ButtonSize::Large, false, ButtonKind::Toggle);
    tab.popup(home ? kCmdZoomMenuAlias : kCmdZoomMenu,
              {kCmdZoomIn, kCmdZoomOut, kCmdFitPage, kCmdFitWidth, kCmdFitHeight, kCmdZoom25, kCmdZoom50, kCmdZoom100,
               kCmdZoom125, kCmdZoom150, kCmdZoom200, kCmdZoom400});
}

namespace {

double ScaleOf(QWidget *w) { return w->logicalDpiX() / 96.0; }

}  // namespace

void CMainFrame::BuildHomeTab(plat::RibbonTab &made) {
    RibbonTabBuilder tab(&made, ScaleOf(this));
    BuildToolsGroup(tab, true);
    tab.group(177);
    tab.pageNavigation();
    tab.start();
    tab.zoomBox();
    tab.popup(kCmdLayoutMenuAlias, {kCmdSinglePage, kCmdTwoPages, kCmdSinglePageScroll, kCmdTwoPageScroll},
              ButtonSize::Small, true);
    tab.group(276);
    tab.button(kCmdInkAlias);
    tab.button(kToolTypewriter);
    tab.button(kCmdImageAlias);
    tab.popup(kCmdAnnotToolsMenu,
              {kCmdTextBoxAlias, kCmdStickyNoteAlias, kCmdAreaHighlightAlias, kCmdHighlightAlias, kCmdStrikeOutAlias,
               kCmdUnderlineAlias, kToolRectangle, kToolEllipse, kToolLine, kToolFileAttach, kCmdFlattenAlias});
    tab.searchGroup();
    tab.group(601);
    QToolButton *show = tab.button(kCmdShowPane);
    QToolButton *hide = tab.button(kCmdHidePane);
    paneToggles_.push_back({show, hide});
}

void CMainFrame::BuildEditTab(plat::RibbonTab &made) {
    RibbonTabBuilder tab(&made, ScaleOf(this));
    BuildToolsGroup(tab, false);
    tab.group(139);
    tab.button(kCmdCopy);
    tab.button(kCmdSelectAll);
    tab.button(kCmdDeselect);
    tab.group(kGroupScrap);
    for (int id : {kToolScrapText, kToolScrapRect, kToolScrapFree}) tab.button(id);
    tab.group(kGroupEditTool);
    tab.button(kCmdEditWordButton);
    tab.button(kCmdEditTextButton);
    tab.group(kGroupDeleteTool);
    tab.button(kCmdDeleteTextButton);
    tab.button(kCmdDeleteAreaButton);
    tab.small(kToolDeleteFree);
    tab.group(kGroupForm);
    tab.button(kCmdImportFormData);
    tab.button(kCmdExportFormData);
    tab.small(kCmdFlattenFormData);
    tab.button(kCmdHighlightFields, ButtonSize::Small, false, ButtonKind::Toggle);
    // Shown while an edit tool is current.
    tab.group(kGroupTextEditing);
    textEditGroup_ = tab.current();
    editFontCombo_ =
        tab.current()->addGalleryCombo(kCtrlEditFontFace, tab.px(150), tab.px(30), QSize(tab.px(290), tab.px(508)));
    editFontCombo_->setAccessibleName(QStringLiteral("Font Face"));
    if (!fontList_.entries().empty()) editFontCombo_->gallery()->setItems(FontGalleryItems(fontList_));
    QComboBox *size = tab.current()->addComboBox(kCtrlEditFontSize, true, tab.px(60));
    for (const char *s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        size->addItem(QString::fromLatin1(s));
    colorGallery(tab, tab.popup(kCtrlEditFontColor, {}, ButtonSize::Small), kCtrlEditFontColor,
                 {kCmdMoreEditTextColor});
    textEditGroup_->setVisible(textEditShown_);
}

void CMainFrame::showTextEditGroup(bool shown) {
    textEditShown_ = shown;
    if (textEditGroup_ && textEditGroup_->isVisible() != shown) textEditGroup_->setVisible(shown);
}

void CMainFrame::ShowStateOnLateTab() {
    // What the frame showed on the tabs made before: the page list, the
    // zoom, the pane toggle, the find result and the boxes' texts.
    RebuildPageList(activeView_ ? activeView_->book() : nullptr);
    for (QLineEdit *box : ribbon_->findChildren<QLineEdit *>())
        if (box->property("tavroCommandId").toInt() == kCmdZoomBox && !box->hasFocus()) box->setText(zoomText_->text());
    for (auto &[show, hide] : paneToggles_) {
        show->setVisible(showPaneShown_);
        hide->setVisible(!showPaneShown_);
    }
    if (findNotFound_) MarkFindBoxes(false);
    for (const auto &[control, text] : controlTexts_) showControlText(control, text.toStdU16String());
}

void CMainFrame::BuildViewTab(plat::RibbonTab &made) {
    RibbonTabBuilder tab(&made, ScaleOf(this));
    BuildToolsGroup(tab, false);
    tab.group(169);
    tab.pageNavigation();
    tab.start();
    tab.small(kCmdHistoryBack);
    tab.small(kCmdHistoryForward);
    tab.group(168);
    tab.zoomBox();
    tab.start();
    tab.popup(kCmdZoomToolsMenu, {kToolZoomIn, kToolZoomOut}, ButtonSize::Small);
    tab.group(177);
    tab.popup(kCmdLayoutMenu, {kCmdSinglePage, kCmdTwoPages, kCmdSinglePageScroll, kCmdTwoPageScroll},
              ButtonSize::Large, true);
    tab.popup(kCmdRotateMenu, {kCmdRotateClockwise, kCmdRotateCounter});
    tab.button(kCmdRefresh);
    tab.start();
    tab.button(kCmdSlideShow);
    tab.start();
    tab.button(kCmdFullScreen);
    tab.group(189);
    tab.button(kCmdTurnOffEffect, ButtonSize::Large, false, ButtonKind::Toggle);
    tab.small(kCmdTurnAuto);
    tab.small(kCmdTurnSideways);
    tab.small(kCmdTurnVertical);
    tab.group(588);
    QToolButton *show = tab.button(kCmdShowPane);
    QToolButton *hide = tab.button(kCmdHidePane);
    paneToggles_.push_back({show, hide});
    for (int id = kCmdFirstPaneToggle; id < kCmdFirstPaneToggle + kPaneCount; ++id)
        tab.current()->addCheckBox(id, RibbonCaption(id));
    tab.searchGroup();
}

void CMainFrame::BuildAnnotationsTab(plat::RibbonTab &made) {
    RibbonTabBuilder tab(&made, ScaleOf(this));
    BuildToolsGroup(tab, false);
    tab.group(214);
    tab.button(kToolTypewriter);
    tab.button(kToolTextBox);
    tab.group(217);
    for (int id : {kToolAreaHighlight, kToolHighlight, kToolStrikeOut, kToolUnderline, kToolRedact}) tab.button(id);
    tab.group(221);
    tab.button(kToolStickyNote);
    tab.group(223);
    for (int id : {kToolRectangle, kToolEllipse, kToolLine, kToolInk}) tab.small(id);
    tab.group(166);
    tab.small(kToolImage);
    tab.small(kToolFileAttach);
    tab.small(kToolSound);
    tab.group(273);
    tab.button(kCmdFlattenAnnots);
    tab.small(kCmdFlattenSelected);
    tab.small(kCmdDeleteAllAnnots);
    tab.group(kGroupPopupNotes);
    tab.small(kCmdOpenAllPopups);
    tab.small(kCmdCloseAllPopups);
    tab.group(kGroupShowAnnots);
    tab.small(kCmdShowAllAnnots);
    tab.small(kCmdHideAllAnnots);
    QToolButton *filter = tab.popup(kCmdAnnotFilterMenu, {kCmdAllAuthors, kCmdOnlyMine}, ButtonSize::Small, true);
    for (int id = kCmdFirstAuthorFilter; id <= kCmdLastAuthorFilter; ++id)
        tab.current()->addMenuItem(filter, id, RibbonCaption(id), true);
    tab.current()->addMenuItem(filter, kCmdAllTypes, RibbonCaption(kCmdAllTypes), true);
    for (int id = kCmdFirstTypeFilter; id <= kCmdLastTypeFilter; ++id)
        tab.current()->addMenuItem(filter, id, RibbonCaption(id), true);
    tab.group(kGroupExchangeAnnots);
    tab.small(kCmdExportAllAnnots);
    tab.small(kCmdExportSelectedAnnots);
    tab.small(kCmdImportAnnots);
    tab.group(kGroupReview);
    tab.small(kCmdManageStamps);
    tab.small(kCmdReviewer);
}

void CMainFrame::BuildAnnotationEditTab(plat::RibbonTab &made) {
    RibbonTabBuilder tab(&made, ScaleOf(this));
    BuildToolsGroup(tab, false);
    tab.group(374);
    fontCombo_ =
        tab.current()->addGalleryCombo(kCtrlFontFace, tab.px(150), tab.px(30), QSize(tab.px(290), tab.px(508)));
    fontCombo_->setAccessibleName(QStringLiteral("Font Face"));
    if (!fontList_.entries().empty()) fontCombo_->gallery()->setItems(FontGalleryItems(fontList_));
    fontCombo_->setEditText(QStringLiteral("Helvetica"));
    QComboBox *size = tab.current()->addComboBox(kCtrlFontSize, true, tab.px(60));
    for (const char *s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        size->addItem(QString::fromLatin1(s));
    size->setCurrentText(QStringLiteral("12"));
    colorGallery(tab, tab.popup(kCtrlFontColor, {}, ButtonSize::Small), kCtrlFontColor, {kCmdMoreTextColor});
    tab.start();
    for (int id : {kCmdBold, kCmdItalic, kCmdTextUnderline, kCmdTextStrikeOut}) tab.small(id, true);
    tab.group(33262);
    for (int id : {kCmdAlignTextLeft, kCmdAlignTextCenter, kCmdAlignTextRight, kCmdJustifyText}) tab.small(id);
    tab.group(378);
    tab.current()->addLabel(380, RibbonCaption(380), tab.px(options_.korean ? 70 : 91));
    QComboBox *width = tab.current()->addComboBox(kCtrlLineWidth, true, tab.px(50));
    for (int i = 1; i <= 10; ++i) width->addItem(QString::number(i) + QStringLiteral(".0"));
    tab.group(381);
    colorGallery(tab, tab.popup(kCtrlLineColor, {}, ButtonSize::Small), kCtrlLineColor, {kCmdMoreLineColor});
    colorGallery(tab, tab.popup(kCtrlFillColor, {}, ButtonSize::Small), kCtrlFillColor,
                 {kCmdNoFill, kCmdMoreFillColor});
    tab.group(385);
    tab.start();
    tab.small(kCmdOpacityDown, true);
    tab.current()->addEdit(kCtrlOpacity, tab.px(50))->setText(QStringLiteral("100"));
    tab.small(kCmdOpacityUp, true);
    tab.group(629);
    for (int id :
         {kCmdMatchWidth, kCmdAlignLeft, kCmdAlignTop, kCmdMatchHeight, kCmdAlignRight, kCmdAlignBottom, kCmdMatchSize})
        tab.small(id);
}

void CMainFrame::colorGallery(RibbonTabBuilder &tab, QToolButton *button, int id, std::initializer_list<int> items) {
    const QSize cell(tab.px(17), tab.px(17));
    SetUpColorGallery(tab.current()->addMenuGallery(button, id, cell, 10), ScaleOf(this));
    for (int item : items) tab.current()->addMenuItem(button, item, RibbonCaption(item));
}

void CMainFrame::SetRecentFiles(const std::vector<std::string> &paths) {
    recentFiles_ = paths;
    if (recentPage_) FillRecentPage();
}

void CMainFrame::FillRecentPage() {
    recentPage_->clear();
    for (const std::string &path : recentFiles_) {
        const QString full = QString::fromStdString(path);
        auto *item = new QListWidgetItem(full.section('/', -1) + QStringLiteral("\n") + full, recentPage_);
        item->setData(Qt::UserRole, full);
        item->setToolTip(full);
    }
}

std::vector<int> CMainFrame::QuickAccessCandidates() const {
    std::vector<int> ids = {kCmdFileOpen,  kCmdFileSave,  kCmdFileSaveAs,
                            kCmdFilePrint, kCmdFileClose, kCmdDocumentProperties};
    ribbon_->buildTabs();
    for (QToolButton *b : ribbon_->findChildren<QToolButton *>()) {
        const int id = b->property("tavroCommandId").toInt();
        if (id > 0 && !RibbonCaption(id).isEmpty() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

// --- font list

void CMainFrame::startFontList() {
    fontList_.build(CollectFontList(false), ShellString(701, "All Fonts"));
    for (plat::RibbonGalleryCombo *combo : {fontCombo_, editFontCombo_})
        if (combo) combo->gallery()->setItems(FontGalleryItems(fontList_));
    // The installed faces are listed once start-up is over: the scan holds
    // the engine's font table, which opening the document and drawing its
    // first page wait for.
    QTimer::singleShot(kFontListDelayMs, this, [this] {
        QPointer<CMainFrame> self(this);
        fontWorker_ = std::thread([self] {
            // Plain data only; the items are made on the user-interface thread.
            std::vector<FontListEntry> faces = CollectFontList(true);
            QMetaObject::invokeMethod(
                qApp,
                [self, faces = std::move(faces)] {
                    if (self) self->AddFontFaces(faces);
                },
                Qt::QueuedConnection);
        });
    });
}

plat::RibbonGalleryCombo *CMainFrame::fontCombo() const {
    ribbon_->buildTabs();
    return fontCombo_;
}

void CMainFrame::WaitForFontList() {
    if (fontWorker_.joinable()) fontWorker_.join();
}

bool CMainFrame::AddFontFaces(const std::vector<FontListEntry> &faces) {
    if (QThread::currentThread() != thread()) return false;  // the gallery is the user-interface thread's
    fontList_.build(faces, ShellString(701, "All Fonts"));
    for (plat::RibbonGalleryCombo *combo : {fontCombo_, editFontCombo_})
        if (combo) combo->gallery()->setItems(FontGalleryItems(fontList_));
    fontListReady_ = true;
    return true;
}

void CMainFrame::AddRecentFont(int index) {
    const auto &entries = fontList_.entries();
    if (index < 0 || size_t(index) >= entries.size() || entries[size_t(index)].heading) return;
    fontList_.addRecentFont(entries[size_t(index)].text, index, ShellString(702, "Recently Used Fonts"));
    for (plat::RibbonGalleryCombo *combo : {fontCombo_, editFontCombo_})
        if (combo) combo->gallery()->setItems(FontGalleryItems(fontList_));
}

void CMainFrame::BuildHelpTab(plat::RibbonTab &made) {
    RibbonTabBuilder tab(&made, ScaleOf(this));
    tab.group(597);
    tab.button(kCmdShortcut);
    tab.button(kCmdCheckUpdates);
    tab.button(kCmdAppAbout);
    tab.start();
    tab.button(kCmdMakerHome);
    tab.button(kCmdProductHome);
    tab.start();
    tab.button(kCmdPreferences);
}

// --- looks

void CMainFrame::ApplyThemeIndex(int index) {
    const Look *look = LookOf(index);
    if (!look) return;  // index 3: nothing is applied
    themeIndex_ = index;
    accent_ = QColor(look->accent);
    ribbon_->fileButton()->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: white; border: none; padding: 3px 14px; }")
            .arg(look->accent));
    // On the tab row alone: a style sheet over the whole ribbon would have
    // every control polished through it.
    ribbon_->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar { background: %1; color: %2; } QTabBar::tab:selected { color: %3; }")
            .arg(look->ribbon, look->text, look->accent));
    ApplyLookPalette(this, *look);
    ApplyPaneColors();
    // The backstage is a window of its own: its Sample page is told.
    if (samplePage_) samplePage_->ApplyLook(accent_, QColor(look->text), QColor(look->window));
}

// --- status bar

void CMainFrame::CreateStatusBar() {
    QStatusBar *bar = statusBar();
    const double scale = ScaleOf(this);
    auto *layouts = new QButtonGroup(bar);
    layouts->setExclusive(true);
    for (int id = kCmdStatusSinglePage; id <= kCmdStatusTwoPageScroll; ++id) {
        auto *b = new QToolButton(bar);
        b->setProperty("tavroCommandId", id);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setText(RibbonCaption(id));
        b->setToolTip(RibbonCaption(kCmdLayoutMenu).remove('&') + ": " + RibbonCaption(id));
        b->setIcon(QIcon(QPixmap::fromImage(plat::DrawPlainIcon(id, 16))));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        layouts->addButton(b, id);
        layoutSwitch_.push_back(b);
        connect(b, &QToolButton::clicked, this, [this, id] { onCommand({id, -1, 0, {}}); });
        bar->addPermanentWidget(b);
    }
    layoutSwitch_.front()->setChecked(true);

    zoomText_ = new QToolButton(bar);
    zoomText_->setProperty("tavroCommandId", kCmdZoomText);
    zoomText_->setAutoRaise(true);
    zoomText_->setText(QStringLiteral("100%"));
    zoomText_->setToolTip(RibbonCaption(kCmdZoomText));
    zoomText_->setStyleSheet(
        QStringLiteral("QToolButton { padding-left: %1px; padding-right: %1px; }").arg(int(8 * scale + 0.5)));
    connect(zoomText_, &QToolButton::clicked, this, [this] { onCommand({kCmdZoomText, -1, 0, zoomText_->text()}); });
    bar->addPermanentWidget(zoomText_);

    auto *minus = new QToolButton(bar);
    minus->setProperty("tavroCommandId", kCmdZoomOut);
    minus->setAutoRaise(true);
    minus->setText(QStringLiteral("\u2212"));
    minus->setToolTip(RibbonCaption(kCmdZoomOut));
    connect(minus, &QToolButton::clicked, this, [this] { onCommand({kCmdZoomOut, -1, 0, {}}); });
    bar->addPermanentWidget(minus);

    zoomSlider_ = new QSlider(Qt::Horizontal, bar);
    zoomSlider_->setProperty("tavroCommandId", kCmdZoomSlider);
    zoomSlider_->setRange(0, 1000);
    zoomSlider_->setValue(500);
    zoomSlider_->setFixedWidth(int(130 * scale + 0.5));
    zoomSlider_->setToolTip(RibbonDescription(kCmdZoomSlider).isEmpty() ? RibbonCaption(kCmdZoomSlider)
                                                                        : RibbonDescription(kCmdZoomSlider));
    zoomSlider_->setAccessibleName(RibbonCaption(kCmdZoomSlider));
    connect(zoomSlider_, &QSlider::valueChanged, this, [this](int value) {
        onCommand({kCmdZoomSlider, -1, value, {}});
    });
    bar->addPermanentWidget(zoomSlider_);

    auto *plus = new QToolButton(bar);
    plus->setProperty("tavroCommandId", kCmdZoomIn);
    plus->setAutoRaise(true);
    plus->setText(QStringLiteral("+"));
    plus->setToolTip(RibbonCaption(kCmdZoomIn));
    connect(plus, &QToolButton::clicked, this, [this] { onCommand({kCmdZoomIn, -1, 0, {}}); });
    bar->addPermanentWidget(plus);
}

QToolButton *CMainFrame::layoutSwitch(int id) const {
    const int at = id - kCmdStatusSinglePage;
    return at >= 0 && at < int(layoutSwitch_.size()) ? layoutSwitch_[size_t(at)] : nullptr;
}

void CMainFrame::SelectLayoutSwitch(int id) {
    if (id >= kCmdSinglePage && id <= kCmdTwoPageScroll) id += kCmdStatusSinglePage - kCmdSinglePage;
    if (QToolButton *b = layoutSwitch(id)) b->setChecked(true);
}

// --- panes

void CMainFrame::LoadPaneLayout() {
    // The defaults: page, annotation, bookmark, search and contents.
    paneFlags_ = {1, 1, 1, 0, 1, 1, 0, 0};
    if (plat::Profile *profile = TheProfile()) {
        uint32_t max = uint32_t(-1);
        std::string visible;
        plat::ReadDword(*profile, Key("PaneInfo"), "Max", &max);
        plat::ReadString(*profile, Key("PaneInfo"), "Visible", &visible);
        if (int(max) != -1 && !visible.empty()) {
            int f[kPaneCount] = {};
            std::sscanf(visible.c_str(), "%d %d %d %d %d %d %d %d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6],
                        &f[7]);
            for (int i = 0; i < kPaneCount; ++i) paneFlags_[size_t(i)] = f[i];
        }
    }
    for (int i = 0; i < kPaneCount; ++i) {
        auto *dock = new QDockWidget(ShellText(kPaneIds[i]), this);
        dock->setObjectName(QStringLiteral("pane%1").arg(kPaneIds[i]));
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        auto *body = new QAbstractScrollArea(dock);
        dock->setWidget(body);
        panes_[size_t(i)] = dock;
        // A placeholder's tab chosen: its pane is made in its place.
        connect(dock, &QDockWidget::visibilityChanged, this, [this, i](bool visible) {
            if (visible)
                QTimer::singleShot(0, this, [this, i] {
                    if (ShownPaneTab() == i) MakePane(i);
                });
        });
    }
    int active = -1;
    for (int i = 0; i < kPaneCount && active < 0; ++i)
        if (paneFlags_[size_t(i)]) active = i;
    InstallPanes(active);
    layoutDone_ = true;
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::South);
    addDockWidget(Qt::LeftDockWidgetArea, panes_[0]);
    for (int i = 1; i < kPaneCount; ++i) tabifyDockWidget(panes_[0], panes_[size_t(i)]);
    for (int i = 0; i < kPaneCount; ++i)
        if (!paneFlags_[size_t(i)]) panes_[size_t(i)]->hide();
    if (active >= 0) panes_[size_t(active)]->raise();
    UpdatePaneToggle();
}

void CMainFrame::UpdatePaneToggle() {
    int shown = 0;
    for (int f : paneFlags_) shown += f != 0;
    showPaneShown_ = shown == 0;
    for (auto &[show, hide] : paneToggles_) {
        show->setVisible(showPaneShown_);
        hide->setVisible(!showPaneShown_);
    }
    ribbon_->updateCommands();
}

void CMainFrame::showPanes(bool shown) {
    int active = -1;
    for (int i = 0; i < kPaneCount; ++i) {
        const bool on = shown && paneFlags_[size_t(i)];
        if (on && active < 0) {
            active = i;
            MakePane(i);
        }
        panes_[size_t(i)]->setVisible(on);
    }
    if (active >= 0) panes_[size_t(active)]->raise();
}

void CMainFrame::RunPaneCommand(int id) {
    if (id >= kCmdFirstPaneToggle && id < kCmdFirstPaneToggle + kPaneCount) {
        const size_t i = size_t(id - kCmdFirstPaneToggle);
        paneFlags_[i] = paneFlags_[i] ? 0 : 1;
        if (paneFlags_[i]) MakePane(int(i));
        panes_[i]->setVisible(paneFlags_[i] != 0);
        if (paneFlags_[i]) panes_[i]->raise();
        // A pane that names where its keys go (the search pane's query box) takes them.
        if (QWidget *proxy = paneFlags_[i] ? panes_[i]->focusProxy() : nullptr) proxy->setFocus(Qt::OtherFocusReason);
        UpdatePaneToggle();
    } else if (id == kCmdHidePane) {
        showPanes(false);
        showPaneShown_ = true;
        for (auto &[show, hide] : paneToggles_) {
            show->setVisible(true);
            hide->setVisible(false);
        }
    } else if (id == kCmdShowPane) {
        int shown = 0;
        for (int f : paneFlags_) shown += f != 0;
        if (shown == 0) {
            if (plat::Prompt *prompt = plat::services().prompt) prompt->messageBox(ShellString(4270), "", 0);
            return;
        }
        showPanes(true);
        UpdatePaneToggle();
    }
}

void CMainFrame::SavePaneLayout() {
    plat::Profile *profile = TheProfile();
    if (!profile) return;
    int max = 0;
    std::string visible;
    for (int f : paneFlags_) {
        max += f;
        visible += std::to_string(f) + " ";
    }
    profile->write(Key("PaneInfo"), "Max", plat::ProfileValue::Dword(uint32_t(max)));
    profile->write(Key("PaneInfo"), "Visible", plat::ProfileValue::String(visible));
}

// --- placement

void CMainFrame::ActivateFrame() {
    if (!firstActivation_) {
        if (!isVisible()) show();
        return;
    }
    firstActivation_ = false;
    std::string position;
    uint32_t maximise = 0;
    if (plat::Profile *profile = TheProfile()) {
        plat::ReadString(*profile, Key("WindowPos"), "POSITION", &position);
        plat::ReadDword(*profile, Key("WindowPos"), "MAXIMIZE", &maximise);
    }
    if (position.empty()) {
        showMaximized();
        return;
    }
    int l = 0, t = 0, r = 0, b = 0;
    std::sscanf(position.c_str(), "%d, %d, %d, %d", &l, &t, &r, &b);
    std::vector<QRect> screens;
    QRect primary(0, 0, 1024, 768);
    for (QScreen *s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
    if (QScreen *s = QGuiApplication::primaryScreen()) primary = s->availableGeometry();
    const QRect rect = BringOntoScreen(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), screens, primary);
    setGeometry(rect);
    if (maximise)
        showMaximized();
    else
        showNormal();
}

void CMainFrame::SaveWindowPlacement() {
    plat::Profile *profile = TheProfile();
    if (!profile) return;
    QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (!r.isValid()) r = geometry();
    char text[96];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d", r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    profile->write(Key("WindowPos"), "POSITION", plat::ProfileValue::String(text));
    profile->write(Key("WindowPos"), "MAXIMIZE", plat::ProfileValue::Dword(isMaximized() ? 1 : 0));
    const std::string settings = plat::SettingsKeyPath(kProfileName);
    profile->write(settings, "RibbonPos", plat::ProfileValue::Dword(0));
    profile->write(settings, "RibbonMin", plat::ProfileValue::Dword(ribbon_->isMinimised() ? 1 : 0));
}

void CMainFrame::closeEvent(QCloseEvent *event) {
    ShellMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    SaveWindowPlacement();
    SavePaneLayout();
}

void CMainFrame::showEvent(QShowEvent *event) {
    ShellMainWindow::showEvent(event);
    // Some platforms hand the activation to the splash shown before.
    activateWindow();
}

// --- commands

void CMainFrame::onCommand(const plat::CommandEvent &event) {
    if (observer_) observer_(event);
    if (OnControlNotify(event)) return;
    dispatchCommand(event.id);
}

// --- page combo

void CMainFrame::RebuildPageList(CPDFBook *book) {
    const int count = book && book->IsOpen() ? book->m_pageCount : 0;
    QStringList entries;
    for (int page = 1; page <= count; ++page) {
        char16_t label[100] = {};
        const int n = book->GetPageLabel(page, label, 100);
        entries << (n > 0 ? QString::fromUtf16(label) : QString::number(page));
    }
    for (QComboBox *combo : ribbon_->findChildren<QComboBox *>()) {
        if (combo->property("tavroCommandId").toInt() != kCmdPageBox) continue;
        combo->clear();
        combo->addItems(entries);
        FitPageBox(combo, entries);
    }
    SyncPageCombo(book);
}

void CMainFrame::FitPageBox(QComboBox *combo, const QStringList &labels) {
    // The box grows to show the longest label whole, never below its built width.
    const char *kBuiltWidth = "tavroBuiltWidth";
    if (!combo->property(kBuiltWidth).isValid()) combo->setProperty(kBuiltWidth, combo->width());
    const QFontMetrics metrics = combo->fontMetrics();
    int longest = 0;
    for (const QString &label : labels) longest = std::max(longest, metrics.horizontalAdvance(label));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    // The line edit's own margins inside the box.
    const int text = longest + 2 * metrics.averageCharWidth();
    const QSize needed =
        combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), combo);
    combo->setFixedWidth(std::max(combo->property(kBuiltWidth).toInt(), needed.width()));
}

void CMainFrame::SyncPageCombo(CPDFBook *book) {
    const bool open = book && book->IsOpen();
    const int current = open ? book->m_currentPage : 0;
    const bool labels = open && book->GetPageLabel(1, nullptr, 0) >= 0;
    const QString count =
        open ? QString::fromStdString(FormatPageOfCount(current, book->m_pageCount, labels)) : QString();
    for (QComboBox *combo : ribbon_->findChildren<QComboBox *>()) {
        if (combo->property("tavroCommandId").toInt() != kCmdPageBox) continue;
        if (current > 0 && combo->count() >= current) {
            combo->setCurrentIndex(current - 1);
            combo->setEditText(combo->itemText(current - 1));
        }
    }
    for (QLabel *label : ribbon_->findChildren<QLabel *>())
        if (label->property("tavroCommandId").toInt() == kCtrlPageCountLabel) label->setText(count);
    // The page commands' states follow at once, not at the next update round.
    ribbon_->updateCommands();
}

}  // namespace tavro

#pragma once
// The main frame: the seam's ribbon with the six tabs,
// the tab-row controls, the File backstage and the quick-access bar; the
// status bar with the layout switch, the zoom text and the zoom slider; the
// eight side panes as tabified dock widgets; the stored placement and pane
// layout; and the page combo with its page-count label.
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "commands/CommandIds.h"
#include "panes/ui/CPaneBase.h"
#include "shell/ContentServiceWindows.h"
#include "shell/FrameCommands.h"
#include "shell/FrameEvents.h"
#include "shell/ShellGalleries.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/ShellMainWindow.h"
#include "ui/core/ModuleLoader.h"

class CPDFBook;
class QComboBox;
class QDockWidget;
class QLabel;
class QListWidget;
class QLineEdit;
class QSlider;
class QToolBar;
class QTimer;
class QToolButton;

namespace plat {
class MessageBar;
class Profile;
class RibbonGalleryCombo;
class RibbonGroup;
class RibbonBackstage;
class RibbonTab;
class Ribbon;
struct CommandEvent;
}  // namespace plat

namespace tavro {

class RibbonTabBuilder;
class FrameCommandBridge;
class CSignedPDFBar;
class CXTPStyleDialog;
class CBackstagePageSample_View;
class CPaneBase;
class PaneThemeSource;

constexpr int kPaneCount = 8;

// The caption of a control's string ("description\ncaption\n\nkey tip"):
// the part after the first line break, the whole text when there is none.
QString RibbonCaption(int id);
// The description: the part before the line break, empty without one.
QString RibbonDescription(int id);

// The quick-access commands of a "QuickMenus" value: hexadecimal ids split
// at blanks, empty tokens skipped; Open, Save and Print when it gives none.
std::vector<int> QuickAccessIds(const std::string &value);

// A stored window rectangle that lies outside every screen comes back
// centred on the primary screen (its size kept within that screen).
QRect BringOntoScreen(const QRect &rect, const std::vector<QRect> &screens, const QRect &primary);

class CMainFrame : public ShellMainWindow, public FrameEventHost {
public:
    struct Options {
        bool batch = false;   // no splash in batch mode
        bool korean = false;  // the user-interface language is Korean
    };
    explicit CMainFrame(Options options);
    CMainFrame() : CMainFrame(Options{}) {}
    ~CMainFrame() override;

    plat::Ribbon *ribbon() const { return ribbon_; }
    // The pane's dock (the frame's own pane made first).
    QDockWidget *paneDock(int index);
    const std::array<int, kPaneCount> &paneFlags() const { return paneFlags_; }
    QToolButton *zoomText() const { return zoomText_; }
    QSlider *zoomSlider() const { return zoomSlider_; }
    // The status bar's layout switch buttons 567..570.
    QToolButton *layoutSwitch(int id) const;
    CFernbowSplashWnd *splash() const { return splash_; }

    // Sees every command before it runs (tests, the view's own commands).
    void setCommandObserver(std::function<void(const plat::CommandEvent &)> observer) {
        observer_ = std::move(observer);
    }

    // The first call restores the stored placement (maximised on the first
    // start); later calls only show the window.
    void ActivateFrame();
    void SaveWindowPlacement();
    void SavePaneLayout();
    // Runs a pane command: 589..596 toggle a pane, 602 shows, 603 hides.
    void RunPaneCommand(int id);
    // True while "Show Pane" (602) is the toggle in the two pane groups.
    bool showsShowPane() const { return showPaneShown_; }

    // The page combos and the page-count labels follow the book.
    void RebuildPageList(CPDFBook *book);
    void SyncPageCombo(CPDFBook *book);
    // The font-face gallery: the worker's faces arrive in a
    // posted call; refused (false) off the user-interface thread.
    bool AddFontFaces(const std::vector<FontListEntry> &faces);
    void AddRecentFont(int index);
    // The backstage's Recent page: the recent documents, newest first; a
    // click hands the path to the handler.
    void SetRecentFiles(const std::vector<std::string> &paths);
    void setRecentHandler(std::function<void(const std::string &)> handler) { recentHandler_ = std::move(handler); }
    bool OpenBackstagePage(int captionId) override;
    // The Recent page (the backstage made first).
    QListWidget *recentPage() const;
    // Null until the backstage first shows the Sample page.
    tavro::CBackstagePageSample_View *samplePage() const { return samplePage_; }

    // The commands the customise page offers.
    std::vector<int> QuickAccessCandidates() const;
    // Waits for the font-list worker (before the engine stops).
    void WaitForFontList();
    // The Annotation Edit tab's font box (the tabs made first).
    plat::RibbonGalleryCombo *fontCombo() const;
    const FontGalleryList &fontList() const { return fontList_; }
    bool fontListReady() const { return fontListReady_; }

    // The look of the theme table's index: our own colour set
    // on the frame's palette and the ribbon's File button and tab row;
    // index 3 applies nothing. The start look is 13.
    void ApplyThemeIndex(int index);
    int themeIndex() const { return themeIndex_; }
    // How many of the 21 icon strips loaded.
    int iconStrips() const { return iconStrips_; }
    QColor themeAccent() const { return accent_; }

    // Moves the status bar's layout switch (567..570; 180..183 map on them).
    void SelectLayoutSwitch(int id);
    // The status bar's zoom text and slider show the zoom.
    void ShowZoom(int percent);

    // --- commands (the table is shell/FrameCommands)
    // View first, then the frame's own table, then the application's
    // handlers; a command whose update rule disables it is not run.
    bool dispatchCommand(int id) override;
    bool commandFromView(int id) override;
    // The update rule of a command (enabled and checked); a command no
    // handler takes is disabled.
    void CommandState(int id, bool *enabled, bool *checked);
    FrameCommands &commands() { return *commands_; }
    int currentThemeCommand() const;
    // The application's main frame (null before the program registers it).
    static CMainFrame *MainFrame();
    void RegisterAsMainWindow();
    // The number themed dialogs take from the frame (12 at creation).
    int dialogTheme() const { return dialogTheme_; }
    // A themed dialog while it is open: the frame re-themes it on a look change.
    void addThemedDialog(CXTPStyleDialog *dialog);

    // --- the content service
    // The log-in button (620) in the look of the frame's log-in.
    void UpdateLoginControl();
    const ServiceLoginFields &login() const { return login_; }
    bool accountPopupOpen() const { return accountPopupOpen_; }
    // The pause before the next advertisement runs (inactive: none due).
    const QTimer *advertisementTimer() const { return advertisementTimer_; }

    // --- the page view and the panes
    // The active page view (null: none); the frame does not own it.
    void setActiveView(FrameView *view) { activeView_ = view; }
    // The pane behind index (null: the frame's own stand-in over the dock).
    void setPane(int index, FramePane *pane);
    // A pane that is its own dock widget takes the placeholder's place (its
    // object name, title, features and tab), while the frame lays out its
    // panes; later calls do nothing.
    void setPane(int index, FramePane *pane, QDockWidget *dock);

    // --- document events
    // WM_DOC_EVENT the view passed on: 0 without an active view. The
    // frame-command event runs its lParam as a command.
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam);
    // WM_SHOW_NOTICE: shows (creating it on first use) or hides the bar.
    void OnShowNotice(bool show);
    CSignedPDFBar *signedBar() const { return signedBar_; }
    void ShowSecuredBadge(bool shown);
    // After the first showing and when full screen ends: the frame is
    // activated; the first time only, the command line's merge and convert
    // posts and the batch commands run.
    void OnDocumentLoaded();
    // The command line's "/mergefile:" and "/convert_pdf:" paths and batch mode.
    struct StartupWork {
        bool merge = false, convert = false;
        int batchMode = 0;  // 1 annot_export, 2 annot_del
    };
    void setStartupWork(StartupWork work) { startup_ = work; }
    // Waits for the update checks the user started; the program's exit
    // calls it before the services go.
    void WaitForUpdateChecks();
    // The document took the book opened (WM_DOC_EVENT 513).
    void setDocumentOpenedHandler(std::function<void(CPDFBook *, intptr_t)> handler) {
        openedHandler_ = std::move(handler);
    }
    // The window keeps the size it was given: no stored placement.
    void KeepPlacement() { firstActivation_ = false; }

    // --- FrameEventHost
    FrameView *activeView() override { return activeView_; }
    FramePane *pane(int index) override;
    void syncPageCombo(CPDFBook *book) override { SyncPageCombo(book); }
    void rebuildPageList(CPDFBook *book) override { RebuildPageList(book); }
    void clearStatusMessage() override;
    // Only closing the document hides the badge: the signed bar goes with it.
    void showSecuredBadge(bool shown) override {
        ShowSecuredBadge(shown);
        if (!shown) OnShowNotice(false);
    }
    void showControlText(int control, const std::u16string &text) override;
    void markGalleryColor(int gallery, uint32_t color) override;
    void showTextEditGroup(bool shown) override;
    void rememberTextColor(uint32_t color) override;
    void rememberColor(int which, uint32_t color) override;
    void showRibbonTab(int id) override;
    void documentOpened(CPDFBook *book, intptr_t lParam) override;
    void fullScreenClosed() override;
    void showScriptsStopped(bool shown) override;
    // The find boxes carry this property while their search found nothing.
    static constexpr const char *kFindBoxNotFound = "tavroNotFound";
    void showFindResult(bool found) override;
    plat::MessageBar *scriptsBar() const { return scriptsBar_; }
    uint32_t rememberedColor(int which) const;  // 0 text, 1 line, 2 fill

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void OnDropFiles(const std::vector<std::string> &paths, QPoint at) override;

private:
    static void FitPageBox(QComboBox *combo, const QStringList &labels);
    void CreateRibbon();
    void BuildToolsGroup(RibbonTabBuilder &tab, bool home);
    void BuildHomeTab(plat::RibbonTab &made);
    void BuildEditTab(plat::RibbonTab &made);
    void BuildViewTab(plat::RibbonTab &made);
    void BuildAnnotationsTab(plat::RibbonTab &made);
    void BuildAnnotationEditTab(plat::RibbonTab &made);
    void BuildHelpTab(plat::RibbonTab &made);
    // A tab made after the first showing takes what the others show.
    void ShowStateOnLateTab();
    // The backstage's pages and commands, when it is first used.
    void CreateBackstage(plat::RibbonBackstage &backstage);
    void FillRecentPage();
    QWidget *MakeSamplePage();
    // The full icon set (the looks 32908..32912) or the basic set.
    void LoadCommandIcons();
    void LoadBasicIcons();
    void LoadIconSet(bool basic);
    void colorGallery(RibbonTabBuilder &tab, QToolButton *button, int id, std::initializer_list<int> items);
    void startFontList();
    void CreateStatusBar();
    void LoadPaneLayout();
    void UpdatePaneToggle();
    // The pane shown first in place of its placeholder (CMainFramePanes.cpp).
    void InstallPanes(int first);
    CPaneBase *NewPane(int index);
    // The frame's own pane in its placeholder's place among the tabs, when
    // first asked for or shown (it does nothing when made or given).
    void MakePane(int index);
    // The pane whose tab is chosen, or the one pane shown (-1: none).
    int ShownPaneTab() const;
    // The pane as it is: a placeholder's stand-in while not made.
    FramePane *madePane(int index);
    void ApplyPaneColors();
    // Before the windows go: the frame's own panes let their book go.
    void UnbindPanes();
    void showPanes(bool shown);
    void onCommand(const plat::CommandEvent &event);
    void progress(int stringId);
    friend class FrameCommandBridge;
    static std::unique_ptr<FrameCommandHost> MakeCommandHost(CMainFrame &frame);
    // The commands that run the shell's dialogs (CMainFrameDialogs.cpp).
    bool RunDialogCommand(int id);
    // Header, Footer, Watermark and Remove Watermarks on the open book
    // (CMainFrameStamps.cpp).
    bool RunStampCommand(int id);
    // Save As Type, Reduce File Size, Set Password and Remove Password on
    // the open book (CMainFrameFileRewrite.cpp).
    bool RunFileRewriteCommand(int id);
    // An entry point of the editor module, loaded on first use; null
    // without the module.
    void *EditorModuleEntry(const char *name);
    // The ribbon's box notifications (code 100); false for other controls.
    bool OnControlNotify(const plat::CommandEvent &event);
    void BindAccelerators();
    void ApplyLookCommand(int id);
    // 620, 33260 and 33261; false for another command.
    bool RunServiceCommand(int id);
    void FocusFindBox();
    // The find boxes' colour for a search that found nothing (or found).
    void MarkFindBoxes(bool found);
    QLineEdit *FindBox() const;
    QLineEdit *OpacityBox() const;
    void SyncZoomFromView();

    Options options_;
    // The command table and its view of this window (declared first, so
    // both exist while the widgets are built).
    std::unique_ptr<FrameCommandHost> commandHost_;
    std::unique_ptr<FrameCommands> commands_;
    std::unique_ptr<plat::Module> editorModule_;
    plat::Ribbon *ribbon_ = nullptr;
    QPointer<CFernbowSplashWnd> splash_;
    std::array<QDockWidget *, kPaneCount> panes_{};
    std::array<int, kPaneCount> paneFlags_{};
    std::vector<std::pair<QToolButton *, QToolButton *>> paneToggles_;  // (Show Pane, Hide Pane)
    bool showPaneShown_ = false;
    bool firstActivation_ = true;
    int themeIndex_ = -1;
    int iconStrips_ = 0;
    QColor accent_;
    QToolButton *zoomText_ = nullptr;
    QSlider *zoomSlider_ = nullptr;
    std::vector<QToolButton *> layoutSwitch_;
    std::function<void(const plat::CommandEvent &)> observer_;
    std::function<void(const std::string &)> recentHandler_;
    QListWidget *recentPage_ = nullptr;
    std::vector<std::string> recentFiles_;
    tavro::CBackstagePageSample_View *samplePage_ = nullptr;
    std::vector<int> backstagePages_;  // the pages' caption ids, in order
    plat::RibbonGalleryCombo *fontCombo_ = nullptr;
    // The Edit tab's text-editing group, shown while an edit tool is current.
    plat::RibbonGroup *textEditGroup_ = nullptr;
    bool textEditShown_ = false;
    bool findNotFound_ = false;
    std::map<int, QString> controlTexts_;  // the last text each box was told to show
    plat::RibbonGalleryCombo *editFontCombo_ = nullptr;
    FontGalleryList fontList_;
    bool fontListReady_ = false;
    std::thread fontWorker_;

    FrameView *activeView_ = nullptr;
    std::array<FramePane *, kPaneCount> paneOverrides_{};
    std::array<std::unique_ptr<FramePane>, kPaneCount> dockPanes_;
    // The look the panes' colour set reads.
    std::unique_ptr<PaneThemeSource> paneTheme_;
    PaneFrameLink paneLink_;
    // The panes the frame made (their docks are its children).
    std::array<FramePane *, kPaneCount> ownPanes_{};
    bool layoutDone_ = false;
    CSignedPDFBar *signedBar_ = nullptr;
    QToolBar *signedBarHolder_ = nullptr;
    plat::MessageBar *scriptsBar_ = nullptr;
    QToolBar *scriptsBarHolder_ = nullptr;
    // A tool bar row over the view holding the message bar.
    QToolBar *AddMessageBarRow(const char *name, plat::MessageBar *bar);
    StartupWork startup_;
    bool startupDone_ = false;
    ServiceLoginFields login_;
    bool accountPopupOpen_ = false;
    QTimer *advertisementTimer_ = nullptr;
    int dialogTheme_ = 12;
    std::vector<QPointer<CXTPStyleDialog>> themedDialogs_;
    int shownZoom_ = -1;
    std::function<void(CPDFBook *, intptr_t)> openedHandler_;
};

}  // namespace tavro

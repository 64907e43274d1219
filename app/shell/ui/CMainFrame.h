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
#include <thread>
#include <vector>

#include "shell/ShellGalleries.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/ShellMainWindow.h"

class CPDFBook;
class QDockWidget;
class QLabel;
class QListWidget;
class QSlider;
class QToolButton;

namespace plat {
class Profile;
class RibbonGalleryCombo;
class Ribbon;
struct CommandEvent;
}  // namespace plat

namespace tavro {

class RibbonTabBuilder;

constexpr int kPaneCount = 8;
constexpr int kCmdCustomizeQuickAccess = 9607;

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

class CMainFrame : public ShellMainWindow {
public:
    struct Options {
        bool batch = false;   // no splash in batch mode
        bool korean = false;  // the user-interface language is Korean
    };
    explicit CMainFrame(Options options);
    CMainFrame() : CMainFrame(Options{}) {}
    ~CMainFrame() override;

    plat::Ribbon *ribbon() const { return ribbon_; }
    QDockWidget *pane(int index) const { return panes_[size_t(index)]; }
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
    QListWidget *recentPage() const { return recentPage_; }

    // The commands the customise page offers.
    std::vector<int> QuickAccessCandidates() const;
    // Waits for the font-list worker (before the engine stops).
    void WaitForFontList();
    plat::RibbonGalleryCombo *fontCombo() const { return fontCombo_; }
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateRibbon();
    void BuildToolsGroup(RibbonTabBuilder &tab, bool home);
    void BuildHomeTab();
    void BuildEditTab();
    void BuildViewTab();
    void BuildAnnotationsTab();
    void BuildAnnotationEditTab();
    void BuildHelpTab();
    void CreateBackstage();
    void LoadCommandIcons();
    void colorGallery(RibbonTabBuilder &tab, QToolButton *button, int id, std::initializer_list<int> items);
    void startFontList();
    void CreateStatusBar();
    void LoadPaneLayout();
    void UpdatePaneToggle();
    void showPanes(bool shown);
    void onCommand(const plat::CommandEvent &event);
    void progress(int stringId);

    Options options_;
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
    plat::RibbonGalleryCombo *fontCombo_ = nullptr;
    FontGalleryList fontList_;
    bool fontListReady_ = false;
    std::thread fontWorker_;
};

}  // namespace tavro

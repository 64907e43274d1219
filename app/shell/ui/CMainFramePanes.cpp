// The main frame's side panes: the pane windows made in place of the
// placeholder docks (before the docks are laid out), the look their colour set reads, and their colours
// after every theme change.
#include <QDockWidget>
#include <QTabBar>

#include <array>

#include "panes/CPaneColorSet.h"
#include "panes/ui/CPaneAnnotation.h"
#include "panes/ui/CPaneAttachment.h"
#include "panes/ui/CPaneBase.h"
#include "panes/ui/CPaneBlackmark.h"
#include "panes/ui/CPaneBookmark.h"
#include "panes/ui/CPaneContents.h"
#include "panes/ui/CPaneLayer.h"
#include "panes/ui/CPanePage.h"
#include "panes/ui/CPaneSearch.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameLooks.h"

namespace tavro {
namespace {

uint32_t ColorRefOf(const char *name) {
    const QColor c(QString::fromLatin1(name));
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// The frame's current look as the panes' theme.
class FrameLookTheme : public PaneThemeSource {
public:
    explicit FrameLookTheme(const CMainFrame &frame) : frame_(frame) {}
    uint32_t color(const std::string &section, const std::string &key, uint32_t fallback) const override {
        const Look *look = LookOf(frame_.themeIndex());
        if (!look) return fallback;
        if (section == "DockingPane.Inactive") return ColorRefOf(key == "TextColor" ? look->text : look->window);
        if (section == "DockingPane" && key == "Background") return ColorRefOf(look->window);
        if (section == "DockingPane.Tabs" && key == "ButtonBorder") return ColorRefOf(look->accent);
        return fallback;
    }

private:
    const CMainFrame &frame_;
};

}  // namespace

void CMainFrame::setPane(int index, FramePane *given, QDockWidget *dock) {
    // Only before the docks are laid out: they are tabbed in order then.
    if (index < 0 || index >= kPaneCount || !dock || layoutDone_) return;
    QDockWidget *old = panes_[size_t(index)];
    dock->setObjectName(old->objectName());
    dock->setWindowTitle(old->windowTitle());
    dock->setFeatures(old->features());
    delete old;
    panes_[size_t(index)] = dock;
    dockPanes_[size_t(index)].reset();
    setPane(index, given);
}

void CMainFrame::InstallPanes(int first) {
    paneTheme_ = std::make_unique<FrameLookTheme>(*this);
    CPaneColorSet::SetThemeSource(paneTheme_.get());
    paneLink_.viewCommand = [this](int id) { return activeView_ && activeView_->runCommand(id); };
    paneLink_.viewCommandState = [this](int id, bool *enabled, bool *checked) {
        return activeView_ && activeView_->commandState(id, enabled, checked);
    };
    paneLink_.focusView = [this] {
        if (activeView_) activeView_->focus();
    };
    // The pane the window shows first; the others are made when asked for.
    if (first < 0) return;
    CPaneBase *made = NewPane(first);
    setPane(first, made, made);
    ownPanes_[size_t(first)] = made;
}

QDockWidget *CMainFrame::paneDock(int index) {
    MakePane(index);
    return panes_[size_t(index)];
}

CPaneBase *CMainFrame::NewPane(int index) {
    CPaneBase *made = nullptr;
    switch (index) {
        case kPanePage: made = new CPanePage(this); break;
        case kPaneSearch: made = new CPaneSearch(this); break;
        case kPaneAttachment: made = new CPaneAttachment(this); break;
        case kPaneContents: made = new CPaneContents(this); break;
        case kPaneAnnotation: made = new CPaneAnnotation(this); break;
        case kPaneBookmark: made = new CPaneBookmark(this); break;
        case kPaneRedaction: made = new CPaneBlackmark(this); break;
        default: made = new CPaneLayer(this); break;
    }
    made->setFrameLink(paneLink_);
    return made;
}

int CMainFrame::ShownPaneTab() const {
    for (QTabBar *bar : findChildren<QTabBar *>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || bar->currentIndex() < 0) continue;
        const QString chosen = bar->tabText(bar->currentIndex());
        for (int k = 0; k < kPaneCount; ++k)
            if (panes_[size_t(k)]->windowTitle() == chosen) return k;
    }
    // One pane shown: no tab bar.
    for (int k = 0; k < kPaneCount; ++k)
        if (!panes_[size_t(k)]->isHidden()) return k;
    return -1;
}

void CMainFrame::MakePane(int index) {
    const size_t i = size_t(index);
    if (ownPanes_[i] || paneOverrides_[i] || !layoutDone_) return;
    CPaneBase *made = NewPane(index);
    ownPanes_[i] = made;
    QDockWidget *old = panes_[i];
    made->setObjectName(old->objectName());
    made->setWindowTitle(old->windowTitle());
    made->setFeatures(old->features());
    // The docks tabbed again in their order, as they were laid out first, so
    // that the dock area keeps following their size hints and the tab bar
    // (a restored state would fix the area's width as it is now).
    const int chosen = ShownPaneTab();
    std::array<bool, kPaneCount> shown{};
    for (int k = 0; k < kPaneCount; ++k) {
        shown[size_t(k)] = !panes_[size_t(k)]->isHidden();
        removeDockWidget(panes_[size_t(k)]);
    }
    panes_[i] = made;
    dockPanes_[i].reset();
    paneOverrides_[i] = made;
    delete old;
    addDockWidget(Qt::LeftDockWidgetArea, panes_[0]);
    for (int k = 1; k < kPaneCount; ++k) tabifyDockWidget(panes_[0], panes_[size_t(k)]);
    for (int k = 0; k < kPaneCount; ++k) panes_[size_t(k)]->setVisible(shown[size_t(k)]);
    if (chosen >= 0 && shown[size_t(chosen)]) panes_[size_t(chosen)]->raise();
    made->applyColorScheme();
}

void CMainFrame::ApplyPaneColors() {
    // Every pane, shown or hidden, in the order the panes are made; a
    // placeholder takes the colours too.
    static constexpr PaneIndex kColorOrder[] = {kPaneContents,   kPanePage,     kPaneAnnotation, kPaneRedaction,
                                                kPaneAttachment, kPaneBookmark, kPaneLayer,      kPaneSearch};
    // A pane not made yet takes them when it is made.
    for (PaneIndex index : kColorOrder)
        if (FramePane *p = panes_[size_t(index)] ? madePane(index) : nullptr) p->applyColorScheme();
}

void CMainFrame::UnbindPanes() {
    for (FramePane *p : ownPanes_)
        if (p) p->setBook(nullptr);
    if (CPaneColorSet::ThemeSource() == paneTheme_.get()) CPaneColorSet::SetThemeSource(nullptr);
}

}  // namespace tavro

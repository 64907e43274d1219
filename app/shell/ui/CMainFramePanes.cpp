// The main frame's side panes: the pane windows made in place of the
// placeholder docks (before the docks are laid out), the look their colour set reads, and their colours
// after every theme change.
#include <QDockWidget>

#include "panes/CPaneColorSet.h"
#include "panes/ui/CPaneAnnotation.h"
#include "panes/ui/CPaneAttachment.h"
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

void CMainFrame::InstallPanes() {
    paneTheme_ = std::make_unique<FrameLookTheme>(*this);
    CPaneColorSet::SetThemeSource(paneTheme_.get());
    PaneFrameLink link;
    link.viewCommand = [this](int id) { return activeView_ && activeView_->runCommand(id); };
    link.viewCommandState = [this](int id, bool *enabled, bool *checked) {
        return activeView_ && activeView_->commandState(id, enabled, checked);
    };
    link.focusView = [this] {
        if (activeView_) activeView_->focus();
    };
    auto *pages = new CPanePage(this);
    pages->setFrameLink(link);
    setPane(kPanePage, pages, pages);
    ownPanes_[size_t(kPanePage)] = pages;
    auto *search = new CPaneSearch(this);
    search->setFrameLink(link);
    setPane(kPaneSearch, search, search);
    ownPanes_[size_t(kPaneSearch)] = search;
    auto *attachments = new CPaneAttachment(this);
    attachments->setFrameLink(link);
    setPane(kPaneAttachment, attachments, attachments);
    ownPanes_[size_t(kPaneAttachment)] = attachments;
    auto *contents = new CPaneContents(this);
    contents->setFrameLink(link);
    setPane(kPaneContents, contents, contents);
    ownPanes_[size_t(kPaneContents)] = contents;
    auto *annotations = new CPaneAnnotation(this);
    annotations->setFrameLink(link);
    setPane(kPaneAnnotation, annotations, annotations);
    ownPanes_[size_t(kPaneAnnotation)] = annotations;
    auto *bookmarks = new CPaneBookmark(this);
    bookmarks->setFrameLink(link);
    setPane(kPaneBookmark, bookmarks, bookmarks);
    ownPanes_[size_t(kPaneBookmark)] = bookmarks;
    auto *redaction = new CPaneBlackmark(this);
    redaction->setFrameLink(link);
    setPane(kPaneRedaction, redaction, redaction);
    ownPanes_[size_t(kPaneRedaction)] = redaction;
    auto *layers = new CPaneLayer(this);
    layers->setFrameLink(link);
    setPane(kPaneLayer, layers, layers);
    ownPanes_[size_t(kPaneLayer)] = layers;
}

void CMainFrame::ApplyPaneColors() {
    // Every pane, shown or hidden, in the order the panes are made; a
    // placeholder takes the colours too.
    static constexpr PaneIndex kColorOrder[] = {kPaneContents,   kPanePage,     kPaneAnnotation, kPaneRedaction,
                                                kPaneAttachment, kPaneBookmark, kPaneLayer,      kPaneSearch};
    for (PaneIndex index : kColorOrder)
        if (FramePane *p = panes_[size_t(index)] ? pane(index) : nullptr) p->applyColorScheme();
}

void CMainFrame::UnbindPanes() {
    for (FramePane *p : ownPanes_)
        if (p) p->setBook(nullptr);
    if (CPaneColorSet::ThemeSource() == paneTheme_.get()) CPaneColorSet::SetThemeSource(nullptr);
}

}  // namespace tavro

// The main frame's side of its command table (shell/FrameCommands.h): the
// widgets the table reads and changes, the accelerators and the ribbon
// boxes' notifications.
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>

#include "shell/FrameCommands.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CProgressDlg.h"
#include "shell/ui/CXTPStyleDialog.h"
#include "shell/ui/FrameAccelerators.h"
#include "shell/ui/FrameLooks.h"
#include "shell/ui/ServiceArt.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/Ribbon.h"

namespace tavro {

namespace {

constexpr int kTabHome = 0, kTabView = 2;
constexpr int kNotFoundText = 13810;

QLineEdit *FindBoxOn(QWidget *tab) {
    if (!tab) return nullptr;
    for (QLineEdit *edit : tab->findChildren<QLineEdit *>())
        if (edit->property("tavroCommandId").toInt() == kCmdFindBox) return edit;
    return nullptr;
}

}  // namespace

// The frame's widgets as its command table sees them.
class FrameCommandBridge : public FrameCommandHost {
public:
    explicit FrameCommandBridge(CMainFrame &frame) : frame_(frame) {}

    FrameView *activeView() override { return frame_.activeView_; }
    bool progressShown() override { return ::CProgressDlg::ShownCount() > 0; }
    bool hasAppCommand(int id) override { return frame_.hasCommand(id); }
    bool appCommandEnabled(int id) override { return frame_.commandEnabled(id); }
    bool runAppCommand(int id) override { return frame_.runCommand(id); }
    void postCommand(int id) override { frame_.postCommand(id); }
    void commandsChanged() override {
        frame_.ribbon_->updateCommands();
        frame_.SyncZoomFromView();
    }
    std::optional<std::string> findText() override {
        QLineEdit *box = frame_.FindBox();
        return box ? std::optional<std::string>(box->text().toStdString()) : std::nullopt;
    }
    void focusFindBox() override { frame_.FocusFindBox(); }
    std::optional<std::string> opacityText() override {
        QLineEdit *box = frame_.OpacityBox();
        return box ? std::optional<std::string>(box->text().toStdString()) : std::nullopt;
    }
    void setOpacityText(const std::string &text) override {
        if (QLineEdit *box = frame_.OpacityBox()) box->setText(QString::fromStdString(text));
    }
    void addRecentFont(int index) override { frame_.AddRecentFont(index); }
    bool paneFlag(int index) override { return frame_.paneFlags_[size_t(index)] != 0; }
    void runPaneCommand(int id) override { frame_.RunPaneCommand(id); }
    void showPane(int index) override {
        frame_.MakePane(index);
        frame_.panes_[size_t(index)]->show();
    }
    bool showsShowPane() override { return frame_.showPaneShown_; }
    void focusFrame() override { frame_.setFocus(); }
    FramePane *pane(int index) override { return frame_.pane(index); }
    void selectLayoutSwitch(int id) override { frame_.SelectLayoutSwitch(id); }
    void applyLook(int id) override { frame_.ApplyLookCommand(id); }
    void setRibbonFontHeight(int height) override {
        QFont font = QApplication::font();
        if (height) font.setPixelSize(int(height * frame_.logicalDpiX() / 96.0 + 0.5));
        frame_.ribbon_->setFont(font);
    }
    bool rightToLeft() override { return frame_.layoutDirection() == Qt::RightToLeft; }
    void setRightToLeft(bool on) override { frame_.setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight); }
    void runBox(int id) override { frame_.RunDialogCommand(id); }
    void runServiceCommand(int id) override { frame_.RunServiceCommand(id); }

private:
    CMainFrame &frame_;
};

std::unique_ptr<FrameCommandHost> CMainFrame::MakeCommandHost(CMainFrame &frame) {
    return std::make_unique<FrameCommandBridge>(frame);
}

void CMainFrame::BindAccelerators() {
    for (const FrameAccelerator &a : FrameAccelerators()) {
        auto *shortcut = new QShortcut(a.sequence(), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = a.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { dispatchCommand(id); });
    }
}

void CMainFrame::CommandState(int id, bool *enabled, bool *checked) { commands_->CommandState(id, enabled, checked); }

bool CMainFrame::dispatchCommand(int id) { return commands_->RouteCommand(id, true); }

bool CMainFrame::commandFromView(int id) { return commands_->RouteCommand(id, false); }

bool CMainFrame::OnControlNotify(const plat::CommandEvent &event) {
    return commands_->OnControlNotify({event.id, event.index, event.value, event.text.toStdU16String()});
}

int CMainFrame::currentThemeCommand() const { return commands_->themeCommand(); }

uint32_t CMainFrame::rememberedColor(int which) const { return commands_->rememberedColor(which); }

void CMainFrame::rememberTextColor(uint32_t color) { commands_->rememberTextColor(color); }

void CMainFrame::rememberColor(int which, uint32_t color) { commands_->rememberColor(which, color); }

void CMainFrame::showRibbonTab(int id) {
    for (int i = 0; i < ribbon_->tabCount(); ++i)
        if (ribbon_->tab(i)->id() == id && ribbon_->currentTab() != i) ribbon_->setCurrentTab(i);
}

void CMainFrame::WaitForUpdateChecks() { commands_->WaitForUpdateChecks(); }

QLineEdit *CMainFrame::FindBox() const {
    // The View tab's box while the View tab is selected, else the Home tab's.
    const int tab = ribbon_->currentTab() == kTabView ? kTabView : kTabHome;
    return FindBoxOn(ribbon_->tab(tab));
}

void CMainFrame::showFindResult(bool found) {
    MarkFindBoxes(found);
    if (found) return;
    statusBar()->showMessage(ShellText(kNotFoundText, "The text was not found."));
}

void CMainFrame::MarkFindBoxes(bool found) {
    findNotFound_ = !found;
    for (int tab : {kTabHome, kTabView}) {
        QLineEdit *box = FindBoxOn(ribbon_->tab(tab));
        // A box that shows it already (or a tab not made yet) is left.
        if (!box || box->property(kFindBoxNotFound).toBool() == !found) continue;
        box->setProperty(kFindBoxNotFound, !found);
        box->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background: #ffc8c8; }"));
        // The next text typed is a new search.
        if (!found)
            connect(
                box, &QLineEdit::textEdited, box, [this] { showFindResult(true); }, Qt::SingleShotConnection);
    }
}

QLineEdit *CMainFrame::OpacityBox() const { return qobject_cast<QLineEdit *>(ribbon_->control(kCtrlOpacity)); }

void CMainFrame::FocusFindBox() {
    if (!activeView_ || !activeView_->book()) return;
    ribbon_->setCurrentTab(ribbon_->currentTab() == kTabView ? kTabView : kTabHome);
    if (QLineEdit *box = FindBox()) {
        box->setFocus(Qt::ShortcutFocusReason);
        box->selectAll();
    }
}

void CMainFrame::ApplyLookCommand(int id) {
    const int index = LookIndexOfCommand(id);
    if (index >= 0) ApplyThemeIndex(index);
    if (const int theme = DialogThemeOfCommand(id)) dialogTheme_ = theme;
    if (id >= kCmdFirstFullIconLook && id <= kCmdLastFullIconLook)
        LoadCommandIcons();
    else
        LoadBasicIcons();
    ribbon_->refreshIcons();
    // The log-in and secured-document pictures over the new strip's icons.
    bool badgeShown = false;
    for (QToolButton *b : ribbon_->findChildren<QToolButton *>()) {
        b->setProperty(kCustomIconProperty, false);
        if (plat::ControlCommandId(b) == kCmdSecuredDocument) badgeShown = !b->isHidden();
    }
    UpdateLoginControl();
    if (badgeShown) ShowSecuredBadge(true);
    for (const QPointer<CXTPStyleDialog> &dialog : themedDialogs_)
        if (dialog) dialog->SetTheme(dialogTheme_, 0);
}

void CMainFrame::addThemedDialog(CXTPStyleDialog *dialog) {
    std::erase_if(themedDialogs_, [](const QPointer<CXTPStyleDialog> &d) { return d.isNull(); });
    themedDialogs_.push_back(dialog);
}

}  // namespace tavro

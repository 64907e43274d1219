// The main frame's command table: update rules, the frame's own commands
// and the ribbon boxes' notifications.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <thread>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "shell/DeploymentAddresses.h"
#include "shell/EventNotice.h"
#include "shell/FrameInputs.h"
#include "shell/ShellModules.h"
#include "shell/ShellStrings.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CCustomQuickAccessPage.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CPreferencesDlg.h"
#include "shell/ui/CProgressDlg.h"
#include "shell/ui/CXTPStyleDialog.h"
#include "shell/ui/FrameAccelerators.h"
#include "shell/ui/FrameLooks.h"
#include "ui/core/Launcher.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/qt/Ribbon.h"
#include "ui/qt/RibbonGallery.h"

namespace tavro {

namespace {

constexpr int kRibbonFontHeights[] = {0, 11, 13, 16};  // 96-dpi pixels; 0 the default
constexpr int kOpacityStep = 10;
constexpr int kTabHome = 0, kTabView = 2;
// Messages of our own (the system has no converter or updater here).
constexpr int kNoConverterString = 4291, kNoUpdaterString = 4292;
constexpr int kManualUpdaterString = 891;

bool BookOpen(CPDFBook *book) { return book && book->IsOpen(); }

bool BookEncrypted(CPDFBook *book) {
    return BookOpen(book) && book->m_renderer && book->m_renderer->m_securityHandler != nullptr;
}

bool BookEditable(CPDFBook *book) { return BookOpen(book) && book->CanModify() && !BookEncrypted(book); }

bool UpdaterInstalled(const std::string &file) {
    plat::ModuleLoader *loader = plat::services().modules;
    return loader && loader->load(file) != nullptr;
}

QLineEdit *FindBoxOn(QWidget *tab) {
    if (!tab) return nullptr;
    for (QLineEdit *edit : tab->findChildren<QLineEdit *>())
        if (edit->property("tavroCommandId").toInt() == kCmdFindBox) return edit;
    return nullptr;
}

CPDFBook *ViewBook(FrameView *view) { return view ? view->book() : nullptr; }

}  // namespace

void CMainFrame::BindAccelerators() {
    for (const FrameAccelerator &a : FrameAccelerators()) {
        auto *shortcut = new QShortcut(a.sequence(), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = a.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { dispatchCommand(id); });
    }
}

void CMainFrame::CommandState(int id, bool *enabled, bool *checked) {
    CPDFBook *book = ViewBook(activeView_);
    if (activeView_ && activeView_->commandState(id, enabled, checked)) return;
    DeployedAddress address;
    if (CommandAddress(id, &address)) *enabled = !DeploymentAddress(address).empty();
    if (id >= kCmdFirstPaneToggle && id < kCmdFirstPaneToggle + kPaneCount)
        *checked = paneFlags_[size_t(id - kCmdFirstPaneToggle)] != 0;
    else if (id >= kCmdStatusSinglePage && id <= kCmdStatusTwoPageScroll)
        *checked = layoutSwitch(id) && layoutSwitch(id)->isChecked();
    else if (id >= kCmdFirstLook && id <= kCmdLastLook)
        *checked = id == themeCommand_;
    else if (id >= kCmdFirstFontSize && id <= kCmdLastFontSize)
        *checked = ribbonFontHeight_ == kRibbonFontHeights[id - kCmdFirstFontSize];
    switch (id) {
        case kCmdNormal: *checked = true; break;
        case kCmdWorkspace: *checked = workspace_; break;
        case kCmdFrameRightToLeft: *checked = layoutDirection() == Qt::RightToLeft; break;
        case kCmdFrameTheme: *checked = frameTheme_; break;
        case kCmdComposition: *checked = compositionCaption_; break;
        case kCmdPaintOption: *checked = paintOption_; break;
        case kCmdFindBox: *enabled = !(activeView_ && activeView_->findJobRunning()); break;
        case kCmdFindNext:
        case kCmdFindPrevious: {
            QLineEdit *box = FindBox();
            *enabled = !(activeView_ && activeView_->findJobRunning()) && box &&
                       !TrimFindText(box->text().toStdString()).empty();
            break;
        }
        case kCmdStopFind: *enabled = activeView_ && activeView_->findJobRunning(); break;
        case kCmdApplyRedaction:
        case kCmdEditContents:
        case kCmdAddAttachment: *enabled = BookEditable(book); break;
        case kCmdDownloadForm: *enabled = activeView_ && book; break;
        case kCmdSecuredDocument: *enabled = BookEncrypted(book); break;
        default: break;
    }
}

bool CMainFrame::dispatchCommand(int id) { return RouteCommand(id, true); }

bool CMainFrame::commandFromView(int id) { return RouteCommand(id, false); }

bool CMainFrame::RouteCommand(int id, bool viewFirst) {
    // A progress box runs the events of its long operation: no command
    // starts a second one meanwhile.
    if (::CProgressDlg::ShownCount() > 0) return false;
    bool enabled = true, checked = false;
    CommandState(id, &enabled, &checked);
    if (!enabled) return false;
    bool ran = viewFirst && activeView_ && activeView_->runCommand(id);
    if (!ran) ran = RunFrameCommand(id);
    if (!ran) ran = runCommand(id);
    ribbon_->updateCommands();
    SyncZoomFromView();
    return ran;
}

QLineEdit *CMainFrame::FindBox() const {
    // The View tab's box while the View tab is selected, else the Home tab's.
    const int tab = ribbon_->currentTab() == kTabView ? kTabView : kTabHome;
    return FindBoxOn(ribbon_->tab(tab));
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

void CMainFrame::SendToView(uint32_t code, intptr_t lParam) {
    if (activeView_) activeView_->sendDocEvent(code, lParam);
}

void CMainFrame::ShowAppMessage(int stringId, const char *fallback) {
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(ShellString(stringId, fallback), "", unsigned(plat::Icon::Information));
}

void CMainFrame::OpenDeployedAddress(int id) {
    DeployedAddress which;
    if (!CommandAddress(id, &which)) return;
    const std::string address = DeploymentAddress(which);
    if (address.empty()) return;
    if (plat::Launcher *launcher = plat::services().launcher) launcher->open(address, "");
}

void CMainFrame::ChooseMoreColor(int id) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return;
    uint32_t *remembered = id == kCmdMoreLineColor ? &lineColor_ : id == kCmdMoreFillColor ? &fillColor_ : &textColor_;
    const std::optional<plat::ColorRef> chosen = prompt->chooseColor(plat::ColorRef(*remembered));
    if (!chosen) return;  // Cancel changes nothing
    *remembered = uint32_t(*chosen);
    const uint32_t code = id == kCmdMoreLineColor       ? DOC_EVENT_ANNOT_LINE_COLOR_SET
                          : id == kCmdMoreFillColor     ? DOC_EVENT_ANNOT_FILL_COLOR_SET
                          : id == kCmdMoreEditTextColor ? DOC_EVENT_EDIT_FONT_COLOR_SET
                                                        : DOC_EVENT_ANNOT_FONT_COLOR_SET;
    SendToView(code, intptr_t(*remembered));
}

void CMainFrame::StepOpacity(int id) {
    const int step = id == kCmdOpacityDown ? -kOpacityStep : kOpacityStep;
    if (QLineEdit *box = OpacityBox())
        if (const std::optional<std::string> text = StepOpacityText(box->text().toStdString(), step))
            box->setText(QString::fromStdString(*text));
    SendToView(DOC_EVENT_ANNOT_OPACITY_STEP, step);
}

void CMainFrame::ApplyLookCommand(int id) {
    themeCommand_ = id;
    const int index = LookIndexOfCommand(id);
    if (index >= 0) ApplyThemeIndex(index);
    if (const int theme = DialogThemeOfCommand(id)) dialogTheme_ = theme;
    if (id >= kCmdFirstFullIconLook && id <= kCmdLastFullIconLook)
        LoadCommandIcons();
    else
        LoadBasicIcons();
    ribbon_->refreshIcons();
    for (const QPointer<CXTPStyleDialog> &dialog : themedDialogs_)
        if (dialog) dialog->SetTheme(dialogTheme_, 0);
}

void CMainFrame::addThemedDialog(CXTPStyleDialog *dialog) {
    std::erase_if(themedDialogs_, [](const QPointer<CXTPStyleDialog> &d) { return d.isNull(); });
    themedDialogs_.push_back(dialog);
}

uint32_t CMainFrame::rememberedColor(int which) const {
    return which == 1 ? lineColor_ : which == 2 ? fillColor_ : textColor_;
}

bool CMainFrame::RunFrameCommand(int id) {
    CPDFBook *book = ViewBook(activeView_);
    if (RunDialogCommand(id)) return true;
    if (RunServiceCommand(id)) return true;
    if ((id >= kCmdFirstPaneToggle && id < kCmdFirstPaneToggle + kPaneCount) || id == kCmdShowPane ||
        id == kCmdHidePane) {
        RunPaneCommand(id);
        return true;
    }
    if ((id >= kCmdSinglePage && id <= kCmdTwoPageScroll) ||
        (id >= kCmdStatusSinglePage && id <= kCmdStatusTwoPageScroll)) {
        SelectLayoutSwitch(id);
        return false;  // the layout itself is the view's
    }
    if (id >= kCmdFirstLook && id <= kCmdLastLook) {
        ApplyLookCommand(id);
        return true;
    }
    if (id >= kCmdFirstFontSize && id <= kCmdLastFontSize) {
        ribbonFontHeight_ = kRibbonFontHeights[id - kCmdFirstFontSize];
        QFont font = QApplication::font();
        if (ribbonFontHeight_) font.setPixelSize(int(ribbonFontHeight_ * logicalDpiX() / 96.0 + 0.5));
        ribbon_->setFont(font);
        return true;
    }
    DeployedAddress address;
    if (CommandAddress(id, &address)) {
        OpenDeployedAddress(id);
        return true;
    }
    switch (id) {
        case kCmdWorkspace: workspace_ = !workspace_; return true;
        case kCmdFrameRightToLeft:
            setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
            return true;
        // Caption drawing, desktop composition and the paint option have no
        // counterpart on this desktop: only their checked state is kept.
        case kCmdFrameTheme: frameTheme_ = !frameTheme_; return true;
        case kCmdComposition: compositionCaption_ = !compositionCaption_; return true;
        case kCmdPaintOption: paintOption_ = !paintOption_; return true;
        case kCmdCustomizeQuickAccess: {
            CustomizeDialog dialog(ribbon_, QuickAccessCandidates(), this);
            dialog.exec();
            return true;
        }
        case kCmdFindBox: FocusFindBox(); return true;
        case kCmdPreferences: {
            CPreferencesDlg dialog(this);
            if (dialog.exec() == QDialog::Accepted) {
                // The backdrop and the page options as the dialog stored them.
                view()->redrawAll();
            }
            return true;
        }
        case kCmdFindNext:
        case kCmdFindPrevious: {
            QLineEdit *box = FindBox();
            if (!activeView_ || !book || !box) return true;
            const std::string text = TrimFindText(box->text().toStdString());
            if (text.empty()) return true;
            if (id == kCmdFindNext)
                activeView_->findNext(text);
            else
                activeView_->findPrevious(text);
            return true;
        }
        case kCmdStopFind:
            if (activeView_ && BookOpen(book)) activeView_->cancelFindJobs();
            return true;
        case kCmdApplyRedaction:
        case kCmdEditContents:
        case kCmdAddAttachment: {
            const int index = id == kCmdApplyRedaction ? kPaneRedaction
                              : id == kCmdEditContents ? kPaneContents
                                                       : kPaneAttachment;
            if (id == kCmdApplyRedaction && !paneFlags_[size_t(index)])
                RunPaneCommand(kCmdFirstPaneToggle + index);
            else
                panes_[size_t(index)]->show();
            if (FramePane *p = pane(index); p && p->hasWindow()) p->postCommand(id);
            return true;
        }
        case kCmdAttachmentsWindow:
        case kCmdBookmarksWindow: {
            const int index = id == kCmdAttachmentsWindow ? kPaneAttachment : kPaneBookmark;
            if (paneFlags_[size_t(index)])
                panes_[size_t(index)]->show();
            else
                RunPaneCommand(kCmdFirstPaneToggle + index);
            return true;
        }
        case kCmdTogglePanes:
            RunPaneCommand(showsShowPane() ? kCmdShowPane : kCmdHidePane);
            setFocus();
            return true;
        case kCmdNoFill: SendToView(DOC_EVENT_ANNOT_NO_FILL_SET, 0); return true;
        case kCmdOpacityDown:
        case kCmdOpacityUp: StepOpacity(id); return true;
        case kCmdMoreTextColor:
        case kCmdMoreLineColor:
        case kCmdMoreFillColor:
        case kCmdMoreEditTextColor: ChooseMoreColor(id); return true;
        case kCmdConvertPdf:
            ShowAppMessage(kNoConverterString, "No PDF converter is installed on this system.");
            return true;
        case kCmdCheckUpdates:
            if (!UpdaterInstalled(UpdaterFileName())) {
                ShowAppMessage(kNoUpdaterString, "No updater is installed: updates come with the package.");
                return true;
            }
            updateChecks_.emplace_back([] { UpdateCheckThread(128, std::time(nullptr)); });
            return true;
        case kCmdRunUpdater: {
            std::string updateAddress = DeploymentAddress(DeployedAddress::UpdateInformation);
            if (updateAddress.empty()) updateAddress = "---";
            if (RunManualUpdate(updateAddress, ProgramPath()))
                postCommand(kCmdAppExit);
            else if (!UpdaterInstalled(ShellString(kManualUpdaterString, "libTavroUpdate.so")))
                ShowAppMessage(kNoUpdaterString, "No updater is installed: updates come with the package.");
            return true;
        }
        default: return false;
    }
}

bool CMainFrame::OnControlNotify(const plat::CommandEvent &event) {
    const std::string text = event.text.toStdString();
    switch (event.id) {
        case kCtrlFontFace:
        case kCtrlEditFontFace: {
            if (event.id == kCtrlFontFace && event.index >= 0) AddRecentFont(event.index);
            const std::u16string face = event.text.toStdU16String();
            SendToView(event.id == kCtrlFontFace ? DOC_EVENT_ANNOT_FONT_FACE_SET : DOC_EVENT_EDIT_FONT_FACE_SET,
                       reinterpret_cast<intptr_t>(face.c_str()));
            return true;
        }
        case kCtrlFontSize:
        case kCtrlEditFontSize:
            SendToView(event.id == kCtrlFontSize ? DOC_EVENT_ANNOT_FONT_SIZE_SET : DOC_EVENT_EDIT_FONT_SIZE_SET,
                       FontSizeEventValue(text));
            return true;
        case kCtrlFontColor:
        case kCtrlEditFontColor:
            textColor_ = uint32_t(event.value);
            SendToView(event.id == kCtrlFontColor ? DOC_EVENT_ANNOT_FONT_COLOR_SET : DOC_EVENT_EDIT_FONT_COLOR_SET,
                       intptr_t(textColor_));
            return true;
        case kCtrlLineColor:
            lineColor_ = uint32_t(event.value);
            SendToView(DOC_EVENT_ANNOT_LINE_COLOR_SET, intptr_t(lineColor_));
            return true;
        case kCtrlFillColor:
            fillColor_ = uint32_t(event.value);
            SendToView(DOC_EVENT_ANNOT_FILL_COLOR_SET, intptr_t(fillColor_));
            return true;
        case kCtrlOpacity: {
            const OpacityInput input = ReadOpacityInput(text);
            if (input.rewrite)
                if (QLineEdit *box = OpacityBox()) box->setText(QString::fromStdString(*input.rewrite));
            SendToView(DOC_EVENT_ANNOT_OPACITY_SET, input.percent);
            return true;
        }
        case kCtrlLineWidth:
            if (const std::optional<int> width = LineWidthEventValue(text))
                SendToView(DOC_EVENT_ANNOT_LINE_WIDTH_SET, *width);
            return true;
        case kCmdFindBox:
            // Return in a find box finds the next match.
            dispatchCommand(kCmdFindNext);
            return true;
        default: return false;
    }
}

}  // namespace tavro

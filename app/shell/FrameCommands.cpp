#include "shell/FrameCommands.h"

#include <algorithm>
#include <ctime>
#include <iterator>

#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "shell/ContentServiceWindows.h"
#include "shell/DeploymentAddresses.h"
#include "shell/EventNotice.h"
#include "shell/FrameInputs.h"
#include "shell/ShellModules.h"
#include "shell/ShellStrings.h"
#include "ui/core/Launcher.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {

namespace {

constexpr int kRibbonFontHeights[] = {0, 11, 13, 16};  // 96-dpi pixels; 0 the default
constexpr int kOpacityStep = 10;
// Messages of our own (the system has no converter or updater here).
constexpr int kNoConverterString = 4291, kNoUpdaterString = 4292;
constexpr int kManualUpdaterString = 891;
// The argument of a check the user asked for (it skips the weekly date test).
constexpr int kManualUpdateCheck = 128;

// The commands of the frame's own table that have no rule of their own.
constexpr int kPlainFrameCommands[] = {
    kCmdWorkspace,         kCmdFrameRightToLeft, kCmdFrameTheme,    kCmdComposition,
    kCmdPaintOption,       kCmdFindBox,          kCmdFindNext,      kCmdFindPrevious,
    kCmdStopFind,          kCmdApplyRedaction,   kCmdEditContents,  kCmdAddAttachment,
    kCmdAttachmentsWindow, kCmdBookmarksWindow,  kCmdTogglePanes,   kCmdShowPane,
    kCmdHidePane,          kCmdNoFill,           kCmdOpacityDown,   kCmdOpacityUp,
    kCmdMoreTextColor,     kCmdMoreLineColor,    kCmdMoreFillColor, kCmdMoreEditTextColor,
    kCmdConvertPdf,        kCmdCheckUpdates,     kCmdRunUpdater,    kCmdRemovePage,
    kCmdExportPage,
};
// The ribbon's boxes and galleries, which notify the frame.
constexpr int kNotifyingControls[] = {kCtrlFontFace,     kCtrlFontSize,      kCtrlFontColor, kCtrlLineColor,
                                      kCtrlFillColor,    kCtrlOpacity,       kCtrlLineWidth, kCtrlEditFontFace,
                                      kCtrlEditFontSize, kCtrlEditFontColor, kCmdPageBox,    kCmdZoomBox,
                                      kCmdZoomSlider};

template <size_t N>
bool Among(const int (&ids)[N], int id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
bool IsPaneToggle(int id) { return InRange(id, kCmdFirstPaneToggle, kCmdFirstPaneToggle + kPaneIndexCount - 1); }
bool IsLayoutSwitch(int id) { return InRange(id, kCmdStatusSinglePage, kCmdStatusTwoPageScroll); }

bool BookOpen(CPDFBook *book) { return book && book->IsOpen(); }

bool BookEncrypted(CPDFBook *book) {
    return BookOpen(book) && book->m_renderer && book->m_renderer->GetSecurityHandler() != nullptr;
}

bool BookEditable(CPDFBook *book) { return BookOpen(book) && book->CanModify() && !BookEncrypted(book); }

// The document may be written anew: open and saving granted.
bool BookSavable(CPDFBook *book) { return BookOpen(book) && book->m_renderer->OkToSave(); }

// A library of the program folder is there.
bool LibraryInstalled(const std::string &file) {
    plat::ModuleLoader *loader = plat::services().modules;
    return loader && loader->load(file) != nullptr;
}

}  // namespace

FrameCommands::~FrameCommands() { WaitForUpdateChecks(); }

void FrameCommands::WaitForUpdateChecks() {
    for (std::thread &check : updateChecks_) check.join();
    updateChecks_.clear();
}

uint32_t FrameCommands::rememberedColor(int which) const {
    return which == 1 ? lineColor_ : which == 2 ? fillColor_ : textColor_;
}

bool FrameCommands::FrameHandles(int id) const {
    DeployedAddress address;
    return Among(kPlainFrameCommands, id) || Among(kFrameBoxCommands, id) || Among(kFrameServiceCommands, id) ||
           Among(kNotifyingControls, id) || IsPaneToggle(id) || InRange(id, kCmdFirstLook, kCmdLastLook) ||
           InRange(id, kCmdFirstFontSize, kCmdLastFontSize) || CommandAddress(id, &address);
}

bool FrameCommands::Handled(int id) {
    bool enabled = true, checked = false;
    FrameView *view = host_.activeView();
    return (view && view->commandState(id, &enabled, &checked)) || FrameHandles(id) || host_.hasAppCommand(id);
}

void FrameCommands::CommandState(int id, bool *enabled, bool *checked) {
    *enabled = true;
    FrameView *view = host_.activeView();
    if (view && view->commandState(id, enabled, checked)) return;
    if (!FrameHandles(id)) {
        *enabled = host_.appCommandEnabled(id);
        return;
    }
    CPDFBook *book = view ? view->book() : nullptr;
    DeployedAddress address;
    if (CommandAddress(id, &address)) *enabled = !DeploymentAddress(address).empty();
    if (IsPaneToggle(id))
        *checked = host_.paneFlag(id - kCmdFirstPaneToggle);
    else if (InRange(id, kCmdFirstLook, kCmdLastLook))
        *checked = id == themeCommand_;
    else if (InRange(id, kCmdFirstFontSize, kCmdLastFontSize))
        *checked = ribbonFontHeight_ == kRibbonFontHeights[id - kCmdFirstFontSize];
    const bool finding = view && view->findJobRunning();
    switch (id) {
        case kCmdWorkspace: *checked = workspace_; break;
        case kCmdFrameRightToLeft: *checked = host_.rightToLeft(); break;
        case kCmdFrameTheme: *checked = frameTheme_; break;
        case kCmdComposition: *checked = compositionCaption_; break;
        case kCmdPaintOption: *checked = paintOption_; break;
        case kCmdFindBox: *enabled = !finding; break;
        case kCmdFindNext:
        case kCmdFindPrevious: {
            const std::optional<std::string> text = host_.findText();
            *enabled = !finding && text && !TrimFindText(*text).empty();
            break;
        }
        case kCmdStopFind: *enabled = finding; break;
        case kCmdApplyRedaction:
        case kCmdHeader:
        case kCmdFooter:
        case kCmdWatermark:
        case kCmdRemoveWatermarks:
        case kCmdAddAttachment: *enabled = BookEditable(book); break;
        // A compaction keeps no security: an encrypted document has none.
        case kCmdReduceFileSize: *enabled = BookSavable(book) && !BookEncrypted(book); break;
        case kCmdSaveAsType: *enabled = BookSavable(book) && LibraryInstalled(kEditorModuleFile); break;
        case kCmdSetPassword:
            *enabled = BookSavable(book) && !BookEncrypted(book) && LibraryInstalled(kEditorModuleFile);
            break;
        case kCmdRemovePassword: *enabled = BookEncrypted(book) && LibraryInstalled(kEditorModuleFile); break;
        case kCmdEditContents:
        case kCmdRemovePage:
        case kCmdExportPage: {
            // The outline pane knows whether its text dialog is there, the
            // page pane whether the pages and the editor module are.
            *enabled = BookEditable(book);
            bool paneChecked = false;
            const int pane = id == kCmdEditContents ? kPaneContents : kPanePage;
            if (FramePane *p = host_.pane(pane); p && *enabled) p->commandState(id, enabled, &paneChecked);
            break;
        }
        case kCmdDownloadForm: *enabled = view && book; break;
        case kCmdSecuredDocument: *enabled = BookEncrypted(book); break;
        // Without a configured content service there is nothing to log in to.
        case kCmdLogin: *enabled = GetContentServiceWindows() != nullptr; break;
        default: break;
    }
}

bool FrameCommands::RouteCommand(int id, bool viewFirst) {
    if (host_.progressShown()) return false;
    bool enabled = true, checked = false;
    CommandState(id, &enabled, &checked);
    if (!enabled) return false;
    FrameView *view = host_.activeView();
    bool ran = viewFirst && view && view->runCommand(id);
    if (!ran) ran = RunFrameCommand(id);
    if (!ran) ran = host_.runAppCommand(id);
    host_.commandsChanged();
    return ran;
}

void FrameCommands::SendToView(uint32_t code, intptr_t lParam) {
    if (FrameView *view = host_.activeView()) view->sendDocEvent(code, lParam);
}

void FrameCommands::ShowMessage(int stringId, const char *fallback) {
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(ShellString(stringId, fallback), "", unsigned(plat::Icon::Information));
}

void FrameCommands::ChooseMoreColor(int id) {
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

void FrameCommands::StepOpacity(int id) {
    const int step = id == kCmdOpacityDown ? -kOpacityStep : kOpacityStep;
    if (const std::optional<std::string> box = host_.opacityText())
        if (const std::optional<std::string> text = StepOpacityText(*box, step)) host_.setOpacityText(*text);
    SendToView(DOC_EVENT_ANNOT_OPACITY_STEP, step);
}

void FrameCommands::FindInView(int id) {
    FrameView *view = host_.activeView();
    const std::optional<std::string> box = host_.findText();
    if (!view || !view->book() || !box) return;
    const std::string text = TrimFindText(*box);
    if (text.empty()) return;
    if (id == kCmdFindNext)
        view->findNext(text);
    else
        view->findPrevious(text);
}

// Apply Redaction, Edit Table of Contents, Add Attachment, Remove Page and
// Export Page show their pane and hand it the command.
void FrameCommands::ShowPaneOf(int id) {
    const int index = id == kCmdApplyRedaction                       ? kPaneRedaction
                      : id == kCmdEditContents                       ? kPaneContents
                      : id == kCmdRemovePage || id == kCmdExportPage ? kPanePage
                                                                     : kPaneAttachment;
    if (id == kCmdApplyRedaction && !host_.paneFlag(index))
        host_.runPaneCommand(kCmdFirstPaneToggle + index);
    else
        host_.showPane(index);
    if (FramePane *p = host_.pane(index); p && p->hasWindow()) p->postCommand(id);
}

void FrameCommands::CheckForUpdates() {
    if (!LibraryInstalled(UpdaterFileName())) {
        ShowMessage(kNoUpdaterString, "No updater is installed: updates come with the package.");
        return;
    }
    updateChecks_.emplace_back([] { UpdateCheckThread(kManualUpdateCheck, std::time(nullptr)); });
}

void FrameCommands::RunUpdater() {
    std::string updateAddress = DeploymentAddress(DeployedAddress::UpdateInformation);
    if (updateAddress.empty()) updateAddress = "---";
    if (RunManualUpdate(updateAddress, ProgramPath()))
        host_.postCommand(kCmdAppExit);
    else if (!LibraryInstalled(ShellString(kManualUpdaterString, "libTavroUpdate.so")))
        ShowMessage(kNoUpdaterString, "No updater is installed: updates come with the package.");
}

bool FrameCommands::RunFrameCommand(int id) {
    FrameView *view = host_.activeView();
    if (Among(kFrameBoxCommands, id)) {
        host_.runBox(id);
        return true;
    }
    if (Among(kFrameServiceCommands, id)) {
        host_.runServiceCommand(id);
        return true;
    }
    if (IsPaneToggle(id) || id == kCmdShowPane || id == kCmdHidePane) {
        host_.runPaneCommand(id);
        return true;
    }
    if (InRange(id, kCmdSinglePage, kCmdTwoPageScroll) || IsLayoutSwitch(id)) {
        host_.selectLayoutSwitch(id);
        return false;  // the layout itself is the view's
    }
    if (InRange(id, kCmdFirstLook, kCmdLastLook)) {
        themeCommand_ = id;
        host_.applyLook(id);
        return true;
    }
    if (InRange(id, kCmdFirstFontSize, kCmdLastFontSize)) {
        ribbonFontHeight_ = kRibbonFontHeights[id - kCmdFirstFontSize];
        host_.setRibbonFontHeight(ribbonFontHeight_);
        return true;
    }
    DeployedAddress address;
    if (CommandAddress(id, &address)) {
        const std::string target = DeploymentAddress(address);
        if (plat::Launcher *launcher = plat::services().launcher; launcher && !target.empty())
            launcher->open(target, "");
        return true;
    }
    switch (id) {
        case kCmdWorkspace: workspace_ = !workspace_; return true;
        case kCmdFrameRightToLeft: host_.setRightToLeft(!host_.rightToLeft()); return true;
        // Caption drawing, desktop composition and the paint option have no
        // counterpart on this desktop: only their checked state is kept.
        case kCmdFrameTheme: frameTheme_ = !frameTheme_; return true;
        case kCmdComposition: compositionCaption_ = !compositionCaption_; return true;
        case kCmdPaintOption: paintOption_ = !paintOption_; return true;
        case kCmdFindBox:
            if (view && view->book()) host_.focusFindBox();
            return true;
        case kCmdFindNext:
        case kCmdFindPrevious: FindInView(id); return true;
        case kCmdStopFind:
            if (view && BookOpen(view->book())) view->cancelFindJobs();
            return true;
        case kCmdApplyRedaction:
        case kCmdEditContents:
        case kCmdRemovePage:
        case kCmdExportPage:
        case kCmdAddAttachment: ShowPaneOf(id); return true;
        case kCmdAttachmentsWindow:
        case kCmdBookmarksWindow: {
            const int index = id == kCmdAttachmentsWindow ? kPaneAttachment : kPaneBookmark;
            if (host_.paneFlag(index))
                host_.showPane(index);
            else
                host_.runPaneCommand(kCmdFirstPaneToggle + index);
            return true;
        }
        case kCmdTogglePanes:
            host_.runPaneCommand(host_.showsShowPane() ? kCmdShowPane : kCmdHidePane);
            host_.focusFrame();
            return true;
        case kCmdNoFill: SendToView(DOC_EVENT_ANNOT_NO_FILL_SET, 0); return true;
        case kCmdOpacityDown:
        case kCmdOpacityUp: StepOpacity(id); return true;
        case kCmdMoreTextColor:
        case kCmdMoreLineColor:
        case kCmdMoreFillColor:
        case kCmdMoreEditTextColor: ChooseMoreColor(id); return true;
        case kCmdConvertPdf:
            ShowMessage(kNoConverterString, "No PDF converter is installed on this system.");
            return true;
        case kCmdCheckUpdates: CheckForUpdates(); return true;
        case kCmdRunUpdater: RunUpdater(); return true;
        default: return false;
    }
}

bool FrameCommands::OnControlNotify(const ControlNotice &notice) {
    const std::string text = plat::Utf16ToUtf8(notice.text);
    FrameView *view = host_.activeView();
    switch (notice.id) {
        case kCtrlFontFace:
        case kCtrlEditFontFace:
            if (notice.id == kCtrlFontFace && notice.index >= 0) host_.addRecentFont(notice.index);
            SendToView(notice.id == kCtrlFontFace ? DOC_EVENT_ANNOT_FONT_FACE_SET : DOC_EVENT_EDIT_FONT_FACE_SET,
                       reinterpret_cast<intptr_t>(notice.text.c_str()));
            return true;
        case kCtrlFontSize:
        case kCtrlEditFontSize:
            SendToView(notice.id == kCtrlFontSize ? DOC_EVENT_ANNOT_FONT_SIZE_SET : DOC_EVENT_EDIT_FONT_SIZE_SET,
                       FontSizeEventValue(text));
            return true;
        case kCtrlFontColor:
        case kCtrlEditFontColor:
            textColor_ = uint32_t(notice.value);
            SendToView(notice.id == kCtrlFontColor ? DOC_EVENT_ANNOT_FONT_COLOR_SET : DOC_EVENT_EDIT_FONT_COLOR_SET,
                       intptr_t(textColor_));
            return true;
        case kCtrlLineColor:
            lineColor_ = uint32_t(notice.value);
            SendToView(DOC_EVENT_ANNOT_LINE_COLOR_SET, intptr_t(lineColor_));
            return true;
        case kCtrlFillColor:
            fillColor_ = uint32_t(notice.value);
            SendToView(DOC_EVENT_ANNOT_FILL_COLOR_SET, intptr_t(fillColor_));
            return true;
        case kCtrlOpacity: {
            const OpacityInput input = ReadOpacityInput(text);
            if (input.rewrite) host_.setOpacityText(*input.rewrite);
            SendToView(DOC_EVENT_ANNOT_OPACITY_SET, input.percent);
            return true;
        }
        case kCtrlLineWidth:
            if (const std::optional<int> width = LineWidthEventValue(text))
                SendToView(DOC_EVENT_ANNOT_LINE_WIDTH_SET, *width);
            return true;
        case kCmdFindBox:
            // Return in a find box finds the next match.
            RouteCommand(kCmdFindNext, true);
            return true;
        case kCmdPageBox:
            if (view) {
                // A typed page number goes where the chosen entry would.
                const int index = notice.index >= 0 ? notice.index : int(LeadingInteger(text)) - 1;
                if (index >= 0) view->choosePage(index);
            }
            host_.commandsChanged();
            return true;
        case kCmdZoomBox:
            if (view) view->chooseZoom(notice.text);
            host_.commandsChanged();
            return true;
        case kCmdZoomSlider:
            if (view) view->slideZoom(int(notice.value));
            host_.commandsChanged();
            return true;
        default: return false;
    }
}

}  // namespace tavro

#pragma once
// The main frame's command table without its widgets: the update rule of
// every command, the routing (the view first, then the frame's own table,
// then the application's handlers) and the frame's own commands with the
// state they keep. A command that nothing handles is disabled, so no
// control that does nothing is ever enabled. The window it serves does
// the widget work through FrameCommandHost.
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandIds.h"
#include "shell/FramePanes.h"

namespace tavro {

// What the command table asks of the frame's window.
class FrameCommandHost {
public:
    virtual ~FrameCommandHost() = default;
    // The active page view; null without one.
    virtual FrameView *activeView() = 0;
    // A progress box runs the events of its long operation: no command
    // starts a second one meanwhile.
    virtual bool progressShown() = 0;
    // The handlers the application set (documents, files, full screen).
    virtual bool hasAppCommand(int id) = 0;
    // The handler's own rule enables the command (Save: only a changed document).
    virtual bool appCommandEnabled(int id) { return hasAppCommand(id); }
    virtual bool runAppCommand(int id) = 0;
    virtual void postCommand(int id) = 0;
    // A command ran: the controls' states and the shown zoom follow.
    virtual void commandsChanged() = 0;

    // The find box of the selected tab: its text, nothing without one.
    virtual std::optional<std::string> findText() = 0;
    virtual void focusFindBox() = 0;
    // The opacity box: its text, nothing without one.
    virtual std::optional<std::string> opacityText() = 0;
    virtual void setOpacityText(const std::string &text) = 0;
    virtual void addRecentFont(int index) = 0;

    // The panes: a pane's visible flag, the pane commands (589..596, 602,
    // 603), a pane shown without the focus, and the Show/Hide toggle.
    virtual bool paneFlag(int index) = 0;
    virtual void runPaneCommand(int id) = 0;
    virtual void showPane(int index) = 0;
    virtual bool showsShowPane() = 0;
    virtual void focusFrame() = 0;
    virtual FramePane *pane(int index) = 0;

    // Moves the status bar's layout switch (567..570; 180..183 map on them).
    virtual void selectLayoutSwitch(int id) = 0;
    // The look of a look command; the ribbon's font height (96-dpi pixels, 0 the default).
    virtual void applyLook(int id) = 0;
    virtual void setRibbonFontHeight(int height) = 0;
    virtual bool rightToLeft() = 0;
    virtual void setRightToLeft(bool on) = 0;
    // The modal boxes of kFrameBoxCommands, and the content service's
    // commands (log-in and advertisements).
    virtual void runBox(int id) = 0;
    virtual void runServiceCommand(int id) = 0;
};

// The commands whose action is a modal box of the frame's window.
constexpr int kFrameBoxCommands[] = {kCmdCustomizeQuickAccess,
                                     kCmdPreferences,
                                     kCmdDocumentProperties,
                                     kCmdSecuredDocument,
                                     kCmdShortcut,
                                     kCmdDownloadForm,
                                     kCmdHeader,
                                     kCmdFooter,
                                     kCmdWatermark,
                                     kCmdRemoveWatermarks,
                                     kCmdSaveAsType,
                                     kCmdReduceFileSize,
                                     kCmdSetPassword,
                                     kCmdRemovePassword};
constexpr int kFrameServiceCommands[] = {kCmdLogin, kCmdShowAdvertisement, kCmdAdvertisementClosed};

// A notification of a ribbon box or gallery (code 100).
struct ControlNotice {
    int id = 0;
    int index = -1;      // the chosen list entry; -1 none
    intptr_t value = 0;  // a gallery's colour
    std::u16string text;
};

class FrameCommands {
public:
    explicit FrameCommands(FrameCommandHost &host) : host_(host) {}
    ~FrameCommands();
    FrameCommands(const FrameCommands &) = delete;
    FrameCommands &operator=(const FrameCommands &) = delete;

    // The update rule of a command.
    void CommandState(int id, bool *enabled, bool *checked);
    // Runs the command when its rule enables it; viewFirst gives the view
    // its turn first (false for a command the view passed on).
    bool RouteCommand(int id, bool viewFirst);
    // The frame's own command; false for one it does not handle.
    bool RunFrameCommand(int id);
    // A box's or gallery's notification; false for another control.
    bool OnControlNotify(const ControlNotice &notice);
    // True when some handler takes the command (the view's, the frame's or
    // the application's).
    bool Handled(int id);

    int themeCommand() const { return themeCommand_; }
    int ribbonFontHeight() const { return ribbonFontHeight_; }
    bool workspace() const { return workspace_; }
    // The remembered colours: 0 text, 1 line, 2 fill.
    uint32_t rememberedColor(int which) const;
    void rememberTextColor(uint32_t color) { textColor_ = color; }
    // which: 1 line, 2 fill.
    void rememberColor(int which, uint32_t color) { (which == 1 ? lineColor_ : fillColor_) = color; }
    // Waits for the update checks the user started.
    void WaitForUpdateChecks();

private:
    // The frame's own table knows the command (whatever its rule says).
    bool FrameHandles(int id) const;
    void SendToView(uint32_t code, intptr_t lParam);
    void ShowMessage(int stringId, const char *fallback);
    void ChooseMoreColor(int id);
    void StepOpacity(int id);
    void FindInView(int id);
    void ShowPaneOf(int id);
    void CheckForUpdates();
    void RunUpdater();

    FrameCommandHost &host_;
    bool workspace_ = false, frameTheme_ = false, compositionCaption_ = false, paintOption_ = true;
    int themeCommand_ = kCmdStartLook;
    int ribbonFontHeight_ = 0;
    uint32_t textColor_ = 0, lineColor_ = 0x0000FF, fillColor_ = 0xFFFFFF;
    std::vector<std::thread> updateChecks_;
};

}  // namespace tavro

// The frame's command table without a window: update rules, routing and the
// frame's own commands against a recording host and view.
#include "shell/FrameCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "support/shell/FrameStandIns.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::FrameCommands;
using tavro::test::Call;
using tavro::test::CallLog;
using namespace tavro;

// The frame's window as the table sees it: every call logged.
class RecordingCommandHost : public FrameCommandHost {
public:
    explicit RecordingCommandHost(CallLog &log) : log_(log) {
        for (int i = 0; i < kPaneIndexCount; ++i) panes_.emplace_back(i, log);
    }
    FrameView *view = nullptr;
    bool progress = false;
    std::set<int> appCommands;
    std::optional<std::string> find, opacity;
    std::array<bool, kPaneIndexCount> flags{};
    bool showShow = false, rtl = false;

    FrameView *activeView() override { return view; }
    bool progressShown() override { return progress; }
    bool hasAppCommand(int id) override { return appCommands.count(id) != 0; }
    bool runAppCommand(int id) override {
        if (!hasAppCommand(id)) return false;
        log_.push_back(Call("app", id));
        return true;
    }
    void postCommand(int id) override { log_.push_back(Call("post", id)); }
    void commandsChanged() override { ++changes; }
    std::optional<std::string> findText() override { return find; }
    void focusFindBox() override { log_.push_back("focus find"); }
    std::optional<std::string> opacityText() override { return opacity; }
    void setOpacityText(const std::string &text) override {
        opacity = text;
        log_.push_back("opacity " + text);
    }
    void addRecentFont(int index) override { log_.push_back(Call("recent font", index)); }
    bool paneFlag(int index) override { return flags[size_t(index)]; }
    void runPaneCommand(int id) override { log_.push_back(Call("pane command", id)); }
    void showPane(int index) override { log_.push_back(Call("show pane", index)); }
    bool showsShowPane() override { return showShow; }
    void focusFrame() override { log_.push_back("focus frame"); }
    FramePane *pane(int index) override { return &panes_[size_t(index)]; }
    void selectLayoutSwitch(int id) override { log_.push_back(Call("switch", id)); }
    void applyLook(int id) override { log_.push_back(Call("look", id)); }
    void setRibbonFontHeight(int height) override { log_.push_back(Call("font height", height)); }
    bool rightToLeft() override { return rtl; }
    void setRightToLeft(bool on) override { rtl = on; }
    void runBox(int id) override { log_.push_back(Call("box", id)); }
    void runServiceCommand(int id) override { log_.push_back(Call("service", id)); }

    int changes = 0;

private:
    CallLog &log_;
    std::vector<tavro::test::RecordingPane> panes_;
};

class FrameCommandTable : public ::testing::Test {
protected:
    FrameCommandTable() { host.view = &view; }

    struct State {
        bool enabled, checked;
    };
    State StateOf(int id) {
        State s{false, false};
        table.CommandState(id, &s.enabled, &s.checked);
        return s;
    }
    CallLog Route(int id, bool viewFirst = true) {
        log.clear();
        ran = table.RouteCommand(id, viewFirst);
        return log;
    }

    plat::test::TestUi ui;
    CallLog log;
    CPDFBook book{kEditorBookName};  // no document open
    tavro::test::RecordingView view{log, &book};
    RecordingCommandHost host{log};
    FrameCommands table{host};
    bool ran = false;
};

TEST_F(FrameCommandTable, ACommandNothingTakesIsDisabledAndNeverRuns) {
    // An annotation tool: neither the view, the frame nor the program has it.
    EXPECT_FALSE(table.Handled(kToolHighlight));
    EXPECT_FALSE(StateOf(kToolHighlight).enabled);
    EXPECT_EQ(Route(kToolHighlight), CallLog{});
    EXPECT_FALSE(ran);
    EXPECT_EQ(host.changes, 0);
    // Once the program sets a handler, the same command is enabled and runs.
    host.appCommands.insert(kToolHighlight);
    EXPECT_TRUE(StateOf(kToolHighlight).enabled);
    EXPECT_EQ(Route(kToolHighlight), CallLog{Call("app", kToolHighlight)});
    EXPECT_TRUE(ran);
    EXPECT_EQ(host.changes, 1);
}

TEST_F(FrameCommandTable, TheViewGoesFirstThenTheFrameThenTheProgram) {
    view.commands = {kCmdZoomIn, kCmdWorkspace};
    host.appCommands = {kCmdZoomIn};
    EXPECT_EQ(Route(kCmdZoomIn), CallLog{Call("view command", kCmdZoomIn)});
    // A command the view passed on skips it.
    EXPECT_EQ(Route(kCmdZoomIn, false), CallLog{Call("app", kCmdZoomIn)});
    // The view's rule wins over the frame's: it disables the workspace here.
    view.disabled = {kCmdWorkspace};
    EXPECT_FALSE(StateOf(kCmdWorkspace).enabled);
    EXPECT_EQ(Route(kCmdWorkspace), CallLog{});
    EXPECT_FALSE(ran);
    view.commands.clear();
    view.disabled.clear();
    EXPECT_EQ(Route(kCmdWorkspace), CallLog{});
    EXPECT_TRUE(ran);
    EXPECT_TRUE(table.workspace());
    EXPECT_TRUE(StateOf(kCmdWorkspace).checked);
}

TEST_F(FrameCommandTable, AShownProgressBoxHoldsEveryCommand) {
    host.progress = true;
    EXPECT_EQ(Route(kCmdWorkspace), CallLog{});
    EXPECT_FALSE(ran);
    EXPECT_FALSE(table.workspace());
}

TEST_F(FrameCommandTable, TheFramesOwnCommandsAndTheirChecks) {
    struct Case {
        int id;
        CallLog calls;
        bool ran;
    } cases[] = {
        {kCmdFirstLook + 5, {Call("look", kCmdFirstLook + 5)}, true},
        {kCmdFirstFontSize + 2, {Call("font height", 13)}, true},
        {kCmdFirstPaneToggle + 3, {Call("pane command", kCmdFirstPaneToggle + 3)}, true},
        {kCmdHidePane, {Call("pane command", kCmdHidePane)}, true},
        {kCmdPreferences, {Call("box", kCmdPreferences)}, true},
        {kCmdCustomizeQuickAccess, {Call("box", kCmdCustomizeQuickAccess)}, true},
        {kCmdShowAdvertisement, {Call("service", kCmdShowAdvertisement)}, true},
        {kCmdNoFill, {Call("view event", DOC_EVENT_ANNOT_NO_FILL_SET, 0)}, true},
        {kCmdTogglePanes, {Call("pane command", kCmdHidePane), "focus frame"}, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Route(c.id), c.calls) << c.id;
        EXPECT_EQ(ran, c.ran) << c.id;
    }
    // A layout the view passed on: the frame only moves its switch.
    view.commands = {kCmdTwoPages};
    EXPECT_EQ(Route(kCmdTwoPages, false), CallLog{Call("switch", kCmdTwoPages)});
    EXPECT_FALSE(ran);
    // Without a content service the log-in is disabled.
    EXPECT_FALSE(StateOf(kCmdLogin).enabled);
    EXPECT_EQ(table.themeCommand(), kCmdFirstLook + 5);
    EXPECT_TRUE(StateOf(kCmdFirstLook + 5).checked);
    EXPECT_FALSE(StateOf(kCmdStartLook).checked);
    EXPECT_TRUE(StateOf(kCmdFirstFontSize + 2).checked);
    EXPECT_FALSE(StateOf(kCmdFirstFontSize).checked);
    host.flags[2] = true;
    EXPECT_TRUE(StateOf(kCmdFirstPaneToggle + 2).checked);
    EXPECT_FALSE(StateOf(kCmdFirstPaneToggle + 3).checked);
    Route(kCmdFrameRightToLeft);
    EXPECT_TRUE(host.rtl);
    EXPECT_TRUE(StateOf(kCmdFrameRightToLeft).checked);
}

TEST_F(FrameCommandTable, FindFollowsItsBoxAndTheRunningJobs) {
    host.find = std::nullopt;
    EXPECT_FALSE(StateOf(kCmdFindNext).enabled);
    host.find = " \t \r\n";
    EXPECT_FALSE(StateOf(kCmdFindNext).enabled);
    host.find = " \tword \r\n";
    EXPECT_TRUE(StateOf(kCmdFindPrevious).enabled);
    EXPECT_EQ(Route(kCmdFindNext), CallLog{"view next word"});
    EXPECT_EQ(Route(kCmdFindPrevious), CallLog{"view previous word"});
    EXPECT_EQ(Route(kCmdFindBox), CallLog{"focus find"});
    // Return in the box finds the next match.
    log.clear();
    EXPECT_TRUE(table.OnControlNotify({kCmdFindBox, -1, 0, u" \tword \r\n"}));
    EXPECT_EQ(log, CallLog{"view next word"});
    EXPECT_FALSE(StateOf(kCmdStopFind).enabled);
    view.findRunning = true;
    EXPECT_FALSE(StateOf(kCmdFindBox).enabled);
    EXPECT_FALSE(StateOf(kCmdFindNext).enabled);
    EXPECT_TRUE(StateOf(kCmdStopFind).enabled);
    // Without an open document the stop has nothing to cancel.
    EXPECT_EQ(Route(kCmdStopFind), CallLog{});
}

TEST_F(FrameCommandTable, MoreColoursRememberWhatTheBoxChose) {
    ui.prompt.answerColor(plat::MakeColorRef(0x12, 0x34, 0x56));
    EXPECT_EQ(Route(kCmdMoreLineColor), CallLog{Call("view event", DOC_EVENT_ANNOT_LINE_COLOR_SET, 0x563412)});
    EXPECT_EQ(table.rememberedColor(1), 0x563412u);
    ui.prompt.answerColor(std::nullopt);  // Cancel changes nothing
    EXPECT_EQ(Route(kCmdMoreFillColor), CallLog{});
    EXPECT_EQ(table.rememberedColor(2), 0xFFFFFFu);
}

TEST_F(FrameCommandTable, OpacityStepsRewriteTheBox) {
    host.opacity = "95";
    EXPECT_EQ(Route(kCmdOpacityUp), (CallLog{"opacity 100", Call("view event", DOC_EVENT_ANNOT_OPACITY_STEP, 10)}));
    host.opacity = std::nullopt;
    EXPECT_EQ(Route(kCmdOpacityDown), CallLog{Call("view event", DOC_EVENT_ANNOT_OPACITY_STEP, -10)});
}

TEST_F(FrameCommandTable, DocumentCommandsWaitForAnOpenEditableDocument) {
    for (int id : {kCmdApplyRedaction, kCmdEditContents, kCmdAddAttachment, kCmdSecuredDocument})
        EXPECT_FALSE(StateOf(id).enabled) << id;
    EXPECT_TRUE(StateOf(kCmdDownloadForm).enabled);  // a view with a book
    host.view = nullptr;
    EXPECT_FALSE(StateOf(kCmdDownloadForm).enabled);
    // A deployment without addresses disables the commands that open them.
    EXPECT_FALSE(StateOf(kCmdManual).enabled);
    EXPECT_FALSE(StateOf(kCmdSignedDetail).enabled);
}

TEST_F(FrameCommandTable, TheRibbonsBoxesReachTheView) {
    struct Case {
        ControlNotice notice;
        CallLog calls;
    } cases[] = {
        {{kCmdPageBox, 3, 0, u"4"}, {"view page 3"}},
        {{kCmdPageBox, -1, 0, u"7"}, {"view page 6"}},
        {{kCmdPageBox, -1, 0, u"x"}, {}},
        {{kCmdZoomBox, -1, 0, u"150%"}, {"view zoom 150%"}},
        {{kCmdZoomSlider, -1, 700, {}}, {"view slider 700"}},
        {{kCtrlFontSize, -1, 0, u"10.5pt"}, {Call("view event", DOC_EVENT_ANNOT_FONT_SIZE_SET, 1050)}},
        {{kCtrlOpacity, -1, 0, u"250"}, {"opacity 100", Call("view event", DOC_EVENT_ANNOT_OPACITY_SET, 100)}},
        {{kCtrlLineColor, 0, 0x00FF00, {}}, {Call("view event", DOC_EVENT_ANNOT_LINE_COLOR_SET, 0x00FF00)}},
        {{kCtrlFontFace, 4, 0, u"Dotum"}, {Call("recent font", 4), "view face event"}},
    };
    for (const Case &c : cases) {
        log.clear();
        EXPECT_TRUE(table.OnControlNotify(c.notice)) << c.notice.id;
        // The face's event carries a pointer to its name.
        const std::string face = "view event " + std::to_string(DOC_EVENT_ANNOT_FONT_FACE_SET) + " ";
        for (std::string &line : log)
            if (line.rfind(face, 0) == 0) line = "view face event";
        EXPECT_EQ(log, c.calls) << c.notice.id;
    }
    EXPECT_EQ(table.rememberedColor(1), 0x00FF00u);
    EXPECT_FALSE(table.OnControlNotify({kToolHand, -1, 0, {}}));
}

TEST_F(FrameCommandTable, UpdatesAndConvertersThatAreNotThereSaySo) {
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    Route(kCmdCheckUpdates);
    Route(kCmdConvertPdf);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 2u);
    EXPECT_NE(ui.prompt.messageBoxes()[0].text.find("updater"), std::string::npos);
    EXPECT_NE(ui.prompt.messageBoxes()[1].text.find("converter"), std::string::npos);
}

}  // namespace

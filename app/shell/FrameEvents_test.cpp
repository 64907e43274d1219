#include "shell/FrameEvents.h"

#include <gtest/gtest.h>

#include "book/DocEvents.h"
#include "support/shell/FrameStandIns.h"

namespace {

using namespace tavro;
using tavro::test::CallLog;

struct Relayed {
    CallLog log;
    test::RecordingFrameHost host{log};
    test::RecordingView view{log};
    Relayed() { host.view = &view; }
    CallLog run(uint32_t code, intptr_t lParam) {
        log.clear();
        EXPECT_EQ(RelayDocEvent(host, code, lParam), 1) << code;
        return log;
    }
};

TEST(FrameEvents, EachCodeReachesItsPane) {
    struct Case {
        uint32_t code;
        intptr_t lParam;
        CallLog want;
    } cases[] = {
        {DOC_EVENT_SHOW_PAGE, 3, {"frame sync", "pane0 refresh 3 0", "pane1 send 1 3"}},
        {DOC_EVENT_CURRENT_PAGE, 0, {"frame sync", "pane0 refresh -1 0"}},
        {DOC_EVENT_SELECTION_CHANGED, 0, {"pane0 refresh -1 0"}},
        {DOC_EVENT_THUMBNAIL_READY, 4, {"pane0 current 4 0"}},
        {DOC_EVENT_THUMBNAIL_READY, 0, {}},
        {DOC_EVENT_BOOKMARK_CHANGED, 5, {"pane2 send 7 5"}},
        {DOC_EVENT_ANNOTS_CHANGED, 0, {"pane1 send 11 0"}},
        {DOC_EVENT_TOOL_CHANGED, 2, {"pane1 send 12 2"}},
        {DOC_EVENT_ATTACHMENTS_CHANGED, 9, {"pane6 post 50 9"}},
        {DOC_EVENT_LAYERS_CHANGED, 0, {"pane7 send 51 0"}},
        {DOC_EVENT_REDACTIONS_CHANGED, 0, {"pane3 send 52 0"}},
        {kDocEventViewUpdated, 0, {"pane0 thumbnail -1 0", "frame rebuild"}},
        {DOC_EVENT_DOC_ATTACHED, 0, {"frame status", "view focus", "frame rebuild"}},
        {DOC_EVENT_ANNOT_FONT_COLOR_SHOW, 0xff, {"frame mark 377 255", "frame colour 255 0"}},
        {DOC_EVENT_ANNOT_FONT_COLOR_SHOW, -1, {"frame mark 377 4294967295"}},
        {DOC_EVENT_ANNOT_LINE_COLOR_SHOW, 0x20, {"frame mark 379 32", "frame remember 1 32"}},
        {DOC_EVENT_ANNOT_FILL_COLOR_SHOW, 0x30, {"frame mark 384 48", "frame remember 2 48"}},
        {DOC_EVENT_SHOW_RIBBON_TAB, 373, {"frame tab 373 0"}},
        {DOC_EVENT_EDIT_FONT_COLOR_SHOW, 0x10, {"frame mark 31191 16", "frame colour 16 0"}},
        {DOC_EVENT_ANNOT_FONT_FACE_SHOW, 0, {}},  // a null face is ignored
        {DOC_EVENT_ANNOT_EDITOR_FONT_SHOW, 0, {"frame text 375 0"}},
        {DOC_EVENT_SCRIPTS_STOPPED, 0, {"frame scripts stopped 1 0"}},
        {9999, 0, {}},
    };
    for (const Case &c : cases) {
        Relayed r;
        EXPECT_EQ(r.run(c.code, c.lParam), c.want) << c.code;
    }
}

TEST(FrameEvents, UndoBracketsReachAllEightPanesInOrder) {
    for (uint32_t code : {kDocEventUndoBegin, kDocEventUndoEnd}) {
        Relayed r;
        const CallLog log = r.run(code, 1);
        const std::string tail = " send " + std::to_string(code) + " 1";
        EXPECT_EQ(log, (CallLog{"pane5" + tail, "pane0" + tail, "pane1" + tail, "pane3" + tail, "pane6" + tail,
                                "pane2" + tail, "pane7" + tail, "pane4" + tail}));
    }
}

TEST(FrameEvents, ClosingUnbindsThePanesAndHidesTheBadge) {
    for (uint32_t code : {DOC_EVENT_DOC_CLOSED, DOC_EVENT_BEFORE_CLOSE}) {
        Relayed r;
        r.run(code, 0);
        for (int i = 0; i < kPaneIndexCount; ++i) EXPECT_EQ(r.host.recordingPane(i).book, nullptr) << i;
        EXPECT_EQ(r.log.back(), "frame badge 0 0");
        EXPECT_NE(std::find(r.log.begin(), r.log.end(), "view players"), r.log.end());
        EXPECT_NE(std::find(r.log.begin(), r.log.end(), "frame scripts stopped 0 0"), r.log.end());
    }
}

TEST(FrameEvents, PanesWithoutWindowsAndHiddenThumbnailsAreSkipped) {
    Relayed r;
    r.host.recordingPane(kPaneAnnotation).window = false;
    r.host.recordingPane(kPanePage).visible = false;
    EXPECT_EQ(r.run(DOC_EVENT_SHOW_PAGE, 2), CallLog{"frame sync"});
    // The current-page refresh does not ask for a visible pane.
    EXPECT_EQ(r.run(DOC_EVENT_CURRENT_PAGE, 0), (CallLog{"frame sync", "pane0 refresh -1 0"}));
}

TEST(FrameEvents, LeavingFullScreenRebindsWithTheAnnotationPaneEmpty) {
    Relayed r;
    r.run(DOC_EVENT_FULL_SCREEN_END, 0);
    EXPECT_EQ(r.log.back(), "frame loaded");
    EXPECT_EQ(r.host.recordingPane(kPaneAnnotation).book, nullptr);
}

TEST(FrameEvents, WithoutAViewAnEventIsNotHandled) {
    CallLog log;
    test::RecordingFrameHost host(log);
    EXPECT_EQ(RelayDocEvent(host, kDocEventUndoBegin, 0), 0);
    EXPECT_TRUE(log.empty());
}

}  // namespace

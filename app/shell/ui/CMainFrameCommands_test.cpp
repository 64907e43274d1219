// The main frame's command table, document events, signed-document bar and
// dropped files, on an offscreen screen against a recording view and panes.
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CProgressDlg.h"

// GCC 12 sees the scripted answers' variant as maybe uninitialised (a false positive).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/CSignedPDFBar.h"
#include "support/shell/FrameStandIns.h"
#include "support/ui/TestUi.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Services.h"
#include "ui/qt/Markup.h"
#include "ui/qt/MarkupLabel.h"
#include "ui/qt/Ribbon.h"

namespace {

using tavro::CMainFrame;
using tavro::test::CallLog;

class FrameCommands : public ::testing::Test {
protected:
    FrameCommands() {
        frame.setActiveView(&view);
        frame.resize(1200, 800);
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    }
    void TearDown() override { tavro::CFernbowSplashWnd::DestroySplash(); }

    template <class T>
    T *control(int id) {
        return qobject_cast<T *>(frame.ribbon()->control(id));
    }
    // Types text into a ribbon box and presses Return; the view's events.
    CallLog type(int id, const QString &text) {
        log.clear();
        QLineEdit *edit = control<QLineEdit>(id);
        if (!edit)
            if (auto *combo = qobject_cast<QComboBox *>(frame.ribbon()->control(id))) edit = combo->lineEdit();
        EXPECT_NE(edit, nullptr) << id;
        if (!edit) return {};
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();  // a box reports one Return per turn of the loop
        return log;
    }

    plat::test::TestUi ui;
    CallLog log;
    // A book with no document open.
    CPDFBook book{kEditorBookName};
    tavro::test::RecordingView view{log, &book};
    CMainFrame frame;
};

TEST_F(FrameCommands, RibbonBoxesAsTheViewIsTold) {
    struct Case {
        int control;
        const char *text;
        CallLog events;
        const char *boxAfter;  // null: as typed
    } cases[] = {
        {387, "250", {"view event 3607 100"}, "100"},    {387, "-5", {"view event 3607 0"}, "0"},
        {387, "40", {"view event 3607 40"}, nullptr},    {376, "10.5pt", {"view event 3602 1050"}, nullptr},
        {376, "1.15", {"view event 3602 115"}, nullptr}, {376, "", {"view event 3602 1200"}, nullptr},
        {376, "x", {"view event 3602 1200"}, nullptr},   {693, "2.5", {"view event 3609 250"}, nullptr},
        {693, "2.55", {"view event 3609 254"}, nullptr}, {693, "-1", {}, nullptr},
        {693, "abc", {"view event 3609 0"}, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(type(c.control, QString::fromUtf8(c.text)), c.events) << c.control << " " << c.text;
        if (c.boxAfter) {
            EXPECT_EQ(control<QLineEdit>(c.control)->text(), QString::fromUtf8(c.boxAfter));
        }
    }
}

TEST_F(FrameCommands, OpacityStepsAndAnEmptyBox) {
    QLineEdit *box = control<QLineEdit>(387);
    box->clear();
    log.clear();
    frame.dispatchCommand(386);
    EXPECT_EQ(log, CallLog{"view event 3608 -10"});
    EXPECT_EQ(box->text(), "");
    box->setText("95");
    frame.dispatchCommand(388);
    EXPECT_EQ(box->text(), "100");
    EXPECT_EQ(log.back(), "view event 3608 10");
}

TEST_F(FrameCommands, FindBoxesFocusStripAndWaitForRunningJobs) {
    frame.ribbon()->setCurrentTab(3);  // Annotations
    QTest::keyClick(&frame, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(frame.ribbon()->currentTab(), 0);
    QLineEdit *home = nullptr;
    for (QLineEdit *e : frame.ribbon()->tab(0)->findChildren<QLineEdit *>())
        if (e->property("tavroCommandId").toInt() == 163) home = e;
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->hasFocus());

    home->setText(" \tword \r\n");
    log.clear();
    frame.dispatchCommand(164);
    frame.dispatchCommand(165);
    EXPECT_EQ(log, (CallLog{"view next word", "view previous word"}));

    view.findRunning = true;
    log.clear();
    frame.dispatchCommand(164);
    EXPECT_TRUE(log.empty());
    bool enabled = true, checked = false;
    frame.CommandState(165, &enabled, &checked);
    EXPECT_FALSE(enabled);
    frame.dispatchCommand(33108);  // no open document: nothing to stop
    EXPECT_TRUE(log.empty());
    view.findRunning = false;
    home->setText("   ");
    frame.CommandState(164, &enabled, &checked);
    EXPECT_FALSE(enabled);
}

TEST_F(FrameCommands, PaneTogglesAndTheShowHideButtons) {
    for (int id = 589; id <= 596; ++id) {
        const bool before = frame.paneFlags()[size_t(id - 589)] != 0;
        frame.dispatchCommand(id);
        EXPECT_NE(frame.paneFlags()[size_t(id - 589)] != 0, before) << id;
        frame.dispatchCommand(id);
    }
    // All off: "Show Pane" replaces "Hide Pane", and Show Pane says why it does nothing.
    for (int id = 589; id <= 596; ++id)
        if (frame.paneFlags()[size_t(id - 589)]) frame.dispatchCommand(id);
    EXPECT_TRUE(frame.showsShowPane());
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    frame.dispatchCommand(602);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "Select at least one Pane Setting from the [View] menu.");
    EXPECT_TRUE(frame.showsShowPane());
    frame.dispatchCommand(589);
    EXPECT_FALSE(frame.showsShowPane());
}

TEST_F(FrameCommands, ACommandTheViewPassesOnReachesTheFrame) {
    // The page view takes no pane command: it hands 603 on, and the frame runs it.
    ASSERT_FALSE(frame.showsShowPane());
    EXPECT_TRUE(frame.view()->runCommand(603));
    EXPECT_TRUE(frame.showsShowPane());
}

TEST_F(FrameCommands, KeysDispatchAndDisabledCommandsDoNotRun) {
    std::vector<int> ran;
    for (int id : {57604, 152, 605, 57602, 667}) frame.setCommand(id, [&ran, id] { ran.push_back(id); });
    QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&frame, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&frame, Qt::Key_X, Qt::AltModifier);  // closes the document, not the program
    EXPECT_EQ(ran, (std::vector<int>{57604, 152, 605, 57602}));
    // "Secured Document" wants an encrypted document: neither run nor posted.
    frame.dispatchCommand(667);
    frame.postCommand(667);
    QApplication::processEvents();
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(FrameCommands, NoCommandRunsWhileAProgressBoxShows) {
    // The box runs the events of a long operation; a click on the frame must
    // not start a second one.
    std::vector<int> ran;
    frame.setCommand(605, [&ran] { ran.push_back(605); });
    {
        std::unique_ptr<CProgressDlg> box = ShowProgressBox("Copying", &frame, true);
        EXPECT_FALSE(frame.dispatchCommand(605));
        QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(ran.empty());
    }
    EXPECT_TRUE(frame.dispatchCommand(605));
    EXPECT_EQ(ran, std::vector<int>{605});
}

TEST_F(FrameCommands, AddressesComeFromTheDeploymentAndEmptyOnesAreDisabled) {
    for (int id : {35001, 604, 700, 267, 268, 703}) {
        bool enabled = true, checked = false;
        frame.CommandState(id, &enabled, &checked);
        EXPECT_FALSE(enabled) << id;  // this build is given no addresses
        frame.dispatchCommand(id);
    }
    EXPECT_TRUE(ui.launcher.opened().empty());
}

TEST_F(FrameCommands, ConvertAndUpdatesSayWhatIsMissing) {
    for (int i = 0; i < 3; ++i) ui.prompt.answerMessageBox(plat::Answer::Ok);
    frame.dispatchCommand(296);
    frame.dispatchCommand(477);
    frame.dispatchCommand(478);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 3u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "No PDF converter is installed on this system.");
    EXPECT_EQ(ui.prompt.messageBoxes()[1].text, "No updater is installed: updates come with the package.");
    EXPECT_EQ(ui.prompt.messageBoxes()[2].text, ui.prompt.messageBoxes()[1].text);
}

// With the fixture updaters in the program folder: the manual update that
// answers 1 ends the program; the manual check runs without a message.
TEST_F(FrameCommands, AnInstalledUpdaterRunsAndItsAnswerEndsTheProgram) {
    plat::DlModuleLoader loader(TAVRO_BUILD_DIR "/fixtures/updater");
    plat::Services services = plat::services();
    services.modules = &loader;
    plat::ScopedServices scope(services);
    int exits = 0;
    frame.setCommand(57665, [&] { ++exits; });
    frame.dispatchCommand(478);
    EXPECT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 5000));
    frame.dispatchCommand(477);
    frame.WaitForUpdateChecks();
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());
}

TEST_F(FrameCommands, DocumentEventsReachTheRecordingPanes) {
    std::vector<std::unique_ptr<tavro::test::RecordingPane>> panes;
    for (int i = 0; i < tavro::kPaneIndexCount; ++i) {
        panes.push_back(std::make_unique<tavro::test::RecordingPane>(i, log));
        frame.setPane(i, panes.back().get());
    }
    log.clear();
    EXPECT_EQ(frame.OnDocEvent(tavro::kDocEventUndoBegin, 0), 1);
    EXPECT_EQ(log.size(), 8u);
    const std::u16string face = u"Courier";
    frame.OnDocEvent(DOC_EVENT_ANNOT_FONT_FACE_SHOW, reinterpret_cast<intptr_t>(face.c_str()));
    EXPECT_EQ(frame.fontCombo()->currentText(), "Courier");
    frame.setActiveView(nullptr);
    EXPECT_EQ(frame.OnDocEvent(DOC_EVENT_ANNOTS_CHANGED, 0), 0);
}

TEST_F(FrameCommands, TheSignedBarShowsBoldOverThePageAndGoesWithTheDocument) {
    frame.OnShowNotice(false);  // never shown: nothing
    EXPECT_EQ(frame.signedBar(), nullptr);
    frame.OnShowNotice(true);
    ASSERT_NE(frame.signedBar(), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(frame.signedBar()->isVisible());
    EXPECT_NE(frame.signedBar()->label()->plainText().indexOf("[ Signed PDF ]"), -1);
    const QString html = plat::MarkupToRichText(tavro::SignedBarMarkup());
    EXPECT_NE(html.indexOf("<b>[ Signed PDF ]</b>"), -1) << html.toStdString();
    const QImage grab = frame.signedBar()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) dark += qGray(grab.pixel(x, y)) < 80;
    EXPECT_GT(dark, 50);
    EXPECT_EQ(grab.pixel(grab.width() / 2, grab.height() - 4), qRgb(255, 242, 157))
        << frame.signedBar()->palette().color(QPalette::Window).name().toStdString();
    if (HasFailure()) grab.save("out/signed-bar-failed.png");
    // The bar sits above the page view.
    EXPECT_LT(frame.signedBar()->mapTo(&frame, QPoint(0, 0)).y(), frame.view()->mapTo(&frame, QPoint(0, 0)).y());

    frame.ShowSecuredBadge(true);
    QToolButton *badge = nullptr;
    for (QToolButton *b : frame.ribbon()->findChildren<QToolButton *>())
        if (b->property("tavroCommandId").toInt() == 667) badge = b;
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isHidden());
    frame.OnDocEvent(DOC_EVENT_DOC_CLOSED, 0);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_FALSE(frame.signedBar()->isVisible());
}

TEST_F(FrameCommands, DropsOnTheAttachmentPaneAndOnTheDocumentArea) {
    tavro::test::RecordingPane attachments(tavro::kPaneAttachment, log);
    frame.setPane(tavro::kPaneAttachment, &attachments);
    std::vector<std::string> opened;
    frame.setDropHandler([&](const std::string &path) { opened.push_back(path); });
    if (!frame.paneFlags()[tavro::kPaneAttachment]) frame.dispatchCommand(589 + tavro::kPaneAttachment);
    frame.paneDock(tavro::kPaneAttachment)->raise();
    QApplication::processEvents();
    const std::string longPath = "/tmp/" + std::string(300, 'a') + ".pdf";
    auto drop = [&](QPoint at) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(longPath))});
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window: the application delivers drops only inside a drag.
        static_cast<QObject &>(frame).event(&event);
        QApplication::processEvents();
    };
    QDockWidget *dock = frame.paneDock(tavro::kPaneAttachment);
    ASSERT_TRUE(dock->isVisible());
    drop(dock->geometry().center());
    EXPECT_EQ(log, CallLog{"pane6 drop " + longPath});
    EXPECT_TRUE(opened.empty());
    drop(frame.view()->mapTo(&frame, frame.view()->rect().center()));
    EXPECT_EQ(opened, std::vector<std::string>{longPath});
}

TEST_F(FrameCommands, TheStatusBarFollowsEveryZoomChange) {
    frame.ShowZoom(172);
    EXPECT_EQ(frame.zoomText()->text(), "172%");
    EXPECT_EQ(frame.zoomSlider()->value(), 620);
    frame.ShowZoom(55);
    EXPECT_EQ(frame.zoomSlider()->value(), 250);
}

}  // namespace

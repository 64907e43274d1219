// The frame's log-in button and advertisement cycle over recording
// content-service windows.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "shell/ContentServiceWindows.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/CMainFrame.h"
#include "support/ui/TestUi.h"
#include "ui/qt/Ribbon.h"

namespace {

using tavro::CMainFrame;
using tavro::ServiceLoginFields;

class RecordingServiceWindows : public tavro::ContentServiceWindows {
public:
    bool AutoLogin(ServiceLoginFields *fields) override {
        calls.push_back("auto");
        if (!savedToken) return false;
        fields->token = u"t0";
        fields->loginId = u"saved";
        return true;
    }
    bool ShowLoginDialog(ServiceLoginFields *fields) override {
        calls.push_back("login");
        if (!loginSucceeds) return false;
        fields->token = u"t1";
        fields->loginId = u"kim";
        fields->nickname = u"Kim";
        return true;
    }
    void ShowAccountPopup(const ServiceLoginFields &fields, tavro::ServiceScreenRect, std::function<void()> out,
                          std::function<void()> closed) override {
        calls.push_back("account " + std::string(fields.loginId.begin(), fields.loginId.end()));
        loggedOut = std::move(out);
        closedPopup = std::move(closed);
    }
    bool ShowAdvertisement(std::function<void()> done) override {
        calls.push_back("advertisement");
        advertisementDone = std::move(done);
        return true;
    }
    int AdvertisementIntervalMs() const override { return 50; }

    bool savedToken = false, loginSucceeds = true;
    std::vector<std::string> calls;
    std::function<void()> loggedOut, closedPopup, advertisementDone;
};

class FrameService : public ::testing::Test {
protected:
    void SetUp() override { tavro::SetContentServiceWindows(&windows); }
    void TearDown() override {
        tavro::SetContentServiceWindows(nullptr);
        tavro::CFernbowSplashWnd::DestroySplash();
    }
    static QToolButton *LoginButton(CMainFrame &frame) {
        for (QToolButton *b : frame.findChildren<QToolButton *>())
            if (plat::ControlCommandId(b) == 620) return b;
        return nullptr;
    }
    plat::test::TestUi ui;
    RecordingServiceWindows windows;
};

TEST_F(FrameService, TheLogInButtonLogsInShowsTheAccountAndLogsOut) {
    CMainFrame frame;
    QToolButton *button = LoginButton(frame);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Login");
    windows.loginSucceeds = false;
    frame.dispatchCommand(620);
    EXPECT_EQ(button->text(), "Login") << "a failed log-in leaves the button";
    windows.loginSucceeds = true;
    frame.dispatchCommand(620);
    EXPECT_EQ(button->text(), QString(" kim \u25BC"));
    EXPECT_EQ(button->toolTip(), "You are logged in to the content service.");

    // Logged in: the account pop-up, once while it is open.
    frame.dispatchCommand(620);
    frame.dispatchCommand(620);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"auto", "login", "login", "account kim"}));
    EXPECT_TRUE(frame.accountPopupOpen());
    windows.loggedOut();
    windows.closedPopup();
    EXPECT_FALSE(frame.accountPopupOpen());
    EXPECT_TRUE(frame.login().token.empty());
    EXPECT_EQ(button->text(), "Login");
}

TEST_F(FrameService, ASavedLogInShowsAtStart) {
    windows.savedToken = true;
    CMainFrame frame;
    EXPECT_EQ(LoginButton(frame)->text(), QString(" saved \u25BC"));
}

TEST_F(FrameService, AdvertisementsComeBackAfterTheirPause) {
    CMainFrame frame;
    frame.dispatchCommand(33261);
    ASSERT_TRUE(windows.advertisementDone);
    windows.advertisementDone();  // closed: the pause starts
    QTRY_VERIFY(frame.advertisementTimer() && frame.advertisementTimer()->isActive());
    QTRY_COMPARE(int(std::count(windows.calls.begin(), windows.calls.end(), "advertisement")), 2);
}

TEST_F(FrameService, WithoutAServiceTheButtonDoesNothing) {
    tavro::SetContentServiceWindows(nullptr);
    CMainFrame frame;
    frame.dispatchCommand(620);
    frame.dispatchCommand(33261);
    EXPECT_EQ(LoginButton(frame)->text(), "Login");
    EXPECT_TRUE(windows.calls.empty());
}

}  // namespace

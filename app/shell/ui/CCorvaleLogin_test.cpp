// The content service's log-in dialog against the loopback HTTPS server
// under its test authority: the protocol's request, a wrong password's
// message with the fields kept, "Keep Login" deciding whether a token stays,
// the cue texts, the service's pages through the launcher, the kept log-in
// at the frame's start, and a stalled service leaving the window running;
// the account pop-up with its grouped cash points, closed by a click
// outside and by a log-out, after which Login asks again; the log-in
// control's icon from the centre of its picture.
#include "shell/ui/CCorvaleLogin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "base/Utf16.h"
#include "content/ContentService.h"
#include "inet/InetExchange.h"
#include "shell/ShellFolders.h"
#include "shell/ui/CCorvaleAccount.h"
#include "shell/ui/CFernbowSplashWnd.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramServiceWindows.h"
#include "shell/ui/ServiceArt.h"
#include "support/LoopbackHttpServer.h"
#include "support/ui/TestUi.h"
#include "ui/qt/Ribbon.h"

namespace {

using tavro::CCorvaleLogin;
using tavro::test::RequestHead;

class ServiceLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        saved = plat::GetInetSettings();
        plat::InetSettings trusted = saved;
        trusted.caFile = server.caFile();
        plat::SetInetSettings(trusted);
        SetServiceLanguage(u"ENG");
        windows = tavro::InstallProgramServiceWindows({server.url("/"), ""});
        ASSERT_NE(windows, nullptr);
    }
    void TearDown() override {
        tavro::SetContentServiceWindows(nullptr);
        windows.reset();
        plat::SetInetSettings(saved);
        SetServiceLanguage(u"");
        SetServiceBaseAddress(u"");
        tavro::CFernbowSplashWnd::DestroySplash();
    }
    std::string RequestLine(size_t index) const {
        const std::string head = RequestHead(server.requests().at(index));
        return head.substr(0, head.find("\r\n"));
    }
    // Types the ID and password and presses Login; waits for the answer.
    void LogIn(CCorvaleLogin &dialog, const char *id, const char *password) {
        dialog.idEdit()->setText(QString::fromUtf8(id));
        dialog.passwordEdit()->setText(QString::fromUtf8(password));
        QTest::mouseClick(dialog.loginButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.busy(); }, 15000));
    }
    std::string Remembered() {
        std::string id;
        plat::ReadString(ui.profile, plat::SettingsKeyPath(tavro::kProfileName), "cvlID", &id);
        return id;
    }

    plat::test::TestUi ui;
    tavro::test::LoopbackHttpServer server{true};
    plat::InetSettings saved;
    std::unique_ptr<tavro::ProgramServiceWindows> windows;
};

TEST_F(ServiceLogin, AKeptLogInSendsTheProtocolsRequestAndKeepsTheToken) {
    CCorvaleLogin dialog;
    dialog.show();
    // No remembered ID: the grey cue, "Save ID" off; the password hidden.
    EXPECT_EQ(dialog.idEdit()->text(), "");
    EXPECT_EQ(dialog.idEdit()->placeholderText(), "ID@Email Address");
    EXPECT_EQ(dialog.passwordEdit()->placeholderText(), "Password");
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.saveIdBox()->isChecked());
    EXPECT_FALSE(dialog.keepLoginBox()->isChecked());

    // An empty field asks nothing, and says nothing.
    dialog.idEdit()->setText(QStringLiteral("user@example.com"));
    QTest::mouseClick(dialog.loginButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.busy());
    EXPECT_TRUE(server.requests().empty());

    dialog.saveIdBox()->setChecked(true);
    dialog.keepLoginBox()->setChecked(true);
    LogIn(dialog, "user@example.com", "secret");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(RequestLine(0),
              "POST /login/loginConfirm?loginId=dXNlckBleGFtcGxlLmNvbQ==&loginPw=c2VjcmV0&reqProgram=VGF2cm9FRGl0b3I=="
              "&autoLoginYn=Y&lang=eng HTTP/1.1");
    EXPECT_EQ(dialog.user().nickname, u"Kim");
    EXPECT_EQ(LoadServiceToken(), u"TOKEN123");
    EXPECT_EQ(Remembered(), "user@example.com");

    // The next dialog remembers the ID and the kept log-in.
    CCorvaleLogin again;
    EXPECT_EQ(again.idEdit()->text(), "user@example.com");
    EXPECT_TRUE(again.saveIdBox()->isChecked());
    EXPECT_TRUE(again.keepLoginBox()->isChecked());
    // Without "Keep Login" the kept token goes; without "Save ID" the ID.
    again.keepLoginBox()->setChecked(false);
    again.saveIdBox()->setChecked(false);
    again.show();
    LogIn(again, "user@example.com", "secret");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(LoadServiceToken(), u"");
    EXPECT_EQ(Remembered(), "");
}

TEST_F(ServiceLogin, AWrongPasswordSaysSoAndKeepsTheFields) {
    CCorvaleLogin dialog;
    dialog.show();
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    // A typed text equal to a cue is a real value.
    LogIn(dialog, "user@example.com", "Password");
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "You have entered an incorrect ID(email) or password.");
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.idEdit()->text(), "user@example.com");
    EXPECT_EQ(dialog.passwordEdit()->text(), "Password");
    EXPECT_TRUE(dialog.loginButton()->isEnabled());
}

TEST_F(ServiceLogin, TheServicesPagesOpenThroughTheLauncher) {
    CCorvaleLogin dialog;
    QTest::mouseClick(dialog.findPasswordButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.signUpButton(), Qt::LeftButton);
    ASSERT_EQ(ui.launcher.opened().size(), 2u);
    EXPECT_EQ(ui.launcher.opened()[0], server.url("/tavroeditor/main/customer/lostPassword?lang=eng"));
    EXPECT_EQ(ui.launcher.opened()[1], server.url("/tavroeditor/main/customer/memberJoin?lang=eng"));
}

TEST_F(ServiceLogin, AKeptTokenLogsInOnceAsTheFrameStarts) {
    SaveServiceToken("TOKEN123");
    tavro::CMainFrame frame;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(RequestLine(0), "POST /login/autoConfirm?token=TOKEN123&lang=eng HTTP/1.1");
    QToolButton *button = nullptr;
    for (QToolButton *b : frame.findChildren<QToolButton *>())
        if (plat::ControlCommandId(b) == 620) button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->text().contains("user@example.com")) << button->text().toStdString();
}

TEST_F(ServiceLogin, AStalledServiceLeavesTheWindowRunning) {
    plat::InetSettings quick = plat::GetInetSettings();
    quick.stallSeconds = 1;
    quick.deadlineSeconds = 2;
    plat::SetInetSettings(quick);
    ASSERT_TRUE(SetServiceBaseAddress(plat::Utf8ToUtf16(server.url("/stalled"))));
    CCorvaleLogin dialog;
    dialog.show();
    dialog.idEdit()->setText(QStringLiteral("user@example.com"));
    dialog.passwordEdit()->setText(QStringLiteral("secret"));
    QTest::mouseClick(dialog.loginButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.busy());
    EXPECT_FALSE(dialog.loginButton()->isEnabled());
    // The event loop goes on while the request waits; Esc does not close.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::qWait(300);
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(dialog.isVisible());
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.busy(); }, 15000));
    EXPECT_EQ(ui.prompt.messageBoxes().size(), 1u);
}

// The account pop-up among the top-level widgets, or null.
tavro::CCorvaleAccount *OpenPopup() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *popup = dynamic_cast<tavro::CCorvaleAccount *>(w); popup && popup->isVisible()) return popup;
    return nullptr;
}

QToolButton *LoginButtonOf(tavro::CMainFrame &frame) {
    for (QToolButton *b : frame.findChildren<QToolButton *>())
        if (plat::ControlCommandId(b) == 620) return b;
    return nullptr;
}

TEST_F(ServiceLogin, TheAccountPopUpShowsTheUserAndClosesOnAClickOutside) {
    tavro::ServiceLoginFields fields;
    fields.token = u"TOKEN123";
    fields.loginId = u"user@example.com";
    fields.nickname = u"Kim";
    fields.values[0] = 1234567;
    bool closed = false, loggedOut = false;
    QPointer<tavro::CCorvaleAccount> popup = new tavro::CCorvaleAccount(
        fields, {300, 10, 380, 40}, [&] { loggedOut = true; }, [&] { closed = true; });
    popup->show();
    popup->arrow()->show();
    EXPECT_EQ(popup->cashLine()->text(), "Cash Points: 1,234,567");
    EXPECT_EQ(popup->nickname()->text(), "Kim");
    EXPECT_EQ(popup->loginId()->text(), "user@example.com");
    // Under the control, its right edge at the control's; the arrow centred.
    EXPECT_EQ(popup->geometry().right() + 1, 380);
    EXPECT_EQ(popup->y(), 48);
    EXPECT_EQ(popup->arrow()->geometry(), QRect(334, 40, 12, 9));
    // The round picture: white outside its ellipse.
    const QImage picture = popup->picture()->pixmap().toImage();
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::white));
    EXPECT_NE(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(Qt::white));

    // The account page through the launcher, the pop-up staying.
    QTest::mouseClick(popup->accountButton(), Qt::LeftButton);
    ASSERT_FALSE(ui.launcher.opened().empty());
    EXPECT_EQ(ui.launcher.opened().back(), server.url("/mypage/info?ticket=TICKET42&lang=eng"));
    EXPECT_TRUE(popup->isVisible());

    // A press outside the pop-up (the window system hands it to the open pop-up).
    QPointer<QWidget> arrow = popup->arrow();
    ASSERT_TRUE(arrow->isVisible());
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 5000));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(loggedOut);
    EXPECT_TRUE(arrow.isNull());
}

TEST_F(ServiceLogin, ALogOutFromThePopUpMakesLoginAskAgain) {
    SaveServiceToken("TOKEN123");
    tavro::CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // As a click on the control would, once the frame is the active window.
    frame.activateWindow();
    QTest::qWait(200);
    frame.dispatchCommand(620);
    tavro::CCorvaleAccount *popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->loginId()->text(), "user@example.com");
    // Logged in, the control shows the user's picture.
    QToolButton *login = LoginButtonOf(frame);
    const QImage shown = login->icon().pixmap(login->iconSize()).toImage();
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(214, 226, 240));
    QPointer<tavro::CCorvaleAccount> watched = popup;
    QTest::mouseClick(popup->logoutButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
    EXPECT_EQ(RequestLine(server.requests().size() - 1), "POST /login/logout?token=TOKEN123 HTTP/1.1");
    EXPECT_EQ(LoadServiceToken(), u"");
    EXPECT_FALSE(LoginButtonOf(frame)->text().contains("user@example.com"));
    EXPECT_NE(QColor(login->icon().pixmap(login->iconSize()).toImage().pixel(0, 0)), QColor(214, 226, 240))
        << "the command's own icon again";
    // The next Login opens the log-in dialog.
    bool dialogShown = false;
    // The frame as context: a timer outliving the test would reach its gone locals.
    QTimer::singleShot(100, &frame, [&] {
        if (auto *dialog = dynamic_cast<CCorvaleLogin *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    frame.dispatchCommand(620);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(OpenPopup(), nullptr);
}

TEST(ServiceArt, TheSecuredDocumentIconComesFromThePicturesCentre) {
    const QImage picture = tavro::SecuredDocumentPicture();
    ASSERT_EQ(picture.size(), QSize(210, 210));
    const QImage icon = tavro::CreateSecuredDocumentIcon(QSize(32, 32)).toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // No grey of the margin at the edges; the padlock's ink in the middle.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        EXPECT_NE(QColor(icon.pixel(corner)), QColor(150, 150, 150)) << corner.x() << "," << corner.y();
    int ink = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) ink += qGray(icon.pixel(x, y)) < 200;
    EXPECT_GT(ink, 20);
}

TEST(ServiceArt, TheLoginIconComesFromThePicturesCentre) {
    const QImage icon = tavro::CreateLoginButtonIcon(QSize(32, 32)).toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // The picture's margin (grey) is left out: its corners are the
    // background of the central square.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31)})
        EXPECT_EQ(QColor(icon.pixel(corner)), QColor(214, 226, 240)) << corner.x() << "," << corner.y();
    EXPECT_EQ(QColor(icon.pixel(16, 12)), QColor(120, 140, 170));
}

}  // namespace

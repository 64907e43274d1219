// Full-screen mode on real widgets: the frame covering the screen with the
// built-in tool bar and its page box, the bar's buttons and window buttons,
// and F11 and Escape in the whole program.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "shell/ui/fullscreen/CFullScreenFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QScreen>
#include <QTest>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "shell/AppViewSettings.h"
#include "shell/CImageCommandMap.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "shell/fullscreen/FullScreenToolText.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CEditButton.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CScrollerDlg.h"
#include "shell/ui/CTavroEditorApp.h"
#include "shell/ui/fullscreen/CFullScreenTool.h"
#include "shell/ui/fullscreen/CFullScreenWnd.h"
#include "shell/ui/fullscreen/FullScreenSession.h"
#include "support/NumeralPages.h"
#include "support/PagesDocument.h"
#include "support/TempDir.h"
#include "support/shell/SkinFixtures.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "tavro/ResourceStrings.h"
#include "ui/qt/QtTimers.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

constexpr int kPages = 10;

// Ten pages; with labels the first four are i-iv and the rest 1-6.
std::string Document(bool labels) {
    tavro::test::PdfBuilder b;
    const std::vector<std::string> pages(size_t(kPages), "/MediaBox [0 0 300 400]");
    return tavro::test::PagesDocument(b, pages, "",
                                      labels ? "/PageLabels << /Nums [0 << /S /r >> 4 << /S /D >>] >>" : "");
}

class FullScreenFrameWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        tavro::AppViewSettings() = {};
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        frame.reset();
        book.reset();
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
        tavro::AppViewSettings() = {};
    }
    void Open(bool labels) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("doc.pdf", Document(labels))), 1);
        book->m_viewMode = 1;
        frame = std::make_unique<CFullScreenFrame>();
        CFullScreenFrame::Owner owner;
        owner.endMode = [this] { ++ends; };
        frame->CreateFullScreen(nullptr, book.get(), "", owner);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_NE(frame->toolBar(), nullptr);
        QApplication::processEvents();
    }
    CFullScreenTool &bar() { return *frame->toolBar(); }
    tavro::CEditButton &box() { return *bar().pageBox(); }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::TempDir dir;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<CFullScreenFrame> frame;
    int ends = 0;
};

TEST_F(FullScreenFrameWidgets, BuiltInBarShowsFiveButtonsAndThePageBoxBetween) {
    Open(false);
    // Without a skin the bar floats at the bottom right of the screen.
    EXPECT_EQ(frame->geometry(), frame->screen()->geometry());
    EXPECT_EQ(frame->dockPosition(), 0);
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().frameGeometry().bottomRight(), frame->geometry().bottomRight());
    std::vector<int> commands;
    for (int i = 0; i < bar().map()->GetCount(); ++i) commands.push_back(int(bar().map()->GetButton(i)->wParam));
    EXPECT_EQ(commands, (std::vector<int>{170, 171, 172, 173, 174}));
    EXPECT_EQ(box().geometry(), QRect(70, 10, 80, 20));
    EXPECT_TRUE(box().isVisible());
    EXPECT_EQ(box().text(), QStringLiteral("1 / 10"));

    // The grab: the bar's own picture around the box, the box over its area.
    const QImage grab = tavro::test::GrabWidget(&bar());
    const QImage picture = QImage(QStringLiteral(":/shell/art/skin-358.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    bool same = true;
    for (const QPoint p : {QPoint(27, 19), QPoint(52, 19), QPoint(167, 19), QPoint(192, 19)})
        same = same && (grab.pixel(p) | 0xFF000000u) == picture.pixel(p);
    EXPECT_TRUE(same) << "saved " << tavro::test::SaveGrab(grab, "fullscreen-bar").toStdString();
    EXPECT_EQ(QColor(grab.pixel(72, 20)).lightness() > 200, true)
        << "saved " << tavro::test::SaveGrab(grab, "fullscreen-bar").toStdString();

    // Its buttons post to the frame, which runs the page window's commands.
    QTest::mouseClick(&bar(), Qt::LeftButton, {}, QPoint(167, 19));
    EXPECT_TRUE(QTest::qWaitFor([&] { return book->m_currentPage == 2; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box().text() == QStringLiteral("2 / 10"); }, 2000));
}

TEST_F(FullScreenFrameWidgets, PageBoxSelectsThePageAndGoesToWhatIsTyped) {
    Open(true);
    book->GoToPage(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box().text() == QStringLiteral("iii (3/10)"); }, 2000));

    box().setText(QStringLiteral("12 / 40"));
    // The bar's window is not the active one here: the focus comes as an event.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&box(), &focusIn);
    EXPECT_EQ(box().selectedText(), QStringLiteral("12 "));

    // A label, then a page number, then a text that names no page.
    const auto type = [&](const char *text) {
        QTest::qWait(20);  // the display updates of the last page change first
        box().selectAll();
        QTest::keyClicks(&box(), text);
        QTest::keyClick(&box(), Qt::Key_Return);
    };
    type("ii");
    EXPECT_TRUE(QTest::qWaitFor([&] { return book->m_currentPage == 2; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box().text() == QStringLiteral("ii (2/10)"); }, 2000));
    type("iii");
    EXPECT_TRUE(QTest::qWaitFor([&] { return book->m_currentPage == 3; }, 2000));
    type("8");
    EXPECT_TRUE(QTest::qWaitFor([&] { return book->m_currentPage == 8; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box().text() == QStringLiteral("4 (8/10)"); }, 2000));
    type("nothing");
    EXPECT_TRUE(QTest::qWaitFor([&] { return box().text() == QStringLiteral("4 (8/10)"); }, 2000));
    EXPECT_EQ(book->m_currentPage, 8);
}

TEST_F(FullScreenFrameWidgets, SkinnedBarNamesItsButtonsDocksAndShowsTheTotalArea) {
    tavro::test::ScopedSkinHome home;
    const std::string plain = tavro::test::SolidBmp(300, 40, 0x303030);
    const std::string arrow = tavro::test::SolidBmp(20, 16, 0xFF0000);
    const std::string plainName = tavro::test::DigestName(plain), arrowName = tavro::test::DigestName(arrow);
    home.writeSkinFile(plainName, plain);
    home.writeSkinFile(arrowName, arrow);
    home.writeSkinFile("fs.skn", "[Images]\nPlain=" + plainName +
                                     "\n[Buttons]\nNumOfButtons=4\n01=exit,0,0,30,30\n02=12345,40,0,30,30\n"
                                     "03=PAGE_NO,80,5,60,20\n04=TOTAL_PAGE,150,5,60,20\n[View]\nDocked=2\n"
                                     "[PopupButton-01]\nCmd=GOTO_NEXT\nImg=" +
                                     arrowName + "\nPos=CB\n[PopupButton-02]\nCmd=GOTO_PREV\nImg=" + arrowName + "\n");
    book = std::make_unique<CPDFBook>(kEditorBookName);
    ASSERT_EQ(book->OpenFile(dir.writeFile("doc.pdf", Document(true))), 1);
    book->m_viewMode = 1;
    frame = std::make_unique<CFullScreenFrame>();
    CFullScreenFrame::Owner owner;
    int exits = 0;
    owner.exit = [&] { ++exits; };
    frame->CreateFullScreen(nullptr, book.get(), "fs.skn", owner);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QApplication::processEvents();

    // Docked at the top: the page window takes the rest.
    EXPECT_EQ(frame->dockPosition(), 2);
    EXPECT_EQ(bar().geometry(), QRect(0, 0, frame->width(), 40));
    EXPECT_EQ(frame->pageWindow()->geometry(), QRect(0, 40, frame->width(), frame->height() - 40));
    EXPECT_EQ(int(bar().map()->GetButton(1)->wParam), 12345);
    QTest::mouseClick(&bar(), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 2000));

    // The box on PAGE_NO, the count in TOTAL_PAGE, labels in the box.
    EXPECT_EQ(box().geometry(), QRect(80, 5, 60, 20));
    book->GoToPage(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box().text() == QStringLiteral("iii"); }, 2000));
    const CImageCommandButton *total = bar().map()->FindButton(tavro::kCommandMessage, tavro::kCmdTotalPage);
    EXPECT_EQ(total->caption, "3/10");
    book->GoToPage(8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box().text() == QStringLiteral("4"); }, 2000));
    EXPECT_EQ(total->caption, "8/10");

    // Of the two pop-up buttons the one placed "CB" alone is skipped; the
    // other sits at the right top, 4 pixels in.
    ASSERT_EQ(frame->pageWindow()->core().popupButtons().size(), 1u);
    CScrollerDlg *popup = frame->pageWindow()->popupWindows().at(0);
    ASSERT_NE(popup, nullptr);
    const QPoint topRight = frame->pageWindow()->mapToGlobal(QPoint(frame->pageWindow()->width() - 20 - 4, 4));
    EXPECT_EQ(popup->pos(), topRight);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(FullScreenFrameWidgets, TopBarSlidesInWhenTheMouseReachesTheTop) {
    tavro::test::ScopedSkinHome home;
    const std::string plain = tavro::test::SolidBmp(200, 30, 0x303030);
    const std::string plainName = tavro::test::DigestName(plain);
    home.writeSkinFile(plainName, plain);
    home.writeSkinFile("top.skn", "[Images]\nPlain=" + plainName +
                                      "\n[Buttons]\nNumOfButtons=1\n01=RESTORE,0,0,30,30\n[View]\nDocked=5\n");
    book = std::make_unique<CPDFBook>(kEditorBookName);
    ASSERT_EQ(book->OpenFile(dir.writeFile("doc.pdf", Document(false))), 1);
    frame = std::make_unique<CFullScreenFrame>();
    frame->CreateFullScreen(nullptr, book.get(), "top.skn", {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_EQ(frame->dockPosition(), 5);
    const QPoint top = frame->mapToGlobal(QPoint((frame->width() - 200) / 2, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar().isVisible() && bar().pos() == top; }, 2000));

    // Away from the top it slides up and hides; back at the top it returns.
    EXPECT_FALSE(frame->AutoShowToolBar(200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar().isVisible(); }, 2000));
    EXPECT_TRUE(frame->AutoShowToolBar(10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar().isVisible() && bar().pos() == top; }, 2000));
    // The floating top bar leaves the setting as it was.
    EXPECT_TRUE(tavro::AppViewSettings().FullScreenToolBar);
    frame->ShowToolBar(false);
    EXPECT_TRUE(tavro::AppViewSettings().FullScreenToolBar);
}

TEST_F(FullScreenFrameWidgets, WindowButtonsFollowTheFrameAndEscapeAsksToEnd) {
    Open(false);
    // The skin's window buttons, as a skin would give them.
    for (int command : {tavro::kCmdMaximizeWindow, tavro::kCmdRestoreWindow})
        bar().map()->AddButton(std::make_unique<CImageCommandButton>(tavro::SkinRect{0, 0, 10, 10}, nullptr,
                                                                     tavro::kCommandMessage, uintptr_t(command)));
    const auto shown = [&](int command) {
        return bar().map()->FindButton(tavro::kCommandMessage, uintptr_t(command))->shown;
    };
    bar().UpdateTitleAndWindowButtons();
    EXPECT_FALSE(shown(tavro::kCmdMaximizeWindow));
    EXPECT_TRUE(shown(tavro::kCmdRestoreWindow));
    frame->RunCommand(tavro::kCmdRestoreWindow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(tavro::kCmdMaximizeWindow); }, 2000));
    EXPECT_FALSE(shown(tavro::kCmdRestoreWindow));
    EXPECT_GE(frame->width(), 400);
    frame->RunCommand(tavro::kCmdMaximizeWindow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(tavro::kCmdRestoreWindow); }, 2000));

    // Pane commands have no handler in full-screen mode.
    EXPECT_FALSE(frame->RunCommand(33089));
    bool enabled = true, checked = false;
    frame->CommandState(33089, &enabled, &checked);
    EXPECT_FALSE(enabled);

    // Escape in the page box asks the owner to end the mode; the frame
    // stays for the owner to destroy, and further closes ask nothing more.
    QTest::keyClick(&box(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 2000));
    EXPECT_TRUE(frame->closing());
    QTest::keyClick(frame->pageWindow(), Qt::Key_Escape);
    frame->close();
    QTest::qWait(50);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(frame->isVisible());
}

class FullScreenInProgram : public tavro::test::WholeProgramTest {
protected:
    void TearDown() override {
        WholeProgramTest::TearDown();
        tavro::UnloadStringTable();
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
};

TEST_F(FullScreenInProgram, F11CoversTheScreenAndEscapeBringsTheFrameBackAsItWas) {
    Open(dir.writeFile("numerals.pdf", tavro::test::NumeralPagesDocument(6)), 1000, 700);
    tavro::BookView *view = frame->view();
    CPDFBook *pdf = &book();
    view->core().OnCmdMsg(tavro::kCmdFitWidth);
    pdf->GoToPage(3);
    QApplication::processEvents();
    const QRect placement = frame->geometry();
    const int zoom = view->zoom(), page = pdf->m_currentPage, fit = view->core().fitMode();
    std::vector<bool> panes;
    for (int i = 0; i < tavro::kPaneCount; ++i) panes.push_back(frame->paneDock(i)->isVisible());

    view->setFocus();
    QTest::keyClick(view, Qt::Key_F11);
    ASSERT_TRUE(QTest::qWaitFor([] { return tavro::ActiveFullScreenFrame() != nullptr; }, 2000));
    CFullScreenFrame *fullScreen = tavro::ActiveFullScreenFrame();
    EXPECT_EQ(fullScreen->geometry(), frame->screen()->geometry());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(fullScreen->pageWindow()->core().book(), pdf);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fullScreen->pageWindow()->settled(); }, 20000));
    EXPECT_DRAWN(fullScreen->pageWindow(), "fullscreen-page", 2);
    // The page window's keys work on the same book.
    QTest::keyClick(fullScreen->pageWindow(), Qt::Key_PageDown);

    QTest::keyClick(fullScreen->pageWindow(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return tavro::ActiveFullScreenFrame() == nullptr; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 2000));
    EXPECT_EQ(frame->geometry(), placement);
    std::vector<bool> panesAfter;
    for (int i = 0; i < tavro::kPaneCount; ++i) panesAfter.push_back(frame->paneDock(i)->isVisible());
    EXPECT_EQ(panesAfter, panes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->settled(); }, 20000));
    EXPECT_EQ(view->zoom(), zoom);
    EXPECT_EQ(view->core().fitMode(), fit);
    EXPECT_EQ(pdf->m_currentPage, page);
}

TEST_F(FullScreenInProgram, SaveAsRunsTheDocumentsAndExitClosesEveryWindow) {
    Start();
    ASSERT_TRUE(app->OpenDocumentFile(dir.writeFile("numerals.pdf", tavro::test::NumeralPagesDocument(2))));
    frame = app->mainWindow();
    ASSERT_TRUE(Settle());
    frame->dispatchCommand(tavro::kCmdFullScreen);
    CFullScreenFrame *fullScreen = tavro::ActiveFullScreenFrame();
    ASSERT_NE(fullScreen, nullptr);

    // The bar's SAVE asks where to save the document; cancelled, nothing is written.
    ui.prompt.answerFileDialog(std::nullopt);
    EXPECT_TRUE(fullScreen->RunCommand(tavro::kCmdFileSaveAs));
    EXPECT_EQ(ui.prompt.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.prompt.unanswered(), 0u);

    fullScreen->RunCommand(tavro::kCmdAppExit);
    EXPECT_EQ(tavro::ActiveFullScreenFrame(), nullptr);
    EXPECT_FALSE(frame->isVisible());
    QApplication::processEvents();
}

}  // namespace

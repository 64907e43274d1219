// The page view inside the whole program's main window: its scroll bars and
// picture after zoom commands run as the screenshot run posts them, and text
// selected with the mouse, the keys and Ctrl+C through the frame's keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "support/Corpus.h"
#include "support/NumeralPages.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "tavro/ResourceStrings.h"
#include "text/PDFTextExtractor.h"
#include "ui/core/Profile.h"
#include "ui/qt/QtTimers.h"
#include "ui/qt/Ribbon.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

class ViewInFrame : public tavro::test::WholeProgramTest {
protected:
    void TearDown() override {
        WholeProgramTest::TearDown();
        tavro::UnloadStringTable();
    }
    // The program at the screenshot run's size on a file.
    void Start(const std::string &path) {
        Open(path);
        view = frame->view();
        book = &WholeProgramTest::book();
    }
    void Finish() {
        EXPECT_EQ(app->ExitInstance(), 0);
        app.reset();
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::BookView *view = nullptr;
    CPDFBook *book = nullptr;
};

using ViewInFrameCorpus = ViewInFrame;

TEST_F(ViewInFrameCorpus, AZoomFromFitPageKeepsTheBarsWithThePicture) {
    REQUIRE_CORPUS();
    std::vector<std::string> files = {dir.writeFile("numerals.pdf", tavro::test::NumeralPagesDocument(4))};
    if (!tavro::test::CorpusFolder().empty())
        files.push_back(tavro::test::CorpusFolder() + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf");
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        Start(file);
        for (int id : {tavro::kCmdFitPage, tavro::kCmdZoom200}) frame->postCommand(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoom() == 200; }, 5000));
        ASSERT_TRUE(Settle());
        const QScrollBar *h = view->horizontalScrollBar(), *v = view->verticalScrollBar();
        ASSERT_GT(h->maximum(), 0);
        // The bars show where the picture is: the page's top-left corner.
        EXPECT_EQ(h->value(), view->core().scrollPos().x);
        EXPECT_EQ(v->value(), view->core().scrollPos().y);
        EXPECT_EQ(h->sliderPosition(), h->value());
        const QRect page = view->pageRect(1);
        EXPECT_EQ(page.left(), -view->core().scrollPos().x + book->GetPageLayoutRect(1).left);
        EXPECT_EQ(view->core().scrollPos(), (tavro::BookPoint{0, 0}));
        EXPECT_GE(page.left(), 0);
        Finish();
    }
}

TEST_F(ViewInFrame, TextIsSelectedByMouseAndKeysAndCopiedWithCtrlC) {
    tavro::test::PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int content = b.addStream("", "BT /F1 40 Tf 40 300 Td (Hello world) Tj ET");
    Start(dir.writeFile("text.pdf", tavro::test::PagesDocument(b, {"/MediaBox [0 0 500 400] /Resources << /Font << "
                                                                   "/F1 20 0 R >> >> /Contents " +
                                                                   std::to_string(content) + " 0 R"})));
    ASSERT_TRUE(frame->dispatchCommand(tavro::kToolTextSelect));
    const auto at = [&](int word, int caret) {
        TextPosition pos{word, caret};
        double edge[4];
        EXPECT_TRUE(book->GetTextPage()->GetCharRect(1, &pos, edge));
        const tavro::BookPoint p = book->PagePointToDeviceD(1, (edge[0] + edge[2]) / 2, (edge[1] + edge[3]) / 2);
        return QPoint(p.x, p.y);
    };
    QWidget *surface = view->viewport();
    const QPoint from = at(0, 0), to = at(1, 5);
    QTimer::singleShot(0, surface, [&] {
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ui.clipboard.text().value_or(""), "Hello world");
    // The frame leaves the arrows to the view's tool.
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ui.clipboard.text().value_or(""), "Hello wor");
    if (ui.clipboard.text().value_or("") != "Hello wor")
        tavro::test::SaveGrab(frame->grab().toImage(), "frame-text-selection");
    Finish();
}

}  // namespace

namespace {

// Page Down held for 2 s in single page mode with the curl on: the repeats
// cut the running curl short rather than queue behind it, so the window
// settles within half a second of the release and turns no further.
TEST_F(ViewInFrame, AHeldPageDownSettlesSoonAfterItsRelease) {
    Start(dir.writeFile("forty.pdf", tavro::test::NumeralPagesDocument(200)));
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdSinglePage));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdFitPage));
    ASSERT_TRUE(Settle());
    book->m_pageTurnMode = 2;
    view->setFocus();
    QElapsedTimer clock;
    clock.start();
    qint64 releasedAt = -1;
    int sent = 0;
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        if (clock.elapsed() >= 2000) {
            repeat.stop();
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier));
            releasedAt = clock.elapsed();
            return;
        }
        // As a held key sends them: a press, then repeats.
        QCoreApplication::postEvent(
            view, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), sent++ > 0));
    });
    repeat.start(33);
    ASSERT_TRUE(QTest::qWaitFor([&] { return releasedAt >= 0; }, 20000));
    const auto still = [&] { return !book->m_pageTurnTool && view->settled(); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->viewport()->repaint();
            return still();
        },
        10000));
    const qint64 settledAt = clock.elapsed();
    EXPECT_LT(settledAt - releasedAt, 500) << "pages turned: " << book->m_currentPage - 1 << " of " << sent;
    const int page = book->m_currentPage;
    EXPECT_GT(page, 2);
    QTest::qWait(600);
    EXPECT_EQ(book->m_currentPage, page);
    Finish();
}

}  // namespace

namespace {

// "Turn off Effect" does as it says, on again when pressed while off, and
// the profile keeps the choice at once.
TEST_F(ViewInFrame, TurnOffEffectSwitchesTheCurlAndTheProfileKeepsIt) {
    Start(dir.writeFile("three.pdf", tavro::test::NumeralPagesDocument(3)));
    book->m_pageTurnMode = 2;
    const auto kept = [&] {
        uint32_t mode = 99;
        plat::ReadDword(ui.profile, GetSettingsKeyPath(), "LastPageTurnMode", &mode);
        return mode;
    };
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdTurnOffEffect));
    EXPECT_EQ(book->m_pageTurnMode, 0);
    EXPECT_EQ(kept(), 0u);
    bool enabled = false, checked = false;
    frame->CommandState(tavro::kCmdTurnOffEffect, &enabled, &checked);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdTurnOffEffect));
    EXPECT_NE(book->m_pageTurnMode, 0);
    EXPECT_EQ(kept(), uint32_t(book->m_pageTurnMode));
    Finish();
}

}  // namespace

namespace {

// Every tab of the ribbon at the widths people use, in English and
// Korean: a large button is never narrower than its caption (no "…");
// groups that do not fit collapse to one button, and what shows fits.
TEST_F(ViewInFrame, RibbonTabsFitWithoutCutCaptions) {
    for (const char *language : {"eng", "kor"}) {
        ui.profile.write(plat::SettingsKeyPath(tavro::kProfileName), "Lang", plat::ProfileValue::String(language));
        Start(dir.writeFile("three.pdf", tavro::test::NumeralPagesDocument(3)));
        plat::Ribbon *ribbon = frame->ribbon();
        for (int width : {1024, 1600}) {
            frame->resize(width, 700);
            for (int t = 0; t < ribbon->tabCount(); ++t) {
                ribbon->setCurrentTab(t);
                QApplication::processEvents();
                plat::RibbonTab *tab = ribbon->tab(t);
                const std::string where =
                    std::string(language) + " " + std::to_string(width) + " tab " + std::to_string(t);
                int right = 0;
                for (plat::RibbonGroup *g : tab->groups()) {
                    if (!g->isVisible()) continue;
                    right = std::max(right, g->geometry().right());
                    for (QToolButton *b : g->findChildren<QToolButton *>()) {
                        if (!b->isVisibleTo(tab) || b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon) continue;
                        EXPECT_GE(b->width(), b->sizeHint().width()) << where << ": " << b->toolTip().toStdString();
                    }
                }
                EXPECT_LE(right, tab->width()) << where;
            }
        }
        Finish();
        tavro::UnloadStringTable();
    }
}

}  // namespace

// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Links followed in the real view on the offscreen platform: a click through
// the tracker's own mouse loop, the pressed look while the button is held
// and the pixels after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "document/MediaAction.h"
#include "support/Corpus.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/ScreenMediaDoc.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/ui/qt/ShownView.h"
#include "support/view/TestMediaPlayer.h"
#include "ui/core/UserGesture.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/linklayer/CLayerLink.h"
#include "view/ui/CTavroEditorView.h"

namespace {

using plat::Answer;

std::string Uri(const std::string &address) { return "<< /S /URI /URI (" + address + ") >>"; }

// Three numbered pages; page 1 links to page 3 with mouse-down and mouse-up
// actions that ask about an address each. pageEntries go into every page.
std::string GoToDocument(const std::string &pageEntries = "") {
    tavro::test::PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(30, 0,
                  "<< /Type /Annot /Subtype /Link /Rect [100 600 300 700] /Border [0 0 0] /A << /S /GoTo /D [5 0 R "
                  "/Fit] >> /AA << /D " +
                      Uri("http://down.example/") + " /U " + Uri("http://up.example/") + " >> >>");
    std::vector<std::string> pages;
    for (int n = 1; n <= 3; ++n) {
        const int stream =
            b.addStream("", "0 0 1 rg 100 600 200 100 re f BT /F1 300 Tf 150 250 Td (" + std::to_string(n) + ") Tj ET");
        pages.push_back(pageEntries + " /MediaBox [0 0 612 792] /Resources << /Font << /F1 20 0 R >> >> /Contents " +
                        std::to_string(stream) + " 0 R" + (n == 1 ? " /Annots [30 0 R]" : ""));
    }
    return tavro::test::PagesDocument(b, pages);
}

class LinkView : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        frame.reset();
        book.reset();
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
    }
    void Show(const std::string &path) { ASSERT_TRUE(window.Open(path, tavro::kViewModeSinglePage, 1000, 800)); }
    bool Settle() { return window.Settle(); }
    QImage Grab() { return window.Grab(); }
    QRect OnScreen(int page, double x1, double y1, double x2, double y2) {
        const double box[4] = {x1, y1, x2, y2};
        const plat::ui::Rect r = book->PageRectToDevice(page, box).normalized();
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    // Presses at `at`, looks at the view while the button is held, then
    // releases at `release`. The press stands for the user's: QTest's input
    // is not spontaneous, so the gesture a document's request needs is noted
    // here (else only the program's start gives one, to the first test).
    QImage Click(QPoint at, QPoint release, Qt::KeyboardModifiers modifiers = {}) {
        plat::NoteUserGesture();
        QWidget *surface = view->viewport();
        QImage held;
        QTimer::singleShot(0, surface, [&] {
            held = Grab();
            QTest::mouseMove(surface, release);
            QTest::mouseRelease(surface, Qt::LeftButton, modifiers, release);
        });
        QTest::mousePress(surface, Qt::LeftButton, modifiers, at);
        return held;
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const auto &m : ui.prompt.messageBoxes()) texts.push_back(m.text);
        return texts;
    }

    tavro::test::RealClockUi seam;
    plat::test::TestUi &ui = seam.ui;
    tavro::test::TempDir dir;
    tavro::test::ViewWindow window;
    std::unique_ptr<CPDFBook> &book = window.book;
    std::unique_ptr<QMainWindow> &frame = window.frame;
    CTavroEditorView *&view = window.view;
};

// Whether every pixel of the rectangle of `held` is the inverse of `clean`.
int NotInverted(const QImage &held, const QImage &clean, const QRect &rect) {
    int wrong = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            wrong += (held.pixel(x, y) & 0xFFFFFF) != (~clean.pixel(x, y) & 0xFFFFFF);
    return wrong;
}

TEST_F(LinkView, AGoToLinkIsInvertedWhileHeldAndShowsItsTargetPage) {
    Show(dir.writeFile("goto.pdf", GoToDocument()));
    const QImage clean = Grab();
    const QRect link = OnScreen(1, 100, 600, 300, 700);
    ui.prompt.answerMessageBox(Answer::No);
    const QImage held = Click(link.center(), link.center());
    EXPECT_EQ(NotInverted(held, clean, link.adjusted(1, 1, -1, -1)), 0)
        << tavro::test::SaveGrab(held, "link-held").toStdString();
    EXPECT_EQ(held.pixel(link.left() - 5, link.top() - 5), clean.pixel(link.left() - 5, link.top() - 5));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(book->m_firstShownPage, 3);
    // The press asked about its address; the release's mouse-up address is
    // a second request of the same click and is not asked.
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].rfind("\"http://down.example/\"", 0), 0u) << Asked()[0];
}

// At 100 % a page of UserUnit 2 shows twice as large as the same page
// without it, its link drawn where it is and followed by a click.
TEST_F(LinkView, AUserUnitPageShowsAtItsTrueSizeAndItsLinkFollows) {
    int widths[2] = {0, 0};
    for (int unit = 1; unit <= 2; ++unit) {
        Show(dir.writeFile("goto.pdf", GoToDocument(unit == 2 ? "/UserUnit 2" : "")));
        view->setZoom(100);
        ASSERT_TRUE(Settle());
        widths[unit - 1] = view->pageRect(1).width();
    }
    EXPECT_EQ(widths[0], 816);
    EXPECT_EQ(widths[1], 2 * widths[0]);
    const QRect link = OnScreen(1, 100, 600, 300, 700);
    EXPECT_NEAR(link.width(), 533, 1);  // 200 points of 2 at 96 dpi
    ASSERT_TRUE(view->viewport()->rect().contains(link)) << link.x() << "," << link.y();
    EXPECT_EQ(Grab().pixel(link.center()) & 0xFFFFFF, 0x0000FFu);  // the link's blue square
    ui.prompt.answerMessageBox(Answer::No);
    Click(link.center(), link.center());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(book->m_firstShownPage, 3);
}

TEST_F(LinkView, AReleaseOutsideTheLinkLeavesThePixelsAndRunsOnlyTheDownAction) {
    Show(dir.writeFile("goto.pdf", GoToDocument()));
    const QImage clean = Grab();
    const QRect link = OnScreen(1, 100, 600, 300, 700);
    ui.prompt.answerMessageBox(Answer::No);
    Click(link.center(), link.bottomRight() + QPoint(60, 60));
    ASSERT_TRUE(Settle());
    const QImage after = Grab();
    EXPECT_EQ(after, clean) << tavro::test::SaveGrab(after, "link-released-outside").toStdString();
    EXPECT_EQ(book->m_firstShownPage, 1);
    EXPECT_EQ(Asked().size(), 1u) << "only the mouse-down action asked";
}

using LinkViewCorpus = LinkView;

TEST_F(LinkViewCorpus, TheCorpusLinkOfAWordProcessorAsksAboutItsAddress) {
    REQUIRE_CORPUS();
    const std::string folder = tavro::test::CorpusFolder();
    Show(folder + "/py-pdf-sample-files/016-libre-office-link_libre-office-link.pdf");
    const QRect link = OnScreen(1, 92.043, 771.389, 217.757, 785.189);
    ui.prompt.answerMessageBox(Answer::Yes);
    Click(link.center(), link.center());
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].rfind("\"https://martin-thoma.com/\"", 0), 0u) << Asked()[0];
    ASSERT_EQ(ui.launcher.opened().size(), 1u);
    EXPECT_EQ(ui.launcher.opened()[0], "https://martin-thoma.com/");
}

}  // namespace

namespace {

class MediaView : public LinkView {
protected:
    void SetUp() override {
        LinkView::SetUp();
        tavro::test::InstallTestPlayers(players, &last);
    }
    void TearDown() override {
        frame.reset();
        MediaPlayerManager::SetPlayerFactory({});
        LinkView::TearDown();
    }
    tavro::test::TestMediaPlayer::Log players;
    tavro::test::TestMediaPlayer *last = nullptr;
};

TEST_F(MediaView, TheCurrentSubtitleIsMarkedAndTheMenuStopsThePlayer) {
    Show(dir.writeFile("screen.pdf", tavro::test::ScreenMediaDocument()));
    const QImage clean = Grab();
    // A shift-click on a subtitle starts the clip at its start, without one.
    const QPoint second = OnScreen(1, 210, 410, 290, 490).center();
    Click(second, second, Qt::ShiftModifier);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(players.opened, 1);
    CLayerLink *layer = static_cast<CLayerLink *>(view->core().FindLayer(kLinkLayerName));
    ASSERT_EQ(layer->subtitleMap.count(tavro::test::kScreenAnnot), 1u);
    LinkRendition *r = layer->subtitleMap[tavro::test::kScreenAnnot];

    // Played into the first subtitle, the view marks its quadrilateral.
    last->position = 0.15;
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->selectedArea == 0; }, 5000));
    ASSERT_TRUE(Settle());
    const QImage marked = Grab();
    const QRect first = OnScreen(1, 110, 510, 190, 590).adjusted(1, 1, -1, -1);
    int wrong = 0;
    for (int y = first.top(); y <= first.bottom(); ++y)
        for (int x = first.left(); x <= first.right(); ++x)
            wrong += (marked.pixel(x, y) & 0xFFFFFF) != (clean.pixel(x, y) & 0xD3FF33);
    EXPECT_EQ(wrong, 0) << tavro::test::SaveGrab(marked, "link-subtitle-marked").toStdString();
    EXPECT_EQ(marked.pixel(second), clean.pixel(second)) << "the other subtitle is not current";

    // The right button offers the media menu; Stop ends the player.
    QStringList captions;
    QList<bool> enabled;
    QTimer::singleShot(50, view, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction *a : menu->actions()) {
            captions << a->text();
            enabled << a->isEnabled();
        }
        menu->actions().last()->trigger();
        menu->close();
    });
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, second);
    EXPECT_EQ(captions, (QStringList{"Resume", "Pause", "Stop"}));
    EXPECT_EQ(enabled, (QList<bool>{true, false, true}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.destroyed == 1; }, 5000));
    EXPECT_EQ(layer->subtitleMap.count(tavro::test::kScreenAnnot), 0u);
}

}  // namespace

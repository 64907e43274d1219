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
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/Corpus.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "ui/qt/QtTimers.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/ui/CTavroEditorView.h"

namespace {

using plat::Answer;

std::string Uri(const std::string &address) { return "<< /S /URI /URI (" + address + ") >>"; }

// Three numbered pages; page 1 links to page 3 with a mouse-down action that
// asks about an address.
std::string GoToDocument() {
    tavro::test::PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(30, 0,
                  "<< /Type /Annot /Subtype /Link /Rect [100 600 300 700] /Border [0 0 0] /A << /S /GoTo /D [5 0 R "
                  "/Fit] >> /AA << /D " +
                      Uri("http://down.example/") + " >> >>");
    std::vector<std::string> pages;
    for (int n = 1; n <= 3; ++n) {
        const int stream =
            b.addStream("", "0 0 1 rg 100 600 200 100 re f BT /F1 300 Tf 150 250 Td (" + std::to_string(n) + ") Tj ET");
        pages.push_back("/MediaBox [0 0 612 792] /Resources << /Font << /F1 20 0 R >> >> /Contents " +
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
    void Show(const std::string &path) {
        frame = std::make_unique<QMainWindow>();
        view = new CTavroEditorView(frame.get());
        view->setFixedSize(1000, 800);
        frame->setCentralWidget(view);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
        book->m_viewMode = tavro::kViewModeSinglePage;
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        view->setBook(book.get());
        view->setFocus();
        ASSERT_TRUE(Settle());
    }
    bool Settle() {
        return QTest::qWaitFor(
            [&] {
                view->viewport()->repaint();
                return view->settled();
            },
            20000);
    }
    QImage Grab() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect OnScreen(int page, double x1, double y1, double x2, double y2) {
        const double box[4] = {x1, y1, x2, y2};
        const tavro::BookRect r = book->PageRectToDevice(page, box).normalized();
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    // Presses at `at`, looks at the view while the button is held, then
    // releases at `release`.
    QImage Click(QPoint at, QPoint release) {
        QWidget *surface = view->viewport();
        QImage held;
        QTimer::singleShot(0, surface, [&] {
            held = Grab();
            QTest::mouseMove(surface, release);
            QTest::mouseRelease(surface, Qt::LeftButton, {}, release);
        });
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        return held;
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const auto &m : ui.prompt.messageBoxes()) texts.push_back(m.text);
        return texts;
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::TempDir dir;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<QMainWindow> frame;
    CTavroEditorView *view = nullptr;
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
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].rfind("\"http://down.example/\"", 0), 0u) << Asked()[0];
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

TEST_F(LinkView, TheCorpusLinkOfAWordProcessorAsksAboutItsAddress) {
    const std::string folder = tavro::test::CorpusFolder();
    if (folder.empty()) GTEST_SKIP() << "no corpus";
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

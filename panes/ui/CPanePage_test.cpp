// The page pane on real widgets and real timers: thumbnails drawn as
// tavro-render draws the page at the cell's size, Shift, Ctrl and rubber
// band selections by mouse, thumbnails rendered while the pane was hidden
// shown when it shows, the size commands' limits, printing the selection,
// the page operations disabled, and copying text deleting a stale page
// clipboard file.
#include "panes/ui/CPanePage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "panes/ui/CThumbnailListCtrl.h"
#include "shell/ShellFolders.h"
#include "support/Fixtures.h"
#include "support/NumberedPages.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/ui/qt/ShownView.h"

namespace {

using tavro::CPanePage;
using tavro::CThumbnailListCtrl;

bool Exists(const std::string &path) { return std::ifstream(path).good(); }

class PagePane : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        tavro::test::BookEngineTest::SetUp();
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        tavro::ResetShellFolderCaches();
        path = dir.writeFile("pages.pdf", tavro::test::NumberedPages(20));
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
        pane = std::make_unique<CPanePage>(nullptr);
        tavro::PaneFrameLink link;
        link.viewCommand = [this](int id) {
            viewCommands.push_back(id);
            return true;
        };
        pane->setFrameLink(link);
        pane->resize(420, 500);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        pane->SetBook(book.get());
        list = pane->list();
    }
    void ReleaseBooks() override {
        pane.reset();
        if (book) book->WaitRenderJobs();
        book.reset();
        tavro::ResetShellFolderCaches();
        unsetenv("XDG_DATA_HOME");
    }
    // Paints until no visible thumbnail is missing.
    bool Settle() {
        return QTest::qWaitFor(
            [&] {
                list->viewport()->repaint();
                return list->core().missing() == 0 && book->GetRenderJobCount() == 0 && !list->core().timerRunning();
            },
            20000);
    }
    QRect ImageRect(int page) {
        const plat::ui::Rect r = book->m_bitmaps->FitPageInRect(list->core().grid().ImageBox(page), page);
        const plat::ui::Point s = list->scrollPosition();
        return QRect(r.left - s.x, r.top - s.y, r.width(), r.height());
    }
    QPoint CenterOf(int page) { return ImageRect(page).center(); }
    void Click(int page, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, CenterOf(page));
    }
    const std::vector<int> &Selected() { return list->core().selection().pages(); }
    bool Enabled(int id) {
        bool enabled = true, checked = false;
        pane->commandState(id, &enabled, &checked);
        return enabled;
    }

    tavro::test::RealClockUi seam;
    plat::test::TestUi &ui = seam.ui;
    tavro::test::TempDir dir;
    std::string path;
    std::unique_ptr<CPanePage> pane;
    CThumbnailListCtrl *list = nullptr;
    std::vector<int> viewCommands;
};

TEST_F(PagePane, ThumbnailsMatchTheRendererAtTheCellSize) {
    ASSERT_TRUE(Settle());
    const QImage grab = list->viewport()->grab().toImage();
    // 100-point pages in 80-pixel boxes: zoom 80 %, 57.6 dpi.
    for (int page : {1, 6, 8}) {
        const QRect image = ImageRect(page);
        ASSERT_EQ(image.size(), QSize(80, 80));
        const std::string png = dir.file("page" + std::to_string(page) + ".png");
        std::string log;
        ASSERT_EQ(tavro::test::RunTool(
                      tavro::test::CommandLine({QCoreApplication::applicationDirPath().toStdString() + "/tavro-render",
                                                "-r", "57.6", "-p", std::to_string(page), "-o", png, path}) +
                          " 2>&1",
                      &log),
                  0)
            << log;
        const QImage reference(QString::fromStdString(png));
        ASSERT_FALSE(reference.isNull());
        tavro::test::ImageTolerance tolerance;
        tolerance.outlierShare = 0.001;
        const auto result = tavro::test::CompareWithReference(tavro::test::RgbOfImage(grab.copy(image)),
                                                              tavro::test::RgbOfImage(reference), tolerance,
                                                              "thumbnail-" + std::to_string(page));
        EXPECT_TRUE(result.ok) << result.message;
    }
    // The marked page's label is white on red.
    const plat::ui::Rect label = list->core().grid().LabelStrip(1);
    EXPECT_EQ(QColor(grab.pixel(label.left + 2, label.top + 2)), QColor(234, 59, 29));
}

TEST_F(PagePane, ShiftCtrlAndRubberBandSelect) {
    ASSERT_TRUE(Settle());
    struct Step {
        const char *what;
        int page;  // 0: a band from the label strip above page 7 to the middle of page 6
        Qt::KeyboardModifiers mods;
        std::vector<int> selected;
        int current;
    };
    const Step steps[] = {
        {"click", 2, Qt::NoModifier, {2}, 2},
        {"shift click", 4, Qt::ShiftModifier, {2, 3, 4}, 4},
        {"ctrl click adds", 9, Qt::ControlModifier, {2, 3, 4, 9}, 9},
        {"ctrl click removes", 3, Qt::ControlModifier, {2, 4, 9}, 9},
        {"band", 0, Qt::NoModifier, {6, 7}, 7},
        {"ctrl click makes the last selected current", 6, Qt::ControlModifier, {7}, 7},
        {"ctrl band toggles", 0, Qt::ControlModifier, {6}, 7},
        {"click", 7, Qt::NoModifier, {7}, 7},
        {"ctrl on the only current page keeps it", 7, Qt::ControlModifier, {7}, 7},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.page) {
            Click(s.page, s.mods);
        } else {
            const QRect a = ImageRect(6), b = ImageRect(7);
            const QPoint start(b.center().x(), a.top() - 12);
            QTimer::singleShot(0, list, [&] {
                QTest::mouseMove(list->viewport(), QPoint(a.center().x(), b.top()));
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, s.mods, a.center());
            });
            QTest::mousePress(list->viewport(), Qt::LeftButton, s.mods, start);
        }
        EXPECT_EQ(Selected(), s.selected);
        EXPECT_EQ(book->m_currentPage, s.current);
        EXPECT_EQ(list->core().selection().marked(), s.current);
    }
}

TEST_F(PagePane, ThumbnailsRenderedWhileHiddenShowWhenShown) {
    pane->hide();
    book->m_bitmaps->RequestThumbnails(1, 20, list->core().grid().thumbnailWidth());
    book->WaitRenderJobs();
    pane->show();
    list->viewport()->repaint();
    // Drawn from the cache by that paint: nothing missing, nothing asked.
    EXPECT_EQ(list->core().missing(), 0);
    EXPECT_FALSE(list->core().timerRunning());
    const QImage grab = list->viewport()->grab().toImage();
    const QRect image = ImageRect(5);
    // Page 5's bar: black at its lower left, white above.
    EXPECT_EQ(QColor(grab.pixel(image.left() + 20, image.bottom() - 11)), QColor(Qt::black));
    EXPECT_EQ(QColor(grab.pixel(image.left() + 20, image.top() + 10)), QColor(Qt::white));
}

TEST_F(PagePane, SizeCommandsStopAtTheirLimitsAndPrintTakesTheSelection) {
    EXPECT_TRUE(Enabled(33123));
    for (int i = 0; i < 10; ++i) pane->RunCommand(33123);
    EXPECT_EQ(list->core().thumbnailSize(), 240);
    EXPECT_FALSE(Enabled(33123));
    for (int i = 0; i < 12; ++i) pane->RunCommand(33122);
    EXPECT_EQ(list->core().thumbnailSize(), 40);
    EXPECT_FALSE(Enabled(33122));
    EXPECT_TRUE(Enabled(33123));
    // Swap and the rotations have no handler; export and import need the
    // editor module, which this test's program folder does not hold.
    for (int id : {203, 204, 206, 207, 33120}) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {200, 201, 202}) EXPECT_TRUE(Enabled(id)) << id;
    ASSERT_TRUE(Settle());
    Click(3);
    Click(5, Qt::ShiftModifier);
    ASSERT_TRUE(Enabled(33121));
    EXPECT_TRUE(pane->RunCommand(33121));
    EXPECT_TRUE(viewCommands.empty());  // posted
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(viewCommands, std::vector<int>{57607});
}

TEST_F(PagePane, CopyingTextDeletesAStalePageClipboardFile) {
    const std::string file = GetAppClipboardFolder() + "/TAVRO_PASGES_FILE";
    std::ofstream(file) << "pages";
    ASSERT_TRUE(Exists(file));
    ui.clipboard.setText("some text");
    EXPECT_FALSE(Exists(file));
    // While the clipboard holds the format, the file stays.
    std::ofstream(file) << "pages";
    plat::ClipboardContents pages;
    pages.formats["TAVRO_PASGES_FILE"] = {1};
    ui.clipboard.set(pages);
    EXPECT_TRUE(Exists(file));
}

}  // namespace

// The annotation layer in the whole program's main window: a click on a
// highlight draws its selection frame by XOR over exactly the frame's
// pixels, and Delete then Ctrl+Z gives the picture back bit for bit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "support/Corpus.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/shell/ui/TestFrameOptions.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "tavro/ResourceStrings.h"
#include "ui/qt/QtTimers.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

class AnnotLayerInFrame : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::CommandLine() = {};
        tavro::SetProgramArguments({"TavroReader"});
        tavro::ResetShellFolderCaches();
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    }
    void TearDown() override {
        if (app) {
            EXPECT_EQ(app->ExitInstance(), 0);
        }
        app.reset();
        tavro::UnloadStringTable();
        tavro::ResetShellFolderCaches();
        tavro::CommandLine() = {};
        unsetenv("XDG_DATA_HOME");
    }
    void Start(const std::string &path) {
        app = std::make_unique<CTavroEditorApp>(tavro::test::TestFrameOptions(1280, 960));
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->OpenDocumentFile(path));
        frame = app->mainWindow();
        view = frame->view();
        book = &static_cast<tavro::EditorBook &>(app->document()->book()).book();
        layer = dynamic_cast<CLayerAnnotation *>(view->core().FindLayer(kAnnotationLayerName));
        ASSERT_NE(layer, nullptr);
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
    // The picture once it stays the same: layout and rendering end first.
    QImage Grab() {
        QImage last;
        for (int round = 0; round < 100; ++round) {
            QApplication::processEvents();
            Settle();
            const QImage now =
                tavro::test::GrabWidget(view->viewport()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (now == last && tavro::test::DistinctColors(now) > 2) return now;
            last = now;
            QTest::qWait(50);
        }
        return last;
    }
    // A client point over the first shown highlight that hits it.
    bool HighlightPoint(QPoint *at) {
        auto *manager = dynamic_cast<CTavroAnnotManager *>(book->m_annotManager.get());
        for (int i = 0; manager && i < manager->GetCount(); ++i) {
            CTavroAnnotation *m = manager->GetAnnotation(i);
            if (!m || m->type != kAnnotHighlight || !book->IsPageVisible(m->page)) continue;
            const plat::ui::Rect r = m->DeviceRect(book);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (book->AnnotAt(x, y) == m) {
                        *at = QPoint(x, y);
                        return true;
                    }
        }
        return false;
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::TempDir dir;
    std::unique_ptr<CTavroEditorApp> app;
    tavro::CMainFrame *frame = nullptr;
    tavro::BookView *view = nullptr;
    CPDFBook *book = nullptr;
    CLayerAnnotation *layer = nullptr;
};

using AnnotLayerInFrameCorpus = AnnotLayerInFrame;

TEST_F(AnnotLayerInFrameCorpus, AClickXorsTheFrameAndDeleteThenUndoGivesThePictureBack) {
    REQUIRE_CORPUS();
    const std::string source = tavro::test::CorpusFolder() + "/py-pdf-sample-files/024-annotations_annotated_pdf.pdf";
    // The program saves nothing into the corpus: it works on a copy.
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(source, &bytes));
    Start(dir.writeFile("annotated.pdf", bytes));
    // At 100 %, the page's top in sight, once the start's own view settled.
    ASSERT_TRUE(Settle());
    frame->postCommand(tavro::kCmdZoom100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoom() == 100; }, 5000));
    view->core().ScrollToPosition(0, 0);
    const QImage before = Grab();
    ASSERT_EQ(view->core().scrollPos(), (tavro::BookPoint{0, 0}));
    QPoint at;
    ASSERT_TRUE(HighlightPoint(&at));

    // The release comes from the loop in case the press starts a drag.
    QWidget *surface = view->viewport();
    QTimer::singleShot(0, surface, [&] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_EQ(layer->selection().size(), 1);
    const QImage selected = Grab();
    // What changed is the selection figure XORed over the picture before.
    QImage expected = before.copy();
    tavro::ViewDC dc{nullptr,
                     {expected.bits(), expected.width(), expected.height(), int(expected.bytesPerLine())},
                     {0, 0, expected.width(), expected.height()}};
    layer->DrawSelectionXor(&dc, 0, 0, nullptr);
    EXPECT_NE(expected, before);
    EXPECT_EQ(selected, expected) << tavro::test::SaveGrab(selected, "annot-layer-selected").toStdString();

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(layer->selection().empty());
    const QImage deleted = Grab();
    EXPECT_NE(deleted, before);
    EXPECT_FALSE(book->AnnotAt(at.x(), at.y()));

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(layer->selection().size(), 1);
    const QImage undone = Grab();
    EXPECT_EQ(undone, selected) << tavro::test::SaveGrab(undone, "annot-layer-undone").toStdString() << " "
                                << tavro::test::SaveGrab(selected, "annot-layer-selected").toStdString() << " "
                                << tavro::test::SaveGrab(deleted, "annot-layer-deleted").toStdString();
}

}  // namespace

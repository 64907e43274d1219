// Every command of the running frame's ribbon, sent once with a document
// open: a disabled one may not run; an enabled one changes what the user
// sees, opens a box or posts an event to the view. The boxes it opens are
// answered or closed by the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <set>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "shell/CTavroEditorDoc.h"
#include "shell/EditorBook.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "shell/ui/fullscreen/FullScreenSession.h"
#include "support/NumeralPages.h"
#include "support/TempDir.h"
#include "support/shell/ui/TestFrameOptions.h"
#include "support/ui/TestUi.h"
#include "ui/qt/Ribbon.h"
#include "view/PageView.h"

namespace {

using namespace tavro;

// Answers every question Cancel and counts what it was asked.
class AnsweringPrompt : public plat::test::TestPrompt {
public:
    int asked = 0;
    plat::Answer messageBox(const plat::MessageBoxRequest &) override { return ++asked, plat::Answer::Cancel; }
    std::optional<plat::FileDialogResult> fileDialog(const plat::FileDialogRequest &) override {
        return ++asked, std::nullopt;
    }
    std::optional<plat::ColorRef> chooseColor(plat::ColorRef) override { return ++asked, std::nullopt; }
    std::optional<plat::FontChoice> chooseFont(const plat::FontChoice &) override { return ++asked, std::nullopt; }
    plat::Answer runDialog(const std::string &, plat::DialogFields &) override { return ++asked, plat::Answer::Cancel; }
};

// The active view passed through, with the document events it is sent counted.
class CountingView : public FrameView {
public:
    explicit CountingView(FrameView &inner) : inner_(inner) {}
    int events = 0;
    CPDFBook *book() override { return inner_.book(); }
    intptr_t sendDocEvent(uint32_t code, intptr_t lParam) override {
        ++events;
        return inner_.sendDocEvent(code, lParam);
    }
    bool runCommand(int id) override { return inner_.runCommand(id); }
    bool commandState(int id, bool *enabled, bool *checked) override {
        return inner_.commandState(id, enabled, checked);
    }
    void choosePage(int index) override { ++events, inner_.choosePage(index); }
    void chooseZoom(const std::u16string &text) override { ++events, inner_.chooseZoom(text); }
    void slideZoom(int position) override { ++events, inner_.slideZoom(position); }
    void findNext(const std::string &text) override { inner_.findNext(text); }
    void findPrevious(const std::string &text) override { inner_.findPrevious(text); }
    bool findJobRunning() override { return inner_.findJobRunning(); }
    void cancelFindJobs() override { inner_.cancelFindJobs(); }
    void attachBook() override { inner_.attachBook(); }
    void recalcLayout(int page) override { inner_.recalcLayout(page); }
    void focus() override { inner_.focus(); }
    void destroyMediaPlayers() override { inner_.destroyMediaPlayers(); }

private:
    FrameView &inner_;
};

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// What the user can see of the frame, the view and the document.
struct Seen {
    std::map<int, std::pair<bool, bool>> states;  // command: enabled, checked
    int zoom = 0, page = 0, mode = 0, rotation = 0;
    unsigned tool = 0;
    std::vector<bool> panes;
    bool rightToLeft = false, fullScreen = false;
    QFont ribbonFont;
    bool operator==(const Seen &) const = default;
};

class RibbonWalk : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CTavroEditorApp>(tavro::test::TestFrameOptions(1000, 800));
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->OpenDocumentFile(dir.writeFile("numerals.pdf", tavro::test::NumeralPagesDocument(5))));
        frame = app->mainWindow();
        counting = std::make_unique<CountingView>(*frame->activeView());
        frame->setActiveView(counting.get());
        frame->view()->viewport()->installEventFilter(&painter);
    }
    void TearDown() override {
        if (!app) return;
        if (frame) frame->setActiveView(nullptr);
        app->ExitInstance();
        app.reset();
    }

    CPDFBook &book() { return static_cast<EditorBook &>(app->document()->book()).book(); }
    // Without an open document there is nothing to settle.
    bool Settle() {
        if (!book().IsOpen()) return true;
        return QTest::qWaitFor(
            [&] {
                frame->view()->viewport()->repaint();
                return frame->view()->settled();
            },
            20000);
    }
    // The ids of the ribbon's buttons, menu items and check boxes.
    std::set<int> PressableIds() {
        std::set<int> ids;
        frame->ribbon()->buildTabs();
        for (QToolButton *b : frame->ribbon()->findChildren<QToolButton *>()) {
            const int id = plat::ControlCommandId(b);
            // A button that only opens its menu sends nothing; its items do.
            if (id > 0 && b->popupMode() != QToolButton::InstantPopup) ids.insert(id);
        }
        for (QCheckBox *c : frame->ribbon()->findChildren<QCheckBox *>())
            if (const int id = plat::ControlCommandId(c); id > 0) ids.insert(id);
        for (QAction *a : frame->ribbon()->findChildren<QAction *>())
            if (const int id = plat::ControlCommandId(a); id > 0) ids.insert(id);
        return ids;
    }
    Seen Look(const std::set<int> &ids) {
        Seen s;
        for (int id : ids) {
            bool enabled = true, checked = false;
            frame->CommandState(id, &enabled, &checked);
            s.states[id] = {enabled, checked};
        }
        const CPDFBook &b = book();
        s.zoom = frame->view()->zoom();
        s.page = b.m_currentPage;
        s.mode = b.m_viewMode;
        s.rotation = b.IsOpen() && b.m_renderer ? b.m_renderer->m_rotation.load() : 0;
        s.tool = frame->view()->core().toolId();
        for (int i = 0; i < kPaneCount; ++i) s.panes.push_back(frame->paneDock(i)->isVisible());
        s.rightToLeft = frame->layoutDirection() == Qt::RightToLeft;
        s.fullScreen = ActiveFullScreenFrame() != nullptr;
        s.ribbonFont = frame->ribbon()->font();
        return s;
    }

    plat::test::TestUi ui;
    AnsweringPrompt prompt;
    plat::ScopedServices services{plat::Services{&ui.timers, &ui.clipboard, &prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::TempDir dir;
    std::unique_ptr<CTavroEditorApp> app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<CountingView> counting;
    PaintCounter painter;
};

TEST_F(RibbonWalk, EveryEnabledCommandDoesSomethingAndNoDisabledOneRuns) {
    const std::set<int> ids = PressableIds();
    ASSERT_GT(ids.size(), 80u);
    // Closing the document and leaving the program go last.
    const std::vector<int> last = {kCmdFileClose, kCmdAppExit};
    std::vector<int> order;
    for (int id : ids)
        if (std::find(last.begin(), last.end(), id) == last.end()) order.push_back(id);
    for (int id : last)
        if (ids.count(id)) order.push_back(id);

    int enabledCount = 0, disabledCount = 0;
    for (int id : order) {
        ASSERT_TRUE(Settle()) << id;
        frame->ribbon()->updateCommands();
        bool enabled = true, checked = false;
        frame->CommandState(id, &enabled, &checked);
        if (!enabled) {
            ++disabledCount;
            // The control shows it, and sending it anyway runs nothing.
            if (QWidget *control = frame->ribbon()->control(id)) {
                EXPECT_FALSE(control->isEnabled()) << id;
            }
            const Seen before = Look(ids);
            const int asked = prompt.asked, events = counting->events;
            EXPECT_FALSE(frame->dispatchCommand(id)) << id;
            EXPECT_EQ(Look(ids), before) << id;
            EXPECT_EQ(prompt.asked, asked) << id;
            EXPECT_EQ(counting->events, events) << id;
            continue;
        }
        ++enabledCount;
        const Seen before = Look(ids);
        const int asked = prompt.asked, events = counting->events, paints = painter.paints;
        const size_t opened = ui.launcher.opened().size();
        int boxes = 0;
        // Every modal box the command opens is closed as Cancel would.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++boxes;
                box->reject();
            }
        });
        closer.start(20);
        const bool ran = frame->dispatchCommand(id);
        QApplication::processEvents();
        closer.stop();
        // What the command drew: the view was settled before it.
        const bool painted = painter.paints > paints;
        EXPECT_TRUE(ran) << id;
        if (id == kCmdAppExit) {
            EXPECT_FALSE(frame->isVisible()) << id;
            continue;
        }
        Settle();
        const Seen after = Look(ids);
        const bool changed = !(after == before) || painted;
        const bool answered = boxes > 0 || prompt.asked > asked || ui.launcher.opened().size() > opened;
        // The choice already in effect (a tool, a layout) stays as it is.
        EXPECT_TRUE(changed || answered || counting->events > events || checked) << "command " << id;
        if (after.fullScreen) LeaveFullScreen(*frame);
        if (id == kCmdSlideShow) frame->dispatchCommand(kCmdSlideShow);  // stops it again
    }
    // Both kinds are there: the walk saw the table, not an empty ribbon.
    EXPECT_GT(enabledCount, 40);
    EXPECT_GT(disabledCount, 10);
}

// The boxes the walk does not press: the page box, the zoom box and the
// status bar's slider move the view.
TEST_F(RibbonWalk, TheZoomAndPageBoxesMoveTheView) {
    constexpr int kViewTab = 2;
    frame->ribbon()->setCurrentTab(kViewTab);
    QLineEdit *zoomBox = nullptr;
    QComboBox *pageBox = nullptr;
    for (QLineEdit *e : frame->ribbon()->tab(kViewTab)->findChildren<QLineEdit *>())
        if (plat::ControlCommandId(e) == kCmdZoomBox) zoomBox = e;
    for (QComboBox *c : frame->ribbon()->tab(kViewTab)->findChildren<QComboBox *>())
        if (plat::ControlCommandId(c) == kCmdPageBox) pageBox = c;
    ASSERT_TRUE(zoomBox && pageBox);
    frame->ribbon()->updateCommands();
    EXPECT_TRUE(zoomBox->isEnabled());
    EXPECT_TRUE(pageBox->isEnabled());

    zoomBox->setText("150%");
    QTest::keyClick(zoomBox, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(frame->view()->zoom(), 150);

    ASSERT_EQ(pageBox->count(), 5);
    pageBox->activated(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return book().m_currentPage == 3; }, 5000)) << book().m_currentPage;
    pageBox->lineEdit()->setText("5");
    QTest::keyClick(pageBox->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return book().m_currentPage == 5; }, 5000)) << book().m_currentPage;

    // The slider's right end is 400 %.
    frame->zoomSlider()->setValue(1000);
    QApplication::processEvents();
    EXPECT_EQ(frame->view()->zoom(), 400);
    EXPECT_EQ(frame->zoomText()->text(), "400%");
}

}  // namespace

namespace {

// What the user does on the Home tab: types a page and a zoom, each with
// Return, and drags the status bar's slider; each moves the picture.
TEST_F(RibbonWalk, TypingInTheHomeBoxesAndDraggingTheSliderMoveThePicture) {
    ASSERT_TRUE(app->OpenDocumentFile(dir.writeFile("twelve.pdf", tavro::test::NumeralPagesDocument(12))));
    frame->ribbon()->setCurrentTab(0);
    frame->ribbon()->updateCommands();
    QWidget *home = frame->ribbon()->tab(0);
    QLineEdit *zoomBox = nullptr;
    QComboBox *pageBox = nullptr;
    for (QLineEdit *e : home->findChildren<QLineEdit *>())
        if (plat::ControlCommandId(e) == kCmdZoomBox) zoomBox = e;
    for (QComboBox *c : home->findChildren<QComboBox *>())
        if (plat::ControlCommandId(c) == kCmdPageBox) pageBox = c;
    ASSERT_TRUE(zoomBox && pageBox);
    ASSERT_TRUE(Settle());
    const auto picture = [&] { return frame->view()->viewport()->grab().toImage(); };

    QImage before = picture();
    pageBox->lineEdit()->selectAll();
    QTest::keyClicks(pageBox->lineEdit(), "10");
    QTest::keyClick(pageBox->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return book().m_currentPage == 10; }, 5000)) << book().m_currentPage;
    ASSERT_TRUE(Settle());
    EXPECT_NE(picture(), before);
    EXPECT_EQ(pageBox->currentText(), "10");

    before = picture();
    zoomBox->selectAll();
    QTest::keyClicks(zoomBox, "400%");
    QTest::keyClick(zoomBox, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->view()->zoom() == 400; }, 5000)) << frame->view()->zoom();
    ASSERT_TRUE(Settle());
    EXPECT_NE(picture(), before);

    // The slider dragged by its handle to the left end.
    before = picture();
    QSlider *slider = frame->zoomSlider();
    const int handleX = slider->width() * slider->value() / slider->maximum();
    const QPoint handle(std::clamp(handleX, 2, slider->width() - 2), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    for (int x = handle.x(); x >= 0; x -= 10) QTest::mouseMove(slider, QPoint(std::max(x, 0), handle.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, handle.y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->view()->zoom() < 100; }, 5000)) << frame->view()->zoom();
    ASSERT_TRUE(Settle());
    EXPECT_NE(picture(), before);
}

}  // namespace

namespace {

// While a print runs the window is disabled and the ribbon keeps updating;
// once it is enabled again every control is as it was.
TEST_F(RibbonWalk, ControlsEnableAsBeforeOnceAPrintHasDisabledTheWindow) {
    ASSERT_TRUE(Settle());
    const auto states = [&] {
        frame->ribbon()->updateCommands();
        std::map<std::string, bool> seen;
        for (QWidget *w : frame->ribbon()->findChildren<QWidget *>())
            if (const int id = plat::ControlCommandId(w); id > 0)
                seen[std::to_string(id) + " " + w->metaObject()->className()] = w->isEnabled();
        for (QAction *a : frame->ribbon()->findChildren<QAction *>())
            if (const int id = plat::ControlCommandId(a); id > 0) seen[std::to_string(id) + " action"] = a->isEnabled();
        return seen;
    };
    const std::map<std::string, bool> before = states();
    int enabled = 0;
    for (const auto &[name, on] : before) enabled += on;
    ASSERT_GT(enabled, 40);
    frame->setEnabled(false);
    frame->ribbon()->updateCommands();
    frame->setEnabled(true);
    EXPECT_EQ(states(), before);
}

}  // namespace

namespace {

TEST_F(RibbonWalk, ThePageArrowsAreDisabledWithoutADocument) {
    const int arrows[] = {kCmdFirstPage, kCmdPrevPage, kCmdNextPage, kCmdLastPage};
    ASSERT_TRUE(Settle());
    frame->ribbon()->updateCommands();
    EXPECT_TRUE(frame->ribbon()->control(kCmdNextPage)->isEnabled());
    ASSERT_TRUE(frame->dispatchCommand(kCmdFileClose));
    ASSERT_FALSE(book().IsOpen());
    frame->ribbon()->updateCommands();
    for (int id : arrows) {
        for (QWidget *w : frame->ribbon()->findChildren<QWidget *>()) {
            if (plat::ControlCommandId(w) == id) {
                EXPECT_FALSE(w->isEnabled()) << id;
            }
        }
    }
}

// The page box is wide enough for the longest label: on page 1000 it shows
// "1000" whole.
TEST_F(RibbonWalk, ThePageBoxShowsTheLongestLabelWhole) {
    ASSERT_TRUE(app->OpenDocumentFile(dir.writeFile("thousand.pdf", tavro::test::NumeralPagesDocument(1000))));
    ASSERT_TRUE(Settle());
    frame->dispatchCommand(kCmdLastPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return book().m_currentPage == 1000; }, 5000));
    for (QComboBox *box : frame->ribbon()->findChildren<QComboBox *>()) {
        if (plat::ControlCommandId(box) != kCmdPageBox) continue;
        QLineEdit *edit = box->lineEdit();
        EXPECT_EQ(edit->text(), "1000");
        const QMargins margins = edit->textMargins();
        const int room = edit->contentsRect().width() - margins.left() - margins.right();
        EXPECT_GE(room, edit->fontMetrics().horizontalAdvance("1000")) << room;
    }
}

}  // namespace

#include "support/TempDir.h"
#include "support/ui/PostFlood.h"
#include "ui/qt/QtClipboard.h"
#include "ui/qt/QtPrinterBackend.h"
#include "ui/qt/QtPrompt.h"
#include "ui/qt/QtTimers.h"
#include "ui/qt/QtWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace plat {
namespace {

constexpr uint32_t kCode = 0x8001;
// How long a test waits for the event loop before it gives up.
constexpr int kPatienceMs = 10000;

// Runs the event loop until done() or the patience runs out.
template <class F>
bool SpinUntil(F done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kPatienceMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(QtWindowTest, PostsFromEightThreadsArriveOnTheUiLoopInOrderPerThread) {
    QWidget widget;
    QtWindow window(&widget);
    test::PostFlood flood(window, kCode, 8, 1000);
    flood.post();
    EXPECT_TRUE(SpinUntil([&] { return flood.received() == flood.expected(); }));
    EXPECT_TRUE(flood.complete()) << flood.received() << " arrived, " << flood.outOfOrder() << " out of order, "
                                  << flood.offThread() << " off the user-interface thread";
}

TEST(QtWindowTest, SendFromAWorkerIsRefusedAndPostsOutliveNothing) {
    auto widget = std::make_unique<QWidget>();
    auto window = std::make_unique<QtWindow>(widget.get());
    int calls = 0;
    window->setDocEventHandler([&](uint32_t, intptr_t) -> intptr_t { return ++calls; });
    EXPECT_EQ(window->send(kCode, 0), 1);
    intptr_t fromWorker = -1;
    EXPECT_DEBUG_DEATH(std::thread([&] { fromWorker = window->send(kCode, 0); }).join(), "worker thread");
#ifdef NDEBUG
    EXPECT_EQ(fromWorker, kSendRefused);
#endif
    std::shared_ptr<EventPoster> poster = window->poster();
    EXPECT_TRUE(poster->post(kCode, 0));  // queued, then the window goes
    window.reset();
    EXPECT_FALSE(poster->post(kCode, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(QtWindowTest, GeometryAndCaptureFollowTheWidget) {
    QWidget widget;
    widget.resize(320, 200);
    widget.show();
    QtWindow window(&widget);
    EXPECT_EQ(window.clientRect(), (ui::Rect{0, 0, 320, 200}));
    const ui::Point screen = window.clientToScreen({10, 20});
    EXPECT_EQ(window.screenToClient(screen), (ui::Point{10, 20}));
    window.setCapture();
    EXPECT_TRUE(window.hasCapture());
    window.releaseCapture();
    EXPECT_FALSE(window.hasCapture());
    window.setCursor(Cursor::Hand);
    EXPECT_EQ(widget.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GT(window.dpi(), 0);
}

TEST(QtTimersTest, OneShotRepeatingAndStop) {
    QtTimers timers;
    std::string log;
    TimerId repeating = timers.start(std::chrono::milliseconds(5), [&] {
        log += 'r';
        if (log.find("rr") != std::string::npos) timers.stop(repeating);
    });
    const TimerId once = timers.startOnce(std::chrono::milliseconds(1), [&] { log += 'o'; });
    EXPECT_TRUE(SpinUntil([&] { return !timers.isActive(repeating); }));
    EXPECT_FALSE(timers.isActive(once));
    EXPECT_EQ(std::count(log.begin(), log.end(), 'o'), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), 'r'), 2);
}

TEST(QtClipboardTest, TextImageAndNamedFormatsRoundTrip) {
    QtClipboard clipboard;
    ClipboardContents contents;
    contents.text = "\xed\x95\x9c text";
    contents.image = Image{2, 1, {0xFFFF0000u, 0x80000080u}};
    contents.formats["TAVRO_ANNOTS"] = {1, 2, 3};
    ASSERT_TRUE(clipboard.set(contents));
    EXPECT_EQ(clipboard.text(), contents.text);
    EXPECT_EQ(clipboard.image(), contents.image);
    EXPECT_TRUE(clipboard.hasFormat("TAVRO_ANNOTS"));
    EXPECT_EQ(clipboard.data("TAVRO_ANNOTS"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(clipboard.hasFormat("Other"));
    EXPECT_EQ(clipboard.registerFormat("TAVRO_ANNOTS"), clipboard.registerFormat("TAVRO_ANNOTS"));
    EXPECT_EQ(ClipboardMimeType("TAVRO_PRO"), "application/x-qt-windows-mime;value=\"TAVRO_PRO\"");
}

// Presses a button of the next message box as soon as it shows.
void PressInNextMessageBox(QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return PressInNextMessageBox(button);
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

TEST(QtPromptTest, MessageBoxButtonSetsAnswerAsTheFlagsSay) {
    QtPrompt prompt;
    struct Case {
        unsigned flags;
        QMessageBox::StandardButton press;
        Answer answer;
    } cases[] = {
        {0x04, QMessageBox::No, Answer::No},         {0x03, QMessageBox::Yes, Answer::Yes},
        {0x03, QMessageBox::Cancel, Answer::Cancel}, {0x02, QMessageBox::Ignore, Answer::Ignore},
        {0x05, QMessageBox::Retry, Answer::Retry},   {0x01, QMessageBox::Ok, Answer::Ok},
    };
    for (const Case &c : cases) {
        PressInNextMessageBox(c.press);
        EXPECT_EQ(prompt.messageBox("Question?", "Tavro", c.flags), c.answer) << c.flags;
    }
    DialogFields fields;
    EXPECT_EQ(prompt.runDialog("NotRegistered", fields), Answer::Cancel);
    prompt.registerDialog("Echo", [](QWidget *, DialogFields &f) {
        f["out"] = f["in"];
        return Answer::Ok;
    });
    fields["in"] = "7";
    EXPECT_EQ(prompt.runDialog("Echo", fields), Answer::Ok);
    EXPECT_EQ(fields["out"], "7");
}

TEST(QtPrinterTest, PrintToFileWritesAPdf) {
    tavro::test::TempDir dir;
    QtPrinterBackend backend;
    PrintJobOptions options;
    options.outputFile = dir.file("out.pdf");
    std::unique_ptr<PrintJob> job = backend.begin(options);
    ASSERT_TRUE(job);
    Image page{4, 4, std::vector<uint32_t>(16, 0xFF336699u)};
    EXPECT_TRUE(job->addPage(page, 612, 792));
    EXPECT_TRUE(job->addPage(page, 792, 612));
    EXPECT_TRUE(job->end());
    std::string pdf;
    ASSERT_TRUE(tavro::test::ReadFileBytes(options.outputFile, &pdf));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace plat

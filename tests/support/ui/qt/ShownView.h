// A document in the real page view of a main window on Qt's offscreen
// platform, with real timers: the window part (ViewWindow) for the view's
// GUI tests, and the whole of it with the engine and the seam (ShownView)
// for the view benchmarks, kept here so the benchmark programs include no
// Qt header themselves.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/ui/TestUi.h"
#include "ui/qt/QtTimers.h"
#include "view/ui/CTavroEditorView.h"

namespace tavro::test {

// The seam's test objects with the real clock: the view settles on it.
struct RealClockUi {
    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
};

// A view of width x height in a main window, showing a document.
struct ViewWindow {
    // Opens the file in a mode (a negative mode keeps the book's) and shows
    // it; beforeBook runs on the view before the book is set. False when the
    // file does not open or the view does not settle within settleMs.
    bool Open(const std::string &path, int mode, int width, int height, int settleMsA = 20000,
              const std::function<void(CTavroEditorView &)> &beforeBook = {}) {
        settleMs = settleMsA;
        frame = std::make_unique<QMainWindow>();
        view = new CTavroEditorView(frame.get());
        view->setFixedSize(width, height);
        frame->setCentralWidget(view);
        if (beforeBook) beforeBook(*view);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(path) != 1) return false;
        if (mode >= 0) book->m_viewMode = mode;
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get())) return false;
        view->setBook(book.get());
        view->setFocus();
        return Settle();
    }
    // Paints at once whatever is invalid.
    void Repaint() { view->viewport()->repaint(); }
    // Repaints until the view has nothing left to render or settle.
    bool Settle() {
        return QTest::qWaitFor(
            [&] {
                Repaint();
                return view->settled();
            },
            settleMs);
    }
    QImage Grab() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    int settleMs = 20000;
    std::unique_ptr<QMainWindow> frame;
    std::unique_ptr<CPDFBook> book;
    CTavroEditorView *view = nullptr;  // owned by the frame
};

struct ShownView {
    ShownView(const std::string &path, int mode, int width, int height, int settleMs) {
        InitEngineGlobals(nullptr, nullptr);
        ok = window.Open(path, mode, width, height, settleMs);
        view = window.view;
        book = window.book.get();
    }
    ~ShownView() {
        window.frame.reset();
        window.book.reset();
        ShutdownEngineGlobals();
    }
    ShownView(const ShownView &) = delete;
    ShownView &operator=(const ShownView &) = delete;

    void Repaint() { window.Repaint(); }
    static void ProcessEvents() { QCoreApplication::processEvents(); }
    bool Settle() { return window.Settle(); }

    RealClockUi seam;
    ViewWindow window;
    CTavroEditorView *view = nullptr;
    CPDFBook *book = nullptr;
    bool ok = false;
};

// Runs a program's body inside a QApplication on the offscreen platform
// (unless the environment names another).
template <class Body>
int RunWithQt(int &argc, char **argv, Body body) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    body();
    return 0;
}

}  // namespace tavro::test

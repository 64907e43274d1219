// A document in the real page view of a main window on Qt's offscreen
// platform, with real timers: the Qt half of the view benchmarks, kept here
// so the benchmark programs include no Qt header themselves.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/ui/TestUi.h"
#include "ui/qt/QtTimers.h"
#include "view/ui/CTavroEditorView.h"

namespace tavro::test {

struct ShownView {
    ShownView(const std::string &path, int mode, int width, int height, int settleMsA) : settleMs(settleMsA) {
        InitEngineGlobals(nullptr, nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(path) != 1) return;
        book->m_viewMode = mode;
        view = new CTavroEditorView(&frame);
        view->setFixedSize(width, height);
        frame.setCentralWidget(view);
        frame.show();
        view->setBook(book.get());
        ok = Settle();
    }
    ~ShownView() {
        delete view;
        book.reset();
        ShutdownEngineGlobals();
    }
    ShownView(const ShownView &) = delete;
    ShownView &operator=(const ShownView &) = delete;

    // Paints at once whatever is invalid.
    void Repaint() { view->viewport()->repaint(); }
    static void ProcessEvents() { QCoreApplication::processEvents(); }
    // Repaints until the view has nothing left to render or settle.
    bool Settle() {
        return QTest::qWaitFor(
            [&] {
                Repaint();
                return view->settled();
            },
            settleMs);
    }

    int settleMs;
    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    QMainWindow frame;
    std::unique_ptr<CPDFBook> book;
    CTavroEditorView *view = nullptr;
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

#pragma once
// The whole program's main window over a document, for the tests of the
// annotation layer and its tools in the frame: the whole-program fixture
// with the seam's test services, the page view's picture, drags whose moves
// come from inside the mouse loop, and the models of the book. Header
// only: its users link the shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <string>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "tavro/ResourceStrings.h"
#include "ui/qt/QtTimers.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace tavro::test {

class AnnotFrameTest : public WholeProgramTest {
protected:
    void TearDown() override {
        WholeProgramTest::TearDown();
        tavro::UnloadStringTable();
    }
    void Start(const std::string &path) {
        Open(path);
        view = frame->view();
        book = &WholeProgramTest::book();
        layer = dynamic_cast<CLayerAnnotation *>(view->core().FindLayer(kAnnotationLayerName));
        ASSERT_NE(layer, nullptr);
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

    // A left-button drag whose moves and release come from inside the
    // mouse loop the press runs.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QWidget *surface = view->viewport();
        QTimer::singleShot(0, surface, [=] {
            for (int i = 1; i <= 6; ++i)
                QTest::mouseEvent(QTest::MouseMove, surface, Qt::NoButton, mods, from + (to - from) * i / 6);
            QTest::mouseRelease(surface, Qt::LeftButton, mods, to);
        });
        QTest::mousePress(surface, Qt::LeftButton, mods, from);
        QApplication::processEvents();
    }
    // At 100 %, the page's top in sight.
    void ActualSize() {
        ASSERT_TRUE(Settle());
        frame->postCommand(tavro::kCmdZoom100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoom() == 100; }, 5000));
        view->core().ScrollToPosition(0, 0);
        ASSERT_TRUE(Settle());
    }
    CTavroAnnotation *FirstOfType(int type) {
        auto *manager = dynamic_cast<CTavroAnnotManager *>(book->m_annotManager.get());
        for (int i = 0; manager && i < manager->GetCount(); ++i)
            if (manager->GetAnnotation(i)->type == type) return manager->GetAnnotation(i);
        return nullptr;
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::BookView *view = nullptr;
    CPDFBook *book = nullptr;
    CLayerAnnotation *layer = nullptr;
};

}  // namespace tavro::test

// The page and search panes over an open book on Qt's offscreen platform
// with real timers, for the pane benchmarks (kept here so the benchmark
// programs include no Qt header themselves).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/CPageImageCache.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "panes/ui/CPanePage.h"
#include "panes/ui/CPaneSearch.h"
#include "panes/ui/CThumbnailListCtrl.h"
#include "support/ui/qt/ShownView.h"
#include "ui/qt/QtWindow.h"

namespace tavro::test {

struct ShownPanes {
    ShownPanes(const std::string &path, int width, int height) {
        InitEngineGlobals(nullptr, nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ok = book->OpenFile(path) == 1;
        page = std::make_unique<CPanePage>(nullptr);
        page->resize(width, height);
        // The view's window stands in for the frame's relay of finished thumbnails.
        relay = std::make_unique<QWidget>();
        window = std::make_unique<plat::QtWindow>(relay.get());
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            if (code == uint32_t(DOC_EVENT_THUMBNAIL_READY) && lParam > 0) page->syncCurrentPage(int(lParam));
            return intptr_t(0);
        });
        if (ok) book->m_bookView->Attach(window.get());
        search = std::make_unique<CPaneSearch>(nullptr);
        search->resize(width, height);
    }
    ~ShownPanes() {
        if (book) book->WaitRenderJobs();
        if (book && book->m_bookView) book->m_bookView->Attach(nullptr);
        page.reset();
        search.reset();
        book.reset();
        window.reset();
        relay.reset();
        ShutdownEngineGlobals();
    }
    ShownPanes(const ShownPanes &) = delete;
    ShownPanes &operator=(const ShownPanes &) = delete;

    // Shows the page pane on the book and paints until every visible
    // thumbnail is drawn sharp from the cache; false after timeoutMs.
    bool ShowThumbnails(int timeoutMs) {
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get())) return false;
        page->SetBook(book.get());
        return ThumbnailsSharp(timeoutMs);
    }
    // Every thumbnail of the visible grid is rendered, and drawn by the
    // notices of the finished ones.
    bool ThumbnailsSharp(int timeoutMs) {
        CThumbnailListCtrl *list = page->list();
        const ThumbnailListCore &core = list->core();
        return QTest::qWaitFor(
            [&] {
                list->viewport()->repaint();
                const plat::ui::Point at = list->scrollPosition();
                const plat::ui::Size size = list->clientSize();
                int first = 0, last = -1;
                core.grid().VisibleRange({at.x, at.y, at.x + size.width, at.y + size.height}, &first, &last);
                // Each finished thumbnail is drawn by its notice, which the wait delivers.
                return last >= first && book->m_thumbnailCache->GetCount() >= last - first + 1 &&
                       book->GetRenderJobCount() == 0;
            },
            timeoutMs);
    }
    // One frame: the grid scrolled by dy (back to the top at its end), painted at once.
    void ScrollThumbnails(int dy) {
        QScrollBar *bar = page->list()->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + dy);
        page->list()->viewport()->repaint();
    }
    // Searches the whole book for the word, running the event loop; the
    // longest single turn of the loop in milliseconds, or -1 when the
    // search did not complete within timeoutMs.
    double SearchLongestStall(const std::u16string &word, int timeoutMs, int *rows) {
        search->show();
        if (!QTest::qWaitForWindowExposed(search.get())) return -1;
        search->SetBook(book.get());
        search->core().Start(word);
        QElapsedTimer total, turn;
        total.start();
        double longest = 0;
        while (search->core().searching()) {
            if (total.elapsed() > timeoutMs) return -1;
            turn.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
            // Waiting for the next event is no stall.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        *rows = int(search->core().rows().size());
        return longest;
    }

    RealClockUi seam;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<QWidget> relay;
    std::unique_ptr<plat::QtWindow> window;
    std::unique_ptr<CPanePage> page;
    std::unique_ptr<CPaneSearch> search;
    bool ok = false;
};

}  // namespace tavro::test

#pragma once
// A page view without a display over a document, with the program's
// layers, the seam's test implementation and the link layer at hand; media
// players are test players that record what they were told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/view/TestMediaPlayer.h"
#include "support/view/ViewTestHost.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/linklayer/CLayerLink.h"
#include "view/media/MediaPlayerManager.h"

namespace tavro::test {

class LinkViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        InstallTestPlayers(players, &last);
    }
    void TearDown() override {
        if (view) view->OnDestroy();
        view.reset();
        book.reset();
        MediaPlayerManager::SetPlayerFactory({});
        ShutdownEngineGlobals();
        ResetViewSettings();
    }
    // Opens the bytes in a view of 1000 x 800 in the mode and paints it.
    void Open(const std::string &bytes, int mode) {
        // A document opened before goes first, as at the end of the test:
        // its render workers post to the window until the book has closed.
        book.reset();
        view.reset();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        view->OnCreate(nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        path = dir.writeFile("doc.pdf", bytes);
        ASSERT_EQ(book->OpenFile(path), 1);
        book->m_viewMode = mode;
        view->AttachBook(book.get());
        Paint();
    }
    void Paint() {
        const plat::ui::Rect c = window->clientRect();
        buffer.Resize(c.right, c.bottom);
        view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
    }
    CLayerLink &Layer() { return *static_cast<CLayerLink *>(view->FindLayer(kLinkLayerName)); }
    // The centre of a page rectangle on the screen.
    BookPoint Centre(int page, double x1, double y1, double x2, double y2) {
        const double box[4] = {x1, y1, x2, y2};
        const plat::ui::Rect r = book->PageRectToDevice(page, box).normalized();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The texts of the message boxes asked so far.
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const auto &m : ui.prompt.messageBoxes()) texts.push_back(m.text);
        return texts;
    }

    plat::test::TestUi ui;
    TempDir dir;
    std::string path;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    std::unique_ptr<CPDFBook> book;
    CMyMemDC buffer;
    TestMediaPlayer::Log players;
    TestMediaPlayer *last = nullptr;
};

}  // namespace tavro::test

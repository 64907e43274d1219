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
#include "support/ViewTestHost.h"
#include "support/ui/TestUi.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/link/CLayerLink.h"
#include "view/media/MediaPlayerManager.h"

namespace tavro::test {

// A player whose position and state the test sets.
class TestMediaPlayer : public IMediaPlayer {
public:
    struct Log {
        int created = 0, opened = 0, played = 0, paused = 0, destroyed = 0, frames = 0, nextFrames = 0;
        int shown = 0, hidden = 0;
        BookRect lastRect;
    };
    TestMediaPlayer(const BookMediaPlay &play, Log &log) : IMediaPlayer(play), log_(log) { ++log_.created; }
    ~TestMediaPlayer() override { ++log_.destroyed; }
    bool Create(plat::Window *, const BookRect &rect) override {
        log_.lastRect = rect;
        return true;
    }
    bool Open() override {
        ++log_.opened;
        playing = true;
        return true;
    }
    void Move(const BookRect &rect) override { log_.lastRect = rect; }
    void Show(bool visible, bool) override { ++(visible ? log_.shown : log_.hidden); }
    double GetPosition() override { return position; }
    bool IsPlaying() override { return playing; }
    void Play() override {
        ++log_.played;
        playing = true;
    }
    void Stop() override { playing = false; }
    void Pause() override {
        ++log_.paused;
        playing = false;
    }
    bool IsVisible() override { return true; }
    void DrawFrame(plat::Graphics *) override { ++log_.frames; }
    void NextFrame(int) override { ++log_.nextFrames; }

    double position = 0;  // seconds
    bool playing = false;

private:
    Log &log_;
};

class LinkViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        MediaPlayerManager::SetPlayerFactory([this](const BookMediaPlay &play, plat::Window *window,
                                                    const BookRect &rect) -> std::unique_ptr<IMediaPlayer> {
            auto player = std::make_unique<TestMediaPlayer>(play, players);
            player->Create(window, rect);
            last = player.get();
            return player;
        });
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
        window = std::make_unique<ViewTestWindow>(plat::Rect{0, 0, 1000, 800});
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
        const plat::Rect c = window->clientRect();
        buffer.Resize(c.right, c.bottom);
        view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
    }
    CLayerLink &Layer() { return *static_cast<CLayerLink *>(view->FindLayer(kLinkLayerName)); }
    // The centre of a page rectangle on the screen.
    BookPoint Centre(int page, double x1, double y1, double x2, double y2) {
        const double box[4] = {x1, y1, x2, y2};
        const BookRect r = book->PageRectToDevice(page, box).normalized();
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

#pragma once
// Media players that record what they were told, made by the registry once
// installed; the test sets their position and state.
#include <memory>

#include "view/media/MediaPlayerManager.h"

namespace tavro::test {

// A player whose position and state the test sets.
class TestMediaPlayer : public IMediaPlayer {
public:
    struct Log {
        int created = 0, opened = 0, played = 0, paused = 0, destroyed = 0, frames = 0, nextFrames = 0;
        int shown = 0, hidden = 0;
        plat::ui::Rect lastRect;
    };
    TestMediaPlayer(const BookMediaPlay &play, Log &log) : IMediaPlayer(play), log_(log) { ++log_.created; }
    ~TestMediaPlayer() override { ++log_.destroyed; }
    bool Create(plat::Window *, const plat::ui::Rect &rect) override {
        log_.lastRect = rect;
        return true;
    }
    bool Open() override {
        ++log_.opened;
        playing = true;
        return true;
    }
    void Move(const plat::ui::Rect &rect) override { log_.lastRect = rect; }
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

// Makes the registry create test players logging into log; *last is the
// newest.
inline void InstallTestPlayers(TestMediaPlayer::Log &log, TestMediaPlayer **last) {
    MediaPlayerManager::SetPlayerFactory([&log, last](const BookMediaPlay &play, plat::Window *window,
                                                      const plat::ui::Rect &rect) -> std::unique_ptr<IMediaPlayer> {
        auto player = std::make_unique<TestMediaPlayer>(play, log);
        player->Create(window, rect);
        *last = player.get();
        return player;
    });
}

}  // namespace tavro::test

#pragma once
// A media backend that plays a medium of a set length on the fake clock of
// the test timers: setUrl loads it (Opened once the clock moves), play runs
// the position, each end stops it with Ended. The test reads what it was
// told.
#include <chrono>

#include "ui/core/MediaBackend.h"
#include "ui/core/Timers.h"

namespace tavro::test {

class TestMediaBackend : public plat::MediaBackend {
public:
    TestMediaBackend(plat::Timers &timers, double lengthSeconds) : timers_(timers), length_(lengthSeconds) {}
    ~TestMediaBackend() override { timers_.stop(timer_); }

    void setUrl(const std::string &url) override {
        if (playing_ && url.empty()) {
            playing_ = false;
            notify(plat::MediaEvent::Stopped);
        }
        url_ = url;
        position_ = 0;
        if (!url.empty()) timers_.startOnce(std::chrono::milliseconds(1), [this] { notify(plat::MediaEvent::Opened); });
    }
    std::string url() const override { return url_; }
    void play() override {
        if (url_.empty() || playing_) return;
        playing_ = true;
        schedule();
    }
    void pause() override {
        playing_ = false;
        timers_.stop(timer_);
    }
    void stop() override {
        const bool was = playing_;
        pause();
        position_ = 0;
        if (was) notify(plat::MediaEvent::Stopped);
    }
    bool isPlaying() const override { return playing_; }
    void setPosition(double seconds) override { position_ = seconds; }
    double position() const override { return position_; }
    double duration() const override { return url_.empty() ? -1 : length_; }
    void setVolume(int percent) override { volume_ = percent; }
    int volume() const override { return volume_; }
    void setGeometry(const plat::ui::Rect &rect) override { rect_ = rect; }
    plat::ui::Rect geometry() const override { return rect_; }
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    void showControls() override { controls = true; }

    bool controls = false;

private:
    void schedule() {
        const auto left = std::chrono::milliseconds(int((length_ - position_) * 1000));
        timer_ = timers_.startOnce(left, [this] {
            playing_ = false;
            position_ = length_;
            notify(plat::MediaEvent::Ended);
        });
    }

    plat::Timers &timers_;
    double length_;
    std::string url_;
    double position_ = 0;
    bool playing_ = false;
    int volume_ = 80;
    plat::ui::Rect rect_;
    bool visible_ = false;
    plat::TimerId timer_ = 0;
};

}  // namespace tavro::test

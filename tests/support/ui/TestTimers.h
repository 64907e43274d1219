#pragma once
// Timers on a fake clock: nothing fires until the test advances it.
#include "ui/core/Timers.h"

#include <map>
#include <vector>

namespace plat::test {

class TestTimers : public Timers {
public:
    TimerId start(std::chrono::milliseconds interval, TimerCallback fire) override;
    TimerId startOnce(std::chrono::milliseconds delay, TimerCallback fire) override;
    void stop(TimerId id) override { timers_.erase(id); }
    bool isActive(TimerId id) const override { return timers_.count(id) != 0; }

    // Moves the clock forward, firing every timer that comes due, in order of
    // due time (ties in order of starting); returns how many fired.
    int advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const override { return now_; }
    // Sleeping advances the fake clock.
    void sleepFor(std::chrono::milliseconds duration) override {
        sleeps_.push_back(duration);
        advance(duration);
    }
    const std::vector<std::chrono::milliseconds> &sleeps() const { return sleeps_; }
    size_t activeCount() const { return timers_.size(); }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval;  // 0: once
        TimerCallback fire;
    };
    TimerId add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, TimerCallback fire);

    std::chrono::milliseconds now_{0};
    std::vector<std::chrono::milliseconds> sleeps_;
    TimerId next_ = 1;
    std::map<TimerId, Entry> timers_;
};

}  // namespace plat::test

#include "support/ui/TestTimers.h"

#include <algorithm>

namespace plat::test {
namespace {

// A repeating timer of interval 0 still moves the clock on by one step.
constexpr std::chrono::milliseconds kShortestInterval{1};

}  // namespace

TimerId TestTimers::add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, TimerCallback fire) {
    const TimerId id = next_++;
    timers_[id] = Entry{now_ + delay, interval, std::move(fire)};
    return id;
}

TimerId TestTimers::start(std::chrono::milliseconds interval, TimerCallback fire) {
    return add(interval, std::max(interval, kShortestInterval), std::move(fire));
}

TimerId TestTimers::startOnce(std::chrono::milliseconds delay, TimerCallback fire) {
    return add(delay, std::chrono::milliseconds{0}, std::move(fire));
}

int TestTimers::advance(std::chrono::milliseconds by) {
    const std::chrono::milliseconds end = now_ + by;
    int fired = 0;
    for (;;) {
        // The earliest due timer; ids rise with starting order, so the first
        // found among equals started first.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) next = it;
        if (next == timers_.end()) break;
        now_ = next->second.due;
        TimerCallback fire = next->second.fire;
        if (next->second.interval.count() == 0)
            timers_.erase(next);
        else
            next->second.due += next->second.interval;
        ++fired;
        fire();  // may start or stop timers
    }
    now_ = end;
    return fired;
}

}  // namespace plat::test

#pragma once
// Timers that fire on the user-interface thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace plat {

using TimerId = uint64_t;  // 0 is never a timer
using TimerCallback = std::function<void()>;

class Timers {
public:
    virtual ~Timers() = default;
    // Fires every interval until stopped.
    virtual TimerId start(std::chrono::milliseconds interval, TimerCallback fire) = 0;
    // Fires once after the delay, then stops by itself.
    virtual TimerId startOnce(std::chrono::milliseconds delay, TimerCallback fire) = 0;
    // Stopping an unknown or finished timer does nothing.
    virtual void stop(TimerId id) = 0;
    virtual bool isActive(TimerId id) const = 0;

    // The clock that times animations on the user-interface thread, and the
    // sleep between their steps; the test timers run both on their fake clock.
    virtual std::chrono::milliseconds now() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    virtual void sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
};

}  // namespace plat

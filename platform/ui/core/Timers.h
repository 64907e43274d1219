#pragma once
// Timers that fire on the user-interface thread.
#include <chrono>
#include <cstdint>
#include <functional>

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
};

}  // namespace plat

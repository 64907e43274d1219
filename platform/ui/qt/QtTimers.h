#pragma once
// plat::Timers over QTimer; on the user-interface thread.
#include "ui/core/Timers.h"

#include <QTimer>
#include <map>
#include <memory>

namespace plat {

class QtTimers : public Timers {
public:
    ~QtTimers() override;
    TimerId start(std::chrono::milliseconds interval, TimerCallback fire) override;
    TimerId startOnce(std::chrono::milliseconds delay, TimerCallback fire) override;
    void stop(TimerId id) override;
    bool isActive(TimerId id) const override { return timers_.count(id) != 0; }

private:
    TimerId add(std::chrono::milliseconds interval, bool once, TimerCallback fire);
    TimerId next_ = 1;
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
};

}  // namespace plat

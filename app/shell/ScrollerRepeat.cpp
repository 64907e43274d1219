#include "shell/ScrollerRepeat.h"

#include <algorithm>

namespace tavro {
namespace {

// A delay of 0 or less would tick without end inside one pass of the loop.
constexpr int kMinDelayMs = 1;

}  // namespace

ScrollerRepeat::ScrollerRepeat(plat::Timers *timers, std::function<int()> delay, std::function<void()> send)
    : timers_(timers), delay_(std::move(delay)), send_(std::move(send)) {}

ScrollerRepeat::~ScrollerRepeat() { Stop(); }

void ScrollerRepeat::Press(bool repeat) {
    if (!repeat) return;
    send_();
    Start();
}

void ScrollerRepeat::Release(bool repeat) {
    if (!repeat) send_();
    Stop();
}

void ScrollerRepeat::Start() {
    Stop();
    if (!timers_) return;
    const int delay = std::max(kMinDelayMs, delay_ ? delay_() : kMinDelayMs);
    timer_ = timers_->startOnce(std::chrono::milliseconds(delay), [this] { Tick(); });
}

void ScrollerRepeat::Tick() {
    // The timer is killed, the command sent and the timer started anew
    // with the delay in force now.
    timer_ = 0;
    send_();
    Start();
}

void ScrollerRepeat::Stop() {
    if (timer_ && timers_) timers_->stop(timer_);
    timer_ = 0;
}

}  // namespace tavro

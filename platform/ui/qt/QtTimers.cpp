#include "ui/qt/QtTimers.h"

namespace plat {

QtTimers::~QtTimers() = default;

TimerId QtTimers::add(std::chrono::milliseconds interval, bool once, TimerCallback fire) {
    const TimerId id = next_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(once);
    timer->setInterval(interval);
    QObject::connect(timer.get(), &QTimer::timeout, [this, id, once, fire = std::move(fire)] {
        // A one-shot timer is finished before its callback runs, so the
        // callback may start it again; the QTimer goes once control is back
        // in the event loop.
        if (once) {
            auto it = timers_.find(id);
            if (it != timers_.end()) {
                it->second.release()->deleteLater();
                timers_.erase(it);
            }
        }
        fire();
    });
    timer->start();
    timers_.emplace(id, std::move(timer));
    return id;
}

TimerId QtTimers::start(std::chrono::milliseconds interval, TimerCallback fire) {
    return add(interval, false, std::move(fire));
}

TimerId QtTimers::startOnce(std::chrono::milliseconds delay, TimerCallback fire) {
    return add(delay, true, std::move(fire));
}

void QtTimers::stop(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // It may be the timer whose callback is running now.
    it->second->stop();
    it->second.release()->deleteLater();
    timers_.erase(it);
}

}  // namespace plat

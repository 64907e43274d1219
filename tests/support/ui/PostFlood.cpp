#include "support/ui/PostFlood.h"

namespace plat::test {

PostFlood::PostFlood(Window &window, uint32_t code, int threads, int perThread)
    : window_(window), code_(code), threads_(threads), perThread_(perThread), lastSeen_(size_t(threads), -1) {
    // lParam carries thread * perThread + sequence.
    window_.setDocEventHandler([this](uint32_t eventCode, intptr_t lParam) -> intptr_t {
        const int t = int(lParam / perThread_), seq = int(lParam % perThread_);
        if (eventCode != code_ || t < 0 || t >= threads_ || seq != lastSeen_[size_t(t)] + 1)
            ++outOfOrder_;
        else
            lastSeen_[size_t(t)] = seq;
        if (std::this_thread::get_id() != handler_) ++offThread_;
        ++received_;
        return 0;
    });
}

void PostFlood::post() {
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < perThread_; ++i) window_.post(code_, intptr_t(t) * perThread_ + i);
        });
    for (std::thread &t : threads) t.join();
}

bool PostFlood::complete() const { return received_ == expected() && outOfOrder_ == 0 && offThread_ == 0; }

}  // namespace plat::test

#pragma once
// Floods a window with posts from many threads and checks, as the events
// arrive, that each thread's posts come in the order they were made and on
// the thread that handles them (the one that made this object).
#include "ui/core/Window.h"

#include <thread>
#include <vector>

namespace plat::test {

class PostFlood {
public:
    PostFlood(Window &window, uint32_t code, int threads, int perThread);
    // Starts the threads and waits until all of them have posted everything.
    void post();
    int expected() const { return threads_ * perThread_; }
    int received() const { return received_; }
    int outOfOrder() const { return outOfOrder_; }
    int offThread() const { return offThread_; }
    // True when every post arrived, each thread's in order, on the right thread.
    bool complete() const;

private:
    Window &window_;
    uint32_t code_;
    int threads_;
    int perThread_;
    std::thread::id handler_ = std::this_thread::get_id();
    std::vector<int> lastSeen_;
    int received_ = 0;
    int outOfOrder_ = 0;
    int offThread_ = 0;
};

}  // namespace plat::test

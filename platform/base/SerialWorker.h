#pragma once
// Runs tasks one after another, in the order they were posted, on a thread
// of its own, so that slow work (a durable file write) leaves the caller's
// thread free. The thread starts at the first task and ends with the worker,
// which runs every task still waiting before it goes.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

class SerialWorker {
public:
    SerialWorker() = default;
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> task);
    // Returns when every task posted before the call has run.
    void flush();

private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;  // a task is being run
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace plat

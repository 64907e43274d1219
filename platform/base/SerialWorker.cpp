#include "base/SerialWorker.h"

namespace plat {

SerialWorker::~SerialWorker() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        tasks_.push_back(std::move(task));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void SerialWorker::flush() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return tasks_.empty() && !running_; });
}

void SerialWorker::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return !tasks_.empty() || ending_; });
        // Waiting tasks still run when the worker ends.
        if (tasks_.empty()) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        hold.unlock();
        task();
        hold.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace plat

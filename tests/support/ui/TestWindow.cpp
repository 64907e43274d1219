#include "support/ui/TestWindow.h"

namespace plat::test {

void TestWindow::queuePost(uint32_t code, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.emplace_back(code, lParam);
}

size_t TestWindow::drain() {
    size_t ran = 0;
    for (;;) {
        std::pair<uint32_t, intptr_t> event;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (queue_.empty()) return ran;
            event = queue_.front();
            queue_.pop_front();
        }
        deliver(event.first, event.second);
        ++ran;
    }
}

size_t TestWindow::pendingPosts() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

std::vector<std::pair<uint32_t, intptr_t>> TestWindow::takePosts() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    std::vector<std::pair<uint32_t, intptr_t>> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

}  // namespace plat::test

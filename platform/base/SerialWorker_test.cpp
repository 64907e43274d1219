#include "base/SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(SerialWorker, RunsTasksInOrderOffTheCallersThreadAndFlushWaitsForThem) {
    plat::SerialWorker worker;
    std::vector<int> order;  // written by the worker only, read after flush
    std::thread::id ranOn;
    for (int i = 0; i < 50; ++i)
        worker.post([&, i] {
            if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ranOn = std::this_thread::get_id();
            order.push_back(i);
        });
    worker.flush();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    worker.flush();  // nothing waiting: returns at once
}

TEST(SerialWorker, EndingRunsWhatIsStillWaiting) {
    std::atomic<int> ran{0};
    {
        plat::SerialWorker worker;
        worker.post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ran;
        });
        worker.post([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 2);
    plat::SerialWorker unused;  // never started: ends without a thread
}

}  // namespace

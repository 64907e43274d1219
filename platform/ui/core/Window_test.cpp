#include "support/ui/TestWindow.h"

#include <gtest/gtest.h>
#include <thread>

namespace plat {
namespace {

constexpr uint32_t kCode = 0x8123;

TEST(WindowTest, PostsFromManyThreadsArriveInOrderPerThread) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 1000;
    test::TestWindow window;
    std::vector<int> lastSeen(kThreads, -1);
    int outOfOrder = 0;
    window.setDocEventHandler([&](uint32_t code, intptr_t lParam) -> intptr_t {
        const int thread = static_cast<int>(lParam / kPerThread);
        const int seq = static_cast<int>(lParam % kPerThread);
        if (code != kCode || seq != lastSeen[thread] + 1) ++outOfOrder;
        lastSeen[thread] = seq;
        return 0;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) window.post(kCode, t * kPerThread + i);
        });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(window.drain(), size_t(kThreads * kPerThread));
    EXPECT_EQ(outOfOrder, 0);
    for (int seen : lastSeen) EXPECT_EQ(seen, kPerThread - 1);
}

TEST(WindowTest, SendRunsTheHandlerOnTheUiThreadOnly) {
    test::TestWindow window;
    int calls = 0;
    window.setDocEventHandler([&](uint32_t code, intptr_t lParam) -> intptr_t { return ++calls, lParam * 2; });
    EXPECT_EQ(window.send(kCode, 21), 42);
    intptr_t fromWorker = -1;
    EXPECT_DEBUG_DEATH(std::thread([&] { fromWorker = window.send(kCode, 21); }).join(), "worker thread");
#ifdef NDEBUG
    EXPECT_EQ(fromWorker, kSendRefused);
#endif
    EXPECT_EQ(calls, 1);
}

TEST(WindowTest, PostsAfterTheWindowIsGoneAreDropped) {
    std::shared_ptr<EventPoster> poster;
    {
        test::TestWindow window;
        poster = window.poster();
        EXPECT_TRUE(poster->post(kCode, 1));
        EXPECT_EQ(window.pendingPosts(), 1u);
    }
    EXPECT_FALSE(poster->post(kCode, 2));
}

TEST(WindowTest, PostsMadeWhileDrainingRunInTheSameDrain) {
    test::TestWindow window;
    std::vector<intptr_t> order;
    window.setDocEventHandler([&](uint32_t, intptr_t lParam) -> intptr_t {
        order.push_back(lParam);
        if (lParam == 1) window.post(kCode, 3);
        return 0;
    });
    window.post(kCode, 1);
    window.post(kCode, 2);
    EXPECT_EQ(window.drain(), 3u);
    EXPECT_EQ(order, (std::vector<intptr_t>{1, 2, 3}));
}

}  // namespace
}  // namespace plat

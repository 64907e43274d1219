#include "support/ui/PostFlood.h"
#include "support/ui/TestWindow.h"

#include <gtest/gtest.h>
#include <thread>

namespace plat {
namespace {

constexpr uint32_t kCode = 0x8123;

TEST(WindowTest, PostsFromManyThreadsArriveInOrderPerThread) {
    test::TestWindow window;
    test::PostFlood flood(window, kCode, 8, 1000);
    flood.post();
    EXPECT_EQ(window.pendingPosts(), size_t(flood.expected()));  // nothing runs before the drain
    EXPECT_EQ(flood.received(), 0);
    EXPECT_EQ(window.drain(), size_t(flood.expected()));
    EXPECT_TRUE(flood.complete()) << flood.received() << " arrived, " << flood.outOfOrder() << " out of order";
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

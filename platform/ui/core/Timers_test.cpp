#include "support/ui/TestTimers.h"

#include <gtest/gtest.h>
#include <string>

namespace plat {
namespace {

using std::chrono::milliseconds;

TEST(FakeTimersTest, FireInOrderOfDueTime) {
    test::TestTimers timers;
    std::string log;
    timers.start(milliseconds(30), [&] { log += 'a'; });
    timers.startOnce(milliseconds(50), [&] { log += 'b'; });
    timers.startOnce(milliseconds(30), [&] { log += 'c'; });  // same time as a: started later, fires later
    EXPECT_EQ(timers.advance(milliseconds(29)), 0);
    EXPECT_EQ(timers.advance(milliseconds(71)), 5);  // a at 30, 60, 90; c at 30; b at 50
    EXPECT_EQ(log, "acbaa");
    EXPECT_EQ(timers.now(), milliseconds(100));
    EXPECT_EQ(timers.activeCount(), 1u);
}

TEST(FakeTimersTest, CallbacksMayStopAndStartTimers) {
    test::TestTimers timers;
    std::string log;
    TimerId repeating = 0;
    repeating = timers.start(milliseconds(10), [&] {
        log += 'r';
        if (log.size() == 2) {
            timers.stop(repeating);
            timers.startOnce(milliseconds(5), [&] { log += 'o'; });
        }
    });
    timers.advance(milliseconds(100));
    EXPECT_EQ(log, "rro");
    EXPECT_FALSE(timers.isActive(repeating));
    timers.stop(repeating);  // stopping a stopped timer does nothing
}

}  // namespace
}  // namespace plat

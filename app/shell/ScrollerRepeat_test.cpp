#include "shell/ScrollerRepeat.h"

#include <gtest/gtest.h>

#include "support/ui/TestTimers.h"

namespace {

using std::chrono::milliseconds;

TEST(ScrollerRepeat, HoldingRepeatsAtTheScrollDelayInForce) {
    plat::test::TestTimers timers;
    int delay = 100, sent = 0;
    tavro::ScrollerRepeat scroller(
        &timers, [&] { return delay; }, [&] { ++sent; });
    // Held one second at 100 ms: once at the press and ten ticks.
    scroller.Press(true);
    timers.advance(milliseconds(1000));
    scroller.Release(true);
    EXPECT_EQ(sent, 11);
    EXPECT_EQ(timers.activeCount(), 0u);

    // A changed delay applies from the next tick on.
    sent = 0;
    scroller.Press(true);
    timers.advance(milliseconds(50));
    delay = 300;
    timers.advance(milliseconds(50));  // the tick set at 100 ms still comes
    EXPECT_EQ(sent, 2);
    timers.advance(milliseconds(299));
    EXPECT_EQ(sent, 2);
    timers.advance(milliseconds(1));
    EXPECT_EQ(sent, 3);
    scroller.Release(true);
}

TEST(ScrollerRepeat, OneThatDoesNotRepeatSendsOnceAtTheRelease) {
    plat::test::TestTimers timers;
    int sent = 0;
    tavro::ScrollerRepeat scroller(
        &timers, [] { return 100; }, [&] { ++sent; });
    scroller.Press(false);
    timers.advance(milliseconds(1000));
    EXPECT_EQ(sent, 0);
    scroller.Release(false);
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(scroller.Running());
}

}  // namespace

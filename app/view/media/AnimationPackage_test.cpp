#include "view/media/AnimationPackage.h"

#include <gtest/gtest.h>

#include <vector>

#include "book/DocEvents.h"
#include "support/BmpFile.h"
#include "support/GifBuilder.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/ui/TestWindow.h"

namespace {

using namespace std::chrono_literals;
using tavro::test::SolidBmp;

// A package on the fake clock whose owner answers each frame event by
// stepping, as the link layer and the media window do.
struct Stepping {
    explicit Stepping(int mediaId) : package(&window, mediaId) {
        window.setDocEventHandler([this](uint32_t code, intptr_t arg) -> intptr_t {
            events.push_back(code);
            if (code == DOC_EVENT_ANIMATION_FRAME) {
                shown.push_back(package.frameNames[size_t(package.currentFrame)]);
                package.NextFrame();
            }
            return 0;
        });
    }
    plat::test::TestUi ui;
    plat::test::TestWindow window;
    AnimationPackage package;
    std::vector<uint32_t> events;
    std::vector<std::string> shown;
};

TEST(AnimationPackage, FramesPlayInNumberOrderForTheirPassesThenFinish) {
    tavro::test::TempDir dir;
    const std::string bmp = SolidBmp(4, 3, 255, 0, 0);
    for (const char *name : {"f10.bmp", "f2.bmp", "sub/f1.bmp", "F3.BMP", "f4.jpeg", "notes.txt"})
        dir.writeFile(name, bmp);
    dir.writeFile("animation.xml", "<TAVROANIMATION><TITLE>T</TITLE><REPEAT_COUNT>2</REPEAT_COUNT>"
                                   "<DEFAULT_DELAY>40</DEFAULT_DELAY></TAVROANIMATION>");
    Stepping s(5);
    ASSERT_TRUE(s.package.LoadPackage(dir.path()));
    // Capitals and five-letter extensions are not frames; sub-folders are
    // flattened.
    EXPECT_EQ(s.package.frameNames, (std::vector<std::string>{"f1.bmp", "f2.bmp", "f10.bmp"}));
    // Frames found without a frame list keep the package's delay.
    EXPECT_EQ(s.package.frameDelays, (std::vector<int>{150, 150, 150}));
    EXPECT_EQ(s.package.defaultDelay, 40);
    EXPECT_EQ(s.package.title, "T");
    EXPECT_EQ(s.package.width, 4);

    s.package.Restart();
    EXPECT_EQ(s.package.currentFrame, 0);
    s.ui.timers.advance(149ms);
    EXPECT_TRUE(s.events.empty());
    for (int i = 0; i < 10; ++i) s.ui.timers.advance(150ms);
    EXPECT_EQ(s.shown, (std::vector<std::string>{"f1.bmp", "f2.bmp", "f10.bmp", "f1.bmp", "f2.bmp", "f10.bmp"}));
    ASSERT_FALSE(s.events.empty());
    EXPECT_EQ(s.events.back(), uint32_t(DOC_EVENT_ANIMATION_STATE));
    EXPECT_EQ(s.package.currentFrame, 2);  // the last frame stays
    EXPECT_FALSE(s.package.TimerPending());
    const auto posts = s.window.takePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], (std::pair<uint32_t, intptr_t>{DOC_EVENT_MEDIA_STOP, 5}));
}

TEST(AnimationPackage, FrameListTakesItsDelaysAndOnlyFilesOfThePackage) {
    tavro::test::TempDir dir;
    const std::string bmp = SolidBmp(2, 2, 0, 0, 255);
    dir.writeFile("a.bmp", bmp);
    dir.writeFile("b.bmp", bmp);
    dir.writeFile("inner/c.bmp", bmp);
    dir.writeFile("animation.xml",
                  "<TAVROANIMATION><DEFAULT_DELAY>70</DEFAULT_DELAY><DEFAULT_TRANSITION>3</DEFAULT_TRANSITION>"
                  "<FRAME_LIST><FRAME no='1' filename='b.bmp' delay='0' transition='-1'/>"
                  "<FRAME filename='a.bmp' delay='20' transition='5'/>"
                  "<FRAME filename='../a.bmp' delay='20'/><FRAME filename='missing.bmp'/>"
                  "<FRAME filename='c.bmp' delay='x'/></FRAME_LIST></TAVROANIMATION>");
    Stepping s(6);
    ASSERT_TRUE(s.package.LoadPackage(dir.path()));
    EXPECT_EQ(s.package.frameNames, (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}));
    EXPECT_EQ(s.package.frameDelays, (std::vector<int>{70, 20, 70}));
    EXPECT_EQ(s.package.frameTransitions, (std::vector<int>{3, 5, 0}));
    EXPECT_EQ(s.package.repeatCount, 0);  // without end
    s.package.Restart();
    for (int i = 0; i < 20; ++i) s.ui.timers.advance(70ms);
    EXPECT_GT(s.shown.size(), 6u);
    EXPECT_TRUE(s.package.TimerPending());
}

TEST(AnimationPackage, StillImageAndEmptyFolder) {
    tavro::test::TempDir dir;
    Stepping s(7);
    EXPECT_FALSE(s.package.LoadPackage(dir.file("nowhere")));
    EXPECT_FALSE(s.package.LoadPackage(dir.path()));  // no frame, no description
    const std::string still = dir.writeFile("still.bmp", SolidBmp(3, 3, 0, 255, 0));
    EXPECT_TRUE(s.package.LoadImageFrames(still));
    s.package.Restart();
    EXPECT_EQ(s.package.currentFrame, 0);
    EXPECT_FALSE(s.package.TimerPending());  // one frame: no timer
    EXPECT_TRUE(s.package.LoadImageFrames(dir.file("broken.gif")));
    EXPECT_EQ(s.package.FrameCount(), 0);
}

}  // namespace

namespace {

TEST(AnimationPackage, GifPlaysItsFramesForItsLoopCount) {
    tavro::test::TempDir dir;
    // Three frames: red all over, a blue square kept, then a green one after
    // the blue was disposed to the background.
    const std::string gif = tavro::test::BuildGif(
        8, 8, {0xFF0000, 0x0000FF, 0x00FF00}, {{0, 0, 8, 8, 0, 5, 1}, {0, 0, 4, 4, 1, 7, 2}, {4, 4, 4, 4, 2, 0, 1}}, 2);
    const std::string path = dir.writeFile("anim.gif", gif);
    Stepping s(8);
    ASSERT_TRUE(s.package.LoadImageFrames(path));
    ASSERT_EQ(s.package.FrameCount(), 3);
    EXPECT_EQ(s.package.frameDelays, (std::vector<int>{50, 70, 10}));  // a zero delay waits 10 ms
    EXPECT_EQ(s.package.repeatCount, 2);
    s.package.frameNames = {"1", "2", "3"};
    s.package.Restart();
    for (int i = 0; i < 20; ++i) s.ui.timers.advance(50ms);
    EXPECT_EQ(s.shown, (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
    ASSERT_FALSE(s.events.empty());
    EXPECT_EQ(s.events.back(), uint32_t(DOC_EVENT_ANIMATION_STATE));
    EXPECT_EQ(s.window.takePosts().size(), 1u);

    // Without a loop count it plays without end.
    const std::string endless = dir.writeFile(
        "endless.gif", tavro::test::BuildGif(4, 4, {0xFF0000, 0x00FF00}, {{0, 0, 4, 4, 0}, {0, 0, 4, 4, 1}}, -1));
    Stepping e(9);
    ASSERT_TRUE(e.package.LoadImageFrames(endless));
    EXPECT_EQ(e.package.repeatCount, 0);
}

}  // namespace

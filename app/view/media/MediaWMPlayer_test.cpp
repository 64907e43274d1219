#include "view/media/MediaWMPlayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "book/DocEvents.h"
#include "document/MediaAction.h"
#include "support/ui/TestMediaBackend.h"
#include "support/ui/TestUi.h"
#include "support/ui/TestWindow.h"

namespace {

using namespace std::chrono_literals;
using tavro::test::TestMediaBackend;

constexpr int kMedia = 21;

// MediaWMPlayer over the test backend on the fake clock, with a window
// that records what reaches it.
struct Rig {
    Rig() {
        plat::InstallMediaBackendFactory([this](plat::Window *) -> std::unique_ptr<plat::MediaBackend> {
            auto made = std::make_unique<TestMediaBackend>(ui.timers, 1.0);
            backend = made.get();
            return made;
        });
        window.setDocEventHandler([this](uint32_t code, intptr_t arg) -> intptr_t {
            if (arg == kMedia) sent.push_back(code);
            return 0;
        });
        settings.screenAnnot = {kMedia, 0};
        settings.windowType = IMediaPlayer::kInAnnotation;
        settings.mediaPath = "/clips/a.wav";
    }
    ~Rig() { plat::InstallMediaBackendFactory({}); }
    MediaWMPlayer &Make() {
        tavro::BookMediaPlay play;
        play.settings = &settings;
        player = std::make_unique<MediaWMPlayer>(play);
        EXPECT_TRUE(player->Create(&window, {10, 10, 110, 90}));
        return *player;
    }
    void Run(int seconds) {
        for (int i = 0; i < seconds * 10; ++i) ui.timers.advance(100ms);
    }
    plat::test::TestUi ui;
    plat::test::TestWindow window;
    MediaPlaySettings settings;
    std::unique_ptr<MediaWMPlayer> player;
    TestMediaBackend *backend = nullptr;
    std::vector<uint32_t> sent;
};

TEST(MediaWMPlayer, RepeatsAndDurationsDecideTheEndEvents) {
    struct Case {
        double repeatCount;
        double duration;
        std::vector<uint32_t> events;  // within 5 seconds of a 1-second medium
    } cases[] = {
        {2, 0, {DOC_EVENT_MEDIA_STATE, DOC_EVENT_MEDIA_STATE, DOC_EVENT_ANIMATION_STATE}},
        {1, 0, {DOC_EVENT_MEDIA_STATE, DOC_EVENT_ANIMATION_STATE}},
        // Endless: each end starts it again.
        {0, 0, std::vector<uint32_t>(6, DOC_EVENT_MEDIA_STATE)},
        // Without end: its endings are never counted.
        {2, -1, std::vector<uint32_t>(6, DOC_EVENT_MEDIA_STATE)},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.settings.repeatCount = c.repeatCount;
        rig.settings.duration = c.duration;
        MediaWMPlayer &player = rig.Make();
        ASSERT_TRUE(player.Open());
        rig.ui.timers.advance(1ms);
        rig.Run(5);
        EXPECT_EQ(rig.sent, c.events) << c.repeatCount << " " << c.duration;
    }
}

TEST(MediaWMPlayer, OpenAppliesVolumeAndLeavesAPlayingPlayerAlone) {
    for (const auto &[volume, expected] : {std::pair{100, 80}, {50, 25}, {0, 0}}) {
        Rig rig;
        rig.settings.volume = volume;
        MediaWMPlayer &player = rig.Make();
        player.Open();
        EXPECT_EQ(player.GetVolume(), expected) << volume;  // 100 keeps the backend's own 80
    }
    Rig rig;
    MediaWMPlayer &player = rig.Make();
    player.Open();
    rig.ui.timers.advance(300ms);
    rig.backend->setPosition(0.3);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.GetPlayState(), MediaControlHost::kPlayStatePlaying);
    player.Open();
    EXPECT_DOUBLE_EQ(player.GetPosition(), 0.3);
}

TEST(MediaWMPlayer, StopPostsToThePageAndHidingUnloadsTheMedia) {
    Rig rig;
    MediaWMPlayer &player = rig.Make();
    player.Open();
    EXPECT_TRUE(player.IsVisible());
    EXPECT_EQ(rig.backend->geometry().left, 10);
    player.Stop();
    const auto posts = rig.window.takePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], (std::pair<uint32_t, intptr_t>{DOC_EVENT_MEDIA_STOP, kMedia}));
    EXPECT_EQ(player.GetPlayState(), MediaControlHost::kPlayStateStopped);

    player.Show(false, false);
    EXPECT_FALSE(player.IsVisible());
    EXPECT_TRUE(rig.backend->url().empty());
    player.Play();  // nothing loaded: nothing plays until Open
    EXPECT_FALSE(player.IsPlaying());
    player.Open();
    EXPECT_TRUE(player.IsPlaying());
    // Hidden media keeps its medium.
    player.Show(false, true);
    EXPECT_EQ(rig.backend->url(), "/clips/a.wav");
}

TEST(MediaWMPlayer, HiddenSoundGetsNoRectangleAndControlsGrowTheWindow) {
    Rig rig;
    rig.settings.windowType = 2;
    rig.settings.showControls = true;
    rig.settings.windowRect[3] = 50;
    MediaWMPlayer &player = rig.Make();
    EXPECT_EQ(rig.backend->geometry().width(), 0);
    EXPECT_EQ(rig.backend->geometry().height(), MediaControlHost::kControlsHeight);
    EXPECT_TRUE(rig.backend->controls);
    EXPECT_EQ(rig.settings.windowRect[3], 50 + MediaControlHost::kControlsHeight + 100);
    player.Open();
    EXPECT_FALSE(player.IsVisible());
}

}  // namespace

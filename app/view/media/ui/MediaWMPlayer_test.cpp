#include "view/media/MediaWMPlayer.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

#include "book/DocEvents.h"
#include "document/MediaAction.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/ui/qt/GrabCheck.h"
#include "ui/qt/QtWindow.h"
#include "ui/qt/media/QtMediaBackend.h"
#include "view/media/MediaPlayers.h"

namespace {

using tavro::test::HaveTool;
using tavro::test::RunTool;

constexpr int kWaitMs = 15000;

struct Event {
    uint32_t code;
    intptr_t arg;
};

// A host widget with a window of the seam that records its events.
struct Host {
    Host() : window(&widget) {
        widget.resize(320, 240);
        widget.show();
        window.setDocEventHandler([this](uint32_t code, intptr_t arg) -> intptr_t {
            events.push_back({code, arg});
            return 0;
        });
    }
    std::vector<uint32_t> Codes(intptr_t mediaId) const {
        std::vector<uint32_t> codes;
        for (const Event &e : events)
            if (e.arg == mediaId) codes.push_back(e.code);
        return codes;
    }
    QWidget widget;
    plat::QtWindow window;
    std::vector<Event> events;
};

std::unique_ptr<IMediaPlayer> MakePlayer(MediaPlaySettings &s, Host &host, tavro::BookRect rect = {}) {
    tavro::BookMediaPlay play;
    play.settings = &s;
    plat::InstallQtMediaBackend();
    return tavro::NewMediaWMPlayer(play, &host.window, rect);
}

TEST(MediaWMPlayer, WaveFromSoxPlaysTwiceThenFinishes) {
    if (!HaveTool("sox")) GTEST_SKIP() << "sox not installed";
    tavro::test::TempDir dir;
    const std::string wave = dir.file("tone.wav");
    ASSERT_EQ(RunTool("sox -n -r 22050 -c 1 -b 16 '" + wave + "' synth 1.5 sine 440", nullptr), 0);

    Host host;
    MediaPlaySettings s;
    s.screenAnnot = {7, 0};
    s.windowType = 2;
    s.mediaType = 11;
    s.mediaPath = wave;
    s.repeatCount = 2;
    s.volume = 50;
    auto player = MakePlayer(s, host);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Open());
    EXPECT_EQ(player->GetVolume(), 25);  // half the document's 50 %

    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.Codes(7).empty(); }, kWaitMs)) << "never opened";
    EXPECT_EQ(host.Codes(7).front(), uint32_t(DOC_EVENT_MEDIA_STATE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetPosition() > 0.2; }, kWaitMs)) << "position stays";
    const double early = player->GetPosition();
    QTest::qWait(300);
    EXPECT_GT(player->GetPosition(), early);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->GetDuration(), 1.5, 0.1);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto codes = host.Codes(7);
            return !codes.empty() && codes.back() == uint32_t(DOC_EVENT_ANIMATION_STATE);
        },
        kWaitMs));
    // Opened, the first end (playing again), then the last end.
    EXPECT_EQ(host.Codes(7), (std::vector<uint32_t>{DOC_EVENT_MEDIA_STATE, DOC_EVENT_MEDIA_STATE,
                                                     DOC_EVENT_ANIMATION_STATE}));
}

}  // namespace

// The advertisement pop-up against the loopback HTTPS server: the list and
// its picture shown at the bottom right with the list's times, a click
// opening only a web page, pictures cached under hashed names inside the
// cache folder and not asked for again, an animated picture advancing on
// the fake clock, an http list refused, and a close while the server
// stalls returning within the bound.
#include "shell/ui/CCorvaleAD.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <filesystem>

#include "inet/InetExchange.h"
#include "shell/AdList.h"
#include "shell/ShellFolders.h"
#include "support/GifBuilder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::CCorvaleAD;

class AdPopup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        std::filesystem::create_directories(dir.file("data"));
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        tavro::ResetShellFolderCaches();
        saved = plat::GetInetSettings();
        plat::InetSettings trusted = saved;
        trusted.caFile = server.caFile();
        plat::SetInetSettings(trusted);
        tavro::ResetAdvertisements();
    }
    void TearDown() override {
        tavro::ResetAdvertisements();
        plat::SetInetSettings(saved);
        unsetenv("XDG_DATA_HOME");
        tavro::ResetShellFolderCaches();
    }
    // A new pop-up whose done counts into doneCount.
    QPointer<CCorvaleAD> Open(const std::string &url) {
        return new CCorvaleAD(url, [this] { ++doneCount; });
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    tavro::test::LoopbackHttpServer server{true};
    plat::InetSettings saved;
    int doneCount = 0;
};

TEST_F(AdPopup, TheListsPictureShowsAndItsWebPageOpens) {
    QPointer<CCorvaleAD> ad = Open(server.url("/ads/list"));
    ASSERT_FALSE(tavro::AdCacheFolder().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ad && ad->isVisible(); }, 15000)) << server.requests().size();
    EXPECT_EQ(CCorvaleAD::DisplayMs(), 5000);
    EXPECT_EQ(CCorvaleAD::PauseMs(), 60000);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(ad->geometry().bottomRight(), free.bottomRight());
    EXPECT_EQ(ad->size(), QSize(300, 277));
    const QImage shown = ad->picture()->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(255, 0, 0));
    QTest::mouseClick(ad->picture(), Qt::LeftButton);
    ASSERT_EQ(ui.launcher.opened().size(), 1u);
    EXPECT_EQ(ui.launcher.opened()[0], "https://example.com/page");

    // The pictures sit in the cache folder under hashed names only.
    const std::string folder = tavro::AdCacheFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + tavro::AdCacheName(server.url("/ads/pic.png"))));
    for (const auto &file : std::filesystem::recursive_directory_iterator(dir.file("data")))
        EXPECT_NE(file.path().filename(), "x") << file.path();

    QTest::mouseClick(ad->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ad.isNull(); }, 5000));
    EXPECT_EQ(doneCount, 1);
}

TEST_F(AdPopup, AScriptLinkIsNotOpened) {
    QPointer<CCorvaleAD> ad = Open(server.url("/ads/js"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ad && ad->isVisible(); }, 15000));
    EXPECT_EQ(ad->link(), "javascript:alert(1)");
    QTest::mouseClick(ad->picture(), Qt::LeftButton);
    EXPECT_TRUE(ui.launcher.opened().empty());
    delete ad;
}

TEST_F(AdPopup, AnHttpListIsRefused) {
    const std::string plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/ads/list";
    QPointer<CCorvaleAD> ad = Open(plain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ad->fetching(); }, 5000));
    QTest::qWait(50);
    EXPECT_FALSE(ad->isVisible());
    EXPECT_TRUE(server.requests().empty());
    delete ad;
    EXPECT_EQ(doneCount, 1);
}

TEST_F(AdPopup, ClosingWhileTheServerStallsReturnsWithinTheBound) {
    QPointer<CCorvaleAD> ad = Open(server.url("/stall?s=20"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().empty(); }, 5000));
    ASSERT_TRUE(ad->fetching());
    const auto start = std::chrono::steady_clock::now();
    delete ad;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(CCorvaleAD::kWorkerWaitMs + 500));
    EXPECT_EQ(doneCount, 1);
}

TEST_F(AdPopup, ACachedAnimatedPictureAdvancesOnTheClock) {
    const std::string url = server.url("/ads/anim.gif");
    ASSERT_FALSE(tavro::AdCacheFolder().empty());
    const std::string cached = tavro::AdCacheFolder() + "/" + tavro::AdCacheName(url);
    {
        FILE *f = fopen(cached.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string gif =
            tavro::test::BuildGif(4, 4, {0xFF0000, 0x0000FF}, {{0, 0, 4, 4, 0, 10}, {0, 0, 4, 4, 1, 10}}, 0);
        fwrite(gif.data(), 1, gif.size(), f);
        fclose(f);
    }
    QPointer<CCorvaleAD> ad = Open(server.url("/ads/anim"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ad && ad->isVisible(); }, 15000));
    // Only the list was asked for: the picture came from the cache.
    EXPECT_EQ(server.requests().size(), 1u);
    auto color = [&] { return QColor(ad->picture()->pixmap().toImage().pixel(1, 1)); };
    EXPECT_EQ(color(), QColor(255, 0, 0));
    ui.timers.advance(std::chrono::milliseconds(150));
    EXPECT_EQ(color(), QColor(0, 0, 255));
    // Each frame stays its 100 ms: the next comes round to the first.
    EXPECT_EQ(ui.timers.advance(std::chrono::milliseconds(100)), 1);
    EXPECT_EQ(color(), QColor(255, 0, 0));
    delete ad;
}

}  // namespace

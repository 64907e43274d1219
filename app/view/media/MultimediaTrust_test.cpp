#include "view/media/MultimediaTrust.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/EngineStartup.h"
#include "document/MediaAction.h"
#include "support/TempDir.h"
#include "support/harness/ChildProcess.h"
#include "support/ui/TestPrompt.h"
#include "support/view/TestMediaPlayer.h"
#include "ui/core/IniProfile.h"
#include "ui/core/MemoryProfile.h"
#include "ui/core/Services.h"
#include "view/media/MediaClipFiles.h"
#include "view/media/MediaPlayerManager.h"

namespace {

using plat::Answer;
using tavro::kProtectAlways;
using tavro::kProtectDialogName;
using tavro::kProtectOnce;
using tavro::test::TestMediaPlayer;

constexpr char kChildProfile[] = "TAVRO_TRUST_CHILD_PROFILE";
constexpr char kChildDocument[] = "TAVRO_TRUST_CHILD_DOCUMENT";

// Test players over the real trust check, the prompt and the profile.
struct TrustRegistry : ::testing::Test {
    void SetUp() override {
        tavro::ForgetTrustedMediaDocuments();
        tavro::test::InstallTestPlayers(log, &last);
        MediaPlayerManager::SetTrustCheck([](const tavro::BookMediaPlay &play, plat::Window *parent) {
            return tavro::MultimediaTrustCheck(*play.settings, parent);
        });
    }
    void TearDown() override {
        MediaPlayerManager::DestroyAll(window);
        MediaPlayerManager::SetTrustCheck(nullptr);
        MediaPlayerManager::SetPlayerFactory(nullptr);
        tavro::ForgetTrustedMediaDocuments();
    }
    IMediaPlayer *Ask(MediaPlaySettings &settings) {
        tavro::BookMediaPlay play;
        play.settings = &settings;
        return MediaPlayerManager::CreatePlayer(window, play, {});
    }
    void Answer(plat::Answer answer, bool always = false) {
        prompt.answerDialog(kProtectDialogName, answer,
                            {{kProtectOnce, always ? "0" : "1"}, {kProtectAlways, always ? "1" : "0"}});
    }
    std::vector<std::string> TrustedNames() { return profile.valueNames(tavro::TrustedMediaKey()); }

    plat::test::TestPrompt prompt;
    plat::MemoryProfile profile;
    plat::ScopedServices services{[this] {
        plat::Services s;
        s.prompt = &prompt;
        s.profile = &profile;
        return s;
    }()};
    plat::Window *window = reinterpret_cast<plat::Window *>(0x20);
    TestMediaPlayer::Log log;
    TestMediaPlayer *last = nullptr;
};

TEST_F(TrustRegistry, PlayingPlayerIsLeftAloneAndStoppedOneIsReused) {
    MediaPlaySettings s;
    s.mediaType = 11;
    s.documentPath = "/docs/a.pdf";
    Answer(Answer::Ok);
    IMediaPlayer *player = Ask(s);
    ASSERT_NE(player, nullptr);
    last->playing = true;
    EXPECT_EQ(Ask(s), nullptr);  // no question: it plays
    EXPECT_TRUE(last->playing);
    last->playing = false;
    Answer(Answer::Ok);  // allowed this time only: asked again
    EXPECT_EQ(Ask(s), player);
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(s.trustState, 2);
}

TEST_F(TrustRegistry, ImagesPackagesAndPdfNeverAskButHtmlPackagesDo) {
    for (int type : {15, 16, 17, 19, 20}) {
        MediaPlaySettings s;
        s.mediaType = type;
        EXPECT_NE(Ask(s), nullptr) << type;
        EXPECT_EQ(s.trustState, 3) << type;
    }
    MediaPlaySettings html;
    html.mediaType = tavro::kMediaHtmlPackage;
    Answer(Answer::Cancel);
    EXPECT_EQ(Ask(html), nullptr);
    EXPECT_EQ(prompt.dialogs().size(), 1u);
}

TEST_F(TrustRegistry, CancelRefusesUntilTheDocumentIsReopened) {
    MediaPlaySettings s;
    s.documentPath = "/docs/a.pdf";
    Answer(Answer::Cancel);
    EXPECT_EQ(Ask(s), nullptr);
    EXPECT_EQ(Ask(s), nullptr);  // not asked again
    EXPECT_EQ(s.trustState, 1);
    EXPECT_EQ(log.created, 0);
    EXPECT_TRUE(TrustedNames().empty());
}

TEST_F(TrustRegistry, AlwaysAllowWritesTheNextFreeNumber) {
    const std::string key = tavro::TrustedMediaKey();
    profile.write(key, "1", plat::ProfileValue::String("/docs/one.pdf"));
    profile.write(key, "3", plat::ProfileValue::String("/docs/three.pdf"));
    MediaPlaySettings s;
    s.documentPath = "/docs/new.pdf";
    Answer(Answer::Ok, true);
    ASSERT_NE(Ask(s), nullptr);
    std::string stored;
    // Two names known: 3 is tried first, taken, so 4.
    ASSERT_TRUE(plat::ReadString(profile, key, "4", &stored));
    EXPECT_EQ(stored, "/docs/new.pdf");
    // Another media object of the same document is not asked.
    MediaPlaySettings other;
    other.documentPath = "/docs/new.pdf";
    EXPECT_NE(Ask(other), nullptr);
    EXPECT_EQ(other.trustState, 3);
    // A document listed in the profile is trusted at once.
    MediaPlaySettings listed;
    listed.documentPath = "/docs/three.pdf";
    EXPECT_NE(Ask(listed), nullptr);
    EXPECT_EQ(prompt.dialogs().size(), 1u);
}

TEST_F(TrustRegistry, DocumentWithoutPathIsAllowedButNeverRemembered) {
    MediaPlaySettings s;
    Answer(Answer::Ok, true);
    EXPECT_NE(Ask(s), nullptr);
    EXPECT_EQ(s.trustState, 3);
    EXPECT_TRUE(TrustedNames().empty());
    MediaPlaySettings again;
    Answer(Answer::Cancel);
    EXPECT_EQ(Ask(again), nullptr);
}

TEST_F(TrustRegistry, SameTempFileIsRecordedOnce) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(GetAppTempFolder()) / "trust-temp";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = (folder / "clip.wav").string();
    std::ofstream(file) << "RIFF";
    plat::Window *other = reinterpret_cast<plat::Window *>(0x30);
    MediaPlayerManager::AddTempFile(window, file);
    MediaPlayerManager::AddTempFile(window, file);
    MediaPlayerManager::AddTempFile(window, "/nowhere/a");
    EXPECT_EQ(MediaPlayerManager::TempFiles(window), (std::vector<std::string>{file, "/nowhere/a"}));
    // Another window's files are its own: none here, so nothing goes.
    MediaPlayerManager::DeleteTempFiles(other);
    EXPECT_TRUE(fs::exists(file));
    MediaPlayerManager::DeleteTempFiles(window);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(MediaPlayerManager::TempFiles(window).empty());
    fs::remove_all(folder);
}

// Started by AlwaysAllowHoldsInANewProcess with the profile it wrote.
TEST_CHILD(TrustedDocumentInANewProcess) {
    plat::IniProfile profile(std::getenv(kChildProfile));
    plat::test::TestPrompt prompt;  // fails on any question
    plat::Services services;
    services.profile = &profile;
    services.prompt = &prompt;
    plat::ScopedServices scoped(services);
    MediaPlaySettings s;
    s.documentPath = std::getenv(kChildDocument);
    EXPECT_TRUE(tavro::MultimediaTrustCheck(s, nullptr));
    EXPECT_EQ(s.trustState, 3);
}

TEST(MultimediaTrust, AlwaysAllowHoldsInANewProcess) {
    tavro::test::TempDir dir;
    const std::string file = dir.file("profile.ini");
    {
        plat::IniProfile profile(file);
        plat::test::TestPrompt prompt;
        prompt.answerDialog(kProtectDialogName, Answer::Ok, {{kProtectOnce, "0"}, {kProtectAlways, "1"}});
        plat::Services services;
        services.profile = &profile;
        services.prompt = &prompt;
        plat::ScopedServices scoped(services);
        tavro::ForgetTrustedMediaDocuments();
        MediaPlaySettings s;
        s.documentPath = "/docs/kept.pdf";
        EXPECT_TRUE(tavro::MultimediaTrustCheck(s, nullptr));
        tavro::ForgetTrustedMediaDocuments();
    }
    std::string out;
    EXPECT_EQ(tavro::test::RunChild(
                  "TrustedDocumentInANewProcess",
                  {std::string(kChildProfile) + "=" + file, std::string(kChildDocument) + "=/docs/kept.pdf"}, &out),
              0)
        << out;
}

}  // namespace

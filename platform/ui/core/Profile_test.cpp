#include "support/TempDir.h"
#include "ui/core/IniProfile.h"
#include "ui/core/MemoryProfile.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

namespace plat {
namespace {

const std::string kKey = SettingsKeyPath("TavroReader");

// Both backends must keep the same rules.
class ProfileTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            profile_ = std::make_unique<IniProfile>(dir_.file("cfg/profile.ini"), [](const std::string &) {});
        else
            profile_ = std::make_unique<MemoryProfile>();
    }
    tavro::test::TempDir dir_;
    std::unique_ptr<Profile> profile_;
};

TEST_P(ProfileTest, EveryTypeRoundTrips) {
    const std::string awkward = "line\nbreak \"quoted\" back\\slash \x01 \xed\x95\x9c\xea\xb8\x80 =[]";
    const std::vector<ProfileValue> values = {
        ProfileValue::Dword(0),        ProfileValue::Dword(0xFFFFFFFFu), ProfileValue::String(""),
        ProfileValue::String(awkward), ProfileValue::Binary({}),         ProfileValue::Binary({0, 1, 0xFF, 0x80}),
    };
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(profile_->write(kKey, "v" + std::to_string(i) + " = \"name\"", values[i]));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(profile_->read(kKey, "V" + std::to_string(i) + " = \"NAME\""), values[i]) << i;
    if (GetParam()) {  // and through a fresh reader of the file
        IniProfile again(static_cast<IniProfile &>(*profile_).path());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(again.read(kKey, "v" + std::to_string(i) + " = \"name\""), values[i]) << i;
    }
}

TEST_P(ProfileTest, WrongTypedReadsLeaveTheOutputAlone) {
    profile_->write(kKey, "Zoom", ProfileValue::String("150"));
    profile_->write(kKey, "Name", ProfileValue::Dword(7));
    uint32_t zoom = 100;
    EXPECT_TRUE(ReadDword(*profile_, kKey, "Zoom", &zoom));  // exists, but is no DWORD
    EXPECT_EQ(zoom, 100u);
    std::string name = "keep";
    EXPECT_TRUE(ReadString(*profile_, kKey, "Name", &name));
    EXPECT_EQ(name, "keep");
    EXPECT_FALSE(ReadDword(*profile_, kKey, "Missing", &zoom));
    EXPECT_FALSE(ReadDword(*profile_, "SOFTWARE\\Nowhere", "Zoom", &zoom));
    EXPECT_EQ(zoom, 100u);
}

TEST_P(ProfileTest, KeysEnumerateAndDelete) {
    profile_->write("SOFTWARE\\VESTRAL\\P\\Settings", "a", ProfileValue::Dword(1));
    profile_->write("SOFTWARE\\VESTRAL\\P\\Settings", "b", ProfileValue::Dword(2));
    profile_->write("SOFTWARE\\VESTRAL\\P\\Recent\\1", "x", ProfileValue::Dword(3));
    EXPECT_TRUE(profile_->createKey("software\\vestral\\p\\Empty"));
    EXPECT_EQ(profile_->subkeys("SOFTWARE\\VESTRAL\\P"), (std::vector<std::string>{"Empty", "Recent", "Settings"}));
    EXPECT_EQ(profile_->valueNames("SOFTWARE\\VESTRAL\\P\\Settings"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(profile_->deleteValue("SOFTWARE\\VESTRAL\\P\\Settings", "A"));
    EXPECT_FALSE(profile_->deleteValue("SOFTWARE\\VESTRAL\\P\\Settings", "a"));
    EXPECT_EQ(profile_->valueNames("SOFTWARE\\VESTRAL\\P\\Settings"), std::vector<std::string>{"b"});
    EXPECT_TRUE(profile_->deleteKey("SOFTWARE\\VESTRAL\\P\\Recent"));
    EXPECT_FALSE(profile_->keyExists("SOFTWARE\\VESTRAL\\P\\Recent\\1"));
    EXPECT_TRUE(profile_->keyExists("SOFTWARE\\VESTRAL\\P\\Settings"));
    EXPECT_FALSE(profile_->write("", "v", ProfileValue::Dword(1)));
}

INSTANTIATE_TEST_SUITE_P(Backends, ProfileTest, testing::Bool(), [](const testing::TestParamInfo<bool> &caseInfo) {
    return caseInfo.param ? "IniFile" : "Memory";
});

TEST(IniProfileTest, MissingFileGivesDefaultsAndDamagedFileIsReplacedOnce) {
    tavro::test::TempDir dir;
    std::vector<std::string> reports;
    IniProfile missing(dir.file("none/profile.ini"), [&](const std::string &m) { reports.push_back(m); });
    EXPECT_FALSE(missing.read(kKey, "Zoom"));
    EXPECT_TRUE(missing.valueNames(kKey).empty());

    const std::string path = dir.writeFile("profile.ini", "[" + kKey +
                                                              "]\n\"Zoom\"=dword:00000096\n"
                                                              "\"Broken\"=dword:xyz\n\x01\x02 garbage\n"
                                                              "\"Name\"=\"ok\"\n");
    IniProfile damaged(path, [&](const std::string &m) { reports.push_back(m); });
    EXPECT_EQ(damaged.read(kKey, "Zoom"), ProfileValue::Dword(150));  // what could be read survives
    EXPECT_EQ(damaged.read(kKey, "Name"), ProfileValue::String("ok"));
    EXPECT_FALSE(damaged.read(kKey, "Broken"));
    EXPECT_TRUE(damaged.write(kKey, "New", ProfileValue::Dword(1)));
    EXPECT_EQ(damaged.read(kKey, "Zoom"), ProfileValue::Dword(150));
    ASSERT_EQ(reports.size(), 1u);
    std::string aside;
    EXPECT_TRUE(dir.readFile("profile.ini.damaged", &aside));
    EXPECT_NE(aside.find("garbage"), std::string::npos);
    std::string now;
    ASSERT_TRUE(dir.readFile("profile.ini", &now));
    EXPECT_EQ(now.find("garbage"), std::string::npos);
}

TEST(IniProfileTest, TwoWritersKeepEachOthersValues) {
    tavro::test::TempDir dir;
    IniProfile a(dir.file("profile.ini")), b(dir.file("profile.ini"));
    constexpr int kWrites = 50;
    std::thread ta([&] {
        for (int i = 0; i < kWrites; ++i) a.write(kKey, "a" + std::to_string(i), ProfileValue::Dword(i));
    });
    std::thread tb([&] {
        for (int i = 0; i < kWrites; ++i) b.write(kKey, "b" + std::to_string(i), ProfileValue::Dword(i));
    });
    ta.join();
    tb.join();
    IniProfile reader(dir.file("profile.ini"));
    EXPECT_EQ(reader.valueNames(kKey).size(), size_t(2 * kWrites));
    EXPECT_EQ(a.read(kKey, "b49"), ProfileValue::Dword(49));  // a sees b's latest values
}

TEST(IniProfileTest, AFailedWriteLeavesTheOldFile) {
    tavro::test::TempDir dir;
    std::vector<std::string> reports;
    IniProfile profile(dir.file("profile.ini"), [&](const std::string &m) { reports.push_back(m); });
    ASSERT_TRUE(profile.write(kKey, "Zoom", ProfileValue::Dword(100)));
    std::string before;
    ASSERT_TRUE(dir.readFile("profile.ini", &before));

    // Files may not grow past 4 KiB while the big value is written: the
    // write fails part way, as on a full disk.
    constexpr rlim_t kLimit = 4096;
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = kLimit;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool stored = profile.write(kKey, "Big", ProfileValue::Binary(std::vector<uint8_t>(2 * kLimit, 0xAB)));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(stored);
    std::string after;
    ASSERT_TRUE(dir.readFile("profile.ini", &after));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(profile.read(kKey, "Big"));
    EXPECT_EQ(profile.read(kKey, "Zoom"), ProfileValue::Dword(100));
    EXPECT_EQ(reports.size(), 1u);
}

TEST(IniProfileTest, DefaultPathFollowsXdgConfigHome) {
    const char *saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    EXPECT_EQ(DefaultProfilePath(), "/x/cfg/TavroReader/profile.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/h", 1);
    EXPECT_EQ(DefaultProfilePath(), std::string(std::getenv("HOME")) + "/.config/TavroReader/profile.ini");
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace plat

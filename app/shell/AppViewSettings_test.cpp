#include "shell/AppViewSettings.h"

#include <gtest/gtest.h>

#include "book/ViewerSettings.h"
#include "support/TempDir.h"
#include "ui/core/IniProfile.h"
#include "ui/core/Services.h"

namespace {

using tavro::AppViewSettingValues;
using tavro::test::TempDir;

TEST(AppViewSettings, LoadingRulesOverAProfileFile) {
    TempDir dir;
    struct Case {
        const char *lines;
        int AppViewSettingValues::*number;
        bool AppViewSettingValues::*flag;
        int want;
    } cases[] = {
        {"\"ScrollSize\"=dword:00000000\n", &AppViewSettingValues::ScrollSize, nullptr, 10},
        {"\"ScrollSize\"=dword:00000007\n", &AppViewSettingValues::ScrollSize, nullptr, 7},
        {"\"ScrollDelay\"=dword:fffffffb\n", &AppViewSettingValues::ScrollDelay, nullptr, 100},
        {"\"SlideShowInterval\"=dword:00000000\n", &AppViewSettingValues::SlideShowInterval, nullptr, 5000},
        {"", &AppViewSettingValues::ScrollSize, nullptr, 20},
        {"\"FullScreenToolBar\"=\"1\"\n", nullptr, &AppViewSettingValues::FullScreenToolBar, 0},
        {"", nullptr, &AppViewSettingValues::FullScreenToolBar, 1},
        {"\"SlideShowRepeat\"=dword:00000000\n", nullptr, &AppViewSettingValues::SlideShowRepeat, 0},
        {"\"AutoSaveBookmark\"=dword:00000002\n", nullptr, &AppViewSettingValues::AutoSaveBookmark, 1},
    };
    for (const Case &c : cases) {
        plat::IniProfile profile(
            dir.writeFile("profile.ini", "[" + GetSettingsKeyPath() + "]\n" + std::string(c.lines)));
        plat::Services s;
        s.profile = &profile;
        plat::ScopedServices installed(s);
        tavro::AppViewSettings() = AppViewSettingValues{};
        LoadAppViewSettings();
        const AppViewSettingValues &v = tavro::AppViewSettings();
        EXPECT_EQ(c.number ? v.*c.number : int(v.*c.flag), c.want) << c.lines;
    }
}

TEST(AppViewSettings, OneColourComponentAloneChangesOneComponent) {
    TempDir dir;
    plat::IniProfile profile(
        dir.writeFile("profile.ini", "[" + GetSettingsKeyPath() + "]\n\"BKColorR\"=dword:000001ff\n"));
    plat::Services s;
    s.profile = &profile;
    plat::ScopedServices installed(s);
    EXPECT_EQ(ReadBackgroundColor(0x282828), 0x2828FFu);  // only the low byte counts
    tavro::ResetViewSettings();
    LoadAppViewSettings();
    EXPECT_EQ(tavro::ViewSettings().BackdropColor(), 0x2828FFu);

    WriteBackgroundColor(0x123456);
    EXPECT_EQ(ReadBackgroundColor(0), 0x123456u);
    tavro::ResetViewSettings();
}

}  // namespace

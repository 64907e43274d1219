#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "ui/core/IniFile.h"
#include "ui/core/RegistryKey.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(RegistryKeyTest, ReadsOnlyTheirOwnTypeAndFailedKeysChangeNothing) {
    test::TestUi ui;
    EXPECT_EQ(SettingsKeyPath(kReaderProfileName), "SOFTWARE\\VESTRAL\\Tavro Reader3.0\\Settings");
    EXPECT_EQ(ProfileKeyPath(kReaderProfileName, "TrustedDocs\\MultiMedia"),
              "SOFTWARE\\VESTRAL\\Tavro Reader3.0\\TrustedDocs\\MultiMedia");
    CRegistryKey key(SettingsKeyPath(kReaderProfileName));
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.GetState(), CRegistryKey::kStateOpen);
    key.SetDword("Zoom", -5);
    key.SetString("Last", "a.pdf");
    int zoom = 0;
    key.GetDword("Zoom", &zoom);
    EXPECT_EQ(zoom, -5);
    key.GetDword("Last", &zoom);  // a string: unchanged
    EXPECT_EQ(zoom, -5);
    std::string last = "x";
    key.GetString("Zoom", last);
    EXPECT_EQ(last, "x");
    key.GetString("Last", last);
    EXPECT_EQ(last, "a.pdf");

    CRegistryKey bad(&ui.profile, "\\\\");  // no key at all
    EXPECT_EQ(bad.GetState(), CRegistryKey::kStateFailed);
    bad.GetDword("Zoom", &zoom);
    EXPECT_EQ(zoom, -5);
    EXPECT_FALSE(bad.SetDword("Zoom", 1));
}

TEST(IniFileTest, ReadsAsThePrivateProfileFunctionsDo) {
    tavro::test::TempDir dir;
    const std::string path = dir.writeFile("skin.skn", "; comment\r\n[Skin]\r\nPrint = print.skn \r\n"
                                                       "[buttons]\nNumOfButtons=3\nNumOfButtons=9\nAnchorX=-1\nEmpty=\n"
                                                       "Text=12abc\nWord=abc\nQuoted=\"a b\"\n");
    CIniFile ini(path);
    EXPECT_EQ(ini.GetString("skin", "PRINT", ""), "print.skn");
    EXPECT_EQ(ini.GetString("Skin", "Missing", "def"), "def");
    EXPECT_EQ(ini.GetString("Buttons", "Quoted", ""), "a b");
    struct Case {
        const char *key;
        int expected;
    } cases[] = {{"NumOfButtons", 3}, {"AnchorX", -1}, {"Empty", 42}, {"Missing", 42}, {"Text", 12}, {"Word", 0}};
    for (const Case &c : cases) EXPECT_EQ(ini.GetInt("Buttons", c.key, 42), c.expected) << c.key;
    CIniFile none(dir.file("none.skn"));
    EXPECT_EQ(none.GetInt("Skin", "x", 7), 7);
}

}  // namespace
}  // namespace plat

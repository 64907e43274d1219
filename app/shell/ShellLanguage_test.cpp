#include "shell/ShellLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"
#include "tavro/ResourceStrings.h"

namespace {

class Locale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *n : kNames) saved.push_back(getenv(n) ? getenv(n) : "");
        for (const char *n : kNames) unsetenv(n);
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) {
            if (saved[i].empty())
                unsetenv(kNames[i]);
            else
                setenv(kNames[i], saved[i].c_str(), 1);
        }
        tavro::UnloadStringTable();
    }
    static constexpr const char *kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::string> saved;
};

TEST_F(Locale, KoreanSystemsAndSettingsPickTheLanguage) {
    struct Case {
        const char *lcAll, *lang;
        bool korean;
    } cases[] = {
        {"", "ko_KR.UTF-8", true},   {"", "ko", true},     {"", "kok_IN", false},
        {"C", "ko_KR.UTF-8", false}, {"ko_KR", "C", true}, {"", "", false},
    };
    for (const Case &c : cases) {
        if (*c.lcAll)
            setenv("LC_ALL", c.lcAll, 1);
        else
            unsetenv("LC_ALL");
        if (*c.lang)
            setenv("LANG", c.lang, 1);
        else
            unsetenv("LANG");
        EXPECT_EQ(tavro::SystemLanguageIsKorean(), c.korean) << c.lcAll << "/" << c.lang;
    }
    EXPECT_EQ(tavro::ChooseLanguage("", true), "kor");
    EXPECT_EQ(tavro::ChooseLanguage("", false), "eng");
    EXPECT_EQ(tavro::ChooseLanguage("KOR", false), "KOR");
    EXPECT_EQ(tavro::ChooseLanguage("abcdefghijklmn", true), "abcdefghij");

    struct Name {
        const char *lang, *locale;
    } names[] = {{"KOR", "ko-kr"}, {"eng", "en-us"}, {"Jpn", "ja-jp"}, {"chn", "zh-cn"}, {"deu", "en-us"}};
    for (const Name &n : names) EXPECT_EQ(tavro::LanguageLocaleName(n.lang), n.locale);
}

TEST_F(Locale, OnlyExactlyKorLoadsTheTable) {
    tavro::test::TempDir dir;
    dir.writeFile("TavroReaderRes.kor", "106\t\xEC\xA0\x9C\xEB\xAA\xA9 \xEC\x97\x86\xEC\x9D\x8C\n");
    EXPECT_FALSE(tavro::LoadLanguageTable("KOR", dir.path()));
    EXPECT_STREQ(tavro::FindResourceString(106), "Untitled");
    EXPECT_FALSE(tavro::LoadLanguageTable("kor", dir.file("missing")));
    EXPECT_STREQ(tavro::FindResourceString(106), "Untitled");
    EXPECT_TRUE(tavro::LoadLanguageTable("kor", dir.path()));
    EXPECT_STREQ(tavro::FindResourceString(106), "\xEC\xA0\x9C\xEB\xAA\xA9 \xEC\x97\x86\xEC\x9D\x8C");
}

}  // namespace

#include "shell/PreferenceOptions.h"

#include <gtest/gtest.h>

namespace {

using namespace tavro;

TEST(PreferenceOptions, PartsKeepBlanksAndLanguagesOfferThree) {
    EXPECT_EQ(SplitOptions("According to the document | Show Cover || Do not Show Cover"),
              (std::vector<std::string>{"According to the document ", " Show Cover ", " Do not Show Cover"}));
    const auto languages = LanguageOptions("Same with operating system|Korean;kor|English;eng|Japanese;jpn");
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0].code, "");
    EXPECT_EQ(languages[2].caption, "English");
    EXPECT_EQ(LanguageOptionIndex(languages, "ENG"), 2);
    EXPECT_EQ(LanguageOptionIndex(languages, "jpn"), 0);  // not offered
    EXPECT_EQ(LanguageOptionIndex(languages, ""), 0);
}

}  // namespace

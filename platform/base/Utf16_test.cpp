#include "base/Utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatUtf, RoundTripsAndSurrogatePairs) {
    struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xED\x95\x9C", u"\uD55C"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (auto &c : cases) {
        EXPECT_EQ(plat::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(plat::Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(PlatUtf, MalformedInputBecomesReplacement) {
    struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\x80", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},
        {"\xC3(", u"\uFFFD("},
        {"\xC0\x80", u"\uFFFD\uFFFD"},    // C0 never starts a sequence
        {"\xE0\x80\x80", u"\uFFFD"},      // overlong
        {"\xED\xA0\x80", u"\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
        {"\xF0\x9F\x98", u"\uFFFD"},      // cut short
        {"\xFF"
         "z",
         u"\uFFFDz"},
    };
    for (auto &c : cases) EXPECT_EQ(plat::Utf8ToUtf16(c.utf8), c.utf16);

    EXPECT_EQ(plat::Utf16ToUtf8(u"\xD83D"), "\xEF\xBF\xBD");
    EXPECT_EQ(plat::Utf16ToUtf8(u"\xDE00x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(plat::Utf16ToUtf8(u"\xD83D\xD83D\xDE00"), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

}  // namespace

#include "book/AppUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gShown;
void captureBox(const std::string &text) { gShown.push_back(text); }

TEST(EngineErrorCallback, FormatsCategoryNamesWithAndWithoutPosition) {
    struct Case {
        int category;
        int64_t pos;
        const char *expect;
    } cases[] = {
        {0, -1, "Syntax Warning: m\n"},        {1, 42, "Syntax Error (42): m\n"},
        {2, -1, "Config Error: m\n"},          {3, -1, "Command Line Error: m\n"},
        {4, 0, "I/O Error (0): m\n"},          {5, -1, "Permission Error: m\n"},
        {6, -1, "Unimplemented Feature: m\n"}, {7, 5000000000LL, "Internal Error (5000000000): m\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(tavro::FormatEngineErrorText(c.category, c.pos, "m"), c.expect);
}

TEST(EngineErrorCallback, ShowsOnlyInternalErrors) {
    gShown.clear();
    tavro::SetErrorMessageBoxHook(captureBox);
    for (int cat = 0; cat <= 6; ++cat) EngineErrorCallback(nullptr, cat, 3, "dropped");
    EngineErrorCallback(nullptr, 7, -1, "Out of memory");
    tavro::SetErrorMessageBoxHook(nullptr);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Internal Error: Out of memory\n");
}

}  // namespace

namespace {

TEST(AppUtils, DecodeTextWithBom) {
    struct Case {
        std::string bytes;
        std::u16string want;
    } cases[] = {
        {std::string("\xFE\xFF\x00\x41", 4), u"A"},
        {std::string("\xFF\xFE\x41\x00\x42", 5), u"A"},  // an odd last byte is dropped
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"a\r\nb", u"a\nb"},
        {"a\rb\tc\n", u"a\nb\tc\n"},
        {"\x80", u"\u2022"},  // one character a byte, through the engine's table
        {"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeTextWithBom(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size()), c.want)
            << c.bytes;
    EXPECT_EQ(DecodeTextWithBom(nullptr, 4), u"");
}

TEST(AppUtils, SmallTextServices) {
    char path[] = "C:\\Program Files\\X";
    EXPECT_EQ(BackslashToSlash(path), 2);
    EXPECT_STREQ(path, "C:/Program Files/X");
    EXPECT_EQ(WideToUtf8Text(u"\uD55C\uAE00"), "\xED\x95\x9C\xEA\xB8\x80");
    std::u16string version;
    EXPECT_EQ(GetModuleVersionText(nullptr, &version), 7);
    EXPECT_EQ(version, u"3,0,0,0");
    EXPECT_EQ(FormatSystemErrorText(ENOENT), u"No such file or directory");
    errno = EACCES;
    EXPECT_EQ(FormatSystemErrorText(0), u"Permission denied");
    EXPECT_EQ(LoadResourceString(105), u"This file is damaged or cannot be opened.");
    EXPECT_EQ(LoadResourceString(999999), u"");
}

}  // namespace

namespace {

std::atomic<int> gWakes{0};
void CountWake() { ++gWakes; }

TEST(EngineErrorCallback, WorkersQueueInternalErrorsForTheUiThread) {
    gShown.clear();
    gWakes = 0;
    tavro::SetErrorMessageBoxHook(captureBox);
    tavro::SetUiThreadWaker(CountWake);
    std::thread worker([] {
        EngineErrorCallback(nullptr, 7, -1, "from a worker");
        EngineErrorCallback(nullptr, 1, -1, "dropped");
    });
    worker.join();
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(gWakes.load(), 1);
    EXPECT_EQ(tavro::ShowPendingEngineErrors(), 1);
    EXPECT_EQ(gShown, std::vector<std::string>{"Internal Error: from a worker\n"});
    EXPECT_EQ(tavro::ShowPendingEngineErrors(), 0);
    tavro::SetUiThreadWaker(nullptr);
    tavro::SetErrorMessageBoxHook(nullptr);
}

}  // namespace

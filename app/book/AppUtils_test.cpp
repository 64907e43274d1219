#include "book/AppUtils.h"

#include <gtest/gtest.h>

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

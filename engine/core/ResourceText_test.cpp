#include "core/ResourceText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytes(const DynString *s) { return s->toStdString(); }

TEST(ResourceText, LoadsAsMarkedUtf16BE) {
    DynString *s = LoadResourceGString(3205);
    std::string b = bytes(s);
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b.substr(0, 4), std::string("\xfe\xff\0S", 4));
    EXPECT_EQ(b.size(), 2 + 2 * std::string("Standard Security(Password Security)").size());
    DeleteDynString(s);

    DynString *missing = LoadResourceGString(999999);
    EXPECT_EQ(missing->getLength(), 0);
    DeleteDynString(missing);
}

TEST(ResourceText, FormatsWithPrintfRules) {
    DynString *s = FormatResourceGString(3204, 5, 7);
    std::string expect = "Unsupported version/revision(5/7) of the standard security.";
    std::string b = bytes(s);
    ASSERT_EQ(b.size(), 2 + 2 * expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(b[2 + 2 * i], 0);
        EXPECT_EQ(b[3 + 2 * i], expect[i]);
    }
    DeleteDynString(s);
}

const char *koreanHook(int id) { return id == 3205 ? "\xeb\xb3\xb4\xec\x95\x88" : nullptr; }

TEST(ResourceText, HookTakesPrecedenceAndFallsBack) {
    tavro::SetResourceTextHook(koreanHook);
    DynString *s = LoadResourceGString(3205);
    EXPECT_EQ(bytes(s), std::string("\xfe\xff\xbc\xf4\xc5\x48", 6));
    DeleteDynString(s);
    DynString *t = LoadResourceGString(3211);  // not in the hook's table
    EXPECT_GT(t->getLength(), 2);
    DeleteDynString(t);
    tavro::SetResourceTextHook(nullptr);
}

}  // namespace

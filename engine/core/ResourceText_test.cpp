#include "core/ResourceText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/DynStringPtr.h"

namespace {

std::string bytes(const DynString *s) { return s->toStdString(); }

TEST(ResourceText, LoadsAsMarkedUtf16BE) {
    const tavro::DynStringPtr s(LoadResourceGString(3205));
    std::string b = bytes(s.get());
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b.substr(0, 4), std::string("\xfe\xff\0S", 4));
    EXPECT_EQ(b.size(), 2 + 2 * std::string("Standard Security(Password Security)").size());

    const tavro::DynStringPtr missing(LoadResourceGString(999999));
    EXPECT_EQ(missing->getLength(), 0);
}

TEST(ResourceText, FormatsWithPrintfRules) {
    const tavro::DynStringPtr s(FormatResourceGString(3204, 5, 7));
    std::string expect = "Unsupported version/revision(5/7) of the standard security.";
    std::string b = bytes(s.get());
    ASSERT_EQ(b.size(), 2 + 2 * expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(b[2 + 2 * i], 0);
        EXPECT_EQ(b[3 + 2 * i], expect[i]);
    }
}

const char *koreanHook(int id) { return id == 3205 ? "\xeb\xb3\xb4\xec\x95\x88" : nullptr; }

TEST(ResourceText, HookTakesPrecedenceAndFallsBack) {
    tavro::SetResourceTextHook(koreanHook);
    const tavro::DynStringPtr s(LoadResourceGString(3205));
    EXPECT_EQ(bytes(s.get()), std::string("\xfe\xff\xbc\xf4\xc5\x48", 6));
    const tavro::DynStringPtr t(LoadResourceGString(3211));  // not in the hook's table
    EXPECT_GT(t->getLength(), 2);
    tavro::SetResourceTextHook(nullptr);
}

}  // namespace

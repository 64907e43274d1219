#include "shell/ScreenshotOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenshotOptions, TakesItsOptionsAndLeavesTheRest) {
    std::vector<std::string> args = {"TavroReader", "--screenshot", "out/x.png", "--wait-ms", "250",
                                     "--size",      "800x600",      "--command", "152",       "--command",
                                     "33102",       "/a.pdf",       "/page:2"};
    tavro::ScreenshotOptions o = tavro::TakeScreenshotOptions(args);
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(o.enabled);
    EXPECT_EQ(o.output, "out/x.png");
    EXPECT_EQ(o.waitMs, 250);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.commands, (std::vector<int>{152, 33102}));
    EXPECT_EQ(args, (std::vector<std::string>{"TavroReader", "/a.pdf", "/page:2"}));

    std::vector<std::string> plain = {"TavroReader", "a.pdf"};
    tavro::ScreenshotOptions none = tavro::TakeScreenshotOptions(plain);
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(none.width, 1280);
    EXPECT_EQ(none.height, 960);
    EXPECT_EQ(plain.size(), 2u);
}

TEST(ScreenshotOptions, RefusesMalformedValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--screenshot"},
        {"--screenshot", ""},
        {"--screenshot", "x.png", "--wait-ms", "-1"},
        {"--screenshot", "x.png", "--wait-ms", "9999999"},
        {"--screenshot", "x.png", "--size", "10x10"},
        {"--screenshot", "x.png", "--size", "800"},
        {"--screenshot", "x.png", "--size", "800x600x2"},
        {"--screenshot", "x.png", "--command", "0"},
        {"--screenshot", "x.png", "--command", "abc"},
        {"--wait-ms", "10"},
    };
    for (std::vector<std::string> args : bad) {
        args.insert(args.begin(), "TavroReader");
        EXPECT_NE(tavro::TakeScreenshotOptions(args).error, "") << args[1] << " " << args.back();
    }
}

}  // namespace

#include "shell/ScreenshotOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenshotOptions, TakesItsOptionsAndLeavesTheRest) {
    std::vector<std::string> args = {"TavroReader",
                                     "--screenshot",
                                     "out/x.png",
                                     "--wait-ms",
                                     "250",
                                     "--size",
                                     "800x600",
                                     "--command",
                                     "152",
                                     "--command",
                                     "33102",
                                     "--password",
                                     "",
                                     "--password",
                                     "open pw",
                                     "--service-url",
                                     "https://127.0.0.1:9",
                                     "--ad-url",
                                     "https://127.0.0.1:9/ads",
                                     "--ca-file",
                                     "/tmp/ca.pem",
                                     "/a.pdf",
                                     "/page:2"};
    tavro::ScreenshotOptions o = tavro::TakeScreenshotOptions(args);
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(o.enabled);
    EXPECT_EQ(o.output, "out/x.png");
    EXPECT_EQ(o.waitMs, 250);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    ASSERT_EQ(o.steps.size(), 2u);
    EXPECT_EQ(o.steps[0].command, 152);
    EXPECT_EQ(o.steps[1].command, 33102);
    EXPECT_EQ(o.passwords, (std::vector<std::string>{"", "open pw"}));
    EXPECT_EQ(o.serviceUrl, "https://127.0.0.1:9");
    EXPECT_EQ(o.adUrl, "https://127.0.0.1:9/ads");
    EXPECT_EQ(o.caFile, "/tmp/ca.pem");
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
        {"--click", "1,2"},
        {"--password", "x"},
        {"--service-url", "https://127.0.0.1:9"},
        {"--screenshot", "x.png", "--password"},
        {"--screenshot", "x.png", "--click", "1,2", "--drag"},
    };
    for (std::vector<std::string> args : bad) {
        args.insert(args.begin(), "TavroReader");
        EXPECT_NE(tavro::TakeScreenshotOptions(args).error, "") << args[1] << " " << args.back();
    }
}

TEST(ScreenshotOptions, StepsKeepTheirOrderWithThePointForms) {
    using Kind = tavro::ScreenshotStep::Kind;
    std::vector<std::string> args = {"TavroReader",
                                     "--screenshot",
                                     "o.png",
                                     "--command",
                                     "157",
                                     "--drag",
                                     "1@170,707,230,707",
                                     "--click",
                                     "12,34",
                                     "--key",
                                     "Ctrl+Z",
                                     "--dblclick",
                                     "2@10.5,-3",
                                     "--ime",
                                     "\xED\x95\x9C",
                                     "--save-as",
                                     "o.pdf",
                                     "--type",
                                     "Ab\\n",
                                     "--answer",
                                     "no",
                                     "--dump-panes",
                                     "p.txt",
                                     "--dialog-press",
                                     "3024",
                                     "--dialog-file",
                                     "out",
                                     "f.pdf"};
    const tavro::ScreenshotOptions o = tavro::TakeScreenshotOptions(args);
    ASSERT_EQ(o.error, "");
    std::vector<Kind> kinds;
    for (const tavro::ScreenshotStep &s : o.steps) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Command, Kind::Drag, Kind::Click, Kind::Key, Kind::DoubleClick, Kind::Ime,
                                        Kind::SaveAs, Kind::Type, Kind::Answer, Kind::DumpPanes, Kind::DialogPress,
                                        Kind::DialogFile}));
    EXPECT_EQ(o.steps[1].point, (tavro::ScreenshotPoint{1, 170, 707}));
    EXPECT_EQ(o.steps[1].to, (tavro::ScreenshotPoint{1, 230, 707}));
    EXPECT_EQ(o.steps[2].point, (tavro::ScreenshotPoint{0, 12, 34}));
    EXPECT_EQ(o.steps[3].text, "Ctrl+Z");
    EXPECT_EQ(o.steps[4].point, (tavro::ScreenshotPoint{2, 10.5, -3}));
    EXPECT_EQ(o.steps[6].text, "o.pdf");
    EXPECT_EQ(o.steps[7].text, "Ab\\n");
    EXPECT_FALSE(o.steps[8].yes);
    EXPECT_EQ(o.steps[9].text, "p.txt");
    EXPECT_EQ(o.steps[10].text, "3024");
    EXPECT_EQ(o.steps[11].text, "out");
    EXPECT_EQ(args, (std::vector<std::string>{"TavroReader", "f.pdf"}));
}

TEST(ScreenshotOptions, MalformedStepsAreRefusedNamingTheirOption) {
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"--click", ""},         {"--click", "1"},       {"--click", "1,2,3"},   {"--click", "1.5,2"},
        {"--click", "0@1,2"},    {"--click", "x@1,2"},   {"--click", "1@1,nan"}, {"--click", "1@1e400,2"},
        {"--click", "1,2,"},     {"--dblclick", "@1,2"}, {"--drag", "1,2,3"},    {"--drag", "1@1,2,3,4,5"},
        {"--drag", "1,2,3,4.5"}, {"--key", ""},          {"--key", "Ctrl+"},     {"--key", "Hyper+Z"},
        {"--key", "Z+Ctrl+"},    {"--ime", ""},          {"--save-as", ""},      {"--type", ""},
        {"--answer", "maybe"},   {"--dump-panes", ""},   {"--command", "65536"}, {"--click", "1@2000000000,3"},
        {"--dialog-press", ""},  {"--dialog-file", ""},
    };
    for (const auto &[option, value] : bad) {
        std::vector<std::string> args = {"TavroReader", "--screenshot", "x.png", option, value};
        const std::string error = tavro::TakeScreenshotOptions(args).error;
        EXPECT_NE(error.find(option), std::string::npos) << option << " " << value << ": " << error;
    }
}

}  // namespace

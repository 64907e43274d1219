#include "shell/FrameInputs.h"

#include <gtest/gtest.h>

namespace {

using tavro::FontSizeEventValue;
using tavro::LineWidthEventValue;
using tavro::ReadOpacityInput;
using tavro::StepOpacityText;

TEST(FrameInputs, OpacityBoxIsHeldWithinPercent) {
    struct Case {
        const char *text;
        int sent;
        const char *rewrite;  // null: the box keeps its text
    } cases[] = {
        {"250", 100, "100"},
        {"-5", 0, "0"},
        {"  57", 57, nullptr},
        {"x", 0, nullptr},
        {"", 0, nullptr},
        {"100", 100, nullptr},
        {"99999999999999999999", 100, "100"},
    };
    for (const Case &c : cases) {
        const tavro::OpacityInput input = ReadOpacityInput(c.text);
        EXPECT_EQ(input.percent, c.sent) << c.text;
        EXPECT_EQ(input.rewrite.has_value(), c.rewrite != nullptr) << c.text;
        if (c.rewrite && input.rewrite) {
            EXPECT_EQ(*input.rewrite, c.rewrite) << c.text;
        }
    }
}

TEST(FrameInputs, OpacityStepsStayInRangeAndLeaveAnEmptyBox) {
    EXPECT_EQ(StepOpacityText("", -10), std::nullopt);
    EXPECT_EQ(StepOpacityText("5", -10), "0");
    EXPECT_EQ(StepOpacityText("95", 10), "100");
    EXPECT_EQ(StepOpacityText("50", 10), "60");
}

TEST(FrameInputs, FontSizesRoundAndLineWidthsTruncate) {
    struct Case {
        const char *text;
        int size;
    } sizes[] = {{"10.5pt", 1050}, {" 10.5 pt ", 1050}, {"1.15", 115}, {"", 1200}, {"x", 1200}, {"-3", 1200}};
    for (const Case &c : sizes) EXPECT_EQ(FontSizeEventValue(c.text), c.size) << c.text;

    EXPECT_EQ(LineWidthEventValue("2.5"), 250);
    EXPECT_EQ(LineWidthEventValue("2.55"), 254);
    EXPECT_EQ(LineWidthEventValue("abc"), 0);
    EXPECT_EQ(LineWidthEventValue("-1"), std::nullopt);
}

TEST(FrameInputs, ZoomSliderPositions) {
    const std::pair<int, int> cases[] = {{100, 500}, {10, 0}, {400, 1000}, {172, 620}, {55, 250}, {6400, 1000}, {1, 0}};
    for (const auto &[zoom, position] : cases) EXPECT_EQ(tavro::ZoomToSliderPosition(zoom), position) << zoom;
}

TEST(FrameInputs, FindTextLosesBlanksAtBothEnds) {
    EXPECT_EQ(tavro::TrimFindText(" \tword one\r\n"), "word one");
    EXPECT_EQ(tavro::TrimFindText(" \t\r\n"), "");
}

}  // namespace

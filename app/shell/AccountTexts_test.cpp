// The account pop-up's numbers and cash line.
#include "shell/AccountTexts.h"

#include <gtest/gtest.h>

#include <climits>

TEST(AccountTexts, GroupedNumbersAndTheCashLine) {
    const struct {
        int32_t value;
        const char *text;
    } cases[] = {{0, "0"},          {999, "999"},
                 {1000, "1,000"},   {1234567, "1,234,567"},
                 {-1234, "-1,234"}, {INT32_MIN, "-2,147,483,648"}};
    for (const auto &c : cases) EXPECT_EQ(tavro::FormatGroupedNumber(c.value), c.text) << c.value;
    EXPECT_EQ(tavro::FormatCashLine("Cash Points: %s", 1234567), "Cash Points: 1,234,567");
    // A format without "%s" (or with "%n") is text, never a printf format.
    EXPECT_EQ(tavro::FormatCashLine("%n %d ", 5), "%n %d 5");
}

#include "forms/quiz/QuizAnswers.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(QuizAnswers, MatchesAlternativesAsWritten) {
    struct Case {
        const char16_t *key, *answer;
        bool ignoreCase;
        int expected;
    } cases[] = {
        {u"Paris|paris", u" Paris ", false, 0},
        {u"Paris|paris", u"paris", false, 1},
        // Blanks inside an alternative are significant.
        {u"Paris | Lyon", u"Lyon", false, -1},
        {u"Paris | Lyon", u" Lyon", true, -1},
        {u"blue^navy", u"navy", false, 1},
        // Only the answer's part before its first separator is compared.
        {u"a", u"a|b", false, 0},
        {u"b", u"a|b", false, -1},
        {u"||a", u"a", false, 0},
        {u"paris", u"PARIS", true, 0},
        {u"paris", u"PARIS", false, -1},
        {u"x", u" \t", false, -1},
        {u"", u"x", false, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchAnswerAlternatives(c.key, c.answer, c.ignoreCase), c.expected)
            << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
    EXPECT_EQ(FindMatchingKeyToken({u"1", u"2|two", u"3"}, u"two", false), 1);
    EXPECT_EQ(FindMatchingKeyToken({u"1"}, u"", false), -1);
}

TEST(QuizAnswers, NamesQuestionsAndAnswers) {
    EXPECT_TRUE(IsQuizWidgetName(u"TAVROTEST_math.q1.Q"));
    EXPECT_TRUE(IsQuizWidgetName(u"TAVROTEST_math.q2.A.1"));
    EXPECT_FALSE(IsQuizWidgetName(u"TAVROTEST_math.SCORE"));
    EXPECT_FALSE(IsQuizWidgetName(u"TAVROTEST_math.AREA"));
    EXPECT_FALSE(IsQuizWidgetName(u"xTAVROTEST_math.q1.Q"));
    EXPECT_EQ(QuestionNameOfAnswer(u"TAVROTEST_m.q1.A"), u"TAVROTEST_m.q1.Q");
    EXPECT_EQ(QuestionNameOfAnswer(u"TAVROTEST_m.q2.A.2"), u"TAVROTEST_m.q2.Q");
    EXPECT_EQ(QuestionNameOfAnswer(u"TAVROTEST_m.q3"), u"");
    EXPECT_EQ(SpotQuestionName(u"TAVROTEST_s.A.p1.A"), u"TAVROTEST_s.Q.p1.Q");
    EXPECT_TRUE(IsUnknownKey(u"__unknown__"));
    EXPECT_TRUE(IsUnknownKey(u""));
}

TEST(QuizAnswers, FormatsScoresWithTwoDecimalsAtMost) {
    const std::pair<double, const char *> cases[] = {
        {3.5, "3.5"}, {4, "4"}, {0, "0"}, {-1.25, "-1.25"}, {0.1 + 0.2, "0.3"}, {100, "100"}, {16.666666, "16.67"}};
    for (const auto &[value, text] : cases) EXPECT_EQ(FormatScoreNumber(value), text);
}

}  // namespace
}  // namespace tavro

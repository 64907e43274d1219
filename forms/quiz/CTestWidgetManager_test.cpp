#include "forms/quiz/CTestWidgetManager.h"

#include <gtest/gtest.h>

#include "document/PageAnnotation.h"
#include "support/forms/QuizFixtures.h"
#include "support/forms/QuizTestBook.h"

namespace tavro {
namespace {

using test::MakeQuizDocument;
using test::MakeQuizFixture;
using test::QuizCheckAnswer;
using test::QuizFieldSpec;
using test::QuizQuestion;
using test::QuizTestBook;
using test::QuizTextAnswer;

std::string Utf8(const std::u16string &text) { return std::string(text.begin(), text.end()); }

TEST(QuizManager, BuildsWidgetsOfQuizFieldsWithTheirKeys) {
    QuizTestBook b(MakeQuizDocument({
        {"TAVROTEST_g.q1.Q",
         "Btn",
         "/TAVROTEST_SCORE 5.0 /TAVROTEST_GROUP /G /TAVROTEST_TYPE /Text",
         {{1, "10 10 20 20", "k", false, ""}, {1, "30 10 40 20", "k", false, ""}}},
        QuizTextAnswer("TAVROTEST_g.q1.A", "k", "50 10 90 20"),
        QuizQuestion("TAVROTEST_g.q2.Q", "k",
                     "/TAVROTEST_SCORE 5 /TAVROTEST_SHOW_CORRECT_ANSWER false /TAVROTEST_AUTO_CHECK_ANSWER true"),
        {"TAVROTEST_g.SCORE", "Tx", "", {{1, "10 100 90 120", "", false, ""}}},
    }));
    ASSERT_TRUE(b.loaded);
    // Two question widgets, one answer; the score field gets none.
    EXPECT_EQ(b.manager->WidgetCount(), 4);
    EXPECT_EQ(b.widget("TAVROTEST_g.SCORE"), nullptr);
    CTavroTestWidget *first = b.widget("TAVROTEST_g.q1.Q", 0), *second = b.widget("TAVROTEST_g.q1.Q", 1);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isQuestion && first->groupLeader && first->checkOnClick);
    EXPECT_FALSE(second->groupLeader || second->checkOnClick);
    EXPECT_EQ(second->score, 5.0);
    EXPECT_EQ(Utf8(second->group), "G");
    // Absent: show correct answers on, automatic checking off.
    EXPECT_TRUE(first->showCorrectAnswer);
    EXPECT_FALSE(first->autoCheckAnswer);
    CTavroTestWidget *q2 = b.widget("TAVROTEST_g.q2.Q");
    EXPECT_FALSE(q2->showCorrectAnswer);
    EXPECT_TRUE(q2->autoCheckAnswer);
    // Our writer prints integral reals without a point, so an integer key
    // counts as the number it is.
    EXPECT_EQ(q2->score, 5.0);
    EXPECT_EQ(first->rect, (CPDFRect{10, 10, 20, 20}));
    // The question's own appearance is no longer drawn on screen.
    AnnotPageSelection page(b.editor, 1);
    const int index = b.editor.FindAnnotByObjNum(first->widgetObjNum);
    EXPECT_TRUE(b.editor.GetAnnot(index)->flags & AnnotHiddenInView);
    EXPECT_EQ(b.manager->FindQuestionWidget(b.widget("TAVROTEST_g.q1.A")), first);
}

TEST(QuizManager, GradesTheFixtureQuiz) {
    QuizTestBook b(MakeQuizFixture());
    ASSERT_TRUE(b.loaded);
    EXPECT_EQ(b.manager->GradeGroup(u"TAVROTEST_q"), 1);
    // Right: t1, c, the area's question; wrong and answered: t2, m, ln;
    // blank: t3, sp. 3 - 3 x 0.5 of 8.
    EXPECT_EQ(b.value("TAVROTEST_q.SCORE"), "1.5/8  (3/8)");
    EXPECT_EQ(b.widget("TAVROTEST_q.t1.Q")->ResultState(), 1);
    EXPECT_EQ(b.widget("TAVROTEST_q.t2.Q")->ResultState(), 0);
    EXPECT_EQ(b.widget("TAVROTEST_QA_extra.Q")->ResultState(), 1);
    // The wrong answer shows the right one; a key with "^" its first part.
    EXPECT_EQ(Utf8(b.widget("TAVROTEST_q.t2.A")->resultText), "Paris");
    EXPECT_EQ(b.widget("TAVROTEST_q.t1.A")->ResultState(), -1);
    // MultiText in order: the second and third fields show 2 and 3.
    EXPECT_EQ(b.widget("TAVROTEST_q.m.A.1")->ResultState(), -1);
    EXPECT_EQ(Utf8(b.widget("TAVROTEST_q.m.A.2")->resultText), "2");
    EXPECT_EQ(Utf8(b.widget("TAVROTEST_q.m.A.3")->resultText), "3");
    // The pair line leads to the right destination in red.
    auto *line = dynamic_cast<CPairLineWidget *>(b.widget("TAVROTEST_q.ln.A"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->ResultState(), 1);
    EXPECT_EQ(line->SelectedDestination(), 0);
    EXPECT_EQ(line->destinations.size(), 2u);
    EXPECT_EQ(line->lineWidth, 3);
    EXPECT_EQ(line->lineColor, 0xFF0000u);
    // The missed spot shows red.
    EXPECT_EQ(b.widget("TAVROTEST_q.sp.A")->ResultState(), 0);

    // Resetting the quiz empties its values, the score and those of the
    // questions over its area.
    EXPECT_GT(b.manager->ResetGroup(u"TAVROTEST_q"), 0);
    EXPECT_EQ(b.value("TAVROTEST_q.SCORE"), "");
    EXPECT_EQ(b.value("TAVROTEST_q.t1.A"), "");
    EXPECT_EQ(b.value("TAVROTEST_QA_extra.A"), "");
    EXPECT_EQ(b.widget("TAVROTEST_q.t2.A")->ResultState(), -1);
    EXPECT_EQ(line->SelectedDestination(), -1);
}

TEST(QuizManager, ScoresByTheTemplate) {
    // Three questions of score 1 and deduction 0.5: one right, one wrong, one blank.
    auto quiz = [](const std::string &scoreEntries) {
        const std::string q = "/TAVROTEST_DEDUCTION 0.5 /TAVROTEST_TYPE /Text";
        return MakeQuizDocument({
            QuizQuestion("TAVROTEST_s.1.Q", "a", q),
            QuizTextAnswer("TAVROTEST_s.1.A", "a", "10 200 50 210"),
            QuizQuestion("TAVROTEST_s.2.Q", "b", q),
            QuizTextAnswer("TAVROTEST_s.2.A", "x", "10 180 50 190"),
            QuizQuestion("TAVROTEST_s.3.Q", "c", q),
            QuizTextAnswer("TAVROTEST_s.3.A", "", "10 160 50 170"),
            {"TAVROTEST_s.SCORE", "Tx", scoreEntries, {{1, "10 10 150 30", "", false, ""}}},
        });
    };
    const std::pair<std::string, std::string> cases[] = {
        {"", "0.5/3  (1/3)"},
        {"/TAVROTEST_PERFECT_SCORE 100.0", "16.67/100  (1/3)"},
        {"/TAVROTEST_SCORE_FORMAT (<R>% <SC> <SW> <W> <S>)", "16.67% 1 0.5 1 0.5"},
        {"/TAVROTEST_SCORE_FORMAT ()", "0.5/3  (1/3)"},
    };
    for (const auto &[entries, text] : cases) {
        QuizTestBook b(quiz(entries));
        EXPECT_EQ(b.manager->GradeGroup(u"TAVROTEST_s"), 1) << entries;
        EXPECT_EQ(b.value("TAVROTEST_s.SCORE"), text) << entries;
    }
}

TEST(QuizManager, GradingEdges) {
    struct Case {
        const char *what;
        std::vector<QuizFieldSpec> fields;
        std::string score;
    };
    const std::string text = "/TAVROTEST_TYPE /Text";
    const QuizFieldSpec scoreField{
        "TAVROTEST_e.SCORE", "Tx", "/TAVROTEST_SCORE_FORMAT (<R>%)", {{1, "10 10 150 30", "", false, ""}}};
    const QuizFieldSpec perfect{
        "TAVROTEST_e.SCORE", "Tx", "/TAVROTEST_PERFECT_SCORE 10.0", {{1, "10 10 150 30", "", false, ""}}};
    Case cases[] = {
        {"one right of two gives the rate",
         {QuizQuestion("TAVROTEST_e.1.Q", "a", text), QuizTextAnswer("TAVROTEST_e.1.A", "a", "10 200 50 210"),
          QuizQuestion("TAVROTEST_e.2.Q", "b", text), QuizTextAnswer("TAVROTEST_e.2.A", "c", "10 180 50 190"),
          scoreField},
         "50%"},
        {"__unknown__ is no key: answered, it is wrong",
         {QuizQuestion("TAVROTEST_e.1.Q", "__unknown__", text + " /TAVROTEST_DEDUCTION 1.0"),
          QuizTextAnswer("TAVROTEST_e.1.A", "__unknown__", "10 200 50 210"),
          {"TAVROTEST_e.SCORE", "Tx", "", {{1, "10 10 150 30", "", false, ""}}}},
         "-1/1  (0/1)"},
        {"a possible score of 0 is not scaled",
         {QuizQuestion("TAVROTEST_e.1.Q", "a", text + " /TAVROTEST_SCORE 0.0"),
          QuizTextAnswer("TAVROTEST_e.1.A", "a", "10 200 50 210"), perfect},
         "0/0  (1/1)"},
        {"a group counts once, right only when all are",
         {QuizQuestion("TAVROTEST_e.1.Q", "a", text + " /TAVROTEST_GROUP /g /TAVROTEST_SCORE 2.0"),
          QuizTextAnswer("TAVROTEST_e.1.A", "a", "10 200 50 210"),
          QuizQuestion("TAVROTEST_e.2.Q", "b", text + " /TAVROTEST_GROUP /g"),
          QuizTextAnswer("TAVROTEST_e.2.A", "b", "10 180 50 190"),
          QuizQuestion("TAVROTEST_e.3.Q", "c", text + " /TAVROTEST_GROUP /g"),
          QuizTextAnswer("TAVROTEST_e.3.A", "x", "10 160 50 170"),
          {"TAVROTEST_e.SCORE", "Tx", "", {{1, "10 10 150 30", "", false, ""}}}},
         "0/2  (0/1)"},
        {"a question without an answer field is wrong",
         {QuizQuestion("TAVROTEST_e.1.Q", "a", text),
          {"TAVROTEST_e.SCORE", "Tx", "", {{1, "10 10 150 30", "", false, ""}}}},
         "0/1  (0/1)"},
    };
    for (Case &c : cases) {
        QuizTestBook b(MakeQuizDocument(c.fields));
        b.manager->GradeGroup(u"TAVROTEST_e");
        EXPECT_EQ(b.value("TAVROTEST_e.SCORE"), c.score) << c.what;
    }
}

TEST(QuizManager, GroupLeaderCarriesTheMark) {
    const std::string text = "/TAVROTEST_TYPE /Text /TAVROTEST_GROUP /g";
    QuizTestBook b(MakeQuizDocument({
        QuizQuestion("TAVROTEST_e.1.Q", "a", text),
        QuizTextAnswer("TAVROTEST_e.1.A", "a", "10 200 50 210"),
        QuizQuestion("TAVROTEST_e.2.Q", "b", text),
        QuizTextAnswer("TAVROTEST_e.2.A", "b", "10 180 50 190"),
        QuizQuestion("TAVROTEST_e.3.Q", "c", text),
        QuizTextAnswer("TAVROTEST_e.3.A", "x", "10 160 50 170"),
    }));
    CTavroTestWidget *leader = b.widget("TAVROTEST_e.1.Q");
    EXPECT_EQ(b.manager->CheckAnswer(b.widget("TAVROTEST_e.2.Q"), true), 0);
    EXPECT_EQ(leader->ResultState(), 0);
    EXPECT_EQ(b.widget("TAVROTEST_e.2.Q")->ResultState(), -1);
    EXPECT_EQ(b.widget("TAVROTEST_e.3.Q")->ResultState(), -1);
    // The answer marks set by the members' checks stay.
    EXPECT_EQ(Utf8(b.widget("TAVROTEST_e.3.A")->resultText), "c");
}

// Check and MultiText questions over several answer fields.
TEST(QuizManager, ChecksMultiFieldAnswers) {
    auto check = [](const std::string &key, bool a, bool b2, bool c) {
        return MakeQuizDocument({
            QuizQuestion("TAVROTEST_c.Q", key, "/TAVROTEST_TYPE /Check"),
            QuizCheckAnswer("TAVROTEST_c.A.1", "a", a, "10 200 20 210"),
            QuizCheckAnswer("TAVROTEST_c.A.2", "b", b2, "30 200 40 210"),
            QuizCheckAnswer("TAVROTEST_c.A.3", "c", c, "50 200 60 210"),
        });
    };
    struct CheckCase {
        std::string key;
        bool a, b, c;
        int right;
    } checks[] = {
        {"a^c", true, false, true, 1},           {"a^c", true, true, true, 0},           {"a^c", true, false, false, 0},
        {"__NOTHING__", false, false, false, 1}, {"__NOTHING__", false, true, false, 0},
    };
    for (const CheckCase &c : checks) {
        QuizTestBook b(check(c.key, c.a, c.b, c.c));
        EXPECT_EQ(b.manager->CheckAnswer(b.widget("TAVROTEST_c.Q"), true), c.right) << c.key << c.a << c.b << c.c;
        if (!c.right && c.key == "a^c") {
            // The boxes that should have been ticked get the check mark.
            EXPECT_EQ(b.widget("TAVROTEST_c.A.1")->ResultState(), 1);
            EXPECT_EQ(b.widget("TAVROTEST_c.A.2")->ResultState(), -1);
            EXPECT_EQ(b.widget("TAVROTEST_c.A.3")->ResultState(), 1);
        }
    }

    auto multi = [](const std::string &entries, const std::vector<std::string> &values, const std::string &key) {
        std::vector<QuizFieldSpec> f{QuizQuestion("TAVROTEST_m.Q", key, "/TAVROTEST_TYPE /MultiText " + entries)};
        for (size_t i = 0; i < values.size(); ++i)
            f.push_back(QuizTextAnswer("TAVROTEST_m.A." + std::to_string(i + 1), values[i],
                                       std::to_string(10 + 40 * i) + " 200 " + std::to_string(40 + 40 * i) + " 210"));
        return MakeQuizDocument(f);
    };
    struct MultiCase {
        const char *what;
        std::string entries;
        std::vector<std::string> values;
        std::string key;
        int right;
        std::vector<std::pair<int, std::string>> shown;  // state and text per answer
    } cases[] = {
        {"in order", "", {"1", "3", "2"}, "1^2^3", 0, {{-1, ""}, {0, "2"}, {0, "3"}}},
        {"any order",
         "/TAVROTEST_ANSWER_IGNORE_ORDER true",
         {"1", "3", "2"},
         "1^2^3",
         1,
         {{-1, ""}, {-1, ""}, {-1, ""}}},
        {"surplus field in order", "", {"1", "2", "3", ""}, "1^2^3", 0, {{-1, ""}, {-1, ""}, {-1, ""}, {0, ""}}},
        {"surplus field any order",
         "/TAVROTEST_ANSWER_IGNORE_ORDER true",
         {"1", "2", "3", ""},
         "1^2^3",
         0,
         {{-1, ""}, {-1, ""}, {-1, ""}, {0, ""}}},
        {"ignoring case, parts lower-cased and collapsed", "", {"x", "B"}, "A^a^b", 0, {{0, "a"}, {-1, ""}}},
        {"case kept", "/TAVROTEST_ANSWER_IGNORE_CASE false", {"a", "b"}, "A^b", 0, {{0, "A"}, {-1, ""}}},
        {"trimmed values", "", {" 1\r\n", "\t2 "}, "1^2", 1, {{-1, ""}, {-1, ""}}},
    };
    for (const MultiCase &c : cases) {
        QuizTestBook b(multi(c.entries, c.values, c.key));
        EXPECT_EQ(b.manager->CheckAnswer(b.widget("TAVROTEST_m.Q"), true), c.right) << c.what;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            CTavroTestWidget *w = b.widget("TAVROTEST_m.A." + std::to_string(i + 1));
            ASSERT_NE(w, nullptr) << c.what;
            EXPECT_EQ(w->ResultState(), c.shown[i].first) << c.what << " " << i;
            EXPECT_EQ(Utf8(w->resultText), c.shown[i].second) << c.what << " " << i;
        }
    }
}

TEST(QuizManager, FillsAndResetsQuestions) {
    QuizTestBook b(MakeQuizFixture());
    struct Case {
        const char *question;
        std::vector<std::pair<std::string, std::string>> values;
    } cases[] = {
        {"TAVROTEST_q.t2.Q", {{"TAVROTEST_q.t2.A", "Paris"}}},
        {"TAVROTEST_q.t1.Q", {{"TAVROTEST_q.t1.A", "blue"}}},
        {"TAVROTEST_q.m.Q", {{"TAVROTEST_q.m.A.1", "1"}, {"TAVROTEST_q.m.A.2", "2"}, {"TAVROTEST_q.m.A.3", "3"}}},
        {"TAVROTEST_q.c.Q", {{"TAVROTEST_q.c.A.1", "a"}, {"TAVROTEST_q.c.A.3", "c"}}},
    };
    for (const Case &c : cases) {
        CTavroTestWidget *q = b.widget(c.question);
        EXPECT_GE(b.manager->ResetQuestion(q, true, true), 0);
        b.manager->FillCorrectAnswers(q, true);
        for (const auto &[field, value] : c.values) EXPECT_EQ(b.value(field), value) << c.question;
        EXPECT_EQ(b.manager->CheckAnswer(q, true), 1) << c.question;
    }
    auto *line = dynamic_cast<CPairLineWidget *>(b.widget("TAVROTEST_q.ln.A"));
    b.manager->FillCorrectAnswers(b.widget("TAVROTEST_q.ln.Q"), true);
    EXPECT_EQ(line->SelectedDestination(), 1);
    EXPECT_EQ(b.value("TAVROTEST_q.ln.A"), "d1");
    // Clearing values empties the answers and forgets the line.
    EXPECT_GT(b.manager->ResetQuestion(b.widget("TAVROTEST_q.ln.Q"), true, true), 0);
    EXPECT_EQ(line->SelectedDestination(), -1);
    EXPECT_FALSE(b.manager->IsAnswered(b.widget("TAVROTEST_q.ln.Q"), true));
}

TEST(QuizManager, UnknownKeysAreNeitherMarkedNorFilled) {
    for (const char *key : {"__UNKNOWN__", "__unknown__"}) {
        QuizTestBook b(MakeQuizDocument({QuizQuestion("TAVROTEST_u.Q", key, "/TAVROTEST_TYPE /Text"),
                                         QuizTextAnswer("TAVROTEST_u.A", "", "10 200 50 210")}));
        CTavroTestWidget *q = b.widget("TAVROTEST_u.Q");
        EXPECT_EQ(b.manager->CheckAnswer(q, true), 0);
        EXPECT_EQ(q->ResultState(), -1);
        EXPECT_EQ(b.manager->FillCorrectAnswers(q, true), 0) << key;
        EXPECT_EQ(b.value("TAVROTEST_u.A"), "");
    }
}

TEST(QuizManager, TextCaseFollowsTheKey) {
    for (const auto &[entries, right] :
         {std::pair<std::string, int>{"", 1}, {"/TAVROTEST_ANSWER_IGNORE_CASE false", 0}}) {
        QuizTestBook b(MakeQuizDocument({QuizQuestion("TAVROTEST_u.Q", "paris", "/TAVROTEST_TYPE /Text " + entries),
                                         QuizTextAnswer("TAVROTEST_u.A", "PARIS", "10 200 50 210")}));
        EXPECT_EQ(b.manager->CheckAnswer(b.widget("TAVROTEST_u.Q"), true), right) << entries;
    }
}

}  // namespace
}  // namespace tavro

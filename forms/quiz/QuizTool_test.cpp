// tavro-form's quiz commands: grading writes and prints the score text into
// a copy qpdf accepts, where the quiz grades the same again; resetting
// empties the answers and the score.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/QuizFixtures.h"
#include "support/forms/QuizTestBook.h"

using namespace tavro::test;

namespace {

int Tool(const std::vector<std::string> &args, std::string *out) {
    std::string line = ShellQuote(TAVRO_FORM_PATH);
    for (const std::string &a : args) line += " " + ShellQuote(a);
    return RunTool(line + " 2>&1", out);
}

std::string ReadBack(const std::string &path) {
    std::string bytes;
    ReadFileBytes(path, &bytes);
    return bytes;
}

TEST(QuizToolReference, GradesAndResetsAQuiz) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string pdf = dir.writeFile("quiz.pdf", MakeQuizFixture());
    const std::string graded = dir.file("graded.pdf"), reset = dir.file("reset.pdf");
    std::string out;
    ASSERT_EQ(Tool({pdf, "-o", graded, "--grade", "TAVROTEST_q"}, &out), 0) << out;
    EXPECT_EQ(out, "1.5/8  (3/8)\n");
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", graded}) + " >/dev/null 2>&1", &out), 0) << out;
    QuizTestBook copy(ReadBack(graded));
    EXPECT_EQ(copy.value("TAVROTEST_q.SCORE"), "1.5/8  (3/8)");

    ASSERT_EQ(Tool({graded, "-o", reset, "--reset-quiz", "TAVROTEST_q"}, &out), 0) << out;
    EXPECT_EQ(out, "\n");
    QuizTestBook cleared(ReadBack(reset));
    EXPECT_EQ(cleared.value("TAVROTEST_q.SCORE"), "");
    EXPECT_EQ(cleared.value("TAVROTEST_q.t1.A"), "");
    // The questions over the quiz's area are members and are cleared too.
    EXPECT_EQ(cleared.value("TAVROTEST_QA_extra.A"), "");

    // A quiz without a score field, and no quiz name, are errors.
    EXPECT_EQ(Tool({pdf, "-o", graded, "--grade", "TAVROTEST_none"}, &out), 1) << out;
    EXPECT_EQ(Tool({pdf, "-o", graded, "--grade", ""}, &out), 2) << out;
}

}  // namespace

#pragma once
// Quiz documents for the quiz manager's tests, written with PdfBuilder:
// fields stated by full name (one /T each), with their widgets on pages of
// 300 x 300 points.
#include <string>
#include <vector>

namespace tavro::test {

struct QuizWidgetSpec {
    int page = 1;
    std::string rect = "10 10 60 30";  // x0 y0 x1 y1
    // Buttons: the on-state name as PDF source ("Paris#20"); empty for
    // other fields.
    std::string onState;
    bool on = false;
    std::string entries;  // further widget entries
};

struct QuizFieldSpec {
    std::string name;     // full name, written as /T
    std::string type;     // Tx, Btn or Ch
    std::string entries;  // further field entries (/V, /TAVROTEST_TYPE /Text...)
    std::vector<QuizWidgetSpec> widgets;
};

// A PDF name's source for text (blanks and delimiters as #xx).
std::string PdfNameSource(const std::string &text);
// A question: a check box whose on-state name is the key.
QuizFieldSpec QuizQuestion(const std::string &name, const std::string &key, const std::string &entries = "",
                           const std::string &rect = "10 250 30 270", int page = 1);
// A text answer holding value (empty: no /V).
QuizFieldSpec QuizTextAnswer(const std::string &name, const std::string &value, const std::string &rect, int page = 1);
// A check box answer with the on-state name, on or off.
QuizFieldSpec QuizCheckAnswer(const std::string &name, const std::string &onState, bool on, const std::string &rect,
                              const std::string &entries = "", int page = 1);

// The document; acroFormEntries and catalogEntries go into those dictionaries.
std::string MakeQuizDocument(const std::vector<QuizFieldSpec> &fields, int pages = 1,
                             const std::string &acroFormEntries = "", const std::string &catalogEntries = "",
                             const std::string &pageEntries = "");

// The quiz of the manager's tests, "TAVROTEST_q", on one page:
//   t1 Text "blue^navy" answered "navy" (right), t2 Text "Paris" answered
//   "Lyon" (wrong), t3 Text "x" blank; m MultiText "1^2^3" (answers m.A.1..3
//   "1", "3", "2"); c Check "a^c" (boxes a on, b off, c on: right); ln Line
//   (options d0, d1, key d1, selected d0); sp SpotDifference (key found,
//   the answer box off); a score field TAVROTEST_q.SCORE and an area field
//   TAVROTEST_q.AREA over TAVROTEST_QA_extra.Q ("k", answered right).
// Scores 1, deductions 0.5.
std::string MakeQuizFixture(const std::string &scoreEntries = "");

}  // namespace tavro::test

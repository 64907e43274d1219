#pragma once
// The answer-key syntax and the field-name rules of quiz documents: keys
// list alternatives separated by "|" or "^", multi-field keys parts
// separated by "^"; questions end in ".Q", answers in ".A" or hold ".A.".
#include <string>
#include <vector>

#include "core/DynStringPtr.h"

namespace tavro {

// A PDF text string as UTF-16 (empty for null).
std::u16string TakeTextString(DynStringPtr text);

// Field names of quizzes begin with this.
constexpr char16_t kQuizPrefix[] = u"TAVROTEST_";
// Keys that mean the question has none.
constexpr char16_t kUnknownKey[] = u"__UNKNOWN__";
// The Check key when no box must be on.
constexpr char16_t kNothingKey[] = u"__NOTHING__";

bool BeginsWith(const std::u16string &text, const std::u16string &prefix);
bool EndsWith(const std::u16string &text, const std::u16string &suffix);
bool EqualsIgnoreCase(const std::u16string &a, const std::u16string &b);
std::u16string ToLower(const std::u16string &text);
// Trims the characters of `set` from both ends.
std::u16string Trim(const std::u16string &text, const std::u16string &set);

// A quiz field gets a quiz widget: the prefix, then ".Q" or ".A" at the
// end, or ".A." after the first character.
bool IsQuizWidgetName(const std::u16string &name);
bool IsQuestionName(const std::u16string &name);
// The question of an answer: a final ".A" becomes ".Q", else the part
// before the first ".A." followed by ".Q"; empty when neither applies.
std::u16string QuestionNameOfAnswer(const std::u16string &name);
// Every ".A" replaced by ".Q" (the spot-the-difference rule).
std::u16string SpotQuestionName(const std::u16string &name);
// The question's name without ".Q", followed by ".A".
std::u16string AnswerNameOfQuestion(const std::u16string &question);
// An empty key or "__UNKNOWN__" in any case.
bool IsUnknownKey(const std::u16string &key);

// Splits text at its first character of `separators`: the head loses those
// characters from its end, the rest from its start.
void SplitKey(const std::u16string &text, const std::u16string &separators, std::u16string *head, std::u16string *rest);
// The non-empty parts of a key split at "^".
std::vector<std::u16string> KeyParts(const std::u16string &key);

// The position among the non-empty alternatives of key of the one the
// answer (cut at its first "|" or "^", blanks and tabs trimmed) equals, or -1.
int MatchAnswerAlternatives(const std::u16string &key, const std::u16string &answer, bool ignoreCase);
// The first part the answer matches, or -1 (at once for an empty answer).
int FindMatchingKeyToken(const std::vector<std::u16string> &parts, const std::u16string &answer, bool ignoreCase);

// "%.2f" with trailing zeros and then a trailing point dropped.
std::string FormatScoreNumber(double value);

}  // namespace tavro

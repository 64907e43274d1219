#include "forms/quiz/QuizAnswers.h"

#include <cstdio>
#include <cwctype>

#include "core/DynStringPtr.h"
#include "forms/FormText.h"

namespace tavro {

namespace {

const std::u16string kAlternativeSeparators = u"|^";
const std::u16string kBlanks = u" \t";

char16_t LowerUnit(char16_t c) { return char16_t(std::towlower(wint_t(c))); }

}  // namespace

std::u16string TakeTextString(DynStringPtr text) { return TextStringToU16(text.get()); }

bool BeginsWith(const std::u16string &text, const std::u16string &prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::u16string &text, const std::u16string &suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool EqualsIgnoreCase(const std::u16string &a, const std::u16string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerUnit(a[i]) != LowerUnit(b[i])) return false;
    return true;
}

std::u16string ToLower(const std::u16string &text) {
    std::u16string out = text;
    for (char16_t &c : out) c = LowerUnit(c);
    return out;
}

std::u16string Trim(const std::u16string &text, const std::u16string &set) {
    const size_t first = text.find_first_not_of(set);
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(set) - first + 1);
}

bool IsQuestionName(const std::u16string &name) { return EndsWith(name, u".Q"); }

bool IsQuizWidgetName(const std::u16string &name) {
    if (!BeginsWith(name, kQuizPrefix)) return false;
    return IsQuestionName(name) || EndsWith(name, u".A") || name.find(u".A.", 1) != std::u16string::npos;
}

std::u16string QuestionNameOfAnswer(const std::u16string &name) {
    if (EndsWith(name, u".A")) return name.substr(0, name.size() - 2) + u".Q";
    const size_t at = name.find(u".A.");
    if (at == std::u16string::npos) return {};
    return name.substr(0, at) + u".Q";
}

std::u16string SpotQuestionName(const std::u16string &name) {
    std::u16string out = name;
    for (size_t at = out.find(u".A"); at != std::u16string::npos; at = out.find(u".A", at + 2)) out[at + 1] = u'Q';
    return out;
}

std::u16string AnswerNameOfQuestion(const std::u16string &question) {
    return question.substr(0, question.size() >= 2 ? question.size() - 2 : 0) + u".A";
}

bool IsUnknownKey(const std::u16string &key) { return key.empty() || EqualsIgnoreCase(key, kUnknownKey); }

void SplitKey(const std::u16string &text, const std::u16string &separators, std::u16string *head,
              std::u16string *rest) {
    const size_t at = text.find_first_of(separators);
    if (at == std::u16string::npos) {
        *head = text;
        rest->clear();
        return;
    }
    std::u16string h = text.substr(0, at);
    while (!h.empty() && separators.find(h.back()) != std::u16string::npos) h.pop_back();
    const size_t next = text.find_first_not_of(separators, at);
    *head = h;
    *rest = next == std::u16string::npos ? std::u16string() : text.substr(next);
}

std::vector<std::u16string> KeyParts(const std::u16string &key) {
    std::vector<std::u16string> parts;
    std::u16string rest = key, head;
    while (!rest.empty()) {
        SplitKey(rest, u"^", &head, &rest);
        if (!head.empty()) parts.push_back(head);
    }
    return parts;
}

int MatchAnswerAlternatives(const std::u16string &key, const std::u16string &answer, bool ignoreCase) {
    std::u16string cut, ignored;
    SplitKey(answer, kAlternativeSeparators, &cut, &ignored);
    cut = Trim(cut, kBlanks);
    if (cut.empty() || key.empty()) return -1;
    std::u16string rest = key, head;
    int seen = 0;
    while (!rest.empty()) {
        SplitKey(rest, kAlternativeSeparators, &head, &rest);
        if (head.empty()) continue;
        if (ignoreCase ? EqualsIgnoreCase(head, cut) : head == cut) return seen;
        ++seen;
    }
    return -1;
}

int FindMatchingKeyToken(const std::vector<std::u16string> &parts, const std::u16string &answer, bool ignoreCase) {
    if (answer.empty()) return -1;
    for (size_t i = 0; i < parts.size(); ++i)
        if (MatchAnswerAlternatives(parts[i], answer, ignoreCase) >= 0) return int(i);
    return -1;
}

std::string FormatScoreNumber(double value) {
    char text[320];  // the widest double in "%.2f" is 313 characters
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0') out.pop_back();
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

}  // namespace tavro

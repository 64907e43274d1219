#pragma once
// The preferences dialog's option lists, from string-table entries whose
// parts lie between "|" characters, and the language list's codes.
#include <string>
#include <vector>

namespace tavro {

// The non-empty parts of text between "|", blanks kept.
std::vector<std::string> SplitOptions(const std::string &text);

struct LanguageOption {
    std::string caption, code;  // code empty for "Same with operating system"
};
// The language entry's first three parts ("caption;code").
std::vector<LanguageOption> LanguageOptions(const std::string &text);
// The option whose code equals lang without regard to case; 0 when none.
int LanguageOptionIndex(const std::vector<LanguageOption> &options, const std::string &lang);

// The room the stored language is read into (with the terminating zero):
// a longer value matches no option.
constexpr size_t kLanguageBufferChars = 10;

}  // namespace tavro

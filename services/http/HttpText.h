#pragma once
// Small text helpers of the HTTP client.
#include <string>
#include <vector>

namespace tavro {

// ASCII letters compared without case.
bool EqualsNoCase(const std::u16string &a, const std::u16string &b);
bool StartsWithNoCase(const std::u16string &text, const std::u16string &prefix);
// Field bytes as text: UTF-8 or UTF-16 after a byte-order mark, else UTF-8.
std::u16string DecodeHeaderText(const std::string &bytes);
// The non-empty lines of a header block (CR LF or LF ended).
std::vector<std::u16string> SplitHeaderLines(const std::u16string &text);
// Spaces, tabs, CR and LF removed from both ends.
std::string TrimSpace(const std::string &text);

}  // namespace tavro

#pragma once
// The regular expressions of the redaction pane: the four predefined
// patterns, the pattern script that holds the registered expressions in the
// script engine's search realm, and the calls into it. Text reaches the
// script only as a string literal whose every character outside printable
// ASCII, and the quotes and the backslash, is written \uXXXX, so no page
// text or typed pattern can end the literal or the call; the indexes that
// come back count UTF-16 units of the text as given.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

constexpr int kRedactPatternCount = 4;

// The expressions of list entry index (any index past the last: credit
// cards).
const std::vector<std::u16string> &RedactPatternsOf(int index);
// The entry's name (562..565) and description (540..543) string ids.
int RedactPatternNameId(int index);
int RedactPatternDescriptionId(int index);

// The pattern script: Tavro_SetRegEx, Tavro_ClearRegEx, Tavro_SearchPatterns.
const std::u16string &RedactPatternScript();
// "typeof" of the search function: "function" once the script is in.
const std::u16string &RedactScriptProbe();

// text as a double-quoted script string literal.
std::u16string ScriptStringLiteral(const std::u16string &text);
// Tavro_SetRegEx("pattern", "gm" or "gmi").
std::u16string RegisterPatternCall(const std::u16string &pattern, bool caseSensitive);
// Tavro_SearchPatterns("text").
std::u16string SearchPatternsCall(const std::u16string &text);

// The reply of a search (":start,length" per match) as (start, end)
// pairs of UTF-16 offsets into a text of textLength units; false for a
// reply that is not of that form or names a span outside the text.
bool ParsePatternMatches(const std::u16string &reply, int textLength, std::vector<int32_t> *pairs);

}  // namespace tavro

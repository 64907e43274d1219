#pragma once
// The information script that a document's scripts start from: its Info
// dictionary as "this.info" and the eight shortcuts (this.title, ...).
#include <string>
#include <utility>
#include <vector>

namespace tavro {

// One Info entry: the key as stored and its decoded text.
using InfoEntry = std::pair<std::string, std::u16string>;

// The script text (UTF-8) of the entries whose key begins with a letter.
std::string BuildInfoScript(const std::vector<InfoEntry> &entries);

// A text as a single-quoted script literal: backslash, quotes, CR, LF and
// the two Unicode line separators escaped, so no value can end the literal
// or the line.
std::string QuoteScriptString(const std::u16string &text);

// A PDF date ("D:20200708123456+09'00'") as the text of a script date,
// "2020-07-08T12:34:56+09:00".
std::u16string PdfDateToScriptDate(const std::u16string &date);

}  // namespace tavro

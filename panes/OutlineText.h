#pragma once
// The outline as plain text, one line an entry: the blanks of its nesting
// level, the title, five blanks and the destination page. The parser takes
// what a user pastes from a printed table of contents too: dot leaders,
// page-number columns, titles spread over lines and running page headers.
#include <cstdint>
#include <functional>
#include <string>

class CPDFBook;
class DynString;
class OutlineEntry;

namespace tavro {

// The longest title the text form keeps.
constexpr size_t kMaxOutlineTitle = 510;

// Appends text to a buffer that holds at most kMaxOutlineTitle characters;
// the new length.
size_t AppendTextMax510(std::u16string &buffer, const std::u16string &text);
// Removes leaders from the end: blanks, tabs, line breaks, '-', '.', '/',
// middle dots, two-dot leaders, ellipses, box lines and the Hangul araea.
void TrimTrailingLeaders(std::u16string &text);

// An item's label: the title with every CR, LF and tab a blank.
std::u16string OutlineLabel(const DynString *title);
// The entry's label from its title (as read or edited).
std::u16string OutlineEntryLabel(OutlineEntry *entry);

// The destination page of an entry's GoTo action (a named one looked up);
// 0 for none, another action or an unknown name.
int GetOutlineEntryPage(CPDFBook *book, OutlineEntry *entry);

// The text of an entry and its descendants at a depth, or of the whole
// outline for no entry. Kids not read yet are read.
std::u16string BuildOutlineText(CPDFBook *book, OutlineEntry *entry, int depth);

// Makes an entry under parent (-1 for the top level): its handle, or -1
// when none was made.
using OutlineTextCreate = std::function<int(int parent, const std::u16string &title, int page)>;
// Walks the text's lines and asks create for each entry they give; true
// when at least one line led to an attempt.
bool ParseOutlineText(const std::u16string &text, const OutlineTextCreate &create);

}  // namespace tavro

#pragma once
// The rows of the shortcut list: the list of the language in force read
// from the shortcut resource, or the fixed English rows without one.
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

struct ShortcutRow {
    std::string name;  // UTF-8
    std::string keys;
};

// The accelerator_list whose lang equals language (any case) of the XML
// document (root "body"), in document order; empty when the document or
// the list is missing.
std::vector<ShortcutRow> ReadAcceleratorList(std::string_view xml, const std::string &language);

// The 27 fixed rows: names from the string table, keys as given.
std::vector<ShortcutRow> FixedShortcutRows();

// The rows the list shows for a language: its list in the program's
// shortcut resource, else the fixed rows.
std::vector<ShortcutRow> ShortcutRowsFor(const std::string &language);

// The language the list is read for: the "Lang" setting (at most ten
// characters), else "kor" on a Korean system and "eng" otherwise.
std::string ShortcutLanguage();

}  // namespace tavro

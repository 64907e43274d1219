#pragma once
#include <string>
#include <unordered_map>

namespace tavro {

struct ResourceStringEntry {
    int id;
    const char *text;  // UTF-8
};

// The English table compiled into the program (ends with a null text).
extern const ResourceStringEntry kEnglishStrings[];

// The UTF-8 text of a string resource, or null when there is none.
// A language table loaded with LoadStringTable takes precedence.
const char *FindResourceString(int id);

// Reads an outside "id<TAB>text" table (the Korean resource file) and
// uses it before the built-in English one. Returns false when the file
// cannot be read; the built-in table stays in use.
bool LoadStringTable(const std::string &path);
// Reads an "id<TAB>text" table file (\n, \t and \\ unescaped); false when
// it cannot be read. Tables of their own (the editor module's) use it.
bool ReadStringTableFile(const std::string &path, std::unordered_map<int, std::string> *table);
void UnloadStringTable();

// The program's resource folder ("Resource" beside the executable).
std::string ProgramResourceDir();

}  // namespace tavro

#pragma once
// The application's font list, built from the engine's system font table.
#include <string>
#include <vector>

// The callback given to SystemFontTable::forEachFont when the font list is
// built: userData is a std::vector<std::string> of face names, to which it
// adds each named, localized face with its style (" Bold", " Italic",
// " Bold Italic"). Always continues.
bool CollectFontFaceCallback(int kind, const char *faceName, int language, const char *psName, bool bold, bool italic,
                             void *userData);

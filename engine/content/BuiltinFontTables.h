#pragma once
// Built-in metrics of the standard 14 fonts: the glyph widths, held in
// name hashes that the engine configuration builds at start and frees at
// exit.
#include <cstdint>

class NameCodeHash;

namespace tavro {

struct BuiltinWidthEntry {
    const char *name;
    uint16_t width;  // thousandths of the font size
};

struct BuiltinWidthList {
    const char *fontName;
    const BuiltinWidthEntry *entries;
    int count;
};

constexpr int kBuiltinFontCount = 14;
// In the order of the standard font table (Courier ... ZapfDingbats).
extern const BuiltinWidthList kBuiltinWidthLists[kBuiltinFontCount];

// The width hash of the i-th standard font; null before InitBuiltinFontTables.
const NameCodeHash *GetBuiltinFontWidths(int index);
// The index of a standard font name, or -1.
int FindBuiltinFontIndex(const char *fontName);

void FreeBuiltinFontTables();

}  // namespace tavro

// Builds the 14 width hashes (the engine configuration's constructor calls it).
void InitBuiltinFontTables();

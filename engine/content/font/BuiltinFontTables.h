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

// The width hash of the i-th standard font, built on first use.
const NameCodeHash *GetBuiltinFontWidths(int index);
// The index of a standard font name, or -1.
int FindBuiltinFontIndex(const char *fontName);

void FreeBuiltinFontTables();

// One row of the standard 14 font table: the font's built-in encoding and
// metrics in thousandths.
struct StandardFontMetrics {
    const char *name;
    const char *const *encoding;  // 256 glyph names
    int ascent;
    int descent;
    int bbox[4];
};
extern const StandardFontMetrics kStandardFonts[kBuiltinFontCount];

// Names that stand for a standard font ("Arial,Bold" for Helvetica-Bold).
struct StandardFontAlias {
    const char *alias;
    const char *name;
};
constexpr int kStandardFontAliasCount = 65;
// Sorted by alias in byte order.
extern const StandardFontAlias kStandardFontAliases[kStandardFontAliasCount];
// Binary search over the aliases; null when the name is none of them.
const StandardFontAlias *FindStandardFontAlias(const char *name);

// The standard font that stands in for a font by class: index = class
// (0 fixed pitch, 4 sans, 8 serif) + 2 x bold + italic.
constexpr int kSubstituteFontCount = 12;
extern const char *const kSubstituteFontNames[kSubstituteFontCount];

}  // namespace tavro

// Builds the 14 width hashes at once (each is otherwise built when first asked for).
void InitBuiltinFontTables();

#include "content/font/BuiltinGlyphNames.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "content/font/BuiltinGlyphTables.h"

namespace {

using tavro::glyphtables::GlyphUnicodeEntry;

// One-character names stand for themselves (space and "[" excepted).
constexpr int kFirstOneChar = 0x21, kEndOneChar = 0x7F;

bool NameBefore(const GlyphUnicodeEntry &a, const GlyphUnicodeEntry &b) { return std::strcmp(a.name, b.name) < 0; }

// The entry of name in entries sorted by name, or null.
const GlyphUnicodeEntry *FindSorted(const GlyphUnicodeEntry *begin, const GlyphUnicodeEntry *end, const char *name) {
    const GlyphUnicodeEntry key{name, 0};
    const GlyphUnicodeEntry *at = std::lower_bound(begin, end, key, NameBefore);
    return at != end && std::strcmp(at->name, name) == 0 ? at : nullptr;
}

// The Zapf Dingbats list is in the font's order: a copy sorted by name.
const std::vector<GlyphUnicodeEntry> &ZapfDingbatsByName() {
    static const std::vector<GlyphUnicodeEntry> sorted = [] {
        using namespace tavro::glyphtables;
        std::vector<GlyphUnicodeEntry> v(kZapfDingbatsNames, kZapfDingbatsNames + kZapfDingbatsNameCount);
        std::sort(v.begin(), v.end(), NameBefore);
        return v;
    }();
    return sorted;
}

}  // namespace

namespace tavro {

uint32_t BuiltinGlyphNameUnicode(const char *name) {
    using namespace glyphtables;
    if (!name || !*name) return 0;
    const std::vector<GlyphUnicodeEntry> &zapf = ZapfDingbatsByName();
    if (const GlyphUnicodeEntry *e = FindSorted(zapf.data(), zapf.data() + zapf.size(), name)) return e->unicode;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (!name[1] && first >= kFirstOneChar && first < kEndOneChar && first != '[') return first;
    // The glyph list is generated in name order (a test checks it).
    const GlyphUnicodeEntry *e = FindSorted(kGlyphListNames, kGlyphListNames + kGlyphListNameCount, name);
    return e ? e->unicode : 0;
}

}  // namespace tavro

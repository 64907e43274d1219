#include "raster/FaceGlyphNames.h"

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {
// Glyph names are short; a longer one is looked up by FreeType itself.
constexpr size_t kNameBuffer = 256;
// Slots per name at least, so that probes stay short.
constexpr size_t kSlotsPerName = 2;
// A face's glyph count is FreeType's (at most 65,535 in every format).
constexpr FT_Long kMaxGlyphs = 0x10000;

uint64_t HashName(const char *s, size_t n) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 1099511628211ull;
    return h;
}
}  // namespace

FaceGlyphNames::FaceGlyphNames(FT_FaceRec_ *faceA) : face(faceA) {
    askFreeType = face && FT_HAS_GLYPH_NAMES(face);
    if (!askFreeType || face->num_glyphs <= 0 || face->num_glyphs > kMaxGlyphs) return;
    size_t size = 1;
    while (size < kSlotsPerName * static_cast<size_t>(face->num_glyphs)) size <<= 1;
    slots.resize(size);
    char name[kNameBuffer];
    bool cut = false;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, kNameBuffer) != 0 || !name[0]) continue;
        const size_t n = std::strlen(name);
        if (n + 1 >= kNameBuffer) {
            // Perhaps cut short: left to FreeType, which compares it whole.
            cut = true;
            continue;
        }
        const uint64_t hash = HashName(name, n);
        // The first glyph of a name keeps it, as in FreeType's own search.
        if (slotOf(name, n, hash)->offset) continue;
        for (size_t at = hash & (size - 1);; at = (at + 1) & (size - 1)) {
            if (slots[at].offset) continue;
            slots[at] = {static_cast<uint32_t>(names.size() + 1), static_cast<uint32_t>(g)};
            names.append(name, n + 1);
            break;
        }
    }
    askFreeType = cut;
}

const FaceGlyphNames::Slot *FaceGlyphNames::slotOf(const char *name, size_t length, uint64_t hash) const {
    const size_t mask = slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot &s = slots[at];
        if (!s.offset) return &s;
        const char *known = names.data() + s.offset - 1;
        if (std::strncmp(known, name, length) == 0 && known[length] == 0) return &s;
    }
}

unsigned int FaceGlyphNames::find(const char *name) const {
    if (!name) return 0;
    if (!slots.empty()) {
        const size_t n = std::strlen(name);
        const Slot *s = slotOf(name, n, HashName(name, n));
        if (s->offset) return s->glyph;
    }
    return askFreeType ? FT_Get_Name_Index(face, name) : 0;
}

#include "raster/GlyphFront.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

GlyphFront::~GlyphFront() {
    for (Slot &s : slots) free(s.glyph.data);
}

int GlyphFront::slotOf(const GlyphKey &key) {
    // The key's words mixed: the code and offsets at its end differ most.
    uint64_t h = 0;
    for (int i = 0; i + 4 <= kGlyphKeyBytes; i += 4) {
        uint32_t word;
        memcpy(&word, key.bytes + i, sizeof word);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    }
    return static_cast<int>((h >> 32) & (kSlots - 1));
}

bool GlyphFront::find(const GlyphKey &key, GlyphBitmap *out) const {
    const Slot &s = slots[static_cast<size_t>(slotOf(key))];
    if (!s.used || memcmp(s.key.bytes, key.bytes, kGlyphKeyBytes) != 0) return false;
    *out = s.glyph;
    out->freeData = false;
    return true;
}

void GlyphFront::put(const GlyphKey &key, const GlyphBitmap &glyph) {
    const int64_t bytes = GlyphBitmapDataSize(glyph);
    if (bytes > kMaxGlyphBytes || (bytes > 0 && !glyph.data)) return;
    Slot &s = slots[static_cast<size_t>(slotOf(key))];
    uint8_t *data = nullptr;
    if (bytes > 0) {
        data = static_cast<uint8_t *>(malloc(static_cast<size_t>(bytes)));
        // Without memory the glyph is simply not kept.
        if (!data) return;
        memcpy(data, glyph.data, static_cast<size_t>(bytes));
    }
    free(s.glyph.data);
    s.used = true;
    s.key = key;
    s.glyph = glyph;
    s.glyph.data = data;
    s.glyph.freeData = false;
}

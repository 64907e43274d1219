#include "raster/GlyphFront.h"

#include <cstring>

size_t GlyphFront::slotOf(const GlyphKey &key) {
    // The key's words mixed: the code and offsets at its end differ most.
    uint64_t h = 0;
    for (int i = 0; i + 4 <= kGlyphKeyBytes; i += 4) {
        uint32_t word;
        memcpy(&word, key.bytes + i, sizeof word);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    }
    return static_cast<size_t>((h >> 32) & (kSlots - 1));
}

const SharedGlyph *GlyphFront::find(const GlyphKey &key) const {
    const SharedGlyph *g = slots[slotOf(key)].get();
    if (!g || memcmp(g->key.bytes, key.bytes, kGlyphKeyBytes) != 0) return nullptr;
    return g;
}

void GlyphFront::put(tavro::RefPtr<SharedGlyph> glyph) {
    const int64_t size = GlyphBitmapDataSize(glyph->view());
    if (size > kMaxGlyphBytes) return;
    tavro::RefPtr<SharedGlyph> &slot = slots[slotOf(glyph->key)];
    if (slot) bytes -= GlyphBitmapDataSize(slot->view());
    slot.reset();
    if (bytes + size > kMaxBytes) clear();
    bytes += size;
    slot = std::move(glyph);
}

void GlyphFront::clear() {
    for (tavro::RefPtr<SharedGlyph> &s : slots) s.reset();
    bytes = 0;
}

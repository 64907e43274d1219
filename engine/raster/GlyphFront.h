#pragma once
// The glyphs one raster fetched lately, kept by the raster itself (used by
// one thread at a time): a glyph drawn again on the page is found without
// the shared glyph cache's lock, its use-clock or a copy of its data.
#include <array>
#include <memory>

#include "raster/GlyphBitmap.h"
#include "raster/RasterGlyphCache.h"

class GlyphFront {
public:
    GlyphFront() = default;
    ~GlyphFront();
    GlyphFront(const GlyphFront &) = delete;
    GlyphFront &operator=(const GlyphFront &) = delete;

    // The glyph kept under key, its data pointing into the front (freeData
    // false) until the next put; false when none is.
    bool find(const GlyphKey &key, GlyphBitmap *out) const;
    // Keeps a copy of glyph (a blank one too) under key in place of what
    // its slot held; a glyph of more than kMaxGlyphBytes is not kept.
    void put(const GlyphKey &key, const GlyphBitmap &glyph);

    // Slots (a power of two): more than the glyphs of a page's fonts at
    // the sizes and offsets it draws them.
    static constexpr int kSlots = 512;
    // Glyphs this large are few and drawn rarely enough to leave them to
    // the shared cache (at most kSlots times this is kept).
    static constexpr int kMaxGlyphBytes = 4096;

private:
    struct Slot {
        bool used = false;
        GlyphKey key;
        GlyphBitmap glyph;  // freeData false: the slot owns data
    };
    static int slotOf(const GlyphKey &key);

    std::array<Slot, kSlots> slots;
};

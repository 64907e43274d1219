#pragma once
// The glyphs one render thread drew lately, kept by its raster device across
// pages (used by one thread at a time): references to the shared glyph
// cache's records, so a glyph drawn again is found without the cache's lock,
// its use-clock or a copy of its data.
#include <array>
#include <cstdint>

#include "core/RefPtr.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterGlyphCache.h"

class GlyphFront {
public:
    GlyphFront() = default;
    GlyphFront(const GlyphFront &) = delete;
    GlyphFront &operator=(const GlyphFront &) = delete;

    // The glyph kept under key, or null. It stays valid until the next put
    // or clear.
    const SharedGlyph *find(const GlyphKey &key) const;
    // Keeps glyph under its key in place of what its slot held. A glyph of
    // more than kMaxGlyphBytes is not kept; once the glyphs kept would pass
    // kMaxBytes, the front starts again empty.
    void put(tavro::RefPtr<SharedGlyph> glyph);
    // Lets go of every glyph (another document's keys mean other glyphs).
    void clear();

    // Slots (a power of two): several times the glyphs of a page's fonts
    // at the sizes and offsets it draws them, so that few keys share one.
    static constexpr int kSlots = 4096;
    // Glyphs this large are few and drawn rarely enough to leave them to
    // the shared cache.
    static constexpr int64_t kMaxGlyphBytes = 0x8000;
    // Bytes of glyph data a front keeps at most (glyphs the shared cache
    // evicted live on while a front holds them).
    static constexpr int64_t kMaxBytes = 0x200000;

private:
    static size_t slotOf(const GlyphKey &key);

    std::array<tavro::RefPtr<SharedGlyph>, kSlots> slots;
    int64_t bytes = 0;
};

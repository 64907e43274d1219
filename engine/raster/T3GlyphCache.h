#pragma once
// The bitmap cache of one Type 3 font at one glyph-to-device matrix: a
// glyph procedure paints coverage into a small cell once per glyph code,
// and the cell is drawn again in the fill colour of each later use. The
// caches of a document live in its T3CacheList.
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"

// The cell of one cached glyph (x, y: the glyph origin inside it, negated).
struct T3CacheEntry {
    static constexpr uint16_t kValid = 0x8000;
    static constexpr uint16_t kAgeMask = 0x7fff;

    uint16_t code = 0;
    uint16_t state = 0;  // kValid and the age
    int x = 0, y = 0, width = 0, height = 0;
    int size = 0;
    std::unique_ptr<uint8_t[]> data;

    bool isValid() const { return (state & kValid) != 0; }
    int age() const { return state & kAgeMask; }
};

// Reference counted; the counts change only under the owning list's lock.
class T3GlyphCache {
public:
    static constexpr int kSets = 8;
    static constexpr int kWays = 8;

    T3GlyphCache(ObjRef fontRef, const double *matrix, bool antialias);
    T3GlyphCache(const T3GlyphCache &) = delete;
    T3GlyphCache &operator=(const T3GlyphCache &) = delete;

    bool matches(ObjRef ref, double a, double b, double c, double d) const;
    // The valid entry of code, or null.
    T3CacheEntry *lookup(int code);
    // The set's oldest way made the valid entry of code with a cell of the
    // given size (new data, the old freed); the other ways age.
    T3CacheEntry *claim(int code, int x, int y, int width, int height, int size);

    void addRef() { ++refCount; }
    // Drops one reference; the last deletes the cache with its entries.
    void Delete();
    int getRefCount() const { return refCount; }
    bool isAntialiased() const { return antialias; }

private:
    ~T3GlyphCache() = default;

    ObjRef font;
    double m[4];
    bool antialias;
    T3CacheEntry entries[kSets][kWays];
    int refCount = 1;
};

struct T3GlyphBox {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    bool isZero() const { return llx == 0 && lly == 0 && urx == 0 && ury == 0; }
};

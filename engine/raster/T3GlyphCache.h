#pragma once
// Bitmap caches of Type 3 glyphs. A glyph procedure paints coverage into a
// small cell once per glyph code and glyph-to-device matrix; the cell is
// drawn again in the fill colour of each later use. One T3CacheList, shared
// by the output devices of a document, keeps the caches of the latest
// fonts and matrices and the glyph boxes found in the procedures.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/PDFValue.h"
#include "core/RefPtr.h"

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
    // Glyph cells above this many bytes are not cached: such glyphs are
    // drawn once each time.
    static constexpr int64_t kMaxCellBytes = 102400;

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

// A cache's references are given back with Delete.
template <>
struct RefCountTraits<T3GlyphCache> {
    static void addRef(T3GlyphCache *c) { c->addRef(); }
    static void release(T3GlyphCache *c) { c->Delete(); }
};

class T3CacheList {
public:
    static constexpr int kMaxCaches = 8;

    T3CacheList() = default;
    T3CacheList(const T3CacheList &) = delete;
    T3CacheList &operator=(const T3CacheList &) = delete;

    // Held from the outermost Type 3 glyph that is drawn to its end, so the
    // devices of a document draw Type 3 glyphs one at a time.
    std::recursive_mutex &getLock() { return lock; }

    // The cache of font at the matrix's linear part with one more reference,
    // moved to the front; or null. Under the lock.
    T3GlyphCache *find(ObjRef font, const double *matrix);
    // A new cache at the front with a reference for the list and one for
    // the caller; a full list drops its last. Under the lock.
    T3GlyphCache *insert(ObjRef font, const double *matrix, bool antialias);
    // The box kept for (font object number, code), or null.
    const T3GlyphBox *findBox(int32_t fontNum, int32_t code);
    // Keeps box under the key (a key already present keeps its box).
    const T3GlyphBox *internBox(int32_t fontNum, int32_t code, const T3GlyphBox &box);
    int getCount() const { return count; }

    void addRef();
    // Drops one reference; the last destroys the list and every cache in it.
    void release();

private:
    ~T3CacheList();
    static uint64_t boxKey(int32_t fontNum, int32_t code) { return uint64_t(uint32_t(fontNum)) << 32 | uint32_t(code); }

    std::recursive_mutex lock;
    tavro::RefPtr<T3GlyphCache> caches[kMaxCaches];
    int count = 0;
    std::unordered_map<uint64_t, T3GlyphBox> boxes;
    int refCount = 1;
};

#pragma once
// The fonts of one Font resource dictionary, and the keys under which the
// document's font cache keeps fonts whose dictionaries are direct objects.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/DocumentCaches.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"

class GfxFont;
class PDFDict;
class XRefTable;
template <class T>
class RefKeyedCache;

class GfxFontTable {
public:
    // One font per entry of fontDict, in dictionary order, from the
    // document's font cache or made anew. fontDictRef is the object that
    // holds the Font dictionary (the dictionary itself, or the page or form
    // whose resources it is in), or null when there is none.
    GfxFontTable(XRefTable *xref, const ObjRef *fontDictRef, PDFDict *fontDict);
    ~GfxFontTable();
    GfxFontTable(const GfxFontTable &) = delete;
    GfxFontTable &operator=(const GfxFontTable &) = delete;

    // The first font whose tag equals the name byte for byte, or null.
    GfxFont *lookup(const char *tag) const;
    int getFontCount() const { return int(fonts.size()); }
    GfxFont *getFont(int i) const { return fonts[size_t(i)]; }
    const char *getTag(int i) const;

    // Synthetic cache keys start above every real object number.
    static constexpr int32_t kSyntheticNumberBase = 0x7FFFFF;
    static constexpr int32_t kSyntheticGenerationBase = 100000;

private:
    std::vector<GfxFont *> fonts;
    tavro::DynStringList tags;
};

namespace tavro {

// Cache keys for font dictionaries that are direct objects in a Font
// dictionary with no object of its own. A dictionary keeps its key while it
// lives (the table holds a reference to it); once nothing else holds it, its
// font leaves the cache, so fonts of dictionaries made again and again (a
// generated appearance drawn on every repaint) do not pile up.
class DirectFontKeys final : public DocumentCache {
public:
    // The keys of the document's font cache; null without a table.
    static DirectFontKeys *cacheOf(const XRefTable *xref);

    DirectFontKeys() = default;
    ~DirectFontKeys() override;

    ObjRef keyFor(PDFDict *fontDict, RefKeyedCache<GfxFont> *cache);
    int getCount();

private:
    // Drops the dictionaries only this table still holds, with their fonts.
    void sweep(RefKeyedCache<GfxFont> *cache);

    // Below this many dictionaries every new one sweeps; above, sweeps run
    // when the count has doubled.
    static constexpr size_t kEagerSweepLimit = 256;
    static constexpr int32_t kGeneration = GfxFontTable::kSyntheticGenerationBase - 1;

    std::mutex lock;
    std::unordered_map<PDFDict *, ObjRef> keys;
    int32_t nextNumber = 1;
    size_t nextSweep = kEagerSweepLimit;
};

}  // namespace tavro

#pragma once
// The slots where a document keeps the caches of its parsed resources. The
// cross-reference table owns the slots for the document's lifetime and
// releases them in slot order; each cache is made, limited and reached
// beside its own type (GfxFont::cacheOf and the like), so the table knows
// none of those types.
#include <atomic>
#include <memory>
#include <mutex>

#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"
#include "core/XRefTable.h"

namespace tavro {

// One slot per kind of cache, in the order the table releases them.
// Recorded operator lists hold every other kind and go first; their slot is
// emptied before the cache is destroyed, so a form freed on the way finds
// no cache to remove its own list from. Page scopes hold the resources of
// their pages and go next. XObjects, fonts and patterns hold scopes, shadings, colour spaces and functions: each holder releases its
// own references, so the order among them does not matter. Functions and
// renditions go after the table's own data (DocCacheSlot::Functions is
// where the table's first release stops).
enum class DocCacheSlot : int {
    OpLists,
    PageScopes,
    Fonts,
    DirectFontKeys,
    XObjects,
    ExtGStates,
    Patterns,
    Shadings,
    ColorSpaces,
    Functions,
    Renditions,
    Count,
};

// What the table knows of a cache.
class DocumentCache {
public:
    DocumentCache() = default;
    virtual ~DocumentCache() = default;
    DocumentCache(const DocumentCache &) = delete;
    DocumentCache &operator=(const DocumentCache &) = delete;

    // Forgets what the cache holds for an object an edit replaced (most
    // caches keep theirs: their values are looked up again by key).
    virtual void forgetEdited(ObjRef) {}
};

class DocumentCacheSlots {
public:
    using Factory = std::unique_ptr<DocumentCache> (*)();

    DocumentCacheSlots() = default;
    // Releases what is left, in slot order.
    ~DocumentCacheSlots() { releaseBefore(DocCacheSlot::Count); }
    DocumentCacheSlots(const DocumentCacheSlots &) = delete;
    DocumentCacheSlots &operator=(const DocumentCacheSlots &) = delete;

    // The cache of slot, made by make on the first call. Render threads
    // share the table: a slot is made once under the lock and read without
    // it after. Null for a slot released or not made once release began.
    DocumentCache *get(DocCacheSlot slot, Factory make);
    // Tells every cache made so far that ref was edited.
    void forgetEdited(ObjRef ref);
    // Releases the slots before end, in order; no slot is made after this.
    // A slot is emptied before its cache is destroyed, so what the values
    // release on the way finds no cache there.
    void releaseBefore(DocCacheSlot end);

private:
    static constexpr int kSlots = int(DocCacheSlot::Count);

    std::mutex lock;
    bool closing = false;
    std::unique_ptr<DocumentCache> owned[kSlots];
    std::atomic<DocumentCache *> ready[kSlots] = {};
};

// The cache of xref's slot, of type Holder (each slot holds one type); null
// without a table or for a table that keeps no caches (a stand-in).
template <class Holder>
Holder *DocumentCacheOf(const XRefTable *xref, DocCacheSlot slot) {
    DocumentCacheSlots *slots = xref ? xref->getDocumentCaches() : nullptr;
    if (!slots) return nullptr;
    DocumentCacheSlots::Factory make = []() -> std::unique_ptr<DocumentCache> { return std::make_unique<Holder>(); };
    return static_cast<Holder *>(slots->get(slot, make));
}

// Whether an edit of an object drops its entry from a RefKeyedCache slot.
enum class OnEdit { Keep, Forget };

// A slot holding a RefKeyedCache<T> with the byte limit its type names
// (T::kCacheByteLimit, in the bytes its cache accounts), so no cache of a
// long document grows with the pages drawn; an owner may set other limits.
template <class T, OnEdit onEdit>
class RefKeyedDocumentCache final : public DocumentCache {
public:
    RefKeyedDocumentCache() { cache.setByteLimit(T::kCacheByteLimit); }
    void forgetEdited(ObjRef ref) override {
        if constexpr (onEdit == OnEdit::Forget) cache.remove(ref);
    }

    RefKeyedCache<T> cache;
};

template <class T, OnEdit onEdit = OnEdit::Keep>
RefKeyedCache<T> *RefKeyedCacheOf(const XRefTable *xref, DocCacheSlot slot) {
    auto *holder = DocumentCacheOf<RefKeyedDocumentCache<T, onEdit>>(xref, slot);
    return holder ? &holder->cache : nullptr;
}

}  // namespace tavro

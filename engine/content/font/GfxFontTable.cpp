#include "content/font/GfxFontTable.h"

#include <cstring>
#include <limits>

#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/RefKeyedCache.h"
#include "core/Stream.h"
#include "core/XRefTable.h"

using tavro::ScopedValue;

namespace {

// Fonts being made on this thread: a Type 3 font's resources may name the
// font itself (or a chain of Type 3 fonts may nest without end).
struct FontInProgress {
    const XRefTable *xref;
    ObjRef key;
};
thread_local std::vector<FontInProgress> gFontsInProgress;
constexpr size_t kMaxFontNesting = 8;

class InProgressGuard {
public:
    InProgressGuard(const XRefTable *xref, ObjRef key) { gFontsInProgress.push_back({xref, key}); }
    ~InProgressGuard() { gFontsInProgress.pop_back(); }
    InProgressGuard(const InProgressGuard &) = delete;
    InProgressGuard &operator=(const InProgressGuard &) = delete;
};

bool IsInProgress(const XRefTable *xref, ObjRef key) {
    for (const FontInProgress &f : gFontsInProgress)
        if (f.xref == xref && f.key == key) return true;
    return false;
}

// The synthetic key of the index-th entry of a Font dictionary held by
// owner; false when the numbers would not fit.
bool OwnedEntryKey(ObjRef owner, int index, ObjRef *key) {
    const int64_t num = int64_t(GfxFontTable::kSyntheticNumberBase) + owner.num;
    const int64_t gen = int64_t(GfxFontTable::kSyntheticGenerationBase) + index;
    if (owner.num < 0 || num > std::numeric_limits<int32_t>::max() || gen > std::numeric_limits<int32_t>::max())
        return false;
    *key = ObjRef{int32_t(num), int32_t(gen)};
    return true;
}

}  // namespace

GfxFontTable::GfxFontTable(XRefTable *xref, const ObjRef *fontDictRef, PDFDict *fontDict) {
    if (!fontDict) return;
    RefKeyedCache<GfxFont> *cache = GfxFont::cacheOf(xref);
    for (int i = 0; i < fontDict->getLength(); ++i) {
        ScopedValue raw, value;
        fontDict->getRawAt(i, &raw);
        raw->resolve(xref, &value);
        // Some writers store a font dictionary as a stream's dictionary;
        // other readers take its entries as the font's.
        PDFDict *fontEntries = value->isDict()     ? value->getDict()
                               : value->isStream() ? value->getStream()->getDict()
                                                   : nullptr;
        if (!fontEntries) {
            EmitEngineError(errSyntaxError, -1, "font resource is not a dictionary");
            continue;
        }
        ObjRef key;
        if (raw->isReference()) {
            key = raw->getRef();
        } else if (!(fontDictRef && OwnedEntryKey(*fontDictRef, i, &key))) {
            tavro::DirectFontKeys *directKeys = tavro::DirectFontKeys::cacheOf(xref);
            key = directKeys ? directKeys->keyFor(fontEntries, cache)
                             : ObjRef{kSyntheticNumberBase, kSyntheticGenerationBase - 1};
        }

        const char *tag = fontDict->getKey(i);
        GfxFont *font = cache ? cache->find(key) : nullptr;
        if (!font) {
            if (IsInProgress(xref, key) || gFontsInProgress.size() >= kMaxFontNesting) {
                EmitEngineError(errSyntaxError, -1, "Loop detected in font resources ({0:s})", tag);
                continue;
            }
            InProgressGuard guard(xref, key);
            font = GfxFont::Create(xref, tag, key.num, key.gen, fontEntries);
            if (!font) continue;
            if (!font->isValid) {
                font->Release();
                continue;
            }
            if (cache) {
                cache->insert(font);
                if (key.num > kSyntheticNumberBase) xref->noteSyntheticFont();
            }
        }
        fonts.push_back(font);
        tags.push_back(tavro::MakeDynString(tag));
    }
}

GfxFontTable::~GfxFontTable() {
    for (GfxFont *f : fonts) f->Release();
}

GfxFont *GfxFontTable::lookup(const char *tag) const {
    if (!tag) return nullptr;
    for (size_t i = 0; i < fonts.size(); ++i)
        if (std::strcmp(tags[i]->getCString(), tag) == 0) return fonts[i];
    return nullptr;
}

const char *GfxFontTable::getTag(int i) const { return tags[size_t(i)]->getCString(); }

namespace tavro {

DirectFontKeys *DirectFontKeys::cacheOf(const XRefTable *xref) {
    return DocumentCacheOf<DirectFontKeys>(xref, DocCacheSlot::DirectFontKeys);
}

DirectFontKeys::~DirectFontKeys() {
    for (auto &entry : keys) entry.first->release();
}

ObjRef DirectFontKeys::keyFor(PDFDict *fontDict, RefKeyedCache<GfxFont> *cache) {
    std::lock_guard<std::mutex> hold(lock);
    auto found = keys.find(fontDict);
    if (found != keys.end()) return found->second;
    if (keys.size() < kEagerSweepLimit || keys.size() >= nextSweep) {
        sweep(cache);
        nextSweep = std::max(kEagerSweepLimit, keys.size() * 2);
    }
    const int32_t room = std::numeric_limits<int32_t>::max() - GfxFontTable::kSyntheticNumberBase;
    if (nextNumber >= room) nextNumber = 1;  // the dictionaries of the first keys are long gone
    // A generation below every entry-index key's and above every real
    // object's: these keys never meet the keys of owned Font dictionaries.
    const ObjRef key{GfxFontTable::kSyntheticNumberBase + nextNumber++, kGeneration};
    fontDict->addRef();
    keys.emplace(fontDict, key);
    return key;
}

void DirectFontKeys::sweep(RefKeyedCache<GfxFont> *cache) {
    for (auto it = keys.begin(); it != keys.end();) {
        if (it->first->getRefCount() > 1) {
            ++it;
            continue;
        }
        if (cache) cache->remove(it->second);
        it->first->release();
        it = keys.erase(it);
    }
}

int DirectFontKeys::getCount() {
    std::lock_guard<std::mutex> hold(lock);
    return int(keys.size());
}

}  // namespace tavro

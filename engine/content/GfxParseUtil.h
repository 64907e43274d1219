#pragma once
// Small readers shared by the parsers of pre-parsed resources (colour
// spaces, patterns, shadings, XObjects, extended graphics states).
#include <cstdint>

#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"

namespace tavro {

// The cache key of a resource as it stands in its dictionary: a reference's
// (or writer object's source) number and generation, else (none, none).
ObjRef ResourceCacheKey(const PDFValue *raw, int32_t none);

// True when value is an array of exactly count numbers; fills out then.
bool ReadNumberArray(const PDFValue &value, int count, double *out);

// Each numeric element among the first count of an array of exactly count
// elements replaces its entry of out; false (out unchanged) for any other
// value.
bool ReadNumberArrayOver(const PDFValue &value, int count, double *out);

}  // namespace tavro

namespace tavro {

// The lookup-or-create flow of the document's resource caches: the key of
// the value as stored, a lookup when it names an indirect object, and the
// insertion of what was made under that key.
template <class T>
class ResourceCacheSlot {
public:
    // none is the key number of a direct object.
    ResourceCacheSlot(RefKeyedCache<T> *cacheA, const PDFValue *raw, int32_t none)
        : key(ResourceCacheKey(raw, none)), cache(key.num > 0 ? cacheA : nullptr) {}

    ObjRef getKey() const { return key; }
    // The cached object with one more reference, or null.
    T *find() const { return cache ? cache->find(key) : nullptr; }
    // Gives object the key and enters it (the cache takes its own
    // reference); gives object.
    T *insert(T *object) const {
        if (object && cache) {
            object->setCacheKey(key);
            cache->insert(object);
        }
        return object;
    }

private:
    ObjRef key;
    RefKeyedCache<T> *cache;
};

}  // namespace tavro

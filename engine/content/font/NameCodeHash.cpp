#include "content/font/NameCodeHash.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"

NameCodeHash::NameCodeHash(const char *const *names, const uint16_t *values, int n) : count(n > 0 ? n : 0) {
    entries = static_cast<NameCodeHashEntry *>(AllocArray(count > 0 ? count : 1, sizeof(NameCodeHashEntry)));
    buckets = static_cast<NameCodeHashEntry **>(AllocArray(count > 0 ? count : 1, sizeof(NameCodeHashEntry *)));
    for (int i = 0; i < count; ++i) buckets[i] = nullptr;
    for (int i = 0; i < count; ++i) {
        int b = bucketOf(names[i]);
        entries[i] = {names[i], values[i], buckets[b]};
        buckets[b] = &entries[i];
    }
}

NameCodeHash::~NameCodeHash() {
    free(entries);
    free(buckets);
}

int NameCodeHash::bucketOf(const char *name) const {
    // One division per name, not per character: the fourteen standard
    // fonts' tables are built at every start of the engine.
    uint32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p) h = h * 17 + *p;
    return static_cast<int>(h % static_cast<uint32_t>(count));
}

bool NameCodeHash::lookup(const char *name, uint16_t *value) const {
    if (count == 0 || !name) return false;
    for (const NameCodeHashEntry *e = buckets[bucketOf(name)]; e; e = e->next) {
        if (std::strcmp(e->name, name) == 0) {
            if (value) *value = e->value;
            return true;
        }
    }
    return false;
}

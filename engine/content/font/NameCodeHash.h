#pragma once
// A chained hash of glyph names to 16-bit values over a fixed table of
// entries (the standard fonts' widths). The bucket count equals the entry
// count, so chains stay short without growing.
#include <cstdint>

struct NameCodeHashEntry {
    const char *name;
    uint16_t value;
    NameCodeHashEntry *next;
};

class NameCodeHash {
public:
    // names[i] -> values[i]; the names are not copied and must outlive the hash.
    NameCodeHash(const char *const *names, const uint16_t *values, int count);
    ~NameCodeHash();
    NameCodeHash(const NameCodeHash &) = delete;
    NameCodeHash &operator=(const NameCodeHash &) = delete;

    bool lookup(const char *name, uint16_t *value) const;
    int getLength() const { return count; }

private:
    int bucketOf(const char *name) const;

    NameCodeHashEntry *entries;
    NameCodeHashEntry **buckets;
    int count;
};

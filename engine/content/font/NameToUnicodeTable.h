#pragma once
// Glyph name to a 32-bit value: an open-addressing table with linear
// probing; 31 slots at start, grown to twice plus one when the additions
// reach half the slots.
#include <cstdint>

class NameToUnicodeTable {
public:
    NameToUnicodeTable();
    ~NameToUnicodeTable();
    NameToUnicodeTable(const NameToUnicodeTable &) = delete;
    NameToUnicodeTable &operator=(const NameToUnicodeTable &) = delete;

    // Copies the name; an existing name takes the new value.
    void add(const char *name, int32_t value);
    // Grows at once to the slots count more additions would reach, so a
    // table filled in bulk is not rehashed at every step on the way.
    void reserve(int count);
    // The value, 0 when the name is absent.
    int32_t lookup(const char *name) const;
    // Whether the name is present (a value of 0 included), and its value.
    bool find(const char *name, int32_t *value) const;

    int getSlotCount() const { return slotCount; }

private:
    struct Slot {
        const char *name;
        int32_t value;
    };
    int findSlot(const Slot *table, int n, const char *name) const;
    void grow();
    void resize(int newCount);

    Slot *slots;
    int slotCount;
    int additions;  // every add counts, replacements included
};

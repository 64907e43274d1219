#include "content/font/NameToUnicodeTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"

namespace {

constexpr int kInitialSlots = 31;

uint32_t HashName(const char *name) {
    uint32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p) h = h * 17 + *p;
    return h;
}

}  // namespace

NameToUnicodeTable::NameToUnicodeTable() : slotCount(kInitialSlots), additions(0) {
    slots = static_cast<Slot *>(AllocArray(slotCount, sizeof(Slot)));
    std::memset(slots, 0, sizeof(Slot) * static_cast<size_t>(slotCount));
}

NameToUnicodeTable::~NameToUnicodeTable() {
    for (int i = 0; i < slotCount; ++i) free(const_cast<char *>(slots[i].name));
    free(slots);
}

// The slot holding the name, or the empty slot where it would go.
int NameToUnicodeTable::findSlot(const Slot *table, int n, const char *name) const {
    int i = static_cast<int>(HashName(name) % static_cast<uint32_t>(n));
    while (table[i].name && std::strcmp(table[i].name, name) != 0) i = (i + 1) % n;
    return i;
}

void NameToUnicodeTable::grow() { resize(2 * slotCount + 1); }

void NameToUnicodeTable::reserve(int count) {
    // The growth add() makes: before each addition, while the additions so
    // far reach half the slots. The last of count additions sees this many.
    const int64_t last = int64_t(additions) + count - 1;
    int target = slotCount;
    while (count > 0 && last >= target / 2 && target < INT32_MAX / 2) target = 2 * target + 1;
    if (target != slotCount) resize(target);
}

void NameToUnicodeTable::resize(int newCount) {
    const int oldCount = slotCount;
    Slot *old = slots;
    slotCount = newCount;
    slots = static_cast<Slot *>(AllocArray(slotCount, sizeof(Slot)));
    std::memset(slots, 0, sizeof(Slot) * static_cast<size_t>(slotCount));
    for (int i = 0; i < oldCount; ++i)
        if (old[i].name) slots[findSlot(slots, slotCount, old[i].name)] = old[i];
    free(old);
}

void NameToUnicodeTable::add(const char *name, int32_t value) {
    if (!name) return;
    // Replacements count too, which keeps at least half the slots empty
    // for the probing to end.
    if (additions >= slotCount / 2) grow();
    int i = findSlot(slots, slotCount, name);
    if (!slots[i].name) slots[i].name = DupCString(name);
    slots[i].value = value;
    ++additions;
}

int32_t NameToUnicodeTable::lookup(const char *name) const {
    if (!name) return 0;
    int i = findSlot(slots, slotCount, name);
    return slots[i].name ? slots[i].value : 0;
}

bool NameToUnicodeTable::find(const char *name, int32_t *value) const {
    if (!name) return false;
    const int i = findSlot(slots, slotCount, name);
    if (!slots[i].name) return false;
    *value = slots[i].value;
    return true;
}

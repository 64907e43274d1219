#include "core/PtrList.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"

PtrList::PtrList() : PtrList(8, 0) {}

PtrList::PtrList(int initialCapacity, int increment)
    : items(nullptr), capacity(initialCapacity > 0 ? initialCapacity : 1), length(0), growthIncrement(increment) {
    items = static_cast<void **>(AllocArray(capacity, sizeof(void *)));
}

PtrList::~PtrList() { free(items); }

void DeletePtrList(PtrList *list) { delete list; }

// Steps of the growth increment, or doublings, until minCapacity fits; one
// reallocation for the lot.
void PtrList::growTo(int64_t minCapacity) {
    int64_t cap = capacity;
    while (cap < minCapacity) {
        int64_t step = growthIncrement > 0 ? growthIncrement : cap;
        cap += step > 0 ? step : 1;
    }
    // ReallocArray ends the process for a capacity that cannot be allocated,
    // so what is stored below always fits 32 bits.
    items = static_cast<void **>(ReallocArray(items, cap, sizeof(void *)));
    capacity = static_cast<int32_t>(cap);
}

void PtrList::append(void *p) {
    if (length >= capacity) growTo(static_cast<int64_t>(length) + 1);
    items[length++] = p;
}

void PtrList::appendList(const PtrList *other) {
    int n = other->length;
    if (static_cast<int64_t>(length) + n > capacity) growTo(static_cast<int64_t>(length) + n);
    if (n) memcpy(items + length, other->items, static_cast<size_t>(n) * sizeof(void *));
    length += n;
}

void PtrList::insert(int index, void *p) {
    if (length >= capacity) growTo(static_cast<int64_t>(length) + 1);
    if (index < 0) index = 0;
    if (index > length) index = length;
    memmove(items + index + 1, items + index, static_cast<size_t>(length - index) * sizeof(void *));
    items[index] = p;
    ++length;
}

void *PtrList::remove(int index) {
    if (index < 0 || index >= length) return nullptr;
    void *p = items[index];
    --length;
    memmove(items + index, items + index + 1, static_cast<size_t>(length - index) * sizeof(void *));
    int step = growthIncrement > 0 ? growthIncrement : capacity / 2;
    // A step of 0 (capacity 1) would change nothing.
    if (step > 0 && capacity - length >= step) {
        capacity -= step;
        items = static_cast<void **>(ReallocArray(items, capacity, sizeof(void *)));
    }
    return p;
}

void PtrList::sort(int (*compare)(const void *a, const void *b)) {
    if (length > 1) qsort(items, static_cast<size_t>(length), sizeof(void *), compare);
}

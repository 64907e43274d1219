#pragma once
// The engine's growable array of untyped pointers. The list never owns what
// its items point to.
#include <cstdint>

class PtrList {
public:
    // Capacity 8, doubling when full.
    PtrList();
    // A creator may choose the start capacity and a fixed growth step
    // (0 or less doubles).
    PtrList(int initialCapacity, int growthIncrement);
    ~PtrList();
    PtrList(const PtrList &) = delete;
    PtrList &operator=(const PtrList &) = delete;

    void append(void *p);
    void appendList(const PtrList *other);
    // A negative index inserts at the front.
    void insert(int index, void *p);
    // The removed pointer (null for an index out of range).
    void *remove(int index);
    void sort(int (*compare)(const void *a, const void *b));

    int getLength() const { return length; }
    void *get(int i) const { return items[i]; }
    void set(int i, void *p) { items[i] = p; }
    void **getItems() const { return items; }
    int getCapacity() const { return capacity; }
    int getGrowthIncrement() const { return growthIncrement; }

private:
    void growTo(int64_t minCapacity);

    void **items;
    int32_t capacity;
    int32_t length;
    int32_t growthIncrement;
};

void DeletePtrList(PtrList *list);

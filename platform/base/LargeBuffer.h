#pragma once
// Memory for a buffer that is written whole soon after it is made: page,
// layer and group bitmaps. From half a megabyte up it is mapped on its own
// and lies on the system's large pages where it offers them (transparent
// huge pages on Linux), so a page bitmap at 150 dpi costs a few faults in
// place of several hundred, and mappings given back are reused by the next
// buffer of their length (up to a bound; the rest goes back to the system);
// smaller ones come from malloc.
#include <cstddef>

namespace plat {

class LargeBuffer {
public:
    LargeBuffer() = default;
    // bytes (at least 1) of memory, zero-filled when zeroed is true; a mapped
    // buffer may reuse the mapping of one given back before, and then holds
    // what that one left unless zeroed. Check get() for failure.
    LargeBuffer(size_t bytes, bool zeroed);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer &&other) noexcept;
    LargeBuffer &operator=(LargeBuffer &&other) noexcept;
    LargeBuffer(const LargeBuffer &) = delete;
    LargeBuffer &operator=(const LargeBuffer &) = delete;

    unsigned char *get() const { return data; }
    size_t size() const { return bytes; }
    // Whether the buffer was mapped on its own rather than taken from malloc.
    bool isMapped() const { return mapped; }

    // Bytes of mappings given back and kept for reuse, and their bound.
    static size_t PooledBytes();
    static size_t PoolLimit();

private:
    void release();

    unsigned char *data = nullptr;
    size_t bytes = 0;
    size_t mappedBytes = 0;
    bool mapped = false;
};

}  // namespace plat

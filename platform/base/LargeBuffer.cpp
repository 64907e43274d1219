#include "base/LargeBuffer.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The processor's large page on x86-64 (and most ARM64 kernels).
constexpr size_t kLargePage = size_t(2) << 20;
// From this size up a buffer is mapped.
constexpr size_t kMappedFrom = kLargePage / 4;
// A buffer's last, partly filled large page is taken whole only when the
// buffer fills this much of it: a large page is resident whole, so a
// viewer's tiles of about a megabyte (600 x 400 at 32 bits) each held two
// megabytes and a scroll's cached tiles took twice their bytes; at most an
// eighth of a large page is now touched beyond a buffer, the rest of the
// tail faulted in small pages as it is written.
constexpr size_t kWholeTailFrom = kLargePage / 8 * 7;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// A mapping of `length` bytes (a multiple of the large page) that starts on
// a large page: mapped one page longer, with the unaligned ends given back.
unsigned char *MapAligned(size_t length) {
    void *raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, kLargePage);
    if (aligned > start) munmap(raw, aligned - start);
    const size_t tail = kLargePage - (aligned - start);
    if (tail) munmap(reinterpret_cast<void *>(aligned + length), tail);
    return reinterpret_cast<unsigned char *>(aligned);
}

// Mappings given back are kept for the next buffer of the same length: a
// render of many pages makes and drops page-sized bitmaps one after another
// on every thread, and a new mapping costs its faults, the kernel's zeroing
// and, when dropped, the other processors' address-translation flushes.
// What waits stays resident, so at most this many mappings and this many
// bytes wait: four letter pages at 150 dpi, or a viewer's sixteen tiles
// (the pool once held up to 96 MB beside the caches that are bounded).
constexpr size_t kPooledMappings = 16;
constexpr size_t kPooledBytes = size_t(32) << 20;

class MappingPool {
public:
    // A kept mapping of exactly length bytes, or null.
    unsigned char *take(size_t length) {
        std::lock_guard<std::mutex> hold(lock);
        for (size_t i = kept.size(); i-- > 0;) {
            if (kept[i].length != length) continue;
            unsigned char *data = kept[i].data;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
            keptBytes -= length;
            return data;
        }
        return nullptr;
    }
    // Keeps the mapping, giving the oldest kept ones back to the system
    // while the pool would pass its bounds; one larger than the pool's
    // bytes is given back itself.
    void give(unsigned char *data, size_t length) {
        std::vector<Mapping> dropped;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (length > kPooledBytes) {
                dropped.push_back({data, length});
            } else {
                size_t n = 0;
                size_t bytes = keptBytes;
                while (n < kept.size() && (kept.size() - n >= kPooledMappings || bytes + length > kPooledBytes))
                    bytes -= kept[n++].length;
                dropped.assign(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(n));
                kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(n));
                kept.push_back({data, length});
                keptBytes = bytes + length;
            }
        }
        // Outside the lock: an unmap waits for the other processors.
        for (const Mapping &m : dropped) munmap(m.data, m.length);
    }
    size_t bytes() {
        std::lock_guard<std::mutex> hold(lock);
        return keptBytes;
    }

private:
    struct Mapping {
        unsigned char *data;
        size_t length;
    };
    std::mutex lock;
    // Oldest first.
    std::vector<Mapping> kept;
    size_t keptBytes = 0;
};

MappingPool &Pool() {
    // Never destroyed: buffers of threads still running may come back
    // while statics are torn down.
    static MappingPool *pool = new MappingPool();
    return *pool;
}

}  // namespace

namespace plat {

LargeBuffer::LargeBuffer(size_t bytesA, bool zeroed) : bytes(bytesA ? bytesA : 1) {
    if (bytes < kMappedFrom || bytes > SIZE_MAX - 2 * kLargePage) {
        data = static_cast<unsigned char *>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
        if (!data) bytes = 0;
        return;
    }
    mappedBytes = RoundUp(bytes, kLargePage);
    // A kept mapping holds what its last buffer left.
    if ((data = Pool().take(mappedBytes))) {
        if (zeroed) memset(data, 0, bytes);
        mapped = true;
        return;
    }
    data = MapAligned(mappedBytes);
    if (!data) {
        bytes = mappedBytes = 0;
        return;
    }
    mapped = true;
    // Only a hint: without transparent large pages the mapping stays as it is.
    const size_t tail = bytes % kLargePage;
    const size_t large = bytes - tail + (tail >= kWholeTailFrom ? kLargePage : 0);
    if (large) madvise(data, large, MADV_HUGEPAGE);
}

LargeBuffer::~LargeBuffer() { release(); }

size_t LargeBuffer::PooledBytes() { return Pool().bytes(); }

size_t LargeBuffer::PoolLimit() { return kPooledBytes; }

LargeBuffer::LargeBuffer(LargeBuffer &&other) noexcept
    : data(std::exchange(other.data, nullptr)), bytes(std::exchange(other.bytes, 0)),
      mappedBytes(std::exchange(other.mappedBytes, 0)), mapped(std::exchange(other.mapped, false)) {}

LargeBuffer &LargeBuffer::operator=(LargeBuffer &&other) noexcept {
    if (this != &other) {
        release();
        data = std::exchange(other.data, nullptr);
        bytes = std::exchange(other.bytes, 0);
        mappedBytes = std::exchange(other.mappedBytes, 0);
        mapped = std::exchange(other.mapped, false);
    }
    return *this;
}

void LargeBuffer::release() {
    if (!data) return;
    if (mapped)
        Pool().give(data, mappedBytes);
    else
        std::free(data);
    data = nullptr;
    bytes = mappedBytes = 0;
    mapped = false;
}

}  // namespace plat

#pragma once
// The ring of pixels around a partial paint, kept as it was: the book draws
// one pixel beyond the rectangle it is asked for, and that ring is not the
// picture a full paint gives.
#include <cstdint>
#include <cstring>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"

namespace tavro {

class KeptRing {
public:
    KeptRing(const PixelBuffer &buffer, const plat::ui::Rect &area) : buffer_(buffer) {
        const plat::ui::Rect ring = area.inflated(1).intersected({0, 0, buffer.width, buffer.height});
        for (int y = ring.top; y < ring.bottom; ++y) {
            if (y < area.top || y >= area.bottom) {
                Keep(ring.left, y, ring.width());
            } else {
                if (ring.left < area.left) Keep(ring.left, y, 1);
                if (ring.right > area.right) Keep(area.right, y, 1);
            }
        }
    }
    ~KeptRing() {
        size_t at = 0;
        for (const Run &run : runs_) {
            std::memcpy(Row(run.x, run.y), saved_.data() + at, size_t(run.count) * 4);
            at += size_t(run.count) * 4;
        }
    }
    KeptRing(const KeptRing &) = delete;
    KeptRing &operator=(const KeptRing &) = delete;

private:
    struct Run {
        int x, y, count;
    };
    uint8_t *Row(int x, int y) const { return buffer_.pixels + size_t(y) * size_t(buffer_.stride) + size_t(x) * 4; }
    void Keep(int x, int y, int count) {
        runs_.push_back({x, y, count});
        const uint8_t *p = Row(x, y);
        saved_.insert(saved_.end(), p, p + size_t(count) * 4);
    }

    PixelBuffer buffer_;
    std::vector<Run> runs_;
    std::vector<uint8_t> saved_;
};

}  // namespace tavro

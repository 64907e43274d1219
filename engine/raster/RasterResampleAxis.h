#pragma once
// One direction of a resampling from src samples to scaled pixels, shared by
// the mask and image resamplers.
#include <cstdint>

namespace tavro {

// Output k averages `count` samples from `first` when shrinking (the extra
// sample of a longer step falls where an error accumulator would overflow)
// and repeats one sample when growing. With keepSource a growing direction
// stays at the source's resolution (index k is sample k), for masks that
// are sampled through an inverse matrix instead of drawn as a block.
struct ResampleAxis {
    int64_t src, scaled;
    bool keepSource;

    bool shrinks() const { return scaled < src; }
    void range(int64_t k, int64_t &first, int &count) const {
        if (shrinks()) {
            first = k * src / scaled;
            count = static_cast<int>((k + 1) * src / scaled - first);
        } else {
            first = keepSource ? k : ((k + 1) * src - 1) / scaled;
            count = 1;
        }
    }
    // Index, in what this axis produces, of scaled pixel k.
    int64_t produced(int64_t k) const {
        if (shrinks() || !keepSource) return k;
        int64_t first;
        int count;
        ResampleAxis{src, scaled, false}.range(k, first, count);
        return first;
    }
    int64_t producedSize() const { return shrinks() || !keepSource ? scaled : src; }
};

}  // namespace tavro

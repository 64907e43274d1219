#pragma once
// The walk of a box resampling, shared by the mask and image resamplers:
// which source columns each output column averages, and which source rows
// each output row sums, every source row read once.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/RasterResampleAxis.h"

namespace tavro {

// The average of count samples summing to sum, as every box resampler
// takes it: (sum * (2^23 / count)) >> 23 for boxes up to 2^23 samples.
// Sums are 64-bit: a box of a shrunk image can hold billions of samples.
inline uint8_t BoxAverage(uint64_t sum, uint64_t count) {
    constexpr int kShift = 23;
    constexpr uint64_t kOne = uint64_t(1) << kShift;
    if (count <= kOne) return static_cast<uint8_t>((sum * (kOne / count)) >> kShift);
    return static_cast<uint8_t>(sum / count);
}

// Output column k of a window w columns wide, starting at scaled column x0,
// averages count[k] source columns from first[k]; lo to hi (exclusive) are
// the source columns any of them reads. w is at least 1.
struct ResampleColumns {
    std::vector<int> first, count;
    int lo, hi;

    ResampleColumns(const ResampleAxis &ax, int64_t x0, int w)
        : first(static_cast<size_t>(w)), count(static_cast<size_t>(w)) {
        for (size_t k = 0; k < first.size(); ++k) {
            int64_t f;
            ax.range(x0 + static_cast<int64_t>(k), f, count[k]);
            first[k] = static_cast<int>(f);
        }
        lo = first.front();
        hi = first.back() + count.back();
    }
};

// Makes output rows 0 to h - 1 of a window whose top is scaled row y0,
// through sink:
//   bool read()                  the next source row into the row it holds;
//                                false once the source has ended
//   void clear()                 zero the column sums
//   void add(int times)          add the row held, times over, to the sums
//   void emit(int r, int count)  output row r from sums of count rows
//   void repeat(int r)           output row r as a copy of row r - 1
template <typename Sink>
void ResampleRows(const ResampleAxis &ay, int64_t y0, int h, Sink &sink) {
    int64_t rowsRead = 0, prevFirst = -1;
    int prevCount = 0;
    // Once the source ends it is not asked again: every later row repeats
    // the row held (a short stream can claim billions of rows).
    bool exhausted = false;
    auto readRow = [&] {
        if (!exhausted && !sink.read()) exhausted = true;
    };
    for (int r = 0; r < h; ++r) {
        int64_t first;
        int count;
        ay.range(y0 + r, first, count);
        if (first == prevFirst && count == prevCount) {
            sink.repeat(r);
            continue;
        }
        for (; rowsRead < first && !exhausted; ++rowsRead) readRow();
        rowsRead = std::max(rowsRead, first);
        sink.clear();
        for (int t = 0; t < count;) {
            readRow();
            // After the end the rest of the box is the held row, added at once.
            const int times = exhausted ? count - t : 1;
            sink.add(times);
            t += times;
            rowsRead += times;
        }
        sink.emit(r, count);
        prevFirst = first;
        prevCount = count;
    }
}

}  // namespace tavro

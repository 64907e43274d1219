#pragma once
// An image-cache stream held in memory, for tests and fuzz targets of the
// image resamplers (header only). failWrites makes every write store
// nothing and report an error, as a failing store does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/ImageCacheStore.h"

namespace tavro::test {

class MemoryCacheStream : public ImageCacheStream {
public:
    std::vector<uint8_t> bytes;
    int64_t pos = 0;
    bool failWrites = false;

    void seekTo(int64_t p) override { pos = p < 0 ? 0 : p; }
    int64_t write(const void *data, int64_t count) override {
        if (failWrites) return 0;
        if (count <= 0) return 0;
        if (pos + count > static_cast<int64_t>(bytes.size())) bytes.resize(static_cast<size_t>(pos + count));
        memcpy(bytes.data() + pos, data, static_cast<size_t>(count));
        pos += count;
        return count;
    }
    int64_t readBlock(void *out, int64_t count) override {
        const int64_t left = static_cast<int64_t>(bytes.size()) - pos;
        if (count > left) count = left < 0 ? 0 : left;
        if (count > 0) memcpy(out, bytes.data() + pos, static_cast<size_t>(count));
        pos += count;
        return count;
    }
    void setLength(int64_t length) override { bytes.resize(static_cast<size_t>(length)); }
    int64_t getLength() const override { return static_cast<int64_t>(bytes.size()); }
    bool isCacheHealthy() const override { return !failWrites; }
    int getErrorCode() const override { return failWrites ? 1 : 0; }
};

}  // namespace tavro::test

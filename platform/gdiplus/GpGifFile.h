#pragma once
// giflib over a buffer in memory, for the GIF decoders: the open file with
// its reader, closed with it, and the order interlaced rows are stored in.
#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class GifFile {
public:
    // Null get() when giflib cannot read the header.
    GifFile(const uint8_t *data, size_t size);
    // giflib reads through a pointer to the source: the file stays put.
    GifFile(const GifFile &) = delete;
    GifFile &operator=(const GifFile &) = delete;
    GifFileType *get() const { return gif_.get(); }
    GifFileType *operator->() const { return gif_.get(); }
    explicit operator bool() const { return gif_ != nullptr; }

private:
    struct Source {
        const uint8_t *data;
        size_t size, pos;
    };
    struct Closer {
        void operator()(GifFileType *gif) const;
    };
    static int Read(GifFileType *gif, GifByteType *out, int n);

    Source source_;
    std::unique_ptr<GifFileType, Closer> gif_;
};

// Rows of a frame in the order they are stored (the four passes of an
// interlaced one).
std::vector<int> GifRowOrder(int height, bool interlaced);

}  // namespace plat

#include "gdiplus/GpGifFile.h"

#include <algorithm>
#include <cstring>

namespace plat {

GifFile::GifFile(const uint8_t *data, size_t size) : source_{data, size, 0} {
    int err = 0;
    gif_.reset(DGifOpen(&source_, Read, &err));
}

void GifFile::Closer::operator()(GifFileType *gif) const {
    int err;
    DGifCloseFile(gif, &err);
}

int GifFile::Read(GifFileType *gif, GifByteType *out, int n) {
    auto *source = static_cast<Source *>(gif->UserData);
    const size_t take = std::min(size_t(n > 0 ? n : 0), source->size - source->pos);
    memcpy(out, source->data + source->pos, take);
    source->pos += take;
    return int(take);
}

std::vector<int> GifRowOrder(int height, bool interlaced) {
    std::vector<int> order;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
    return order;
}

}  // namespace plat

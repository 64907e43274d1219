#include "raster/RasterPixmap.h"

#include <climits>
#include <cstdlib>

#include "core/EngineError.h"
#include "core/Memory.h"

namespace {
// The fatal allocator's own bound; anything above it could never be served.
constexpr int64_t kMaxPixmapBytes = INT32_MAX;
}  // namespace

int RasterPixmap::computeRowSize(int width, int rowAlign, int mode) {
    int64_t r;
    switch (mode) {
        case tavro::kRasterMono1: r = (static_cast<int64_t>(width) + 7) >> 3; break;
        case tavro::kRasterMono8: r = width; break;
        case tavro::kRasterRGB8:
        case tavro::kRasterBGR8:
            if (width > 715827882) return -1;
            r = 3 * static_cast<int64_t>(width);
            break;
        default: return -1;
    }
    if (width <= 0) return -1;
    int64_t a = rowAlign > 0 ? rowAlign : 1;
    r = (r + a - 1) - (r + a - 1) % a;
    return r > INT32_MAX ? -1 : static_cast<int>(r);
}

RasterPixmap::RasterPixmap(int widthA, int heightA, int rowAlign, int modeA, bool withAlpha, bool topDown)
    : width(widthA), height(heightA), rowSize(computeRowSize(widthA, rowAlign, modeA)), mode(modeA), data(nullptr),
      alpha(nullptr), refused(false) {
    if (height < 0 || (rowSize < 0 && height > 0)) {
        refused = true;
    } else if (height > 0) {
        // Page-sized buffers are written whole (cleared) right away.
        refused = !tavro::SizeFits(height, rowSize, kMaxPixmapBytes) ||
                  !(dataBuffer = plat::LargeBuffer(size_t(height) * size_t(rowSize), false)).get();
        if (!refused && withAlpha)
            refused = !tavro::SizeFits(height, width, kMaxPixmapBytes) ||
                      !(alphaBuffer = plat::LargeBuffer(size_t(height) * size_t(width), false)).get();
    }
    if (refused) {
        dataBuffer = plat::LargeBuffer();
        alphaBuffer = plat::LargeBuffer();
        width = height = 0;
        rowSize = 0;
        return;
    }
    data = dataBuffer.get();
    alpha = alphaBuffer.get();
    if (!topDown && data) {
        data += static_cast<ptrdiff_t>(rowSize) * (height - 1);
        rowSize = -rowSize;
    }
}

std::unique_ptr<RasterPixmap> RasterPixmap::create(int w, int h, int rowAlign, int m, bool withAlpha, bool topDown) {
    auto p = std::make_unique<RasterPixmap>(w, h, rowAlign, m, withAlpha, topDown);
    if (!p->isValid()) {
        EmitEngineError(errInternal, -1, "Bitmap of {0:d} x {1:d} pixels cannot be allocated", w, h);
        return nullptr;
    }
    return p;
}

RasterPixmap::~RasterPixmap() = default;

void RasterPixmap::getPixel(int x, int y, uint8_t *out) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const uint8_t *row = getRow(y);
    switch (mode) {
        case tavro::kRasterMono1: out[0] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFF : 0x00; break;
        case tavro::kRasterMono8: out[0] = row[x]; break;
        case tavro::kRasterRGB8: {
            const uint8_t *p = row + 3 * static_cast<ptrdiff_t>(x);
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            break;
        }
        case tavro::kRasterBGR8: {
            const uint8_t *p = row + 3 * static_cast<ptrdiff_t>(x);
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            break;
        }
        default: break;
    }
}

// Fuzzes the raster's image drawers and region resamplers: image sizes,
// matrices (huge, tiny, NaN, mirrored, sheared), alpha, clips, cache entries
// that are empty, filled or too small, and packed sample bytes of any depth,
// all from the input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "QuietEngine.h"
#include "RasterFuzzInput.h"
#include "core/EngineError.h"
#include "geometry/RasterVectorPath.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterImage.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterPixmap.h"
#include "support/engine/MemoryCacheStream.h"

using tavro::fuzz::Input;

namespace {

// Image rows taken from the input; they run out with it.
struct Rows {
    Input *in;
    int w, comps;
    static bool next(void *data, uint8_t *colors, uint8_t *alpha) {
        auto *r = static_cast<Rows *>(data);
        if (!r->in->more()) return false;
        for (int i = 0; i < r->w * r->comps; ++i) colors[i] = r->in->byte();
        for (int i = 0; i < r->w; ++i) alpha[i] = r->in->byte();
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    Input in{data, size};
    const int mode = in.small(4);
    const int pw = 1 + in.small(64), ph = 1 + in.small(64);
    RasterPixmap pixmap(pw, ph, 1, mode, in.byte() & 1, true);
    RasterCore r(&pixmap, in.byte() & 1, nullptr, nullptr, nullptr);
    const uint8_t paper[3] = {255, 255, 255};
    r.clear(paper);
    if (in.byte() & 1) {
        RasterVectorPath clip;
        clip.moveTo(in.coord(), in.coord());
        clip.lineTo(in.coord(), in.coord());
        clip.lineTo(in.coord(), in.coord());
        clip.close(0);
        r.clipToPath(&clip, in.byte() & 1);
    }
    r.setFillAlpha(in.small(3) / 2.0);
    RasterImageCache cache("fuzz", 0);
    int ops = 0;
    while (in.more() && ++ops < 16) {
        const int w = 1 + in.small(80), h = 1 + in.small(80);
        const bool alpha = in.byte() & 1;
        const int srcMode = in.small(4);
        double m[6];
        in.matrix(m);
        Rows rows{&in, w, tavro::RasterComponents(srcMode) ? tavro::RasterComponents(srcMode) : 1};
        switch (in.small(4)) {
            case 0: r.drawImage(Rows::next, &rows, srcMode, alpha, w, h, m); break;
            case 1: {
                RasterImageCacheEntry *e = cache.lookup(in.small(4), w, h, 8);
                r.drawImageCached(in.byte() & 1 ? Rows::next : nullptr, &rows, srcMode, alpha, w, h, m, e);
                if (e) e->release();
                break;
            }
            case 2: {
                tavro::test::MemoryCacheStream s;
                s.bytes.resize(in.small(255));
                for (uint8_t &b : s.bytes) b = in.byte();
                // Colours, or greys (equal channels), for three components.
                uint8_t lookup[256 * 3], greys[256 * 3];
                for (int i = 0; i < 256 * 3; ++i) {
                    lookup[i] = static_cast<uint8_t>(i * 7);
                    greys[i] = static_cast<uint8_t>(i / 3 * 7);
                }
                const int bits = 1 << in.small(4);
                ImageByteInput bytes(&s);
                ImageBandRequest request;
                request.width = w;
                request.height = h;
                request.tw = 1 + in.small(w);
                request.th = 1 + in.small(h);
                request.outComponents = 1 + 2 * in.small(2);
                request.bits = bits;
                const uint8_t pick = in.byte();
                request.lookup = pick & 1 ? (pick & 2 ? greys : lookup) : nullptr;
                request.rx0 = in.small(w);
                request.ry0 = in.small(h);
                request.rx1 = in.small(w + 1);
                request.ry1 = in.small(h + 1);
                request.smooth = in.byte() & 1;
                ImageBand band = DecodeImageBand(bytes, request);
                free(band.data);
                break;
            }
            default: {
                tavro::test::MemoryCacheStream s;
                s.bytes.resize(in.small(255));
                for (uint8_t &b : s.bytes) b = in.byte();
                ImageByteInput bytes(&s);
                ImageBand band = ReadCachedImageRegion(
                    bytes, w, h, 1 + in.small(w), 1 + in.small(h), 1 + in.small(4), nullptr, in.small(w), in.small(h),
                    in.small(w + 1), in.small(h + 1), alpha, nullptr, nullptr, nullptr, in.byte() & 1);
                free(band.data);
                break;
            }
        }
    }
    return 0;
}
